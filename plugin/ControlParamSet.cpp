/*
 * Fills the Control module's parameter table once, in the constructor, each entry given a display
 * name, an id built from the shared prefix, a range or list of choices, and a default. The editor
 * finds these parameters by the same ids, so an id changed here has to change there too.
 */
#include "ControlParamSet.h"
#include "ParamDeclarations.h"
#include "ParamTextFormats.h"

using namespace ParamDeclarations;

ControlParamSet::ControlParamSet()
{
    const juce::String name { "Control " };
    const juce::String id { "control_" };
    const auto frequencyRange = zavida::ParamData::generateFrequencyRange (20.0f, 20000.0f, 0.0f, 1.0f);

    declareSwitchChoice (params[Power], name + "Power", id + "power");
    declareGain (params[Gain], name + "Gain", id + "gain", "db", "db");

    declareFloat (params[LoCut], name + "LoCut", id + "locut", frequencyRange, 20.0f, {});
    params[LoCut].stringFromValue = ParamTextFormats::frequency;

    declareFloat (params[HiCut], name + "HiCut", id + "hicut", frequencyRange, 20000.0f, {});
    params[HiCut].stringFromValue = ParamTextFormats::frequency;

    declarePercent (params[Drive], name + "Drive", id + "drive", 0.0f, 100.0f, 50.0f);
    declareChoice (params[DriveType], name + "Drive Type", id + "drive_type", { "Mode1", "Mode2", "Mode3" }, 1);
    declarePercent (params[Mix], name + "Mix", id + "mix", 0.0f, 100.0f, 25.0f);
    declarePercent (params[Chop], name + "Chop", id + "chop", 0.0f, 100.0f, 75.0f);

    // The skew puts 100 ms at half travel, where an even range would have 252.5, giving short
    // releases more room.
    juce::NormalisableRange<float> releaseRange { 5.0f, 500.0f, 1.0f };
    releaseRange.setSkewForCentre (100.0f);
    declareFloat (params[Release], name + "Release", id + "release", releaseRange, 30.0f, "ms");
    params[Release].stringFromValue = ParamTextFormats::roundedWithUnit (params[Release].label);
}
