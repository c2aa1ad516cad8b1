#pragma once

#include "EditorComponent.h"
#include "LookAndFeel.h"

/** The plug-in window: the content drawn at 832 x 504 and scaled as a whole, a grip
    that resizes it at a fixed ratio, and a scale that is kept in the session. */
class ZavidaAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ZavidaAudioProcessorEditor (zavida::ZavidaAudioProcessor& processor);
    ~ZavidaAudioProcessorEditor() override;

    /** Derives the scale limits from the display and sizes the window at the stored scale. */
    void updateSizingConstraints();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    int getControlParameterIndex (juce::Component&) override;

    ZavidaEditorComponent& getContent() noexcept { return content; }
    zedavez::ResizeCorner& getResizeCorner() noexcept { return *resizeCorner; }
    float getDefaultScale() const noexcept { return defaultScale; }
    float getMinScale() const noexcept { return minScale; }
    float getMaxScale() const noexcept { return maxScale; }
    const juce::Image& getBackgroundImage() const noexcept { return backgroundImage; }

    const int baseWidth = 832;
    const int baseHeight = 504;
    const int referenceScreenArea = 2073600;
    const float referenceDpi = 96.0f;

private:
    void storeScale (double scale);

    float defaultScale = 1.0f;
    float minScale = 2.0f / 3.0f;
    float maxScale = 1.5f;
    float screenAreaFactor = 1.0f;
    float screenDpi = 96.0f;

    zavida::ZavidaAudioProcessor& processor;
    ZavidaEditorComponent content;
    PluginLookAndFeel lookAndFeel;
    std::unique_ptr<zedavez::ResizeCorner> resizeCorner;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZavidaAudioProcessorEditor)
};
