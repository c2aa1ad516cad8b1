#pragma once

#include "BlockPlan.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace dazeduv::host
{
    struct RenderSettings
    {
        int outputChannels = 2;
        double sampleRate = 48000.0;
        BlockPlan blocks = BlockPlan::fixed (512);

        /** Installed on the processor for the render and removed after it. */
        juce::AudioPlayHead* playHead = nullptr;

        /** Called before each block with its first sample's position and its
            length, e.g. to move the play head along. */
        std::function<void (juce::int64 position, int numSamples)> beforeBlock;

        /** Called after each block has been processed, with the same arguments, e.g. to
            read the plug-in's meters. */
        std::function<void (juce::int64 position, int numSamples)> afterBlock;

        /** Tells the plug-in it is bouncing rather than playing live. */
        bool offline = false;
    };

    /** The channel set a main bus gets for a plain channel count. */
    juce::AudioChannelSet channelSetFor (int numChannels);

    /** Runs input through the processor and returns what came out, as long as the
        input and with settings.outputChannels channels.

        The main buses are set to the input's channel count and the requested output
        count (a HostError if the plug-in refuses), the processor is prepared at
        the plan's largest block, fed block by block in one scratch buffer wide
        enough for both sides, and released again. The output is not shifted to
        make up for the plug-in's latency.

        For a hosted VST3 this must run on the message thread, where the format
        wants setup calls made. */
    juce::AudioBuffer<float> render (juce::AudioProcessor& processor,
                                     const juce::AudioBuffer<float>& input,
                                     const RenderSettings& settings);

    juce::AudioBuffer<float> render (juce::AudioProcessor& processor,
                                     const juce::AudioBuffer<float>& input,
                                     int outputChannels,
                                     double sampleRate,
                                     BlockPlan blocks);
}
