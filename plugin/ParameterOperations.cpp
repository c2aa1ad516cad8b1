/*
 * Translates plain parameter values into settings of the effect's modules. Each apply overload
 * switches on one parameter set and writes straight into the matching module, converting
 * percentages and decibels to the gains, thresholds and mixes it takes. Some parameters reach
 * further than their own module, so a change here can affect another part of the chain. The choice
 * lookups report an index outside their table instead of clamping it, and apply then leaves the
 * current setting alone.
 */
#include "ParameterOperations.h"

namespace ParameterOperations
{
    // 0 dB gives 1 and -20 dB gives 0.1. The cut at -100 dB makes the result exactly 0, which the
    // power formula never reaches for a finite level.
    float gainFromDecibels (float db) noexcept
    {
        return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    }

    float driveTypeCrossover (float index) noexcept
    {
        const auto i = static_cast<int> (index);

        if (i < 0 || i > 2)
            return -1.0f;

        const auto position = std::array<float, 3> { 0.0f, 0.5f, 1.0f }[static_cast<size_t> (i)];
        // Interpolates by ratio, so the middle type lies equally far from both ends in octaves:
        // index 0 gives 2000 Hz, 1 about 4899 Hz and 2 gives 12000 Hz.
        return 2000.0f * std::pow (12000.0f / 2000.0f, position);
    }

    // Looks up the left and right note values and the routing for a choice index. Index 2 gives a
    // quarter on the left, a dotted eighth on the right and routing 2; an index outside the table
    // gives an empty optional.
    std::optional<DelayMode> delayModeFor (float index) noexcept
    {
        constexpr std::array<DelayMode, 3> modes { DelayMode { SyncedDelay::eighth, SyncedDelay::dottedSixteenth, 2 },
                                                   DelayMode { SyncedDelay::eighth, SyncedDelay::eighth, 0 },
                                                   DelayMode { SyncedDelay::quarter, SyncedDelay::dottedEighth, 2 } };
        const auto i = static_cast<int> (index);

        if (i < 0 || i >= static_cast<int> (modes.size()))
            return {};

        return modes[static_cast<size_t> (i)];
    }

    namespace
    {
        void setFrequency (HighOrderFilter& filter, double hz)
        {
            // An unchanged frequency returns early, which spares the filter update. After a real
            // change updateFilters() has to follow the assignment, since the field is set
            // directly.
            if (juce::approximatelyEqual (filter.frequency, hz))
                return;

            filter.frequency = hz;
            filter.updateFilters();
        }
    }

    void apply (zavida::Effect& effect, ControlParamSet::Parameter parameter, float v)
    {
        auto& control = effect.controlModule;

        switch (parameter)
        {
            case ControlParamSet::Power:
                effect.setControlSwitch (v != 0.0f);
                break;

            case ControlParamSet::Gain:
                control.inputGain.processor.setGainLinear (gainFromDecibels (v));
                break;

            case ControlParamSet::LoCut:
                setFrequency (control.lowCut, v);
                break;

            case ControlParamSet::HiCut:
                setFrequency (control.highCut, v);
                // The thicken module follows the control module's high cut, so both must be set
                // here to stay in step.
                effect.thickenModule.setHighCut (v);
                break;

            case ControlParamSet::Drive:
            {
                // 0 to 100 % maps to 0 to 60 dB of drive: 50 % is 30 dB, a gain of about 31.6.
                const auto driveDb = 60.0 * v / 100.0;
                control.distortion.driveGain = std::pow (10.0, driveDb / 20.0);
                // Lowers the output as drive rises, by 12 dB at most over 0 to 100 %. The square
                // root makes the cut come early: 25 % drive already takes off 6 dB. A negative
                // value would make the root NaN.
                control.distortion.outputGain.processor.setGainLinear (std::pow (10.0f, -12.0f * std::sqrt (v / 100.0f) / 20.0f));
                break;
            }

            case ControlParamSet::DriveType:
                if (const auto crossover = driveTypeCrossover (v); crossover > 0.0f)
                    control.distortion.setToneSplitFrequency (crossover);
                break;

            case ControlParamSet::Mix:
                control.distortion.setMix (v);
                break;

            case ControlParamSet::Chop:
            {
                // The threshold falls to -36 dB at 100 %, and the limit stays 10 dB above it but
                // never above 0 dB. At 50 % they are -18 and -8 dB.
                const auto threshold = -36.0f * v / 100.0f;
                const auto limit = juce::jmin (0.0f, threshold + 10.0f);
                control.setChopThresholds (threshold, limit);
                // Make-up gain starts once the limit drops below -12 dB, at about 61 %. At 100 %
                // the limit is -26 dB and the make-up 14 dB; at 50 % it is 0 dB.
                control.outputGain.processor.setGainLinear (std::pow (10.0f, juce::jmax (-12.0f - limit, 0.0f) / 20.0f));
                break;
            }

            case ControlParamSet::Release:
                control.setChopRelease (v);
                break;

            case ControlParamSet::NumParameters:
                break;
        }
    }

    void apply (zavida::Effect& effect, ThickenParamSet::Parameter parameter, float v)
    {
        auto& thicken = effect.thickenModule;

        switch (parameter)
        {
            case ThickenParamSet::Power:    effect.setThickenSwitch (v != 0.0f); break;
            case ThickenParamSet::Gain:     thicken.inputGain.processor.setGainLinear (gainFromDecibels (v)); break;
            case ThickenParamSet::Spread:   thicken.spreader.spreadAmount = v / 100.0f * 0.5f; break;
            case ThickenParamSet::Diffuse:  thicken.smear.setMix (v); break;
            case ThickenParamSet::Tone:     thicken.setTone (v); break;
            // The mix runs towards mono, so width is inverted: 100 % width means no mono mix.
            case ThickenParamSet::Width:    thicken.stereoToMono.setMix (100.0f - v); break;
            // Solo on sets this gain to 0, and solo off restores it to 1.
            case ThickenParamSet::Solo:     effect.thickenSoloGain.processor.setGainLinear (v > 0.5f ? 0.0f : 1.0f); break;
            case ThickenParamSet::NumParameters: break;
        }
    }

    void apply (zavida::Effect& effect, FlavourParamSet::Parameter parameter, float v, bool renderingOffline)
    {
        auto& flavour = effect.flavourModule;
        auto& delay = flavour.delay;

        switch (parameter)
        {
            case FlavourParamSet::Power:
                effect.setFlavourSwitch (v != 0.0f);
                break;

            case FlavourParamSet::Gain:
                flavour.inputGain.processor.setGainLinear (gainFromDecibels (v));
                break;

            case FlavourParamSet::ReverbTail:
                flavour.selectTail (static_cast<int> (v), renderingOffline);
                break;

            case FlavourParamSet::Detune:
                // Squaring gives a finer control at low settings: 50 % becomes a gain of 0.25,
                // about -12 dB.
                flavour.reverbLevel.processor.setGainLinear ((v / 100.0f) * (v / 100.0f));
                break;

            case FlavourParamSet::DelayRepeats:
                delay.setFeedback (v / 100.0f);
                break;

            case FlavourParamSet::DelayRepeatsType:
                // An index without a mode leaves both delay times and the routing as they were.
                if (const auto mode = delayModeFor (v))
                {
                    delay.setSyncTime (mode->left, SyncedDelay::left);
                    delay.setSyncTime (mode->right, SyncedDelay::right);
                    delay.changeRouting (mode->routing);
                }
                break;

            case FlavourParamSet::DelayBlend:
                flavour.delayLevel.processor.setGainLinear ((v / 100.0f) * (v / 100.0f));
                // The delay is switched off at exactly 0 %, where its level is 0 as well.
                delay.setIsPowered (v != 0.0f);
                break;

            case FlavourParamSet::Tilt:
            {
                // Maps -100 to +100 onto -9 to +9 dB, so +50 gives 4.5 dB. The shelves get
                // opposite gains around 1000 Hz: a positive tilt cuts lows and lifts highs. At 0
                // both are flat and are switched off.
                const auto tilt = static_cast<double> ((100.0f + v) * 18.0f / 200.0f - 9.0f);
                flavour.tiltLow.setIsPowered (v != 0.0f);
                flavour.tiltHigh.setIsPowered (v != 0.0f);
                flavour.tiltLow.configure (BiquadFilter::lowShelf, 1000.0, 0.5, -tilt);
                flavour.tiltHigh.configure (BiquadFilter::highShelf, 1000.0, 0.5, tilt);
                break;
            }

            case FlavourParamSet::Duck:
                // 0 % puts the threshold at 0 dB, 50 % at -18 dB and 100 % at -36 dB.
                flavour.duckCompressor.setThreshold (-36.0f * v / 100.0f);
                break;

            case FlavourParamSet::NumParameters:
                break;
        }
    }
}
