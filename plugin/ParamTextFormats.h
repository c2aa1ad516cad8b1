#pragma once

#include <zavida_core/zavida_core.h>

/** The value texts the product shows for its parameters, and the readers that take
    those texts (and what users type) back. */
namespace ParamTextFormats
{
    /** "+3.0" then the unit for positive values, "-12.5" then the unit otherwise. */
    std::function<juce::String (float, int)> signedWithUnit (const juce::String& unit);

    /** The value rounded half away from zero, then the unit: "50%", "-35%", "30ms". */
    std::function<juce::String (float, int)> roundedWithUnit (const juce::String& unit);

    /** "20Hz", "440Hz", "1.0kHz", "20.0kHz". */
    juce::String frequency (float value, int maximumLength);

    /** The solo switch's texts, which read back as they are shown. */
    std::function<juce::String (bool, int)> namedSwitchText (const juce::String& onText, const juce::String& offText);
    std::function<bool (const juce::String&)> namedSwitchReader (const juce::String& onText, const juce::String& offText);

    /** Reads a reverb tail length in seconds ("2.5s") as its choice index. */
    int reverbTailIndex (const juce::String& text);
}
