/*
 * Builds a repeatable test signal: a sustained chord with drum-like hits on top, followed by
 * silence. The chord and the hits add into one cleared buffer, so clearing comes first, and the
 * closing fade and the scaling to demoPeakGain come after everything is mixed. The noise has a
 * fixed seed and the hits draw from it in order, so the same arguments give the same signal.
 */
#include "DemoSignal.h"

#include "HostError.h"

namespace dazeduv::host
{
    namespace
    {
        constexpr double twoPi = juce::MathConstants<double>::twoPi;
        // Seconds of silence at the end, which leave room to hear a tail; short signals get less.
        constexpr double silentEnding = 0.5;

        struct Hit
        {
            // In seconds from the start of the signal.
            double time;
            bool isKick;
            float pan; // -1 left .. +1 right
        };

        // A bar of kicks and snare-like noise bursts every two seconds, plus a
        // loose click at 1.75 s so the pattern is not perfectly periodic.
        std::vector<Hit> hitsUpTo (double end)
        {
            std::vector<Hit> hits;

            // Hits at or past the end are dropped: an end of 1.5 keeps those at 0.0, 0.5 and 1.0.
            for (double bar = 0.0; bar < end; bar += 2.0)
                for (const auto& hit : { Hit { 0.0, true, 0.0f }, Hit { 0.5, false, -0.4f },
                                         Hit { 1.0, true, 0.0f }, Hit { 1.5, false, 0.4f },
                                         Hit { 1.75, false, 0.8f } })
                    if (bar + hit.time < end)
                        hits.push_back ({ bar + hit.time, hit.isKick, hit.pan });

            return hits;
        }

        void addChord (juce::AudioBuffer<float>& buffer, double sampleRate, int numSamples)
        {
            const double frequencies[] = { 220.0, 277.18, 329.63, 440.0 };
            const double vibratoRate = 0.7, vibratoDepth = 0.004, fadeTime = 0.05;
            const auto length = numSamples / sampleRate;

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                auto* out = buffer.getWritePointer (channel);
                // Each channel's vibrato runs a quarter turn ahead of the previous one, so the
                // channels are never plain copies.
                const auto vibratoPhase = channel * juce::MathConstants<double>::halfPi;

                for (size_t voice = 0; voice < std::size (frequencies); ++voice)
                {
                    // The voices start at different phases: 0, 0.3, 0.6 and 0.9 radians.
                    double phase = 0.3 * static_cast<double> (voice);

                    for (int i = 0; i < numSamples; ++i)
                    {
                        const auto t = i / sampleRate;
                        const auto vibrato = 1.0 + vibratoDepth * std::sin (twoPi * vibratoRate * t + vibratoPhase);
                        // Summed step by step because the frequency keeps changing; 220 Hz swings
                        // between 219.12 and 220.88 Hz without a jump in the wave.
                        phase += twoPi * frequencies[voice] * vibrato / sampleRate;

                        // Rises over the first 50 ms and falls over the last: 25 ms from either
                        // end it is 0.5.
                        const auto fade = juce::jmin (1.0, t / fadeTime, (length - t) / fadeTime);
                        out[i] += static_cast<float> (0.08 * fade * std::sin (phase));
                    }
                }
            }
        }

        void addHit (juce::AudioBuffer<float>& buffer, double sampleRate, int numSamples,
                     const Hit& hit, juce::Random& noise)
        {
            const auto start = static_cast<int> (hit.time * sampleRate);
            // The time in which the level falls to 1/e. With the factor below a kick lasts 1.104 s
            // and a noise burst 0.46 s, unless the sound ends sooner.
            const auto decay = hit.isKick ? 0.12 : 0.05;
            // long enough to decay 80 dB, so no hit ends in a step
            const auto length = juce::jmin (numSamples - start, static_cast<int> (9.2 * decay * sampleRate));

            std::vector<float> shape (static_cast<size_t> (juce::jmax (0, length)));
            double phase = 0.0;

            for (size_t i = 0; i < shape.size(); ++i)
            {
                const auto t = static_cast<double> (i) / sampleRate;
                const auto envelope = std::exp (-t / decay);

                if (hit.isKick)
                {
                    // the falling pitch is what makes a sine burst read as a kick
                    phase += twoPi * (50.0 + 100.0 * std::exp (-t / 0.03)) / sampleRate;
                    shape[i] = static_cast<float> (0.8 * envelope * std::sin (phase));
                }
                else
                {
                    // A single raised sample gives the burst a sharp start.
                    const auto click = i == 0 ? 0.5 : 0.0;
                    shape[i] = static_cast<float> (0.45 * envelope * (noise.nextFloat() * 2.0f - 1.0f) + click);
                }
            }

            // One shape serves all channels, so the noise is the same on both sides and only its
            // gain differs.
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            {
                // A pan of 0.4 gives gains of 0.8 left and 1.2 right. Mono ignores the pan.
                const auto side = buffer.getNumChannels() == 1 ? 0.0f : (channel == 0 ? -hit.pan : hit.pan);
                const auto gain = 1.0f + 0.5f * side;
                buffer.addFrom (channel, start, shape.data(), length, gain);
            }
        }
    }

    juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds, int numChannels)
    {
        if (sampleRate <= 0.0 || seconds <= 0.0 || numChannels < 1)
            throw HostError ("demo signal needs a positive rate, length and channel count");

        const auto numSamples = juce::roundToInt (seconds * sampleRate);
        // Leaves the silent ending off, but keeps at least three quarters sounding: 4 s sound for
        // 3.5 s, 1 s for 0.75 s.
        const auto soundingSamples = juce::jmax (1, juce::roundToInt (juce::jmax (seconds - silentEnding, seconds * 0.75) * sampleRate));

        juce::AudioBuffer<float> buffer (numChannels, juce::jmax (1, numSamples));
        buffer.clear();

        addChord (buffer, sampleRate, soundingSamples);

        juce::Random noise (4321);

        for (const auto& hit : hitsUpTo (soundingSamples / sampleRate))
            addHit (buffer, sampleRate, soundingSamples, hit, noise);

        // a hit still ringing where the sound stops would otherwise end in a click
        const auto fadeLength = juce::jmin (soundingSamples, juce::roundToInt (0.02 * sampleRate));
        // The last 20 ms, or 960 samples at 48000 Hz.
        buffer.applyGainRamp (soundingSamples - fadeLength, fadeLength, 1.0f, 0.0f);

        const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());

        // One gain for all channels keeps their balance; the check avoids dividing by zero.
        if (peak > 0.0f)
            buffer.applyGain (demoPeakGain / peak);

        return buffer;
    }
}
