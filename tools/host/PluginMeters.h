#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class IMeterReadout;

namespace dazeduv::host
{
    /** The plug-in's own meters, where its format lets a host reach them: our VST3
        component answers a query for its meter readout; through LV2 there is none. */
    class PluginMeters
    {
    public:
        /** Null when the instance offers no meters. The instance must outlive the result. */
        static std::unique_ptr<PluginMeters> of (juce::AudioPluginInstance& instance);

        ~PluginMeters();

        /** Peak of a stage's left (even index) or right (odd) channel: control, thicken,
            flavour, output. */
        float getPeakLevelLinear (int index) const;

        /** Gain reduction in dB (zero or below): 0 the control stage's chop, 1 the duck. */
        float getGainReductionDb (int index) const;

        static constexpr int controlReduction = 0;
        static constexpr int duckReduction = 1;

    private:
        explicit PluginMeters (IMeterReadout& readout);

        IMeterReadout& readout;

        JUCE_DECLARE_NON_COPYABLE (PluginMeters)
    };
}
