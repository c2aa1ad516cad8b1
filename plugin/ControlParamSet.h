/*
 * Keeps the Control module's parameter declarations in one array, indexed by the enum.
 */
#pragma once

#include <zavida_core/zavida_core.h>

/** Declarations of the Control module's parameters. */
class ControlParamSet
{
public:
    enum Parameter
    {
        Power,
        Gain,
        LoCut,
        HiCut,
        Drive,
        DriveType,
        Mix,
        Chop,
        Release,
        /* Sizes the array below, so it stays last. */
        NumParameters
    };

    ControlParamSet();

    std::array<zavida::ParamData, NumParameters> params;

    JUCE_DECLARE_NON_COPYABLE (ControlParamSet)
};
