#include "GuiTestSupport.h"

namespace viewport_tests
{
using namespace guitest;

namespace
{
    struct MoveCounter : juce::ScrollBar::Listener
    {
        void scrollBarMoved (juce::ScrollBar*, double) override { ++moves; }
        int moves = 0;
    };

    /** A 200 x 100 viewport set up as the browser's columns use it: 2-pixel bars
        7 pixels from the right edge, over a content of the given height with one
        child, so that moves between children can be tried. */
    struct Scroller
    {
        struct Viewport : zavida::ViewportBase
        {
            Viewport() : ViewportBase (true, false, {}) {}
        };

        explicit Scroller (int contentHeight)
        {
            viewport.barThickness = 2.0f;
            viewport.barOffset = 7.0f;
            content.setSize (200, contentHeight);
            content.addAndMakeVisible (child);
            child.setBounds (0, 0, 200, 20);
            viewport.setViewedComponent (&content, false);
            window.addAndMakeVisible (viewport);
            viewport.setBounds (0, 0, 200, 100);
            viewport.updateScrollBar();
        }

        void enter() { viewport.mouseEnter (mouseAt (viewport, { 50.0f, 50.0f }, { 50.0f, 50.0f })); }
        void exitTo (juce::Component& from, juce::Point<float> position) { viewport.mouseExit (mouseAt (from, position, position)); }

        juce::ScrollBar& bar() { return viewport.getVerticalBar(); }

        Window window;
        Viewport viewport;
        juce::Component content, child;
    };
}

TEST (ViewportBase, PlacesAThinBarOverTheContentRange)
{
    Scroller s (300);

    EXPECT_EQ (s.bar().getBounds(), juce::Rectangle<int> (193, 0, 2, 100));
    EXPECT_EQ (s.bar().getRangeLimit(), juce::Range<double> (0.0, 300.0));
    EXPECT_EQ (s.bar().getCurrentRange(), juce::Range<double> (0.0, 100.0));
    EXPECT_FALSE (s.bar().isVisible());
    EXPECT_FALSE (s.viewport.getHorizontalBar().isVisible());
    // the framework's own bars never show
    EXPECT_FALSE (s.viewport.isVerticalScrollBarShown());
}

TEST (ViewportBase, NoBarWhenTheContentFits)
{
    for (const auto height : { 0, 50, 100 })
    {
        Scroller s (height);
        s.enter();
        EXPECT_FALSE (s.bar().isVisible()) << height;
    }
}

TEST (ViewportBase, BarShowsOnlyWhileHovered)
{
    Scroller s (300);
    s.viewport.getVerticalBar().setAlpha (0.3f);
    s.enter();
    ASSERT_TRUE (s.bar().isVisible());
    EXPECT_EQ (s.bar().getAlpha(), 1.0f);

    // leaving the viewport for one of its own children is not leaving
    s.exitTo (s.child, { 150.0f, 50.0f });
    EXPECT_TRUE (s.bar().isVisible());

    s.exitTo (s.viewport, { 250.0f, 50.0f });
    EXPECT_FALSE (s.bar().isVisible());

    s.enter();
    EXPECT_TRUE (s.bar().isVisible());
    s.exitTo (s.child, { 50.0f, 150.0f });
    EXPECT_FALSE (s.bar().isVisible());
}

TEST (ViewportBase, WheelMovesTheThumbSilentlyAndTheThumbMovesTheView)
{
    Scroller s (300);
    MoveCounter counter;
    s.bar().addListener (&counter);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    s.viewport.mouseWheelMove (mouseAt (s.viewport, { 50.0f, 50.0f }, { 50.0f, 50.0f }, {}), wheel);
    pumpMessages();

    const auto scrolled = s.viewport.getViewPositionY();
    EXPECT_GT (scrolled, 0);
    EXPECT_EQ (s.bar().getCurrentRangeStart(), static_cast<double> (scrolled));
    EXPECT_EQ (counter.moves, 0);

    // a thumb drag lands on whole pixels and leaves the other axis alone
    s.bar().setCurrentRangeStart (150.6, juce::sendNotificationSync);
    EXPECT_EQ (s.viewport.getViewPosition(), juce::Point<int> (0, 151));
    EXPECT_EQ (s.content.getY(), -151);
    s.bar().removeListener (&counter);
}

TEST (ViewportBase, DrawsOnlyTheThumbInTheViewportsColour)
{
    Scroller s (400);
    s.viewport.barThickness = 5.0f;
    s.viewport.updateScrollBar();
    s.viewport.setColour (zavida::ScrollbarBase::thumbColourId, juce::Colours::red);
    s.enter();

    const auto image = snapshot (s.bar());
    ASSERT_EQ (image.getWidth(), 5);
    // a quarter of the content is in view, so the thumb covers the top quarter
    EXPECT_EQ (image.getPixelAt (2, 5), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (2, 20), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (2, 60).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (2, 95).getAlpha(), 0);
}
} // namespace viewport_tests
