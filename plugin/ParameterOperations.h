#pragma once

#include "ControlParamSet.h"
#include "Effect.h"
#include "FlavourParamSet.h"
#include "ThickenParamSet.h"

/** How every module parameter sets the chain: one operation per parameter, run on the
    audio thread with the parameter's plain value. */
namespace ParameterOperations
{
    /** Decibels to a linear gain; -100 dB and below is silence. */
    float gainFromDecibels (float db) noexcept;

    void apply (zavida::Effect& effect, ControlParamSet::Parameter parameter, float value);
    void apply (zavida::Effect& effect, ThickenParamSet::Parameter parameter, float value);
    void apply (zavida::Effect& effect, FlavourParamSet::Parameter parameter, float value, bool renderingOffline);

    /** The upper crossover of the drive type at a choice index, or a negative value for none. */
    float driveTypeCrossover (float index) noexcept;

    /** The note values and routing of a delay repeats mode. */
    struct DelayMode
    {
        int left, right, routing;
    };

    std::optional<DelayMode> delayModeFor (float index) noexcept;
}
