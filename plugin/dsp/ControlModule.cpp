/*
 * Runs each block through an input gain, level measurement, low and high cut, distortion, a
 * compressor and limiter, and an output gain. The compressor and limiter exist twice, at the host
 * rate and at four times it. setQuality picks the pair through oversampledChop, which
 * processBuffer and the gain reduction reading follow. Settings go to both pairs, so a change of
 * quality keeps them. initialize has to run before audio does, since it prepares both paths and
 * sizes their sidechain buffers.
 */
#include "ControlModule.h"

ControlModule::ControlModule()
{
    // Gain changes glide over 20 ms (960 samples at 48 kHz), since a jump in level would click.
    outputGain.processor.setRampDurationSeconds (0.02);

    lowCut.type = HighOrderFilter::highPass;
    lowCut.order = 4;
    highCut.type = HighOrderFilter::lowPass;
    highCut.order = 4;

    configureChop (sidechainFilter, chopCompressor, chopLimiter);
    configureChop (fastSidechainFilter, fastChopCompressor, fastChopLimiter);
    chopCompressor.setSidechain (&sidechainBuffer);
    fastChopCompressor.setSidechain (&fastSidechainBuffer);
}

// Gives either pair the same fixed character. At a ratio of 8, a level 16 dB over the threshold
// and past the knee comes out 2 dB over. Thresholds and the compressor's release are left to the
// setters.
void ControlModule::configureChop (HighOrderFilter& sidechain, Compressor& compressor, Compressor& limiter)
{
    sidechain.type = HighOrderFilter::highPass;
    sidechain.order = 1;
    sidechain.frequency = 400.0;

    compressor.setRatio (8.0f);
    compressor.setKnee (6.0f);
    compressor.setAttack (3.0f);

    limiter.setLimiterMode (true);
    limiter.setKnee (6.0f);
    limiter.setAttack (0.0f);
    limiter.setRelease (10.0f);
}

void ControlModule::setChopThresholds (float compressorDb, float limiterDb)
{
    for (auto* compressor : { &chopCompressor, &fastChopCompressor })
        compressor->setThreshold (compressorDb);

    for (auto* limiter : { &chopLimiter, &fastChopLimiter })
        limiter->setThreshold (limiterDb);
}

// Reaches the compressors only: the limiters keep the release of 10 from configureChop.
void ControlModule::setChopRelease (float ms)
{
    for (auto* compressor : { &chopCompressor, &fastChopCompressor })
        compressor->setRelease (ms);
}

void ControlModule::setQuality (int quality) noexcept
{
    distortion.setQuality (quality);
    // The distortion is asked what it now runs at, so the choice of pair follows its state rather
    // than the argument.
    const auto oversampled = distortion.getQuality() != DazeduvDistortion::normal;
    const auto wasOversampled = oversampledChop.load (std::memory_order_relaxed);

    // The stage starts from silence rather than from what it last heard, however long
    // ago; the compressors that take over start from the reduction of those that ran.
    if (oversampled && ! wasOversampled)
    {
        chopStage.reset();
        fastChopCompressor.takeEnvelopeFrom (chopCompressor);
        fastChopLimiter.takeEnvelopeFrom (chopLimiter);
    }
    else if (! oversampled && wasOversampled)
    {
        chopCompressor.takeEnvelopeFrom (fastChopCompressor);
        chopLimiter.takeEnvelopeFrom (fastChopLimiter);
    }

    oversampledChop.store (oversampled, std::memory_order_relaxed);
}

// Takes the quality as an argument, so a delay can be asked for without switching to it. The
// chop's resampling adds its own delay only for values above normal and below numQualities; others
// report the drive's delay alone.
int ControlModule::getLatencySamples (int quality) const noexcept
{
    const auto drive = distortion.getLatencySamples (quality);
    return quality > DazeduvDistortion::normal && quality < DazeduvDistortion::numQualities
               ? drive + Oversampler::latencyFor (chopOversampling, {}) : drive;
}

void ControlModule::settleParts() noexcept
{
    // Both chop pairs are settled, including the one not in use. The casts give the list a single
    // pointer type, which a braced list in a range for needs.
    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&inputGain),
                                              static_cast<zavida::MixableEffectBase*> (&outputGain),
                                              static_cast<zavida::MixableEffectBase*> (&lowCut),
                                              static_cast<zavida::MixableEffectBase*> (&highCut),
                                              static_cast<zavida::MixableEffectBase*> (&distortion),
                                              static_cast<zavida::MixableEffectBase*> (&sidechainFilter),
                                              static_cast<zavida::MixableEffectBase*> (&chopCompressor),
                                              static_cast<zavida::MixableEffectBase*> (&chopLimiter),
                                              static_cast<zavida::MixableEffectBase*> (&fastSidechainFilter),
                                              static_cast<zavida::MixableEffectBase*> (&fastChopCompressor),
                                              static_cast<zavida::MixableEffectBase*> (&fastChopLimiter) })
        block->settle();
}

void ControlModule::initialize (const juce::dsp::ProcessSpec& spec)
{
    inputGain.prepare (spec);
    lowCut.prepare (spec);
    highCut.prepare (spec);
    distortion.prepare (spec);
    chopCompressor.prepare (spec);
    outputGain.prepare (spec);
    // Sized for the largest block here, so that the setSize in runChop can reuse the memory
    // instead of allocating while audio runs.
    sidechainBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (spec.maximumBlockSize), false, true, true);
    sidechainFilter.prepare (spec);
    chopLimiter.prepare (spec);

    // The resampling stage serves two channels at most; processBuffer sends wider buffers down the
    // host rate path.
    const auto numChannels = static_cast<int> (juce::jmin<juce::uint32> (spec.numChannels, 2));
    // At 48 kHz and blocks of 512 the fast parts are prepared for 192 kHz and blocks of 2048, so
    // their times and frequencies stay right at the higher rate.
    const auto fastSpec = juce::dsp::ProcessSpec { spec.sampleRate * chopOversampling, spec.maximumBlockSize * chopOversampling, spec.numChannels };
    chopStage.prepare (chopOversampling, {}, numChannels, static_cast<int> (spec.maximumBlockSize), false);
    fastSidechainBuffer.setSize (static_cast<int> (spec.numChannels), static_cast<int> (fastSpec.maximumBlockSize), false, true, true);
    fastSidechainFilter.prepare (fastSpec);
    fastChopCompressor.prepare (fastSpec);
    fastChopLimiter.prepare (fastSpec);
}

void ControlModule::setIsPowered (bool flag)
{
    // A flag that differs from moduleOn is ignored: while moduleOn is false, a call with true does
    // nothing. Set moduleOn first, then call this with the same value.
    if (flag != moduleOn)
        return;

    MixableEffectBase::setIsPowered (moduleOn);

    for (zavida::MixableEffectBase* block : { static_cast<zavida::MixableEffectBase*> (&inputGain),
                                              static_cast<zavida::MixableEffectBase*> (&lowCut),
                                              static_cast<zavida::MixableEffectBase*> (&highCut),
                                              static_cast<zavida::MixableEffectBase*> (&distortion),
                                              static_cast<zavida::MixableEffectBase*> (&chopCompressor),
                                              static_cast<zavida::MixableEffectBase*> (&chopLimiter) })
        block->setIsPowered (moduleOn);
}

void ControlModule::preProcessBuffer (juce::AudioBuffer<float>& buffer)
{
    inputGain.process (buffer);
    // Measured after the gain, so the meter shows the trimmed input.
    measureLevels (buffer);
}

void ControlModule::processBuffer (juce::AudioBuffer<float>& buffer)
{
    lowCut.process (buffer);
    highCut.process (buffer);
    distortion.process (buffer);

    if (oversampledChop.load (std::memory_order_relaxed) && buffer.getNumChannels() <= 2)
        runChopOversampled (buffer);
    else
        runChop (buffer, sidechainBuffer, sidechainFilter, chopCompressor, chopLimiter);

    outputGain.process (buffer);
}

// Works on either pair at whichever rate the buffer has. The compressor is keyed by a high-passed
// copy, so lows drive it less, while the audible signal keeps them.
void ControlModule::runChop (juce::AudioBuffer<float>& buffer, juce::AudioBuffer<float>& sidechain, HighOrderFilter& sidechainHighPass,
                             Compressor& compressor, Compressor& limiter)
{
    const auto numSamples = buffer.getNumSamples();
    sidechain.setSize (buffer.getNumChannels(), numSamples, false, false, true);

    // The copy has to be taken before the compressor changes the buffer, and the filter then works
    // on the copy in place.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        sidechain.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    sidechainHighPass.process (sidechain);
    compressor.setSidechain (&sidechain);

    compressor.process (buffer);
    // The limiter comes second and gets no sidechain here, so it acts on the peaks the compressor
    // let through.
    limiter.process (buffer);
}

// Needs a buffer of at most two channels, the size of the pointer array; processBuffer checks this
// before calling.
void ControlModule::runChopOversampled (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    std::array<float*, 2> fast {};

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        fast[static_cast<size_t> (channel)] = chopStage.upsample (channel, buffer.getReadPointer (channel), numSamples);

    // This buffer only refers to the stage's memory and copies nothing. runChop therefore changes
    // the samples where they lie, and downsample picks them up there. A block of 512 is 2048
    // samples long here.
    juce::AudioBuffer<float> fastBlock (fast.data(), buffer.getNumChannels(), numSamples * chopOversampling);
    runChop (fastBlock, fastSidechainBuffer, fastSidechainFilter, fastChopCompressor, fastChopLimiter);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        chopStage.downsample (channel, buffer.getWritePointer (channel), numSamples);
}

float ControlModule::getGainReductionDb() const noexcept
{
    // The two act in series, so their decibels add: -6 and -2 make -8.
    return oversampledChop.load (std::memory_order_relaxed) ? fastChopCompressor.getGainReductionDb() + fastChopLimiter.getGainReductionDb()
                           : chopCompressor.getGainReductionDb() + chopLimiter.getGainReductionDb();
}
