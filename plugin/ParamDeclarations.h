#pragma once

#include <zavida_core/zavida_core.h>

/** Small helpers that fill a declaration in the way every parameter set does. */
namespace ParamDeclarations
{
    void declareSwitchChoice (zavida::ParamData& d, const juce::String& name, const juce::String& id);
    void declareChoice (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                        const juce::StringArray& choices, int defaultIndex, const juce::String& label = {});
    void declareBool (zavida::ParamData& d, const juce::String& name, const juce::String& id, bool defaultValue);
    void declareFloat (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                       juce::NormalisableRange<float> range, float defaultValue, const juce::String& label);

    /** -24 to +24 dB in tenths, default 0, shown with a sign and the given unit. */
    void declareGain (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                      const juce::String& label, const juce::String& shownUnit);

    /** A whole-number percentage shown rounded, e.g. "25%". */
    void declarePercent (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                         float start, float end, float defaultValue);
}
