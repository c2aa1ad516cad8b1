/*
 * Turns parameter values into display text and typed text back into values. Functions that take a
 * unit or switch names return closures holding copies of those strings, so a closure can outlive
 * the arguments it was made from. The formatters ignore their second argument, so no text is
 * shortened to a maximum length.
 */
#include "ParamTextFormats.h"

namespace ParamTextFormats
{
    std::function<juce::String (float, int)> signedWithUnit (const juce::String& unit)
    {
        return [unit] (float value, int)
        {
            // juce::String writes the minus itself, so a plus is added above zero alone: 0 gives
            // "0.0".
            return (value > 0.0f ? "+" : "") + juce::String (value, 1) + unit;
        };
    }

    std::function<juce::String (float, int)> roundedWithUnit (const juce::String& unit)
    {
        return [unit] (float value, int)
        {
            return juce::String (static_cast<juce::int64> (std::round (value))) + unit;
        };
    }

    juce::String frequency (float value, int)
    {
        // A value within about 0.00012 of 1000 counts as 1000, so float rounding just below it
        // still shows "1.0kHz" and not "1000Hz".
        const auto distance = std::abs (value - 1000.0f);
        const auto nearlyThousand = distance <= std::numeric_limits<float>::min()
                                    || distance <= juce::jmax (1000.0f, std::abs (value)) * std::numeric_limits<float>::epsilon();

        if (value > 1000.0f || nearlyThousand)
            return juce::String (static_cast<double> (value) * 0.001, 1) + "kHz";

        return juce::String (static_cast<juce::int64> (std::nearbyint (value))) + "Hz";
    }

    std::function<juce::String (bool, int)> namedSwitchText (const juce::String& onText, const juce::String& offText)
    {
        return [onText, offText] (bool value, int) { return value ? onText : offText; };
    }

    std::function<bool (const juce::String&)> namedSwitchReader (const juce::String& onText, const juce::String& offText)
    {
        return [onText, offText] (const juce::String& text)
        {
            const auto trimmed = text.trim();

            if (trimmed.equalsIgnoreCase (onText))
                return true;

            if (trimmed.equalsIgnoreCase (offText))
                return false;

            return zavida::ParamData::readSwitch (trimmed);
        };
    }

    int reverbTailIndex (const juce::String& text)
    {
        auto position = text.getCharPointer();
        const auto seconds = static_cast<float> (zavida::ParamData::readLeadingNumber (position));
        // Choices lie half a second apart from 0.5 s: "0.5s" gives 0, "2.5s" gives 4, and "2.7s"
        // gives 4.4, which is cut to 4.
        const auto index = 2.0f * seconds - 1.0f;

        // a typed "1e30s" or "nan" must not be converted to int as it is (undefined);
        // anything past the last choice reads as past it, which the parameter clamps
        if (! (index >= 1.0f))
            return 0;

        // 2147483648 is 2^31, the first float too large for an int.
        return index < 2147483648.0f ? static_cast<int> (index) : std::numeric_limits<int>::max();
    }
}
