#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace dazeduv::host
{
    /** Reads what a user types for one hosted parameter, strictly.

        A plug-in's own text reader takes anything ("abc" reads as 0), and a host learns
        nothing about a parameter but its step count and the texts it shows. So what the
        parameter takes is worked out from those texts: a discrete parameter takes its
        labels (a two-step one also On/Off and 1/0); any other takes a number between the
        values its two ends show, bare or followed by the unit its texts carry (and a
        kilo prefix where it shows one, as "1.5kHz" or "1.5k"). */
    class ParameterValueReader
    {
    public:
        enum class Kind
        {
            number,
            choice,
            toggle
        };

        explicit ParameterValueReader (juce::AudioProcessorParameter& parameter);

        Kind getKind() const noexcept { return kind; }

        /** The labels of a choice or toggle, in step order; empty for a number. */
        const juce::StringArray& getLabels() const noexcept { return labels; }

        /** A number's ends in its base unit, where the parameter shows them as numbers. */
        std::optional<double> getMinimum() const noexcept { return minimum; }
        std::optional<double> getMaximum() const noexcept { return maximum; }

        /** The unit a number's texts carry without a kilo prefix ("%", "dB", "Hz"), or empty. */
        const juce::String& getUnit() const noexcept { return unit; }

        struct Reading
        {
            std::optional<float> normalised; // set when the text is a value
            bool outOfRange = false;         // a well-formed number beyond the ends
        };

        /** The normalised value the text stands for, without changing the parameter. */
        Reading read (const juce::String& text) const;

        /** What the parameter takes: "a number from 0 to 100 (%)", "one of Mode1, Mode2". */
        juce::String describeAccepted() const;

    private:
        struct Unit
        {
            juce::String text;
            double scale = 1.0;
        };

        std::optional<double> readPlainNumber (const juce::String& text) const;
        std::optional<int> findLabel (const juce::String& text) const;

        juce::AudioProcessorParameter& parameter;
        Kind kind = Kind::number;
        juce::StringArray labels;
        std::optional<double> minimum, maximum;
        juce::String unit;
        juce::Array<Unit> shownUnits;
    };

    /** Sets the parameter that --set ID=TEXT names. A HostError says so if no parameter
        has the id, or, naming what the parameter takes, if the text is not one of its
        values; the parameter is then left as it was. */
    juce::AudioProcessorParameter& assignParameter (juce::AudioProcessor& processor,
                                                    const juce::String& id, const juce::String& text);

    /** "20", "-24", "0.5": a number as short as it can be written to six decimals. */
    juce::String formatPlainNumber (double value);
}
