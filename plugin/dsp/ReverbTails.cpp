/*
 * Builds decaying stereo noise responses and keeps one set per sample rate. Counter-based noise
 * with a short fade-in is made first, then shape applies the decay, a falling low-pass and a level
 * that depends on length. shared looks up or makes a set under a lock, and generate splits the
 * shaping between two threads. generateEachOnItsOwn takes the plain route to the same result, so a
 * change to noise or shaping must keep both routes in step.
 */
#include "ReverbTails.h"

#include <map>
#include <mutex>

#include "CounterNoise.h"
#include "HighOrderFilter.h"

#include <thread>

namespace
{
    // Exactly zero from -100 dB down, so fades and decays end in true silence rather than at
    // 0.00001.
    float decibelsToGain (double db) noexcept
    {
        return db <= -100.0 ? 0.0f : static_cast<float> (std::pow (10.0, db / 20.0));
    }
}

void ReverbTails::fillNoise (juce::AudioBuffer<float>& tail, int length, double sampleRate)
{
    const auto longest = lengthOf (numTails - 1, sampleRate);
    const auto fadeLength = static_cast<int> (sampleRate * 0.020000001415610313);
    tail.setSize (2, length);

    for (int c = 0; c < 2; ++c)
    {
        auto* samples = tail.getWritePointer (c);

        for (int l = 0; l < length; ++l)
        {
            // The noise depends only on channel and position, not on the requested length, so a
            // shorter tail is a prefix of the longest. Offsetting the second channel by the
            // longest length keeps the channels on separate stretches of the sequence: at 48 kHz
            // it starts 240000 steps later.
            const auto counter = static_cast<std::uint32_t> (694200 + c * longest + l) * CounterNoise::counterStep;
            samples[l] = static_cast<float> (CounterNoise::at (counter));

            // Rises linearly in decibels from -100 (silence) at the first sample to 0 at the last
            // one of the fade, sample 959 at 48 kHz.
            if (l < fadeLength)
                samples[l] *= decibelsToGain (static_cast<double> (l) / (fadeLength - 1) * 100.0 - 100.0);
        }
    }
}

void ReverbTails::shape (juce::AudioBuffer<float>& tail, double sampleRate, int shortestLength, bool retuneFirstSectionOnly)
{
    const auto length = tail.getNumSamples();
    // The divisor of both curves below, so a tail needs at least two samples.
    const auto last = static_cast<double> (length - 1);

    for (int c = 0; c < 2; ++c)
    {
        auto* samples = tail.getWritePointer (c);

        for (int l = 0; l < length; ++l)
            samples[l] *= decibelsToGain (-6.0 - 94.0 * l / last);
    }

    // darkens from 10 kHz to 1.25 kHz as the tail decays
    HighOrderFilter darkening;
    darkening.type = HighOrderFilter::lowPass;
    darkening.order = 1;
    darkening.prepare ({ sampleRate, 4096, 2 });

    for (int l = 0; l < length; ++l)
    {
        // Rounding to float lets neighbouring samples share a cutoff, and the filter is then not
        // retuned. Halfway through the tail the cutoff is 10000 / 2^1.5, about 3536 Hz.
        const auto cutoff = static_cast<double> (static_cast<float> (10000.0 / std::exp2 (3.0 * l / last)));

        if (cutoff != darkening.frequency)
        {
            darkening.frequency = cutoff;

            // A first-order filter has one active section, and re-switching the idle ones
            // changes nothing; retuning that section alone gives the same coefficients.
            if (retuneFirstSectionOnly && l > 0)
            {
                const auto& section = darkening.sections.front();
                darkening.sections.front().configure (section.getType(), static_cast<double> (static_cast<float> (cutoff)),
                                                      section.getQ(), section.getGainDb());
            }
            else
            {
                darkening.updateFilters();
            }
        }

        for (int c = 0; c < 2; ++c)
            tail.setSample (c, l, darkening.process (tail.getSample (c, l), c));
    }

    // Longer tails are turned down in proportion to their length: the shortest gets 0.5, one ten
    // times as long 0.05.
    tail.applyGain (0.5f * static_cast<float> (shortestLength) / static_cast<float> (length));
}

void ReverbTails::generate (double sampleRate, Set& tails)
{
    const auto longest = lengthOf (numTails - 1, sampleRate);
    const auto shortest = lengthOf (0, sampleRate);

    // the longest tail's noise is made once; the shorter tails start from copies of it
    juce::AudioBuffer<float> noise;
    fillNoise (noise, longest, sampleRate);

    // Runs on both threads at once: it only reads the noise, and each call writes a different tail
    // and uses its own filter.
    auto makeTail = [&] (int k)
    {
        auto& tail = tails[static_cast<size_t> (k)];
        const auto length = lengthOf (k, sampleRate);
        tail.setSize (2, length);

        for (int c = 0; c < 2; ++c)
            tail.copyFrom (c, 0, noise, c, 0, length);

        shape (tail, sampleRate, shortest, true);
    };

    // two halves of about equal length, one on a helper thread
    std::thread helper ([&] { for (int k : { 9, 6, 5, 2, 1 }) makeTail (k); });

    // In units of the shortest tail this thread shapes 9 + 8 + 5 + 4 + 1 = 27, the helper 28.
    for (int k : { 8, 7, 4, 3, 0 })
        makeTail (k);

    helper.join();
}

std::shared_ptr<const ReverbTails::Set> ReverbTails::shared (double sampleRate)
{
    static std::mutex lock;
    // Weak pointers let a set be freed with its last user; its entry stays and is refilled on the
    // next request.
    static std::map<double, std::weak_ptr<const Set>> made;

    const std::lock_guard<std::mutex> guard (lock);
    auto& entry = made[sampleRate];

    if (auto existing = entry.lock())
        return existing;

    auto tails = std::make_shared<Set>();
    generate (sampleRate, *tails);
    entry = tails;
    return tails;
}

void ReverbTails::generateEachOnItsOwn (double sampleRate, Set& tails)
{
    const auto shortest = lengthOf (0, sampleRate);

    for (int k = 0; k < numTails; ++k)
    {
        juce::AudioBuffer<float> noise;
        fillNoise (noise, lengthOf (numTails - 1, sampleRate), sampleRate);
        tails[static_cast<size_t> (k)].makeCopyOf (juce::AudioBuffer<float> (noise.getArrayOfWritePointers(), 2, lengthOf (k, sampleRate)));
        shape (tails[static_cast<size_t> (k)], sampleRate, shortest, false);
    }
}
