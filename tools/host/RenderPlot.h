#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace dazeduv::host
{
    /** The plug-in's gain reduction read after one block. */
    struct ReductionSample
    {
        double seconds = 0.0; // at the end of the block
        float controlDb = 0.0f;
        float duckDb = 0.0f;
    };

    /** What one render leaves to draw. The buffers must outlive the call. */
    struct RenderPlotData
    {
        juce::String title;
        double sampleRate = 48000.0;
        const juce::AudioBuffer<float>* input = nullptr;
        const juce::AudioBuffer<float>* output = nullptr;
        std::vector<ReductionSample> reduction;
        juce::String noReductionReason; // shown in place of the curves when there are none
    };

    /** A picture of a render: input and output level over time (RMS and peak per 10 ms),
        their long-term average spectra from 20 Hz to 20 kHz, and the gain reduction
        over time. Below 480 x 360 it is drawn as a thumbnail, with fewer words. */
    juce::Image drawRenderPlot (const RenderPlotData& data, int width, int height);
}
