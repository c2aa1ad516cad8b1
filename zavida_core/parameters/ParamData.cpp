/*
 * Supplies a declaration's default text functions, the parsers behind them and a logarithmic range
 * for frequencies. The constructor wires the functions: number text goes through readNumber, which
 * takes the digits from readLeadingNumber and then looks for a unit, and switch text goes through
 * readSwitch. Choice text and index are translated through the declaration's own choices.
 * generateFrequencyRange stands apart and works on values captured when it is called.
 */
namespace zavida
{
    ParamData::ParamData()
    {
        stringFromValue = [this] (float value, int) { return juce::String (value, 1) + label; };
        valueFromString = [] (const juce::String& text) { return readNumber (text); };
        stringFromBool = [] (bool value, int) { return juce::String (value ? "On" : "Off"); };
        boolFromString = [] (const juce::String& text) { return readSwitch (text); };

        stringFromInt = [this] (int value, int) -> juce::String
        {
            if (value < 0)
                return {};

            return value < choices.size() ? choices[value] : juce::String (value);
        };

        // Names win over numbers: with the choices "2", "4" and "8", the text "4" gives index 1,
        // not 4. Text that matches no choice and does not start with a number gives 0.
        intFromString = [this] (const juce::String& text)
        {
            const auto trimmed = text.trim();

            for (int i = 0; i < choices.size(); ++i)
                if (choices[i].equalsIgnoreCase (trimmed))
                    return i;

            return std::atoi (trimmed.toRawUTF8());
        };
    }

    double ParamData::readLeadingNumber (juce::CharPointer_UTF8& position)
    {
        // the number's own characters are ASCII, so bytes and characters agree up to its end
        std::string copy (position.getAddress());
        size_t i = 0;
        const auto skipDigits = [&] { while (i < copy.size() && std::isdigit (static_cast<unsigned char> (copy[i]))) ++i; };

        while (i < copy.size() && std::isspace (static_cast<unsigned char> (copy[i]))) ++i;
        if (i < copy.size() && (copy[i] == '+' || copy[i] == '-')) ++i;
        skipDigits();
        if (i < copy.size() && copy[i] == '.') { ++i; skipDigits(); }

        size_t removed = 0, cutAt = 0;

        if (i < copy.size() && (copy[i] == 'e' || copy[i] == 'E'))
        {
            ++i;
            if (i < copy.size() && (copy[i] == '+' || copy[i] == '-')) ++i;
            while (i < copy.size() && copy[i] == '0') ++i;

            const auto significant = i;
            skipDigits();
            constexpr size_t kept = 6;

            // In "1e0012345678k" the zeros are skipped and 123456 is kept, so cutAt is 10 and
            // removed is 2; the number is then read from "1e00123456k".
            if (i - significant > kept)
            {
                cutAt = significant + kept;
                removed = i - cutAt;
                copy.erase (cutAt, removed);
            }
        }

        auto reading = juce::CharPointer_UTF8 (copy.c_str());
        const auto value = juce::CharacterFunctions::readDoubleValue (reading);
        auto consumed = static_cast<size_t> (reading.getAddress() - copy.c_str());

        // Turns an offset in the shortened copy back into one in the caller's text: 10 becomes 12
        // in the example, which is the "k". A reader that stopped before the cut needs no
        // correction.
        if (removed > 0 && consumed >= cutAt)
            consumed += removed;

        position = juce::CharPointer_UTF8 (position.getAddress() + consumed);
        return value;
    }

    float ParamData::readNumber (const juce::String& text)
    {
        auto position = text.getCharPointer();
        auto value = readLeadingNumber (position);

        // the framework reads "nan" as a number; a host would be handed a value that is none
        if (std::isnan (value))
            value = 0.0;
        const auto unit = juce::String (position).trimStart();

        // "1.5 kHz" gives 1500, while "440 Hz" stays 440.
        if (unit.startsWithIgnoreCase ("k"))
            return static_cast<float> (value * 1000.0);

        return static_cast<float> (value);
    }

    bool ParamData::readSwitch (const juce::String& text)
    {
        const auto trimmed = text.trim();

        for (auto* word : { "on", "y", "yes", "true" })
            if (trimmed.equalsIgnoreCase (word))
                return true;

        for (auto* word : { "off", "n", "no", "false" })
            if (trimmed.equalsIgnoreCase (word))
                return false;

        // The second test rejects text such as "+-." that has no digit. "0.4" reads as off, "1"
        // and "-1" as on.
        if (trimmed.containsOnly ("+-.0123456789") && trimmed.containsAnyOf ("0123456789"))
            return std::abs (trimmed.getDoubleValue()) >= 0.5;

        return false;
    }

    juce::NormalisableRange<float> ParamData::generateFrequencyRange (float rangeStart, float rangeEnd,
                                                                      float lowerLimit, float upperLimit)
    {
        // Both ends must be positive and rangeEnd the larger, or the logarithms and divisions
        // below have no usable result. From 20 to 20480 there are 10 octaves, so position 0.5 is
        // 20 * 2^5 = 640.
        const auto octaves = std::log2 (rangeEnd / rangeStart);

        auto fromNormalised = [octaves] (float start, float, float position)
        {
            return start * std::exp2 (position * octaves);
        };

        auto toNormalised = [octaves] (float start, float end, float value)
        {
            return std::log2 (juce::jlimit (start, end, value) / start) / octaves;
        };

        auto snapToLegal = [octaves, lowerLimit, upperLimit] (float start, float end, float value)
        {
            // The limits are normalised positions, not frequencies: with 0.1 and 0.9 on that
            // range, values snap to between 40 and 10240.
            const auto position = juce::jlimit (lowerLimit, upperLimit,
                                                std::log2 (juce::jlimit (start, end, value) / start) / octaves);
            return start * std::exp2 (position * octaves);
        };

        return { rangeStart, rangeEnd, fromNormalised, toNormalised, snapToLegal };
    }
}
