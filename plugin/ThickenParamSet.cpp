/*
 * Fills each slot of the parameter array through the shared declare helpers, all under one name
 * prefix and one id prefix.
 */
#include "ThickenParamSet.h"
#include "ParamDeclarations.h"
#include "ParamTextFormats.h"

using namespace ParamDeclarations;

ThickenParamSet::ThickenParamSet()
{
    // The trailing space and underscore belong to the prefixes: Gain becomes "Thicken Gain" with
    // the id "thicken_gain".
    const juce::String name { "Thicken " };
    const juce::String id { "thicken_" };

    declareSwitchChoice (params[Power], name + "Power", id + "power");
    declareGain (params[Gain], name + "Gain", id + "gain", "db", "db");
    declarePercent (params[Spread], name + "Spread", id + "spread", 0.0f, 100.0f, 50.0f);
    declarePercent (params[Diffuse], name + "Diffuse", id + "diffuse", 0.0f, 100.0f, 25.0f);
    declarePercent (params[Tone], name + "Tone", id + "tone", 0.0f, 100.0f, 50.0f);
    declarePercent (params[Width], name + "Width", id + "width", 0.0f, 100.0f, 100.0f);

    declareBool (params[Solo], name + "Solo", id + "solo", false);
    // Writer and reader take the same two strings; change them together, or text written for the
    // switch no longer matches what the reader looks for.
    params[Solo].stringFromBool = ParamTextFormats::namedSwitchText ("Thicken Solo On", "Thicken Solo Off");
    params[Solo].boolFromString = ParamTextFormats::namedSwitchReader ("Thicken Solo On", "Thicken Solo Off");
}
