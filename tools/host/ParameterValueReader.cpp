/*
 * Works out which texts a hosted parameter takes from the texts it shows, and turns a typed text
 * into a normalised value. The constructor does the probing once: it settles on a list of labels
 * or, failing that, on a number with its units and ends. read then matches labels, or parses a
 * number and checks its range before the plug-in's own reader places it. assignParameter finds the
 * parameter, and sets it only after read has accepted the text.
 */
#include "ParameterValueReader.h"

#include "HostError.h"
#include "ParameterIds.h"

#include <cmath>
#include <cstdlib>

namespace dazeduv::host
{
    namespace
    {
        // Above this many steps a discrete parameter is a number (an integer range), not a list.
        constexpr int mostListedSteps = 128;

        struct NumberAndUnit
        {
            double value = 0.0;
            juce::String unit;
        };

        /** A decimal number ("-12", "+6.5", ".5") and whatever letters follow it. No
            exponent, no hex, no "inf" or "nan": nobody types those for a knob, and a
            plug-in's reader would not agree on them. */
        std::optional<NumberAndUnit> splitNumber (const juce::String& text)
        {
            const auto trimmed = text.trim();
            int end = 0;

            // Empty text gets through here, as index 0 is then the terminating null, and fails the
            // digits test below.
            if (trimmed[0] == '+' || trimmed[0] == '-')
                ++end;

            bool digits = false, point = false;

            for (; end < trimmed.length(); ++end)
            {
                const auto c = trimmed[end];

                if (juce::CharacterFunctions::isDigit (c))
                    digits = true;
                else if (c == '.' && ! point)
                    point = true;
                else
                    break;
            }

            // A lone sign or point, or text that starts with letters, ends here: "-", "." and
            // "-inf dB" are not numbers.
            if (! digits)
                return std::nullopt;

            const auto unit = trimmed.substring (end).trim();

            // "12 dB" splits into 12 and "dB". "1.2.3" leaves ".3" and "1e-3" leaves "e-3", and
            // both are refused for the characters that are not letters.
            for (int i = 0; i < unit.length(); ++i)
                if (! juce::CharacterFunctions::isLetter (unit[i]) && unit[i] != '%')
                    return std::nullopt;

            // Only the stretch scanned above goes to strtod, so its own readings of exponents, hex
            // and "inf" cannot come into play.
            const auto number = trimmed.substring (0, end).toStdString();
            const auto value = std::strtod (number.c_str(), nullptr);

            // A long enough run of digits overflows to infinity.
            if (! std::isfinite (value))
                return std::nullopt;

            return NumberAndUnit { value, unit };
        }

        // "kHz" counts, a bare "k" does not, as dropping the prefix would leave no base unit.
        bool isKiloUnit (const juce::String& unit)
        {
            return unit.length() >= 2 && unit[0] == 'k';
        }

        // Lets labels match whatever their spacing and case: "1.0 S" and "1.0s" both give "1.0s".
        juce::String squeezed (const juce::String& text)
        {
            return text.removeCharacters (" \t").toLowerCase();
        }

        bool isOnWord (const juce::String& text)
        {
            return juce::StringArray { "on", "yes", "true", "1" }.contains (text.trim(), true);
        }

        bool isOffWord (const juce::String& text)
        {
            return juce::StringArray { "off", "no", "false", "0" }.contains (text.trim(), true);
        }

        // Spreads the steps evenly over 0 to 1: of 5 labels, index 2 gives 2 / 4 = 0.5. A single
        // label gives 0, which avoids dividing by zero.
        float stepValue (int index, int numLabels)
        {
            return numLabels > 1 ? static_cast<float> (index) / static_cast<float> (numLabels - 1) : 0.0f;
        }

        juce::StringArray stepLabels (juce::AudioProcessorParameter& parameter, int steps)
        {
            auto labels = parameter.getAllValueStrings();

            // The parameter's own list is used only if it has one string per step, since a label's
            // index is later turned into its step's value. Otherwise each label is the text shown
            // at that step.
            if (labels.size() == steps)
                return labels;

            labels.clear();

            for (int i = 0; i < steps; ++i)
                labels.add (parameter.getText (stepValue (i, steps), 1024));

            return labels;
        }
    }

    juce::String formatPlainNumber (double value)
    {
        auto text = juce::String (value, 6);

        // "20.000000" loses its zeros and then its point. Without a point the zeros belong to the
        // number, and 100 must not become 1.
        if (text.containsChar ('.'))
            text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");

        // A tiny negative value such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
        return text == "-0" ? juce::String ("0") : text;
    }

    ParameterValueReader::ParameterValueReader (juce::AudioProcessorParameter& p) : parameter (p)
    {
        const auto steps = parameter.getNumSteps();

        if ((parameter.isDiscrete() || parameter.isBoolean()) && steps >= 2 && steps <= mostListedSteps)
        {
            labels = stepLabels (parameter, steps);

            const auto allBareNumbers = std::all_of (labels.begin(), labels.end(), [] (const juce::String& label)
            {
                const auto number = splitNumber (label);
                return number.has_value() && number->unit.isEmpty();
            });

            // Labels such as 1, 2, 3 make a discrete parameter a number range, while one label
            // with a unit or a word keeps it a list. A boolean keeps its labels even when they are
            // 0 and 1.
            if (parameter.isBoolean() || ! allBareNumbers)
            {
                // The step count decides, so a two-step parameter is a toggle even if it does not
                // call itself boolean.
                kind = steps == 2 ? Kind::toggle : Kind::choice;
                return;
            }

            // The labels were only needed for the test; getLabels has to be empty for a number.
            labels.clear();
        }

        // the units the parameter's texts show across its range
        for (int i = 0; i <= 10; ++i)
            if (const auto shown = splitNumber (parameter.getText (static_cast<float> (i) / 10.0f, 1024)))
                if (shown->unit.isNotEmpty()
                    && ! std::any_of (shownUnits.begin(), shownUnits.end(), [&] (const Unit& u) { return u.text == shown->unit; }))
                    shownUnits.add ({ shown->unit, isKiloUnit (shown->unit) ? 1000.0 : 1.0 });

        // The first unit without a kilo prefix becomes the base unit. If the texts show only
        // "kHz", the next loop drops the k and leaves "Hz"; if they show no unit at all, the
        // parameter's label serves.
        for (const auto& shown : shownUnits)
            if (shown.scale == 1.0 && unit.isEmpty())
                unit = shown.text;

        for (const auto& shown : shownUnits)
            if (unit.isEmpty())
                unit = shown.text.substring (1);

        if (unit.isEmpty())
            unit = parameter.getLabel().trim();

        // The ends are read last because readPlainNumber relies on unit and shownUnits: with Hz
        // and kHz shown, "20 Hz" gives 20 and "20 kHz" gives 20000.
        const auto atZero = readPlainNumber (parameter.getText (0.0f, 1024));
        const auto atOne = readPlainNumber (parameter.getText (1.0f, 1024));

        // A parameter's numbers may fall as its value rises, hence jmin and jmax. If either end
        // shows no number, both stay empty and read skips its range check.
        if (atZero.has_value() && atOne.has_value())
        {
            minimum = juce::jmin (*atZero, *atOne);
            maximum = juce::jmax (*atZero, *atOne);
        }
    }

    std::optional<double> ParameterValueReader::readPlainNumber (const juce::String& text) const
    {
        const auto number = splitNumber (text);

        if (! number.has_value())
            return std::nullopt;

        // A bare number is taken to be in the base unit, so "20" means 20 Hz even where kHz is
        // shown as well.
        if (number->unit.isEmpty() || number->unit.equalsIgnoreCase (unit))
            return number->value;

        const auto showsKilo = std::any_of (shownUnits.begin(), shownUnits.end(), [] (const Unit& u) { return u.scale != 1.0; });

        // Accepted only where the parameter itself shows a kilo unit: "1.5k" gives 1500 for a
        // range in Hz and kHz, but is refused for one in dB.
        if (showsKilo && (number->unit.equalsIgnoreCase ("k") || number->unit.equalsIgnoreCase ("k" + unit)))
            return number->value * 1000.0;

        for (const auto& shown : shownUnits)
            if (number->unit.equalsIgnoreCase (shown.text))
                return number->value * shown.scale;

        return std::nullopt;
    }

    std::optional<int> ParameterValueReader::findLabel (const juce::String& text) const
    {
        const auto wanted = squeezed (text);

        for (int i = 0; i < labels.size(); ++i)
            if (squeezed (labels[i]) == wanted)
                return i;

        // "2.5" for a list of "0.5s", "1.0s", ... "2.5s", ...
        const auto bare = splitNumber (text);

        if (! bare.has_value() || bare->unit.isNotEmpty())
            return std::nullopt;

        // A bare number picks a label only if every label starts with a number and exactly one has
        // that value. With "1ms" and "1s" in the list, "1" is ambiguous and finds nothing.
        std::optional<int> found;

        for (int i = 0; i < labels.size(); ++i)
        {
            const auto labelled = splitNumber (labels[i]);

            if (! labelled.has_value())
                return std::nullopt;

            if (juce::approximatelyEqual (labelled->value, bare->value))
            {
                if (found.has_value())
                    return std::nullopt;

                found = i;
            }
        }

        return found;
    }

    ParameterValueReader::Reading ParameterValueReader::read (const juce::String& text) const
    {
        if (kind != Kind::number)
        {
            // Labels come before the On and Off words: for a toggle showing "1s" and "2s", typing
            // 1 picks the first step and gives 0.0, not On.
            if (const auto index = findLabel (text))
                return { stepValue (*index, labels.size()), false };

            if (kind == Kind::toggle && (isOnWord (text) || isOffWord (text)))
                return { isOnWord (text) ? 1.0f : 0.0f, false };

            return {};
        }

        const auto value = readPlainNumber (text);

        if (! value.has_value())
            return {};

        if (minimum.has_value() && maximum.has_value())
        {
            // the ends are read back from rounded texts
            const auto tolerance = 1.0e-6 * juce::jmax (1.0, *maximum - *minimum);

            // For a range of 0 to 100 the tolerance is 0.0001, so 100.00005 passes and 101 is
            // reported as out of range.
            if (*value < *minimum - tolerance || *value > *maximum + tolerance)
                return { std::nullopt, true };
        }

        // the plug-in's own reader has the last word on where the number sits; it gets
        // the number alone, in the base unit, which every reader takes
        return { parameter.getValueForText (formatPlainNumber (*value)), false };
    }

    juce::String ParameterValueReader::describeAccepted() const
    {
        if (kind == Kind::choice)
            return "one of " + labels.joinIntoString (", ");

        if (kind == Kind::toggle)
        {
            // A toggle has exactly two labels, so both indices exist. When they are Off and On
            // already, the hint adds only 0 or 1.
            const auto plain = labels[0].equalsIgnoreCase ("Off") && labels[1].equalsIgnoreCase ("On");
            return labels[0] + " or " + labels[1] + (plain ? " (or 0 or 1)" : " (or Off/On, 0/1)");
        }

        juce::String text = "a number";

        if (minimum.has_value() && maximum.has_value())
            text << " from " << formatPlainNumber (*minimum) << " to " << formatPlainNumber (*maximum);

        if (unit.isNotEmpty())
            text << " (" << unit << ")";

        return text;
    }

    juce::AudioProcessorParameter& assignParameter (juce::AudioProcessor& processor,
                                                    const juce::String& id, const juce::String& text)
    {
        auto* parameter = findParameter (processor, id);

        if (parameter == nullptr)
            throw HostError ("unknown parameter id '" + id.toStdString() + "'");

        const ParameterValueReader reader (*parameter);
        const auto reading = reader.read (text);

        // Typing 200 for a parameter from 0 to 100 % sets outOfRange and gives "is outside the
        // range of", while "abc" gives "is not a value of"; both end with what the parameter
        // takes.
        if (! reading.normalised.has_value())
            throw HostError (("--set " + id + "=" + text + ": \"" + text + "\" "
                              + (reading.outOfRange ? "is outside the range of " : "is not a value of ")
                              + parameter->getName (1024) + "; it takes " + reader.describeAccepted()).toStdString());

        parameter->setValue (*reading.normalised);
        return *parameter;
    }
}
