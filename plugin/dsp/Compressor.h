#pragma once

#include <zavida_core/zavida_core.h>

/** A feed-forward, stereo-linked peak compressor with a soft knee and attack and
    release that move linearly in decibels, optionally driven by a sidechain. */
class Compressor : public zavida::MixableEffectBase
{
public:
    void initialize (const juce::dsp::ProcessSpec& spec) override;
    void processBuffer (juce::AudioBuffer<float>& buffer) override;

    void setThreshold (float db);
    void setKnee (float db);
    void setRatio (float newRatio);
    void setLimiterMode (bool on);
    void setAttack (float ms);
    void setRelease (float ms);
    void setSidechain (const juce::AudioBuffer<float>* buffer) noexcept { sidechain = buffer; }

    /** Carries another compressor's envelope over, so that one running the same settings
        at another rate takes over from it without starting from no reduction at all. */
    void takeEnvelopeFrom (const Compressor& other) noexcept;

    /** The reduction the gain computer asks for at a detector level, in dB (>= 0). */
    float targetReduction (float levelDb) const noexcept;

    float getThreshold() const noexcept { return threshold; }
    float getKneeLower() const noexcept { return kneeLower; }
    float getKneeUpper() const noexcept { return kneeUpper; }
    float getSlope() const noexcept { return slope; }
    float getAttackStep() const noexcept { return attackStep; }
    float getReleaseStep() const noexcept { return releaseStep; }
    float getGainReductionDb() const noexcept { return gainReductionDb.load (std::memory_order_relaxed); }

    /** No gain reduction left to recover from (or not run since its run flag was cleared). */
    bool isAtRest() const noexcept { return ! hasRunSinceCleared() || envelope.empty() || envelope.front() == 0.0f; }

private:
    void updateKnee();
    void updateSteps();
    void updateSlope();
    float stepFor (float timeMs) const;
    /** The loudest channel's magnitude at each of count samples from start: of the
        sidechain when one is set, else of the buffer; zero where the source has none. */
    void detectorPeaks (const juce::AudioBuffer<float>& buffer, int start, int count, float* peaks) const noexcept;
    void updateQuietPeak();

    float threshold = 0.0f;
    float ratio = 4.0f;
    float knee = 0.0f;
    float kneeUpper = 0.0f;
    float kneeLower = 0.0f;
    float slope = 1.0f;
    float quietPeak = 0.0f;
    bool limiterMode = false;
    std::atomic<float> gainReductionDb { 0.0f };
    const juce::AudioBuffer<float>* sidechain = nullptr;
    std::vector<float> envelope;
    float slewRangeDb = 20.0f;
    float attackMs = 10.0f;
    float releaseMs = 100.0f;
    float attackStep = 0.0f;
    float releaseStep = 0.0f;
    float sampleRate = 12345.0f;
};
