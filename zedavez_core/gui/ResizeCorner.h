#pragma once

namespace zedavez
{
    /** The window's resize grip: a tinted icon in the lower right corner that resizes
        the window within its constrainer when dragged. */
    class ResizeCorner : public juce::ResizableCornerComponent
    {
    public:
        enum ColourIds : int
        {
            cornerColourId = zavida::WidgetColourIds::resizeCornerColourId
        };

        ResizeCorner (juce::Component& window, juce::ComponentBoundsConstrainer* limits,
                      std::unique_ptr<juce::Drawable> icon);

        void paint (juce::Graphics&) override;

    private:
        std::unique_ptr<juce::Drawable> icon;

        JUCE_DECLARE_NON_COPYABLE (ResizeCorner)
    };
}
