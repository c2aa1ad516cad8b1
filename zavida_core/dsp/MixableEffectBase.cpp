/*
 * Blends a block's processed signal with its dry input along a ramp in decibels. setIsPowered and
 * setMix move the ramp's target; process then looks at where the ramp stands and runs the dry
 * path, the wet path or both. prepare creates the smoothers, one per channel, and until then a
 * block counts as fully wet. Block processing follows the first channel's smoother, while the
 * per-sample process steps each channel's own.
 */
namespace zavida
{
    namespace
    {
        constexpr float silentDb = -100.0f;
    }

    MixableEffectBase::MixableEffectBase()
    {
        setMix (100.0);
    }

    // At the floor the gain is exactly 0 instead of 0.00001, so a faded-out wet path adds nothing.
    // Above it, -20 dB gives 10^-1 = 0.1.
    float MixableEffectBase::wetGainForDb (float db) noexcept
    {
        return db > silentDb ? std::pow (10.0f, db * 0.05f) : 0.0f;
    }

    // Switching off ramps to silence but keeps mixPercent, so switching on returns to the earlier
    // mix. It also arms the fully dry callback, and switching on again before the fade ends
    // disarms it.
    void MixableEffectBase::setIsPowered (bool on)
    {
        isPowered = on;
        setMix (mixPercent);
        fullyDryPending = ! on;
    }

    void MixableEffectBase::setMix (double percent)
    {
        mixPercent = percent;

        const auto effective = (isPowered ? 1.0 : 0.0) * percent / 100.0;
        // A powered block at 50 % gives 0.5 and so about -6.02 dB; 100 % gives 0 dB. Zero has no
        // finite logarithm and tiny values would fall below the floor, so both end at -100.
        const auto target = effective > 0.0 ? juce::jmax (20.0 * std::log10 (effective), -100.0) : -100.0;

        for (auto& smoother : mixSmoothers)
            smoother.setTargetValue (static_cast<float> (target));
    }

    void MixableEffectBase::prepare (const juce::dsp::ProcessSpec& spec)
    {
        mixSmoothers.resize (spec.numChannels);
        setMix (mixPercent); // the power and mix set before preparation hold for every channel

        const auto steps = static_cast<int> (std::floor (rampSeconds * spec.sampleRate));

        // The reset sets the ramp length and jumps to the target, so processing starts at the mix
        // set above without a fade. At 44100 Hz, 0.035 s gives 1543 steps.
        for (auto& smoother : mixSmoothers)
            smoother.reset (steps);

        sampleRate = spec.sampleRate;

        // room for a whole block up front, so mixing never allocates on the audio thread
        const auto numChannels = static_cast<int> (spec.numChannels);
        const auto maximumBlock = static_cast<int> (spec.maximumBlockSize);
        preparedBlockSize = maximumBlock;
        dryBuffer.setSize (juce::jmax (numChannels, dryBuffer.getNumChannels()),
                           juce::jmax (maximumBlock, dryBuffer.getNumSamples()), false, false, true);
        dryGains.reserve (spec.maximumBlockSize);
        wetGains.reserve (spec.maximumBlockSize);
        dryDelay.prepare (numChannels, maximumDryDelay);

        initialize (spec);
    }

    void MixableEffectBase::settle() noexcept
    {
        // the parts first: settling them may move this block's own mix (a swap that
        // switches the block back on)
        settleParts();

        for (auto& smoother : mixSmoothers)
            smoother.setCurrentAndTargetValue (smoother.getTargetValue());
    }

    void MixableEffectBase::setMaximumDryDelay (int samples)
    {
        maximumDryDelay = juce::jmax (0, samples);
        // Before prepare there are no smoothers and so no delay rings; prepare repeats this call
        // with the stored maximum. Later calls clear the delayed signal.
        dryDelay.prepare (static_cast<int> (mixSmoothers.size()), maximumDryDelay);
    }

    float MixableEffectBase::getCurrentWetDb() const noexcept
    {
        return mixSmoothers.empty() ? 0.0f : mixSmoothers.front().getCurrentValue();
    }

    bool MixableEffectBase::isRamping() const noexcept
    {
        return ! mixSmoothers.empty() && mixSmoothers.front().isSmoothing();
    }

    bool MixableEffectBase::isFullyDry() const noexcept
    {
        // Power and mix are tested as well as the ramp, so a block just switched on leaves the dry
        // path at once, though its ramp still stands at -100. The cast drops the fraction: -99.9
        // becomes -99 and is not yet dry.
        return (! isPowered || mixPercent == 0.0)
               && ! mixSmoothers.empty()
               && static_cast<int> (mixSmoothers.front().getCurrentValue()) == -100;
    }

    bool MixableEffectBase::isFullyWet() const noexcept
    {
        // The linear smoother lands exactly on its target when the ramp ends, so the comparison
        // with 0.0f holds.
        return mixSmoothers.empty()
               || ((isPowered ? 1.0 : 0.0) * mixPercent == 100.0
                   && mixSmoothers.front().getCurrentValue() == 0.0f
                   && ! mixSmoothers.front().isSmoothing());
    }

    MixableEffectBase::NextPass MixableEffectBase::getNextPass() const noexcept
    {
        // A waiting callback is reported as mixed, so that a container calls process, where the
        // callback runs, instead of bypassing it.
        if (isFullyDry())
            return onFullyDry && fullyDryPending ? NextPass::mixed : NextPass::dry;

        return isFullyWet() ? NextPass::wet : NextPass::mixed;
    }

    void MixableEffectBase::runFullyDryCallback()
    {
        if (onFullyDry && fullyDryPending)
        {
            onFullyDry();
            // Cleared after the call, so the callback runs once per switch-off, and a switch-off
            // made inside it does not arm it again.
            fullyDryPending = false;
        }
    }

    void MixableEffectBase::process (float* const* channels, int numChannels, int numSamples) ZAVIDA_NONBLOCKING
    {
        juce::AudioBuffer<float> buffer (channels, numChannels, numSamples);
        process (buffer);
    }

    // Works on the caller's buffer itself, so a block that marks it clear is seen by the caller.
    void MixableEffectBase::process (juce::AudioBuffer<float>& buffer) ZAVIDA_NONBLOCKING
    {
        const auto numChannels = buffer.getNumChannels();
        const auto numSamples = buffer.getNumSamples();

        // Every buffer of a block is sized for the longest block promised at preparation;
        // a longer one goes through in slices of that length rather than growing them.
        if (numSamples > preparedBlockSize && preparedBlockSize > 0)
        {
            // Each slice fits, so the recursion goes one level deep. With 512 prepared, 1200
            // samples pass as 512, 512 and 176, and the hooks run for each slice.
            for (int start = 0; start < numSamples; start += preparedBlockSize)
            {
                juce::AudioBuffer<float> slice (buffer.getArrayOfWritePointers(), numChannels, start,
                                                juce::jmin (preparedBlockSize, numSamples - start));
                process (slice);
            }

            return;
        }

        // Runs before the path is chosen, so a power or mix change made in this hook counts for
        // the same block.
        preProcessBuffer (buffer);

        if (isFullyDry())
        {
            runFullyDryCallback();
            dryDelay.process (buffer);
            processBufferDry (buffer);
            postProcessBuffer (buffer);
            return;
        }

        if (isFullyWet())
        {
            // a delayed dry path keeps hearing the input, to be current when it is mixed in
            dryDelay.push (buffer);
            processBuffer (buffer);
            wetRan = true;
            postProcessBuffer (buffer);
            return;
        }

        // The dry copy uses the front of the storage made at preparation; only a caller
        // that breaks its promised channel count makes it grow.
        if (numChannels > dryBuffer.getNumChannels() || numSamples > dryBuffer.getNumSamples())
            dryBuffer.setSize (juce::jmax (numChannels, dryBuffer.getNumChannels()),
                               juce::jmax (numSamples, dryBuffer.getNumSamples()), false, false, true);

        juce::AudioBuffer<float> dry (dryBuffer.getArrayOfWritePointers(), numChannels, numSamples);
        updateMixGains (numSamples);

        for (int channel = 0; channel < numChannels; ++channel)
            dry.copyFrom (channel, 0, buffer, channel, 0, numSamples);

        dryDelay.process (dry);
        processBuffer (buffer);
        wetRan = true;
        processBufferDry (dry);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* out = buffer.getWritePointer (channel);
            juce::FloatVectorOperations::multiply (out, wetGains.data(), numSamples);
            juce::FloatVectorOperations::addWithMultiply (out, dry.getReadPointer (channel), dryGains.data(), numSamples);
        }

        postProcessBuffer (buffer);
    }

    void MixableEffectBase::updateMixGains (int blockSize)
    {
        const auto numSamples = static_cast<size_t> (juce::jmax (0, blockSize));
        wetGains.resize (numSamples);
        dryGains.resize (numSamples);

        if (mixSmoothers.empty())
            return;

        auto& smoother = mixSmoothers.front();

        for (size_t i = 0; i < numSamples; ++i)
        {
            const auto wet = wetGainForDb (smoother.getNextValue());
            wetGains[i] = wet;
            // The two gains add up to 1: -6.02 dB gives about 0.5 wet and 0.5 dry.
            dryGains[i] = 1.0f - wet;

            if (! smoother.isSmoothing())
            {
                // Once the ramp has landed the gain is constant, so the rest of the block is
                // filled without computing further powers.
                std::fill (wetGains.begin() + static_cast<std::ptrdiff_t> (i), wetGains.end(), wet);
                std::fill (dryGains.begin() + static_cast<std::ptrdiff_t> (i), dryGains.end(), 1.0f - wet);
                break;
            }
        }

        // every channel shares the first channel's ramp in block processing
        for (size_t channel = 1; channel < mixSmoothers.size(); ++channel)
            mixSmoothers[channel] = smoother;
    }

    float MixableEffectBase::process (float sample, int channel)
    {
        const auto x = preProcessSample (sample, channel);

        if (! juce::isPositiveAndBelow (channel, static_cast<int> (mixSmoothers.size())))
            return processSample (x, channel);

        // Each channel steps its own ramp by one per call, and only while mixing. The first
        // channel to settle at silence runs the callback.
        auto& smoother = mixSmoothers[static_cast<size_t> (channel)];

        if (smoother.getCurrentValue() == silentDb && ! smoother.isSmoothing())
        {
            runFullyDryCallback();
            return processSampleDry (x, channel);
        }

        if (smoother.getCurrentValue() == 0.0f && ! smoother.isSmoothing())
            return processSample (x, channel);

        const auto wetIn = processSample (x, channel);
        const auto dryIn = processSampleDry (x, channel);
        const auto wet = wetGainForDb (smoother.getNextValue());
        return postProcessSample (dryIn * (1.0f - wet) + wetIn * wet, channel);
    }
}
