#pragma once

namespace zavida
{
    /** What the editor sees of the processor. Meter indices 0-1 are Control, 2-3
        Thicken, 4-5 Flavour, 6-7 the output; gain reduction 0 is Control, 1 the
        Flavour duck. */
    class ZavidaPluginProcessor
    {
    public:
        virtual ~ZavidaPluginProcessor() = default;
        virtual void savePreset (juce::String name) = 0;
        virtual float getPeakLevelLinear (int index) = 0;
        virtual float getRmsLevelDb (int) { return 0.0f; }
        virtual float getGainReductionDb (int index) = 0;
    };
}
