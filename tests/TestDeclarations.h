#pragma once

#include <zavida_core/zavida_core.h>

#include <deque>

/** Declarations made for a test's own parameter manager. They live in a deque because
    the manager's copies keep reading the declarations that created their text functions. */
inline zavida::ParamData& declareTestParameter (std::deque<zavida::ParamData>& declarations, zavida::ParamType type,
                                                const juce::String& id, juce::NormalisableRange<float> range, float defaultValue)
{
    auto& d = declarations.emplace_back();
    d.type = type;
    d.id = id;
    d.name = "Test " + id;
    d.range = range;
    d.defaultValue = defaultValue;
    return d;
}
