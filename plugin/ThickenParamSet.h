/*
 * Keeps the declarations in one array indexed by the enum and filled by the constructor.
 */
#pragma once

#include <zavida_core/zavida_core.h>

/** Declarations of the Thicken module's parameters. */
class ThickenParamSet
{
public:
    enum Parameter
    {
        Power,
        Gain,
        Spread,
        Diffuse,
        Tone,
        Width,
        Solo,
        /* Stays last, since its value sizes the array. */
        NumParameters
    };

    ThickenParamSet();

    std::array<zavida::ParamData, NumParameters> params;

    JUCE_DECLARE_NON_COPYABLE (ThickenParamSet)
};
