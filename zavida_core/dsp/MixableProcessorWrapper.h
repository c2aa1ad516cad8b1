#pragma once

namespace zavida
{
    /** Turns a framework processor (such as juce::dsp::Gain) into a mixable block. */
    template <typename Processor>
    class MixableProcessorWrapper : public MixableEffectBase
    {
    public:
        void initialize (const juce::dsp::ProcessSpec& spec) override
        {
            processor.prepare (spec);
        }

        void processBuffer (juce::AudioBuffer<float>& buffer) override
        {
            juce::dsp::AudioBlock<float> block (buffer);
            processor.process (juce::dsp::ProcessContextReplacing<float> (block));
        }

        Processor processor;

    protected:
        // a gain's reset puts its ramp at its target
        void settleParts() noexcept override { processor.reset(); }
    };
}
