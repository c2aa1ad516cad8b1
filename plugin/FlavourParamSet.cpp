/*
 * Fills the Flavour module's parameter table, giving each entry its name, ID, range or choices,
 * and default through the shared declaration helpers.
 */
#include "FlavourParamSet.h"
#include "ParamDeclarations.h"
#include "ParamTextFormats.h"

using namespace ParamDeclarations;

FlavourParamSet::FlavourParamSet()
{
    const juce::String name { "Flavour " };
    // Prefixed to each ID, as in "flavour_gain", so changing it renames them all.
    const juce::String id { "flavour_" };

    declareSwitchChoice (params[Power], name + "Power", id + "power");
    declareGain (params[Gain], name + "Gain", id + "gain", "db", "db");

    // Entry i stands for (i + 1) * 0.5 s, so index 4 is "2.5s".
    declareChoice (params[ReverbTail], name + "Reverb Tail", id + "reverb_tail",
                   { "0.5s", "1.0s", "1.5s", "2.0s", "2.5s", "3.0s", "3.5s", "4.0s", "4.5s", "5.0s" }, 4, "s");
    // Set after the declaration, so that this conversion from text is the one that stays.
    params[ReverbTail].intFromString = ParamTextFormats::reverbTailIndex;

    declarePercent (params[Detune], name + "Detune", id + "detune", 0.0f, 100.0f, 35.0f);
    declarePercent (params[DelayRepeats], name + "Delay Repeats", id + "delay_repeats", 0.0f, 100.0f, 25.0f);
    declareChoice (params[DelayRepeatsType], name + "Delay Repeats Type", id + "delay_repeats_type",
                   { "Mode1", "Mode2", "Mode3" }, 1);
    declarePercent (params[DelayBlend], name + "Delay Blend", id + "delay_blend", 0.0f, 100.0f, 35.0f);
    declarePercent (params[Tilt], name + "Tilt", id + "tilt", -100.0f, 100.0f, 0.0f);
    declarePercent (params[Duck], name + "Duck", id + "duck", 0.0f, 100.0f, 25.0f);
}
