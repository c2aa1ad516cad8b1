/*
 * Runs the chain in three steps: preProcessBuffer() picks up a quality request and cleans the
 * input, processBuffer() passes the block through the modules and measures the output, and
 * postProcessBuffer() applies the fade that hides a quality switch. Other callers ask for a
 * quality through an atomic, and the active one changes only in applyQuality(), which also
 * realigns the dry paths. For a chain that sleeps, the samples slept through are counted and
 * handed to the convolvers in one go before they are next used. Module switches are kept apart
 * from the global power and combined in applyModuleSwitches().
 */
#include "Effect.h"

#include "dsp/BufferMixing.h"

namespace zavida
{
    Effect::Effect (ZavidaAudioProcessor& owner) : processor (owner)
    {
        // Both convolvers ring the same flag, so a sleeping chain needs a single load to learn
        // that either has a new response.
        flavourModule.reverb.setArrivalBell (&responseArrived);
        thickenModule.smear.convolver.setArrivalBell (&responseArrived);

        // Unity gain to start with, and changes spread over 20 ms, which is 960 samples at 48 kHz,
        // so that a moved fader does not click.
        for (auto* stage : { &inputGain, &outputGain, &thickenSoloGain })
        {
            stage->processor.setRampDurationSeconds (0.02);
            stage->processor.setGainLinear (1.0f);
        }
    }

    void Effect::initialize (const juce::dsp::ProcessSpec& spec)
    {
        // Settled before anything is prepared: sleep counted in the old stream must not be added
        // to the convolvers' position in the new one.
        catchUpConvolversWithSleep();
        inputGain.prepare (spec);
        outputGain.prepare (spec);
        controlModule.prepare (spec);
        thickenModule.prepare (spec);
        // Allocates for the largest block here, so that processBuffer() can set smaller sizes
        // later without touching the heap on the audio thread.
        thickenBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize), false, true, true);
        flavourModule.prepare (spec);
        thickenSoloGain.prepare (spec);
        safetyLimiter.prepare (spec);

        // every path that runs beside the drive can be delayed as far as the slowest quality
        // delays it: the drive's own dry path, the Control module's and the chain's
        const auto longest = getMaximumLatencySamples();

        // The room has to be set aside before applyQuality() below sets the delays actually used.
        // The casts give the list one element type.
        for (auto* block : { static_cast<MixableEffectBase*> (&controlModule.distortion),
                             static_cast<MixableEffectBase*> (&controlModule),
                             static_cast<MixableEffectBase*> (this) })
            block->setMaximumDryDelay (longest);

        // a new stream starts in the quality asked for, without a fade
        applyQuality (requestedQuality.load (std::memory_order_relaxed));
        // A 10 ms fade, 480 samples at 48 kHz. The value is then set to full at once, since an
        // interrupted switch may have left the target at zero.
        qualitySwitchGain.reset (spec.sampleRate, 0.01);
        qualitySwitchGain.setCurrentAndTargetValue (1.0f);
        silentSamplesLeft = 0;
    }

    // Only clamps and stores the number, so -1 becomes 0; no processing state is touched.
    // followQualityRequest(), initialize() or settleParts() puts it into effect.
    void Effect::setQuality (int quality) noexcept
    {
        requestedQuality.store (juce::jlimit (0, DazeduvDistortion::numQualities - 1, quality), std::memory_order_relaxed);
    }

    // Answers for the quality asked for, not the active one, so the new delay can be reported
    // while the old quality is still fading out.
    int Effect::getLatencySamples() const noexcept
    {
        return getLatencySamples (requestedQuality.load (std::memory_order_relaxed));
    }

    int Effect::getMaximumLatencySamples() const noexcept
    {
        auto longest = 0;

        // Compares every quality, so nothing depends on the slowest being the last in the enum.
        for (int quality = 0; quality < DazeduvDistortion::numQualities; ++quality)
            longest = juce::jmax (longest, getLatencySamples (quality));

        return longest;
    }

    // The Control module's delay stands for the whole chain's. A delay added by another module
    // would have to be counted here too, or the dry path would arrive early.
    int Effect::getLatencySamples (int quality) const noexcept
    {
        return controlModule.getLatencySamples (quality);
    }

    // Changes the quality and all three dry delays together, since a dry path with the old delay
    // would comb against the wet signal. If the drive delayed by 40 samples and the module by 100,
    // the drive's dry path would wait 40 and the other two 100.
    void Effect::applyQuality (int quality) noexcept
    {
        activeQuality = quality;
        controlModule.setQuality (quality);

        // the drive's own mix lies before the compressor's stage; the module's and the
        // chain's dry paths go round both
        controlModule.distortion.setDryDelay (controlModule.distortion.getLatencySamples (quality));
        controlModule.setDryDelay (getLatencySamples (quality));
        setDryDelay (getLatencySamples (quality));
    }

    // Called once per block, it moves a switch along step by step: fade out, change, stay silent,
    // fade in. Setting a target again that is already set does not restart the ramp, so repeating
    // the call is harmless. A further quality asked for during the silence waits until that has
    // run out.
    void Effect::followQualityRequest() noexcept
    {
        const auto requested = requestedQuality.load (std::memory_order_relaxed);

        if (requested == activeQuality)
        {
            // Also turns a fade-out round if the request goes back to the active quality before
            // the switch. During the silence the target stays at zero; postProcessBuffer() raises
            // it when the count ends.
            if (silentSamplesLeft == 0)
                qualitySwitchGain.setTargetValue (1.0f);

            return;
        }

        qualitySwitchGain.setTargetValue (0.0f);

        // The switch itself happens once the output has faded out. The output stays silent
        // while the new quality's delay lines and filters fill and its compressors settle
        // on the signal, and only then fades back in.
        if (! qualitySwitchGain.isSmoothing() && qualitySwitchGain.getCurrentValue() == 0.0f && silentSamplesLeft == 0)
        {
            applyQuality (requested);
            // The new delay plus 5 ms: with a delay of 100 samples at 48 kHz that is 100 + 240 =
            // 340 silent samples.
            silentSamplesLeft = getLatencySamples (requested) + static_cast<int> (0.005 * sampleRate);
        }
    }

    void Effect::postProcessBuffer (juce::AudioBuffer<float>& buffer)
    {
        // With no switch under way the gain is exactly 1, and the block is left untouched.
        if (! qualitySwitchGain.isSmoothing() && qualitySwitchGain.getCurrentValue() == 1.0f && silentSamplesLeft == 0)
            return;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // Taken once per sample and shared by the channels, because getNextValue() advances
            // the ramp. The silence may end inside a block: 340 samples in blocks of 256 leave 84
            // for the second, so its samples 0 to 83 are silent and sample 84 gets the first step
            // of the fade-in.
            auto gain = 0.0f;

            if (silentSamplesLeft > 0)
            {
                if (--silentSamplesLeft == 0)
                    qualitySwitchGain.setTargetValue (1.0f);
            }
            else
            {
                gain = qualitySwitchGain.getNextValue();
            }

            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.getWritePointer (c)[i] *= gain;
        }
    }

    void Effect::preProcessBuffer (juce::AudioBuffer<float>& buffer)
    {
        // Comes before any module runs, so that one block is processed in one quality throughout.
        followQualityRequest();

        // A host that hands over NaN or infinity gets silence in their place: in the dry
        // path as well, and before any filter, delay or convolution can keep them.
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            auto* samples = buffer.getWritePointer (c);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (samples[i]))
                    samples[i] = 0.0f;
        }
    }

    void Effect::processBuffer (juce::AudioBuffer<float>& buffer)
    {
        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();

        inputGain.process (buffer);
        controlModule.process (buffer);

        // The old content need not be kept or cleared, as every channel is overwritten by the copy
        // that follows.
        thickenBuffer.setSize (numChannels, numSamples, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            thickenBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

        // The branch took its copy before thickenSoloGain acts, so turning that gain down lowers
        // the direct signal and leaves the Thicken branch. Flavour then receives the sum of both.
        thickenModule.process (thickenBuffer);
        thickenSoloGain.process (buffer);

        BufferMixing::addUnlessClear (buffer, thickenBuffer);

        flavourModule.process (buffer);
        outputGain.process (buffer);
        safetyLimiter.process (buffer);

        // An empty block has no sample to measure and perhaps no channel 0 to read, so the meters
        // get zero.
        if (numSamples <= 0 || numChannels == 0)
        {
            outputPeakLeft.store (0.0f, std::memory_order_relaxed);
            outputPeakRight.store (0.0f, std::memory_order_relaxed);
            return;
        }

        const auto left = juce::FloatVectorOperations::findMaximum (buffer.getReadPointer (0), numSamples);
        outputPeakLeft.store (left, std::memory_order_relaxed);
        // A mono output shows its one channel on both meters.
        outputPeakRight.store (numChannels > 1 ? juce::FloatVectorOperations::findMaximum (buffer.getReadPointer (1), numSamples) : left,
                               std::memory_order_relaxed);
    }

    void Effect::followSong (const std::optional<TransportFollower::Song>& song) noexcept
    {
        if (! song.has_value())
        {
            flavourModule.vibrato.runFree();
            return;
        }

        if (song->jumped)
        {
            // The sleep owed belongs to the old position, so it is paid before the convolvers are
            // lined up anew; paid later, it would shift them off the new start.
            catchUpConvolversWithSleep();
            flavourModule.delay.restartOverSilence();
            thickenModule.spreader.restartOverSilence();
            thickenModule.smear.convolver.lineUpWithNewStream();
            flavourModule.reverb.lineUpWithNewStream();
        }

        flavourModule.vibrato.followSong (song->samplePosition, song->jumped);
    }

    bool Effect::isAtRest() const noexcept
    {
        const auto& control = controlModule;
        const auto& flavour = flavourModule;
        const auto& thicken = thickenModule;

        // One block that is still busy keeps the chain awake. The vibrato is not asked, because
        // its sweep never ends by itself and advanceWhileAsleep() carries it on. A new block with
        // a tail needs a place here and in clearRunFlags().
        return ! hasWorkWhileSilent()
               && silentSamplesLeft == 0 && ! qualitySwitchGain.isSmoothing()
               && control.chopCompressor.isAtRest() && control.chopLimiter.isAtRest()
               && control.isFastChopAtRest()
               && thicken.smear.isAtRest() && thicken.spreader.isAtRest()
               && flavour.reverb.isAtRest() && flavour.delay.isAtRest() && flavour.duckCompressor.isAtRest()
               && safetyLimiter.isAtRest();
    }

    bool Effect::hasWorkWhileSilent() const noexcept
    {
        return hasArrivingWork() || flavourModule.delay.isGliding();
    }

    bool Effect::hasArrivingWork() const noexcept
    {
        // a response published while the chain slept rang the bell (the swap of one that
        // came earlier is never left armed by a chain that falls asleep)
        return requestedQuality.load (std::memory_order_relaxed) != activeQuality
               || responseArrived.load (std::memory_order_acquire);
    }

    void Effect::clearRunFlags() noexcept
    {
        catchUpConvolversWithSleep();

        for (MixableEffectBase* block : { static_cast<MixableEffectBase*> (&controlModule.chopCompressor),
                                          static_cast<MixableEffectBase*> (&controlModule.chopLimiter),
                                          static_cast<MixableEffectBase*> (&thickenModule.smear),
                                          static_cast<MixableEffectBase*> (&thickenModule.smear.convolver),
                                          static_cast<MixableEffectBase*> (&thickenModule.spreader),
                                          static_cast<MixableEffectBase*> (&flavourModule.reverb),
                                          static_cast<MixableEffectBase*> (&flavourModule.delay),
                                          static_cast<MixableEffectBase*> (&flavourModule.vibrato),
                                          static_cast<MixableEffectBase*> (&flavourModule.duckCompressor),
                                          static_cast<MixableEffectBase*> (&safetyLimiter) })
            block->clearRunFlag();

        controlModule.clearFastChopRunFlags();
    }

    void Effect::advanceWhileAsleep (int numSamples) noexcept
    {
        flavourModule.vibrato.advanceWhileAsleep (numSamples);
        flavourModule.delay.advanceWhileAsleep (numSamples);
        // Three sleeping blocks of 512 samples add up to 1536. A negative count is taken as zero,
        // since the cast to an unsigned type would turn it into an enormous one.
        convolverSleepToCatchUp += static_cast<std::uint64_t> (juce::jmax (0, numSamples));
    }

    void Effect::catchUpConvolversWithSleep() noexcept
    {
        if (convolverSleepToCatchUp == 0)
            return;

        flavourModule.reverb.advanceWhileAsleep (convolverSleepToCatchUp);
        thickenModule.smear.advanceWhileAsleep (convolverSleepToCatchUp);
        // Cleared once handed over, so that a second call before the next sleep does nothing.
        convolverSleepToCatchUp = 0;
    }

    // The levels are otherwise written while blocks are processed, so a sleeping chain would go on
    // showing its last ones.
    void Effect::silenceMeters() noexcept
    {
        for (MeterSource* source : { static_cast<MeterSource*> (&controlModule), static_cast<MeterSource*> (&thickenModule),
                                     static_cast<MeterSource*> (&flavourModule) })
        {
            source->levelLeft.store (0.0f, std::memory_order_relaxed);
            source->levelRight.store (0.0f, std::memory_order_relaxed);
        }

        outputPeakLeft.store (0.0f, std::memory_order_relaxed);
        outputPeakRight.store (0.0f, std::memory_order_relaxed);
    }

    void Effect::setHeardOnlySilence (bool onlySilence) noexcept
    {
        flavourModule.reverb.setSwapsAtOnce (onlySilence);
        thickenModule.smear.convolver.setSwapsAtOnce (onlySilence);
    }

    void Effect::settleParts() noexcept
    {
        catchUpConvolversWithSleep();

        for (MixableEffectBase* block : { static_cast<MixableEffectBase*> (&inputGain),
                                          static_cast<MixableEffectBase*> (&outputGain),
                                          static_cast<MixableEffectBase*> (&controlModule),
                                          static_cast<MixableEffectBase*> (&thickenModule),
                                          static_cast<MixableEffectBase*> (&thickenSoloGain),
                                          static_cast<MixableEffectBase*> (&flavourModule),
                                          static_cast<MixableEffectBase*> (&safetyLimiter) })
            block->settle();

        const auto requested = requestedQuality.load (std::memory_order_relaxed);

        if (requested != activeQuality)
            applyQuality (requested);

        // Ends a switch that was under way as well: with the quality already in place, a leftover
        // fade or silent count would mute the start of the next sound.
        qualitySwitchGain.setCurrentAndTargetValue (1.0f);
        silentSamplesLeft = 0;
    }

    void Effect::setIsPowered (bool on)
    {
        // The base class goes first, because applyModuleSwitches() reads the power state back
        // through getIsPowered().
        MixableEffectBase::setIsPowered (on);
        inputGain.setIsPowered (on);
        outputGain.setIsPowered (on);
        applyModuleSwitches();
    }

    void Effect::setControlSwitch (bool on)
    {
        controlSwitch = on;
        applyModuleSwitches();
    }

    void Effect::setThickenSwitch (bool on)
    {
        thickenSwitch = on;
        applyModuleSwitches();
    }

    void Effect::setFlavourSwitch (bool on)
    {
        flavourSwitch = on;
        applyModuleSwitches();
    }

    // A module runs when its own switch and the power are both on. The switches are never altered
    // by the power: with Thicken off and Control on, turning the power off and on again brings
    // back Control alone.
    void Effect::applyModuleSwitches()
    {
        const auto powered = getIsPowered();

        controlModule.moduleOn = controlSwitch && powered;
        controlModule.setIsPowered (controlModule.moduleOn);

        thickenModule.moduleOn = thickenSwitch && powered;
        thickenModule.setIsPowered (thickenModule.moduleOn);
        // Follows Thicken, so that a solo does not hold the direct signal down while the branch is
        // off.
        thickenSoloGain.setIsPowered (thickenModule.moduleOn);

        flavourModule.moduleOn = flavourSwitch && powered;
        flavourModule.setIsPowered (flavourModule.moduleOn);
    }
}
