#include "Delay.h"

SyncedDelay::SyncedDelay()
{
    feedbackFilter.type = HighOrderFilter::lowPass;
    feedbackFilter.order = 1;
    feedbackFilter.frequency = 5000.0;

    feedback.setCurrentAndTargetValue (0.0f);
    inputFade.setCurrentAndTargetValue (1.0f);

    for (auto* smoother : { &timeSmootherLeft, &timeSmootherRight })
    {
        smoother->riseMs = 200.0f;
        smoother->fallMs = 200.0f;
    }
}

void SyncedDelay::initialize (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = spec.sampleRate;

    // one channel a line: each side has a line of its own
    const juce::dsp::ProcessSpec lineSpec { spec.sampleRate, spec.maximumBlockSize, 1 };
    const auto fourSeconds = static_cast<int> (4.0 * spec.sampleRate);

    for (auto* line : { &delayLeft, &delayRight })
    {
        line->setMaximumDelayInSamples (fourSeconds);
        line->prepare (lineSpec);
    }

    appliedDelaySamples.fill (std::numeric_limits<float>::quiet_NaN());

    maximumDelaySamples = { fourSeconds, fourSeconds };
    quietSamples = alwaysQuiet; // new lines hold silence
    silenceWrittenAsleep = 0;
    sleptSamples = 0;
    ringsHoldOnlySilence = false;
    startingUp = true;

    // the write path always runs two channels through the filter, even for a mono bus
    feedbackFilter.prepare ({ spec.sampleRate, spec.maximumBlockSize, juce::jmax (2u, spec.numChannels) });
    timeSmootherLeft.init (spec);
    timeSmootherRight.init (spec);
    inputFade.reset (static_cast<int> (std::floor (spec.sampleRate * 0.02)));
}

float SyncedDelay::noteLengthMs (int noteValue, float tempo) noexcept
{
    const auto beat = 60000.0f / tempo;

    switch (noteValue)
    {
        case thirtySecondTriplet: return beat / 8.0f * 2.0f / 3.0f;
        case thirtySecond:        return beat / 8.0f;
        case dottedThirtySecond:  return beat / 8.0f * 1.5f;
        case sixteenthTriplet:    return beat / 4.0f * 2.0f / 3.0f;
        case sixteenth:           return beat / 4.0f;
        case dottedSixteenth:     return beat / 4.0f * 1.5f;
        case eighthTriplet:       return beat / 2.0f * 2.0f / 3.0f;
        case eighth:              return beat / 2.0f;
        case dottedEighth:        return beat * 0.75f;
        case quarterTriplet:      return beat * 2.0f / 3.0f;
        case quarter:             return beat;
        case dottedQuarter:       return beat * 1.5f;
        case halfTriplet:         return beat * 4.0f / 3.0f;
        case half:                return beat * 2.0f;
        case dottedHalf:          return beat * 3.0f;
        case whole:               return beat * 4.0f;
        case twoWholes:           return beat * 8.0f;
        case fourWholes:          return beat * 16.0f;
        default:                  return -1.0f;
    }
}

bool SyncedDelay::setBpm (float newBpm) noexcept
{
    if (! std::isfinite (newBpm) || newBpm <= 0.0f)
        return false;

    const auto previous = bpm;
    bpm = juce::jlimit (minimumBpm, maximumBpm, newBpm);
    return bpm != previous;
}

void SyncedDelay::setSyncTime (int noteValue, Channel channel)
{
    (channel == left ? syncTimeLeft : syncTimeRight) = noteValue;

    if (const auto length = noteLengthMs (noteValue, bpm); length >= 0.0f)
        syncedTimeMs[static_cast<size_t> (channel)] = length;

    growLineIfNeeded (delayLeft, maximumDelaySamples[left], syncedTimeMs[left]);
    growLineIfNeeded (delayRight, maximumDelaySamples[right], syncedTimeMs[right]);
}

void SyncedDelay::growLineIfNeeded (Line& line, int& maximumSamples, float timeMs)
{
    const auto needed = juce::jmin (static_cast<double> (timeMs) * 0.001 * sampleRate, longestLineSeconds * sampleRate);

    if (needed > maximumSamples)
    {
        catchUpWithTheSleep();
        ringsHoldOnlySilence = false; // a longer ring: its silence is written afresh

        // the one allocation this block makes on the audio thread: a very slow tempo
        maximumSamples = static_cast<int> (needed);
        line.setMaximumDelayInSamples (maximumSamples);
        appliedDelaySamples[&line == &delayLeft ? 0u : 1u] = std::numeric_limits<float>::quiet_NaN();
    }
}

float SyncedDelay::readWithDelay (Line::Block& line, float& appliedDelay, float delayInSamples) noexcept
{
    if (delayInSamples != appliedDelay)
    {
        line.setDelay (delayInSamples);
        appliedDelay = delayInSamples;
    }

    return line.pop();
}

int SyncedDelay::getMaximumDelaySamples (Channel channel) const noexcept
{
    return maximumDelaySamples[static_cast<size_t> (channel)];
}

void SyncedDelay::changeRouting (int newRouting)
{
    if (newRouting != routing)
        pendingRouting = newRouting;

    inputFade.setTargetValue (0.0f);
}

void SyncedDelay::processBuffer (juce::AudioBuffer<float>& buffer)
{
    const auto numChannels = buffer.getNumChannels();

    if (numChannels == 0)
        return;

    catchUpWithTheSleep();
    silenceWrittenAsleep = 0;
    ringsHoldOnlySilence = false;
    auto* leftSamples = buffer.getWritePointer (0);
    auto* rightSamples = buffer.getWritePointer (numChannels > 1 ? 1 : 0);
    const auto samplesPerMs = static_cast<float> (0.001 * sampleRate);
    const auto loudestIn = buffer.getMagnitude (0, buffer.getNumSamples());

    // While the feedback filter is steady its sections run directly, as its own
    // sample-by-sample path would run them.
    std::array<BiquadFilter*, HighOrderFilter::numSections> steadySections {};
    size_t numSteadySections = 0;
    const auto filterIsSteady = feedbackFilter.appendSteadySections (steadySections, numSteadySections);

    const auto filterFeedback = [&] (float sample, int channel)
    {
        if (! filterIsSteady)
            return feedbackFilter.process (sample, channel);

        for (size_t s = 0; s < numSteadySections; ++s)
            sample = steadySections[s]->processSampleDirectly (sample, static_cast<size_t> (channel));

        return sample;
    };

    // the lines' positions and interpolators stay in registers for the block
    Line::Block lineLeft (delayLeft, 0);
    Line::Block lineRight (delayRight, 0);
    auto appliedLeft = appliedDelaySamples[0];
    auto appliedRight = appliedDelaySamples[1];

    for (int j = 0; j < buffer.getNumSamples(); ++j)
    {
        const auto inLeft = leftSamples[j];
        const auto inRight = rightSamples[j];
        const auto fade = inputFade.getNextValue();

        const auto timeLeft = timeSmootherLeft.advance (0, syncedTimeMs[left]);
        const auto timeRight = timeSmootherRight.advance (0, syncedTimeMs[right]);
        const auto echoLeft = readWithDelay (lineLeft, appliedLeft, timeLeft * samplesPerMs);
        const auto echoRight = readWithDelay (lineRight, appliedRight, timeRight * samplesPerMs);

        const auto amount = feedback.getNextValue();
        const auto fedLeft = amount * echoLeft;
        const auto fedRight = amount * echoRight;
        const auto crossed = routing == 2;

        const auto toLeft = filterFeedback ((crossed ? fedRight : fedLeft) + inLeft, 0);
        const auto toRight = filterFeedback ((crossed ? fedLeft : fedRight) + inRight, 1);

        // soft saturation that peaks at |z| = 0.5 keeps full feedback bounded
        lineLeft.push (toLeft * fade / (1.0f + 4.0f * toLeft * toLeft));
        lineRight.push (toRight * fade / (1.0f + 4.0f * toRight * toRight));

        if (inputFade.getTargetValue() == 0.0f && ! inputFade.isSmoothing())
        {
            inputFade.setTargetValue (1.0f);
            routing = pendingRouting;
        }

        leftSamples[j] = echoLeft;
        rightSamples[j] = echoRight;
    }

    appliedDelaySamples = { appliedLeft, appliedRight };

    if (startingUp && ! inputFade.isSmoothing() && inputFade.getCurrentValue() == 1.0f
        && (timeSmootherLeft.state.empty() || timeSmootherLeft.state.front() == syncedTimeMs[left])
        && (timeSmootherRight.state.empty() || timeSmootherRight.state.front() == syncedTimeMs[right]))
        startingUp = false;

    // what the lines took in is the input and the echoes fed back, which are the output
    const auto loud = juce::jmax (loudestIn, buffer.getMagnitude (0, buffer.getNumSamples())) > quietLevel;
    quietSamples = loud ? 0 : juce::jmin (alwaysQuiet, quietSamples + static_cast<std::uint64_t> (buffer.getNumSamples()));
}

void SyncedDelay::settleParts() noexcept
{
    feedbackFilter.settle();
    feedback.setCurrentAndTargetValue (feedback.getTargetValue());

    if (startingUp)
        return;

    routing = pendingRouting;
    inputFade.setCurrentAndTargetValue (1.0f);
    std::fill (timeSmootherLeft.state.begin(), timeSmootherLeft.state.end(), syncedTimeMs[left]);
    std::fill (timeSmootherRight.state.begin(), timeSmootherRight.state.end(), syncedTimeMs[right]);
}

bool SyncedDelay::isGliding() const noexcept
{
    // a delay that did not run holds its glide where it was, running or sleeping
    if (! hasRunSinceCleared())
        return false;

    return feedback.isSmoothing() || inputFade.isSmoothing() || pendingRouting != routing
           || (! timeSmootherLeft.state.empty() && timeSmootherLeft.state.front() != syncedTimeMs[left])
           || (! timeSmootherRight.state.empty() && timeSmootherRight.state.front() != syncedTimeMs[right]);
}

bool SyncedDelay::isAtRest() const noexcept
{
    if (isGliding() || isRamping())
        return false;

    if (! hasRunSinceCleared())
        return true;

    // a line not read yet reads as far back as it can
    auto longest = 0.0f;

    for (size_t line = 0; line < 2; ++line)
        longest = juce::jmax (longest, std::isnan (appliedDelaySamples[line]) ? static_cast<float> (maximumDelaySamples[line])
                                                                              : appliedDelaySamples[line]);

    return quietSamples >= static_cast<std::uint64_t> (std::ceil (longest)) + 8;
}

void SyncedDelay::restartOverSilence() noexcept
{
    // what a glide to the current times will read, besides what has been read
    auto farthest = 0.0f;

    for (size_t line = 0; line < 2; ++line)
        farthest = juce::jmax (farthest, std::isnan (appliedDelaySamples[line]) ? 0.0f : appliedDelaySamples[line],
                               syncedTimeMs[line] * static_cast<float> (0.001 * sampleRate));

    if (quietSamples < static_cast<std::uint64_t> (std::ceil (farthest)) + 8)
        return;

    for (auto* smoother : { &timeSmootherLeft, &timeSmootherRight })
        std::fill (smoother->state.begin(), smoother->state.end(), 0.0f);

    // a prepared delay starts with its write path faded out, and fades it in at once
    inputFade.setCurrentAndTargetValue (0.0f);
    startingUp = true;
}

void SyncedDelay::advanceWhileAsleep (int numSamples) noexcept
{
    if (! hasRunSinceCleared())
        return;

    const auto samples = static_cast<std::uint64_t> (juce::jmax (0, numSamples));
    quietSamples = juce::jmin (alwaysQuiet, quietSamples + samples);

    if (ringsHoldOnlySilence)
    {
        // only the positions move on now: that waits until the lines are next used
        sleptSamples = juce::jmin (alwaysQuiet, sleptSamples + samples);
        return;
    }

    // The first ring's worth of a sleep writes its silence as it goes, a block's worth at
    // a time (all at once, on waking, it would be seconds of samples in one block).
    const auto ringSamples = static_cast<std::uint64_t> (juce::jmax (delayLeft.getMaximumDelayInSamples(), delayRight.getMaximumDelayInSamples())) + 1;

    for (auto* line : { &delayLeft, &delayRight })
        line->advanceBySilence (0, numSamples);

    silenceWrittenAsleep = juce::jmin (alwaysQuiet, silenceWrittenAsleep + samples);
    ringsHoldOnlySilence = silenceWrittenAsleep >= ringSamples;
}

void SyncedDelay::catchUpWithTheSleep() noexcept
{
    if (sleptSamples == 0)
        return;

    // the rings hold nothing but zeros: one move over the whole sleep lands where the
    // moves block by block would have (the positions wrap round the ring)
    for (auto* line : { &delayLeft, &delayRight })
        line->advanceOverZeros (0, static_cast<int> (sleptSamples % (static_cast<std::uint64_t> (line->getMaximumDelayInSamples()) + 1)));

    sleptSamples = 0;
}
