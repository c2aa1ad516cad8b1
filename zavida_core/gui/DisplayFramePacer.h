#pragma once

namespace zavida
{
    /** Lets the refreshes of the display that shows a component drive the shared frame
        clock while the component is on screen: the meters' frames then ride on the
        wake-up that draws the window, and what a frame asks to redraw is drawn in the
        same refresh. Off screen the clock falls back to its own timer. */
    class DisplayFramePacer : private juce::ComponentListener
    {
    public:
        explicit DisplayFramePacer (juce::Component& component);
        ~DisplayFramePacer() override;

        bool isPacing() const noexcept { return pacing; }

    private:
        void componentParentHierarchyChanged (juce::Component&) override;
        void setPacing (bool shouldPace);

        juce::Component& component;
        juce::SharedResourcePointer<FrameClock> clock;
        juce::VBlankAttachment refreshes;
        bool pacing = false;

        JUCE_DECLARE_NON_COPYABLE (DisplayFramePacer)
    };
}
