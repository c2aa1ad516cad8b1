#pragma once

#include "HighOrderFilter.h"
#include "MeterSource.h"
#include "SmearConvolver.h"
#include "StereoSpreader.h"
#include "StereoToMono.h"

/** The parallel widening branch: spread, diffusion, tone and width. Switched off it
    contributes silence. */
class ThickenModule : public zavida::MixableEffectBase,
                      public MeterSource
{
public:
    ThickenModule();

    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void setIsPowered (bool flag) override;
    void preProcessBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;
    void processBufferDry (juce::AudioBuffer<float>& buffer) override;

    /** The tone control, in percent: the tone filter sits 0 to 4 octaves below the high cut. */
    void setTone (float percent);

    /** The Control module's high cut, which the tone filter follows. */
    void setHighCut (float hz);

    zavida::MixableProcessorWrapper<juce::dsp::Gain<float>> inputGain;
    bool moduleOn = true;
    StereoSpreader spreader;
    SmearConvolver smear;
    float tone = 100.0f;
    HighOrderFilter toneFilter;
    StereoToMono stereoToMono;

protected:
    void settleParts() noexcept override;

private:
    void updateToneFilter();
};
