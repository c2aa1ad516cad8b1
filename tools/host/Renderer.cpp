/*
 * Plays a whole buffer through a processor, block by block, and collects what comes out. A render
 * checks its arguments, opens a session that releases the processor and installs the play head,
 * sets the main buses, prepares the processor and only then sizes its buffers, because the channel
 * totals depend on the accepted layout. Each block passes through one scratch buffer that the
 * processor overwrites in place. A refused layout throws HostError, and the session's destructor
 * then cleans up as after a normal render.
 */
#include "Renderer.h"

#include "HostError.h"

namespace dazeduv::host
{
    namespace
    {
        std::string describeLayout (int inputs, int outputs)
        {
            return std::to_string (inputs) + " in / " + std::to_string (outputs) + " out";
        }

        // Starts from the processor's current layout and replaces only bus 0 on each side, so
        // side-chains keep the channel set they had. Both sides are offered in one call, since a
        // plug-in may accept an input count only together with a certain output count.
        void setMainBuses (juce::AudioProcessor& processor, int inputs, int outputs)
        {
            auto layout = processor.getBusesLayout();

            if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
                throw HostError ("the plug-in has no main audio input or output bus");

            layout.inputBuses.getReference (0) = channelSetFor (inputs);
            layout.outputBuses.getReference (0) = channelSetFor (outputs);

            if (! processor.setBusesLayout (layout))
                throw HostError ("the plug-in does not accept the layout " + describeLayout (inputs, outputs));
        }

        /** Undoes what a render changed on the processor, also when it throws. */
        struct RenderSession
        {
            // Releases first, because the bus layout is changed next and JUCE wants that done
            // while the processor is not prepared. A null play head leaves the processor's present
            // one in place.
            RenderSession (juce::AudioProcessor& p, const RenderSettings& settings) : processor (p)
            {
                processor.releaseResources();
                processor.setNonRealtime (settings.offline);

                if (settings.playHead != nullptr)
                {
                    processor.setPlayHead (settings.playHead);
                    installedPlayHead = true;
                }
            }

            ~RenderSession()
            {
                processor.releaseResources();

                // Only a play head installed here is taken away; the caller may destroy it after
                // the render, so no pointer to it should stay behind.
                if (installedPlayHead)
                    processor.setPlayHead (nullptr);
            }

            juce::AudioProcessor& processor;
            bool installedPlayHead = false;

            JUCE_DECLARE_NON_COPYABLE (RenderSession)
        };
    }

    juce::AudioChannelSet channelSetFor (int numChannels)
    {
        const auto canonical = juce::AudioChannelSet::canonicalChannelSet (numChannels);
        // A count for which JUCE answers with a disabled set becomes that many discrete channels;
        // 1 gives mono and 2 gives stereo.
        return canonical.isDisabled() ? juce::AudioChannelSet::discreteChannels (numChannels) : canonical;
    }

    namespace
    {
        void prepareKeepingValues (juce::AudioProcessor& processor, double sampleRate, int maxBlock)
        {
            // JUCE's LV2 hosting makes the plug-in anew in prepareToPlay from a saved state,
            // and values set since the last block have not reached that state yet; they are
            // set again, as a host sends its current automation values after preparing.
            const auto& parameters = processor.getParameters();
            std::vector<float> values;

            for (auto* parameter : parameters)
                values.push_back (parameter->getValue());

            // An empty block hands the new values to an LV2 plug-in's ports first, so that
            // they are part of the state it is made anew from and sound from the first
            // sample, as values set before preparing do in the other formats.
            if (auto* instance = dynamic_cast<juce::AudioPluginInstance*> (&processor);
                instance != nullptr && instance->getPluginDescription().pluginFormatName == "LV2")
            {
                juce::AudioBuffer<float> empty (juce::jmax (1, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), 0);
                juce::MidiBuffer midi;
                processor.processBlock (empty, midi);
            }

            processor.prepareToPlay (sampleRate, maxBlock);

            // Writes back just the values that preparing changed, matched by index to the copy
            // taken before it.
            for (size_t i = 0; i < values.size(); ++i)
                if (parameters[(int) i]->getValue() != values[i])
                    parameters[(int) i]->setValue (values[i]);
        }
    }

    juce::AudioBuffer<float> render (juce::AudioProcessor& processor,
                                     const juce::AudioBuffer<float>& input,
                                     const RenderSettings& settings)
    {
        const auto inputs = input.getNumChannels();
        const auto outputs = settings.outputChannels;
        const auto numSamples = input.getNumSamples();

        if (inputs < 1 || outputs < 1)
            throw HostError ("cannot render " + describeLayout (inputs, outputs));

        if (settings.sampleRate <= 0.0)
            throw HostError ("cannot render at a sample rate of " + juce::String (settings.sampleRate).toStdString());

        // Made before the buses are set, so that a throw from a later step still runs its
        // destructor.
        RenderSession session (processor, settings);
        setMainBuses (processor, inputs, outputs);

        const auto maxBlock = settings.blocks.getMaximumBlockSize();
        prepareKeepingValues (processor, settings.sampleRate, maxBlock);

        // Extra buses (side-chains and the like) stay as the plug-in has them and get silence.
        const auto scratchChannels = juce::jmax (processor.getTotalNumInputChannels(),
                                                 processor.getTotalNumOutputChannels(), inputs, outputs);
        juce::AudioBuffer<float> scratch (scratchChannels, maxBlock);
        juce::AudioBuffer<float> output (outputs, numSamples);
        juce::MidiBuffer midi;

        auto sizes = settings.blocks.sizes();

        // The last block is cut to what is left: 1200 samples in sizes of 512 run as 512, 512 and
        // 176. Each size must be at least 1, or position would stand still, and at most maxBlock,
        // which is all that scratch holds.
        for (int position = 0; position < numSamples;)
        {
            const auto blockLength = juce::jmin (sizes.next(), numSamples - position);

            if (settings.beforeBlock)
                settings.beforeBlock (position, blockLength);

            // Scratch still holds the last block's output, so channels without input have to be
            // silenced again for each block.
            for (int channel = 0; channel < scratchChannels; ++channel)
            {
                if (channel < inputs)
                    scratch.copyFrom (channel, 0, input, channel, position, blockLength);
                else
                    scratch.clear (channel, 0, blockLength);
            }

            // Refers to scratch's memory without copying it, with the length cut to this block;
            // what the processor writes is therefore found in scratch below.
            juce::AudioBuffer<float> block (scratch.getArrayOfWritePointers(), scratchChannels, blockLength);
            midi.clear();
            processor.processBlock (block, midi);

            if (settings.afterBlock)
                settings.afterBlock (position, blockLength);

            for (int channel = 0; channel < outputs; ++channel)
                output.copyFrom (channel, position, scratch, channel, 0, blockLength);

            position += blockLength;
        }

        return output;
    }

    // Leaves the play head, the callbacks and the offline flag at their defaults.
    juce::AudioBuffer<float> render (juce::AudioProcessor& processor,
                                     const juce::AudioBuffer<float>& input,
                                     int outputChannels,
                                     double sampleRate,
                                     BlockPlan blocks)
    {
        RenderSettings settings;
        settings.outputChannels = outputChannels;
        settings.sampleRate = sampleRate;
        settings.blocks = blocks;
        return render (processor, input, settings);
    }
}
