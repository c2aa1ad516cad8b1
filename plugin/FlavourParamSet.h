/*
 * Keeps the module's declarations in one array indexed by the enum.
 */
#pragma once

#include <zavida_core/zavida_core.h>

/** Declarations of the Flavour module's parameters. */
class FlavourParamSet
{
public:
    enum Parameter
    {
        Power,
        Gain,
        ReverbTail,
        Detune,
        DelayRepeats,
        DelayRepeatsType,
        DelayBlend,
        Tilt,
        Duck,
        /* Stays last: its value, 9, is the array's size. */
        NumParameters
    };

    FlavourParamSet();

    std::array<zavida::ParamData, NumParameters> params;

    JUCE_DECLARE_NON_COPYABLE (FlavourParamSet)
};
