/*
 * Turns the phase of a sweep into a delay for each sample and runs each channel through
 * modulatedDelay in place. The phase comes either from the floats in phase, stepped sample by
 * sample, or from songSamples, from which songPhase() computes it afresh. followSong() or
 * runFree() picks the source before a block; processBuffer() then spends what is left of a
 * crossfade and hands the rest to processSong() or processFree(). For blocks that are skipped,
 * advanceWhileAsleep() keeps the sweep and the count of silence moving.
 */
#include "VibratoSplitter.h"
#include "WrappedPhaseSteps.h"

void VibratoSplitter::initialize (const juce::dsp::ProcessSpec& spec)
{
    modulatedDelay.prepare (spec);
    // Rounded up so that the deepest sweep fits: at 44100 Hz the depth is 308.7 samples and the
    // line gets 309.
    modulatedDelay.setMaximumDelayInSamples (static_cast<int> (std::ceil (spec.sampleRate * 0.001 * 7.0)));
    maxDepthSamples = static_cast<float> (0.007 * spec.sampleRate);
    phase = { juce::MathConstants<float>::halfPi, 0.0f };

    const auto increment = static_cast<float> (juce::MathConstants<double>::twoPi * 0.5 / spec.sampleRate);
    phaseIncrement = { increment, increment };

    periodSamples = spec.sampleRate / 0.5;
    radiansPerSample = juce::MathConstants<double>::twoPi / periodSamples;
    followingSong = false;
    songSamples = 0.0;
    crossfadeLength = juce::jmax (1, juce::roundToInt (spec.sampleRate * crossfadeSeconds));
    crossfadeLeft = 0;
    // Far above the 7 ms the line holds, so the first followSong() finds it silent and skips the
    // crossfade; the 64-bit counter still has room to grow.
    samplesSinceSound = std::numeric_limits<std::uint32_t>::max();
}

float VibratoSplitter::songPhase (size_t channel, double samplesIntoPeriod) const noexcept
{
    // from the position itself rather than summed step by step, so that a song position
    // gives the same phase however the song got there
    auto radians = startPhase[channel] + radiansPerSample * samplesIntoPeriod;

    // The start is at most a quarter turn and callers keep the position within one period, so one
    // subtraction is enough.
    if (radians >= juce::MathConstants<double>::twoPi)
        radians -= juce::MathConstants<double>::twoPi;

    return static_cast<float> (radians);
}

// With a maximum delay of 336 samples this turns true at the 338th silent sample: the extra one
// leaves room for the second sample of an interpolated read.
bool VibratoSplitter::lineIsSilent() const noexcept
{
    return samplesSinceSound > static_cast<std::uint64_t> (modulatedDelay.getMaximumDelayInSamples()) + 1;
}

void VibratoSplitter::followSong (juce::int64 samplePosition, bool jumped) noexcept
{
    if (jumped || ! followingSong)
    {
        if (lineIsSilent())
        {
            crossfadeLeft = 0;
        }
        else
        {
            // Must come before songSamples is overwritten below: until then it holds the point
            // where the old sweep would have gone on.
            for (size_t channel = 0; channel < phase.size(); ++channel)
                fadingPhase[channel] = followingSong ? songPhase (channel, songSamples) : phase[channel];

            crossfadeLeft = crossfadeLength;
        }
    }

    songSamples = std::fmod (static_cast<double> (samplePosition), periodSamples);

    // fmod keeps the sign of a position before the song's start: with a period of 96000, position
    // -1 stays -1 here and becomes 95999.
    if (songSamples < 0.0)
        songSamples += periodSamples;

    followingSong = true;
}

void VibratoSplitter::runFree() noexcept
{
    // When the sweep is already free, phase is the one kept up to date and songSamples is stale,
    // so copying it over would make the sweep jump.
    if (! followingSong)
        return;

    for (size_t channel = 0; channel < phase.size(); ++channel)
        phase[channel] = songPhase (channel, songSamples);

    followingSong = false;
}

void VibratoSplitter::advanceSong (int numSamples) noexcept
{
    songSamples = std::fmod (songSamples + static_cast<double> (numSamples), periodSamples);
}

void VibratoSplitter::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (phase.size()));
    const auto numSamples = buffer.getNumSamples();
    lastNumChannels = numChannels;

    auto sound = false;

    for (int channel = 0; channel < numChannels && ! sound; ++channel)
        sound = buffer.getMagnitude (channel, 0, numSamples) > 0.0f;

    // Taken once for the block; crossfadeLeft is lowered only after the channel loop, so both
    // channels fade with the same weights.
    const auto fading = juce::jmin (crossfadeLeft, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        if (fading > 0)
            processCrossfade (channel, samples, fading);

        // songSamples still stands at the start of the block, so processSong() needs the offset;
        // the crossfade has already stepped phase itself, so processFree() does not.
        if (followingSong)
            processSong (channel, samples + fading, numSamples - fading, fading);
        else
            processFree (channel, samples + fading, numSamples - fading);
    }

    crossfadeLeft -= fading;

    if (followingSong)
        advanceSong (numSamples);

    // One sounding sample marks the whole block as sound, wherever it lies, so silence is counted
    // late rather than early.
    samplesSinceSound = sound ? 0 : samplesSinceSound + static_cast<std::uint64_t> (numSamples);
}

void VibratoSplitter::processFree (int channel, float* samples, int numSamples) noexcept
{
    const auto twoPi = juce::MathConstants<float>::twoPi;
    constexpr int chunk = 64;
    std::array<float, chunk> delays {};
    auto& channelPhase = phase[static_cast<size_t> (channel)];
    const auto increment = phaseIncrement[static_cast<size_t> (channel)];

    // the sweep first, then the line: the sine and the delay's split no longer wait on
    // the interpolator's feedback of the sample before
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto count = juce::jmin (chunk, numSamples - start);

        for (int j = 0; j < count; ++j)
        {
            delays[static_cast<size_t> (j)] = (0.5f * std::sin (channelPhase) + 0.5f) * maxDepthSamples * depth;
            channelPhase += increment;

            // WrappedPhaseSteps::advance() makes the same strict comparison; changing only one of
            // them would make a sweep that slept land elsewhere.
            if (channelPhase > twoPi)
                channelPhase -= twoPi;
        }

        // advancePhase() steps the phase in the same way

        modulatedDelay.pushAndPop (channel, samples + start, delays.data(), count);
    }
}

double VibratoSplitter::songAt (int offset) const noexcept
{
    auto position = songSamples + static_cast<double> (offset);
    return position < periodSamples ? position : std::fmod (position, periodSamples);
}

void VibratoSplitter::processSong (int channel, float* samples, int numSamples, int offset) noexcept
{
    constexpr int chunk = 64;
    std::array<float, chunk> delays {};
    const auto c = static_cast<size_t> (channel);
    auto position = songAt (offset);

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto count = juce::jmin (chunk, numSamples - start);

        for (int j = 0; j < count; ++j)
        {
            delays[static_cast<size_t> (j)] = (0.5f * std::sin (songPhase (c, position)) + 0.5f) * maxDepthSamples * depth;
            position += 1.0;

            if (position >= periodSamples)
                position -= periodSamples;
        }

        modulatedDelay.pushAndPop (channel, samples + start, delays.data(), count);
    }
}

void VibratoSplitter::processCrossfade (int channel, float* samples, int numSamples) noexcept
{
    const auto c = static_cast<size_t> (channel);
    const auto twoPi = juce::MathConstants<float>::twoPi;
    const auto sweep = [this] (float radians) { return (0.5f * std::sin (radians) + 0.5f) * maxDepthSamples * depth; };
    auto position = songAt (0);
    auto& leavingPhase = fadingPhase[c];
    auto& freePhase = phase[c];
    const auto increment = phaseIncrement[c];
    // Hands the positions and the allpass state back to modulatedDelay at the end of this method,
    // before processBuffer() continues on the same channel.
    ThiranDelay::Block line (modulatedDelay, channel);

    for (int j = 0; j < numSamples; ++j)
    {
        const auto leavingDelay = sweep (leavingPhase);
        const auto arrivingDelay = sweep (followingSong ? songPhase (c, position) : freePhase);

        line.push (samples[j]);
        // Read between push and pop, so both taps see the new sample from the same read position.
        // The single allpass state belongs to the arriving sweep, hence the linear read here.
        const auto leaving = line.peekLinear (leavingDelay);
        line.setDelay (arrivingDelay);
        const auto arriving = line.pop();

        // With a length of 960 and blocks of 512, the first block's weights run from 960/960 down
        // to 449/960 and the next block goes on from 448/960.
        const auto weightOfLeaving = static_cast<float> (crossfadeLeft - j) / static_cast<float> (crossfadeLength);
        samples[j] = arriving + weightOfLeaving * (leaving - arriving);

        leavingPhase += increment;

        if (leavingPhase > twoPi)
            leavingPhase -= twoPi;

        if (followingSong)
        {
            position += 1.0;

            if (position >= periodSamples)
                position -= periodSamples;
        }
        else
        {
            freePhase += increment;

            if (freePhase > twoPi)
                freePhase -= twoPi;
        }
    }
}

void VibratoSplitter::advancePhase (size_t channel, int numSamples) noexcept
{
    // the same float steps as processFree's, so the sweep lands where it would have
    phase[channel] = WrappedPhaseSteps::advance (phase[channel], phaseIncrement[channel],
                                                 static_cast<std::uint64_t> (juce::jmax (0, numSamples)));
}

void VibratoSplitter::advanceWhileAsleep (int numSamples) noexcept
{
    if (! hasRunSinceCleared())
        return;

    // Skipped samples count as silence, so after a long enough sleep a jump needs no crossfade.
    samplesSinceSound += static_cast<std::uint64_t> (juce::jmax (0, numSamples));

    if (followingSong)
    {
        advanceSong (numSamples);
        return;
    }

    // Only the channels the last block processed, since processFree() would have left the phases
    // of the others alone.
    for (int channel = 0; channel < lastNumChannels; ++channel)
        advancePhase (static_cast<size_t> (channel), numSamples);
}
