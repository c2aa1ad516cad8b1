#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <memory>

/** The ten generated reverb responses of the Flavour module, 0.5 s to 5 s: faded-in
    noise with an exponential decay, darkening as it decays. */
struct ReverbTails
{
    static constexpr int numTails = 10;
    using Set = std::array<juce::AudioBuffer<float>, numTails>;

    static int lengthOf (int index, double sampleRate) noexcept
    {
        return static_cast<int> (0.5 * (index + 1) * sampleRate);
    }

    /** The tails for a sample rate, made once and shared, read-only, by every instance in
        the process that runs at that rate, for as long as any of them holds them. Made on
        first use; safe to call from any thread (a second caller for the same rate waits
        for the first one's tails instead of making its own). */
    static std::shared_ptr<const Set> shared (double sampleRate);

    /** Shares the noise between the tails and shapes them on two threads. */
    static void generate (double sampleRate, Set& tails);

    /** The same responses made one by one, sharing nothing: what generate must equal. */
    static void generateEachOnItsOwn (double sampleRate, Set& tails);

private:
    static void fillNoise (juce::AudioBuffer<float>& tail, int length, double sampleRate);
    static void shape (juce::AudioBuffer<float>& tail, double sampleRate, int shortestLength, bool retuneFirstSectionOnly);
};
