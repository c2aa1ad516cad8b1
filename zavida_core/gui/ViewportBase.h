/*
 * Declares a scroll bar drawn as a bare thumb and a viewport that owns two of them. The viewport
 * places the bars, listens for their moves and shows them on hover. Its public fields are read at
 * the next update or hover and are not watched, so a change has no effect until then.
 */
#pragma once

namespace zavida
{
    /** A thin bar that draws only its thumb, in the colour its viewport carries. */
    class ScrollbarBase : public juce::ScrollBar
    {
    public:
        enum ColourIds : int
        {
            thumbColourId = WidgetColourIds::scrollbarThumbColourId
        };

        class ScrollbarLnF : public ZavidaLookAndFeel
        {
        public:
            void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                                bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                bool isMouseOver, bool isMouseDown) override;
            /* Without arrow buttons the thumb can use the bar's full length. */
            bool areScrollbarButtonsVisible() override { return false; }
        };

        explicit ScrollbarBase (bool isVertical);
        ~ScrollbarBase() override;

    private:
        ScrollbarLnF lnf;

        JUCE_DECLARE_NON_COPYABLE (ScrollbarBase)
    };

    /** A viewport whose own bars stay hidden; thin bars of its own appear while the
        pointer is anywhere over it and fade when the pointer leaves. */
    class ViewportBase : public juce::Viewport
    {
    public:
        /* Forwards to a function, so the moves of the thin bars stay apart from the handling
           juce::Viewport has for its own. */
        class ScrollBarListener : public juce::ScrollBar::Listener
        {
        public:
            void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override
            {
                if (onMoved)
                    onMoved (bar, newRangeStart);
            }

            std::function<void (juce::ScrollBar*, double)> onMoved;
        };

        ViewportBase (bool vertical, bool horizontal, const juce::String& name);
        ~ViewportBase() override;

        void updateScrollBar();

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void resized() override;
        void visibleAreaChanged (const juce::Rectangle<int>&) override;

        ScrollbarBase& getVerticalBar() noexcept { return verticalBar; }
        ScrollbarBase& getHorizontalBar() noexcept { return horizontalBar; }

        /* A direction that is off is skipped in layout, on hover and on exit. */
        bool verticalEnabled;
        bool horizontalEnabled;

    protected:
        ScrollbarBase verticalBar { true };
        ScrollbarBase horizontalBar { false };
        ScrollBarListener barListener;
        juce::ComponentAnimator animator;

    public:
        /* When false, entering and leaving change nothing about the bars. */
        bool fadeBars = true;
        float shownAlpha = 1.0f;
        float fadeMs = 250.0f;
        float barThickness = 5.0f;
        /* Distance from the viewport's far edge to the bar's near side; below barThickness, part
           of the bar is cut off. */
        float barOffset = 10.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE (ViewportBase)
    };
}
