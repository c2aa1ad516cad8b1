#pragma once

namespace zavida
{
    enum class ParamType : juce::int32
    {
        Bool = 0,
        Int = 1,
        Float = 2,
        Choice = 3
    };

    /** The declaration of one parameter: what the manager registers, what the host
        sees and the code that sets the DSP when the value changes.

        A default-constructed declaration installs default text functions that read
        its own label and choices when they run; copies keep reading the declaration
        that created them, so owners keep their declarations alive as long as the
        parameter manager lives. */
    struct ParamData
    {
        ParamData();
        ParamData (const ParamData&) = default;
        ParamData& operator= (const ParamData&) = default;

        ParamType type = ParamType::Float;
        juce::String name;
        juce::String id;
        juce::String label;
        juce::StringArray choices;
        juce::NormalisableRange<float> range { 0.0f, 1.0f };
        float defaultValue = 0.0f;
        bool restoredByPresets = true;
        bool isHostParameter = true;
        bool lfoAssignable = true;

        std::function<juce::String (float value, int maximumLength)> stringFromValue;
        std::function<float (const juce::String&)> valueFromString;
        std::function<juce::String (bool value, int maximumLength)> stringFromBool;
        std::function<bool (const juce::String&)> boolFromString;
        std::function<juce::String (int value, int maximumLength)> stringFromInt;
        std::function<int (const juce::String&)> intFromString;

        bool isMetaParameter = false;
        bool isAutomatable = true;
        int versionHint = 1;
        juce::AudioProcessorParameter::Category parameterCategory = juce::AudioProcessorParameter::genericParameter;

        std::function<void (float)> callback;
        float lastValue = 0.0f;

        /** A range over [rangeStart, rangeEnd] on which equal steps of the normalised
            position are equal frequency ratios. */
        static juce::NormalisableRange<float> generateFrequencyRange (float rangeStart, float rangeEnd,
                                                                      float lowerLimit, float upperLimit);

        /** Reads the number at the start of a text; a "k" or "kHz" right after it (any
            letter case) multiplies by 1000, so every frequency text we show reads back. */
        static float readNumber (const juce::String& text);

        /** The number at the start of the text, read as the framework reads numbers, with
            position moved past it. The framework adds up an exponent's digits in an int,
            which ten of them overflow (undefined); an exponent is read from its first six
            significant digits, which already make the number infinite or zero. */
        static double readLeadingNumber (juce::CharPointer_UTF8& position);

        /** Reads a switch text: "on", "y", "yes", "true" and non-zero numbers are on. */
        static bool readSwitch (const juce::String& text);
    };
}
