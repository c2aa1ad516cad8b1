#pragma once

namespace zavida
{
    /** A whole-sample delay for a block's dry path, so that a dry signal mixed with a wet
        path that lags stays in step with it. Room is made once, before audio runs; the
        delay itself may change on the audio thread and then starts from silence. */
    class DryPathDelay
    {
    public:
        void prepare (int numChannels, int maximumDelay)
        {
            rings.assign (static_cast<size_t> (juce::jmax (0, numChannels)),
                          std::vector<float> (static_cast<size_t> (juce::jmax (0, maximumDelay)), 0.0f));
            delay = juce::jmin (delay, juce::jmax (0, maximumDelay));
            clear();
        }

        int getMaximumDelay() const noexcept { return rings.empty() ? 0 : static_cast<int> (rings.front().size()); }
        int getDelay() const noexcept { return delay; }

        /** Beyond the room made at preparation the delay is held at its maximum. */
        void setDelay (int samples) noexcept
        {
            samples = juce::jlimit (0, getMaximumDelay(), samples);

            if (samples == delay)
                return;

            delay = samples;
            clear();
        }

        /** Delays the buffer's channels in place (channels beyond the prepared ones pass). */
        void process (juce::AudioBuffer<float>& buffer) noexcept
        {
            forEachSample<true> (buffer, [] (float& slot, float& sample) { std::swap (slot, sample); });
        }

        /** Takes the block in without handing anything out: keeps the line current while
            the dry path is not heard. */
        void push (const juce::AudioBuffer<float>& buffer) noexcept
        {
            forEachSample<false> (const_cast<juce::AudioBuffer<float>&> (buffer), [] (float& slot, float& sample) { slot = sample; });
        }

        void clear() noexcept
        {
            for (auto& ring : rings)
                std::fill (ring.begin(), ring.end(), 0.0f);

            writePosition = 0;
        }

    private:
        /** Steps every channel through the ring from where the last block left off, handing
            each sample and the ring's slot for it to step (slot, sample). A pass that only
            reads the buffer leaves its cleared flag as it was. */
        template <bool writesBuffer, typename Step>
        void forEachSample (juce::AudioBuffer<float>& buffer, Step step) noexcept
        {
            if (delay == 0)
                return;

            const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (rings.size()));
            auto position = writePosition;

            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* ring = rings[static_cast<size_t> (channel)].data();
                auto* samples = writesBuffer ? buffer.getWritePointer (channel) : const_cast<float*> (buffer.getReadPointer (channel));
                position = writePosition;

                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    step (ring[position], samples[i]);
                    position = position + 1 == delay ? 0 : position + 1;
                }
            }

            writePosition = position;
        }

        std::vector<std::vector<float>> rings;
        int delay = 0;
        int writePosition = 0;
    };
}
