/*
 * Writes name, id, type, range, default and texts into a ParamData the caller owns. declareChoice,
 * declareBool and declareFloat set the fields themselves; the other helpers build on these, and
 * the gain and percent ones then attach a text formatter. Fields a helper does not set keep what
 * the declaration held before, and the callback is left to the caller.
 */
#include "ParamDeclarations.h"
#include "ParamTextFormats.h"

namespace ParamDeclarations
{
    void declareChoice (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                        const juce::StringArray& choices, int defaultIndex, const juce::String& label)
    {
        d.name = name;
        d.id = id;
        d.type = zavida::ParamType::Choice;
        d.choices = choices;
        // The value is the choice's index, so three choices give 0 to 2 in steps of 1. The list
        // needs at least two entries, as JUCE expects a range's end to lie above its start.
        d.range = { 0.0f, static_cast<float> (choices.size() - 1), 1.0f };
        d.defaultValue = static_cast<float> (defaultIndex);
        d.label = label;
    }

    void declareSwitchChoice (zavida::ParamData& d, const juce::String& name, const juce::String& id)
    {
        declareChoice (d, name, id, { "Off", "On" }, 1);
    }

    void declareBool (zavida::ParamData& d, const juce::String& name, const juce::String& id, bool defaultValue)
    {
        d.name = name;
        d.id = id;
        d.type = zavida::ParamType::Bool;
        d.defaultValue = defaultValue ? 1.0f : 0.0f;
    }

    void declareFloat (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                       juce::NormalisableRange<float> range, float defaultValue, const juce::String& label)
    {
        d.name = name;
        d.id = id;
        d.type = zavida::ParamType::Float;
        d.range = range;
        d.defaultValue = defaultValue;
        d.label = label;
    }

    void declareGain (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                      const juce::String& label, const juce::String& shownUnit)
    {
        declareFloat (d, name, id, { -24.0f, 24.0f, 0.1f, 1.0f }, 0.0f, label);
        d.stringFromValue = ParamTextFormats::signedWithUnit (shownUnit);
    }

    void declarePercent (zavida::ParamData& d, const juce::String& name, const juce::String& id,
                         float start, float end, float defaultValue)
    {
        declareFloat (d, name, id, { start, end, 1.0f, 1.0f }, defaultValue, "%");
        // Uses the label declareFloat has just set to "%", so it must come after that call.
        d.stringFromValue = ParamTextFormats::roundedWithUnit (d.label);
    }
}
