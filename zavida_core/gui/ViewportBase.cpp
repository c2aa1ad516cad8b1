/*
 * Gives a juce::Viewport thin bars that follow the view and can be dragged. Layout and scrolling
 * lead to updateScrollBar, which sets the bars without notifying; a moved bar goes the other way
 * through barListener to setViewPosition. That silence keeps the two from calling each other in a
 * loop. Hovering shows the bars that have something to scroll, and leaving fades them.
 */
namespace zavida
{
    void ScrollbarBase::ScrollbarLnF::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                                     bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
    {
        // the bar belongs to its viewport, so the colour is the one the window set there
        auto* owner = bar.getParentComponent();
        g.setColour (owner != nullptr ? owner->findColour (ScrollbarBase::thumbColourId, true)
                                      : bar.findColour (ScrollbarBase::thumbColourId, true));

        // The thumb's start and size run along the bar: y and height when vertical, x and width
        // when horizontal.
        if (isScrollbarVertical)
            g.fillRect (x, thumbStartPosition, width, thumbSize);
        else
            g.fillRect (thumbStartPosition, y, thumbSize, height);
    }

    ScrollbarBase::ScrollbarBase (bool isVertical) : juce::ScrollBar (isVertical)
    {
        setLookAndFeel (&lnf);
    }

    ScrollbarBase::~ScrollbarBase()
    {
        setLookAndFeel (nullptr);
    }

    //==============================================================================
    ViewportBase::ViewportBase (bool vertical, bool horizontal, const juce::String& name)
        : juce::Viewport (name), verticalEnabled (vertical), horizontalEnabled (horizontal)
    {
        // Both built-in bars are off, but the third argument still allows vertical scrolling
        // without one; the fourth denies it for horizontal scrolling.
        setScrollBarsShown (false, false, true, false);

        for (auto* bar : { &verticalBar, &horizontalBar })
        {
            bar->setVisible (false);
            addChildComponent (bar);
            bar->addListener (&barListener);
        }

        barListener.onMoved = [this] (juce::ScrollBar* bar, double newRangeStart)
        {
            // The view moves in whole pixels, so a bar start of 12.6 becomes 13.
            const auto start = juce::roundToInt (newRangeStart);

            if (bar == &verticalBar)
                setViewPosition (getViewPositionX(), start);
            else if (bar == &horizontalBar)
                setViewPosition (start, getViewPositionY());
        };

        // hovering the content must count as hovering the viewport
        addMouseListener (this, true);
    }

    ViewportBase::~ViewportBase()
    {
        removeMouseListener (this);
        animator.cancelAllAnimations (false);

        // The listener is declared after the bars and so destroyed before them; it must not stay
        // registered.
        for (auto* bar : { &verticalBar, &horizontalBar })
            bar->removeListener (&barListener);
    }

    void ViewportBase::updateScrollBar()
    {
        const auto* content = getViewedComponent();
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());

        if (verticalEnabled)
        {
            // With the default sizes and a width of 300 the bar covers 290 to 295, leaving 5
            // pixels free at the edge.
            verticalBar.setBounds (static_cast<int> (w - barOffset), 0, static_cast<int> (barThickness), getHeight());
            // Limits come before the current range, because the bar clips that range to them. With
            // no content they are 0 to 0.
            verticalBar.setRangeLimits (0.0, juce::jmax (0.0, content != nullptr ? static_cast<double> (content->getHeight()) : 0.0),
                                        juce::dontSendNotification);
            verticalBar.setCurrentRange (getViewPositionY(), getViewHeight(), juce::dontSendNotification);
        }

        if (horizontalEnabled)
        {
            horizontalBar.setBounds (0, static_cast<int> (h - barOffset), getWidth(), static_cast<int> (barThickness));
            horizontalBar.setRangeLimits (0.0, juce::jmax (0.0, content != nullptr ? static_cast<double> (content->getWidth()) : 0.0),
                                          juce::dontSendNotification);
            horizontalBar.setCurrentRange (getViewPositionX(), getViewWidth(), juce::dontSendNotification);
        }
    }

    void ViewportBase::resized()
    {
        // The base class lays out the view area first, since updateScrollBar reads its size and
        // position.
        juce::Viewport::resized();
        updateScrollBar();
    }

    void ViewportBase::visibleAreaChanged (const juce::Rectangle<int>&)
    {
        updateScrollBar();
    }

    void ViewportBase::mouseEnter (const juce::MouseEvent&)
    {
        if (! fadeBars)
            return;

        for (auto* bar : { &verticalBar, &horizontalBar })
        {
            if (bar == &verticalBar ? ! verticalEnabled : ! horizontalEnabled)
                continue;

            // A fade still running from the last exit would otherwise overlap the bar shown again.
            animator.cancelAnimation (bar, false);

            const auto visible = bar->getCurrentRange().getLength();

            // Content of 1000 in a view of 300 shows the bar. Content of 200 has its range clipped
            // to 200, equal to the limit, and does not.
            if (bar->getRangeLimit().getLength() > visible && visible > 0.0)
                bar->setVisible (true);

            bar->setAlpha (shownAlpha);
        }
    }

    void ViewportBase::mouseExit (const juce::MouseEvent& e)
    {
        // Events also come from nested children, with positions relative to those, so the test
        // needs this component's coordinates. The far edges are outside: with a width of 300, x =
        // 300 counts as having left.
        const auto position = e.getEventRelativeTo (this).position;

        // moving from one child to another is not leaving
        if (position.x >= 0.0f && position.y >= 0.0f && position.x < static_cast<float> (getWidth()) && position.y < static_cast<float> (getHeight()))
            return;

        if (! fadeBars)
            return;

        for (auto* bar : { &verticalBar, &horizontalBar })
        {
            if (bar == &verticalBar ? ! verticalEnabled : ! horizontalEnabled)
                continue;

            // fadeOut animates a proxy image of the bar, so hiding the bar itself right after does
            // not cut the fade short. A time below 1 ms hides it at once.
            if (static_cast<int> (fadeMs) > 0 && bar->isShowing())
                animator.fadeOut (bar, static_cast<int> (fadeMs));

            bar->setVisible (false);
        }
    }
}
