/*
 * Exercises the plugin's custom controls by calling their mouse handlers directly and by reading
 * pixels from snapshots. Each test makes fresh parameters and a window, places a control at a
 * fixed size, then checks the control, its parameter and sometimes the recorded host events
 * against each other. Pixel positions and drag lengths are worked out from those sizes, so
 * changing the bounds means recalculating the expected numbers. Mouse handlers act at once, while
 * triggered clicks, changes from other threads and returning captions need the message loop to
 * run.
 */
#include "GuiTestSupport.h"

#include <thread>

namespace control_tests
{
using namespace guitest;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    /** The knob under test: 42 x 42 in a window, drawn in opaque white. */
    struct Knob
    {
        // The id serves as both parameter id and caption, which is why the hover test expects the
        // text "gain" at rest.
        explicit Knob (zavida::RotarySliderBase::Type type = zavida::RotarySliderBase::fromStart, const juce::String& id = "gain")
            : knob (p.manager, id, id, type)
        {
            window.addAndMakeVisible (knob);
            knob.setBounds (0, 0, 42, 42);
            knob.setColour (zedavez::RotarySlider::arcColourId, juce::Colours::white);
        }

        /** Drags from the knob's centre through the given upward offsets, shift per step. */
        void drag (std::initializer_list<std::pair<float, bool>> steps)
        {
            // Offsets count from the press point, not from the step before: { 50, 200 } moves 50
            // pixels and then 150 more. The list must not be empty, because the press takes its
            // shift state from the first step.
            const juce::Point<float> start { 21.0f, 21.0f };
            knob.mouseDown (mouseAt (knob, start, start, leftButton (steps.begin()->second)));
            juce::Point<float> last = start;

            for (const auto& [up, shift] : steps)
            {
                // Screen y grows downwards, so an upward offset is subtracted.
                last = start.translated (0.0f, -up);
                knob.mouseDrag (mouseAt (knob, last, start, leftButton (shift)));
                // Recorded after every step, so tests can check the path of a drag and not just
                // where it ends.
                valuesAfterStep.push_back (knob.getValue());
            }

            knob.mouseUp (mouseAt (knob, last, start, juce::ModifierKeys()));
        }

        // The knob is declared after the parameters it is bound to and the window that shows it,
        // so it is destroyed before both.
        Parameters p;
        Window window;
        zedavez::RotarySlider knob;
        std::vector<double> valuesAfterStep;
    };

    juce::uint8 alphaAt (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt (static_cast<int> (std::floor (x)), static_cast<int> (std::floor (y))).getAlpha();
    }

    /** A point at the given angle (clockwise from twelve o'clock) and radius from the
        centre of a 42 x 42 knob. */
    juce::Point<float> polar (float angle, float radius)
    {
        // Sine goes with x and cosine with y because the angle starts at twelve o'clock: 0 gives
        // (21, 21 - radius) and half of pi gives (21 + radius, 21).
        return { 21.0f + radius * std::sin (angle), 21.0f - radius * std::cos (angle) };
    }
}

TEST (RotarySlider, NormalAndFineDragDistances)
{
    // The full range of 48 dB takes 250 pixels normally and 750 with shift. A quarter of either
    // distance, 62.5 or 187.5 pixels, is 12 dB and moves the knob from -24 to -12.
    for (const auto& [shift, pixels] : { std::pair { false, 250.0f }, std::pair { true, 750.0f } })
    {
        Knob k;
        HostRecorder host (*k.p.manager.getParam ("gain"));
        k.knob.setValue (-24.0);
        host.events.clear();

        k.drag ({ { pixels * 0.25f, shift }, { pixels * 0.5f, shift }, { pixels, shift } });

        EXPECT_NEAR (k.valuesAfterStep[0], -12.0, 0.05);
        EXPECT_NEAR (k.valuesAfterStep[1], 0.0, 0.05);
        EXPECT_NEAR (k.valuesAfterStep[2], 24.0, 0.05);
        // The fine mode ends with the drag, also in the run that held shift to the end.
        EXPECT_FALSE (k.knob.isFineDrag());

        // one gesture around the plain values, nothing else
        ASSERT_GE (host.events.size(), 5u);
        EXPECT_EQ (host.events.front(), "begin");
        EXPECT_EQ (host.events.back(), "end");
        EXPECT_EQ (host.count ("begin"), 1);
        EXPECT_EQ (host.count ("end"), 1);
        EXPECT_EQ (host.events[1], "value -12.00");
        // One value for each of the three drag steps; a control that sent a change twice would
        // raise the count.
        EXPECT_EQ (host.values, 3);
    }
}

TEST (RotarySlider, ShiftMidDragContinuesWithoutJump)
{
    Knob k;
    k.knob.setValue (-24.0);
    // 50 normal pixels: a fifth of the range; then shift held: a further 150 pixels is another fifth
    k.drag ({ { 50.0f, false }, { 50.0f, true }, { 200.0f, true }, { 200.0f, false }, { 225.0f, false } });

    // 50 of 250 pixels is 9.6 dB, so -24 becomes -14.4. The next step keeps the offset and only
    // presses shift, so the value must stay. Rescaling the whole drag to fine speed would instead
    // give 50 / 750 * 48 = 3.2 dB, a jump back to -20.8.
    EXPECT_NEAR (k.valuesAfterStep[0], -14.4, 0.05);
    EXPECT_NEAR (k.valuesAfterStep[1], -14.4, 0.05);
    EXPECT_NEAR (k.valuesAfterStep[2], -4.8, 0.05);
    // shift released: normal speed again from where it was
    EXPECT_NEAR (k.valuesAfterStep[3], -4.8, 0.05);
    // The last 25 pixels at normal speed add 4.8 dB, from -4.8 to 0.
    EXPECT_NEAR (k.valuesAfterStep[4], 0.0, 0.05);
}

TEST (RotarySlider, DoubleClickReturnsToDefault)
{
    Knob k;
    k.knob.setValue (10.0);
    const juce::Point<float> centre { 21.0f, 21.0f };
    k.knob.mouseDoubleClick (mouseAt (k.knob, centre, centre, leftButton(), 2));
    EXPECT_DOUBLE_EQ (k.knob.getValue(), 0.0);
    // The reset has to reach the parameter too, not just the knob's own value.
    EXPECT_FLOAT_EQ (k.p.manager.getValue ("gain"), 0.0f);
}

TEST (RotarySlider, DisabledIgnoresDragAndHoverAndDrawsAtHalfAlpha)
{
    Knob k;
    k.knob.setValue (-24.0);
    const auto enabled = snapshot (k.knob);

    // Disabling the window is enough, because a JUCE component counts as disabled when its parent
    // is. The handlers are called directly here, so the knob itself has to refuse them.
    k.window.setEnabled (false);
    k.drag ({ { 100.0f, false } });
    EXPECT_DOUBLE_EQ (k.knob.getValue(), -24.0);

    k.knob.mouseEnter (mouseAt (k.knob, { 1.0f, 1.0f }, { 1.0f, 1.0f }, juce::ModifierKeys()));
    EXPECT_FALSE (k.knob.isHoldingText());

    const auto disabled = snapshot (k.knob);
    // Straight down from the centre, where the value arc never passes, so only the ring
    // contributes to this pixel.
    const auto ring = polar (pi, 19.8f);
    EXPECT_GT (alphaAt (enabled, ring.x, ring.y), 240);
    EXPECT_NEAR (alphaAt (disabled, ring.x, ring.y), alphaAt (enabled, ring.x, ring.y) / 2, 2);
}

TEST (RotarySlider, DrawsRingArcAndPointerForEachTypeAndPosition)
{
    using T = zavida::RotarySliderBase::Type;
    // The sweep runs clockwise over 1.5 pi, from lower left through twelve o'clock at 2 pi to
    // lower right. Position 0.5 therefore points straight up.
    const auto a0 = 1.25f * pi, a1 = 2.75f * pi;

    for (auto type : { T::fromStart, T::fromCentre, T::fromEnd })
    {
        for (auto position : { 0.0f, 0.5f, 1.0f })
        {
            SCOPED_TRACE ("type " + std::to_string (type) + " position " + std::to_string (position));
            Knob k (type);
            k.knob.setValue (-24.0 + 48.0 * position);
            const auto image = snapshot (k.knob);
            const auto value = a0 + position * (a1 - a0);

            // ring: 2 pixels wide at diameter 40, closed at the bottom where no arc goes
            const auto ringPoint = polar (pi, 19.8f);
            EXPECT_GT (alphaAt (image, ringPoint.x, ringPoint.y), 240);
            const auto insideRing = polar (pi, 17.8f);
            EXPECT_LT (alphaAt (image, insideRing.x, insideRing.y), 20);

            // arc: radius 16, 2 pixels wide, between the angles its type gives
            float from = type == T::fromEnd ? a1 - (a1 - a0) * (1.0f - position) : (type == T::fromCentre ? 2.0f * pi : a0);
            // For fromEnd the start worked out above equals the value angle, so that arc covers
            // what is left of the sweep: at position 0.5 it goes from 2 pi to 2.75 pi.
            float to = type == T::fromEnd ? a1 : value;

            // A fromCentre knob below its middle has its value before the centre: position 0 gives
            // 2 pi to 1.25 pi, which must be turned round for the comparison below.
            if (from > to)
                std::swap (from, to);

            // The arc can only end at 1.25, 2 or 2.75 pi for the three positions. These angles
            // keep a quarter of pi away from all of those, so soft edges cannot blur the answer.
            for (auto angle : { 1.5f * pi, 1.75f * pi, 2.25f * pi, 2.5f * pi })
            {
                const auto onArc = polar (angle, 16.0f);
                const auto covered = angle > from && angle < to;
                const auto pointerHere = std::abs (angle - value) < 0.2f;

                if (! pointerHere)
                {
                    EXPECT_EQ (alphaAt (image, onArc.x, onArc.y) > 200, covered) << "angle " << angle / pi << " pi";
                }
            }

            // pointer: 2 x 5 from the ring inward, at the value angle; the band between
            // arc and ring is empty anywhere else
            const auto tip = polar (value, 18.0f);
            EXPECT_GT (alphaAt (image, tip.x, tip.y), 200);
            // A quarter turn further on, at the same radius as the pointer's pixel, nothing may be
            // drawn.
            const auto elsewhere = polar (value + 0.5f * pi, 18.0f);
            EXPECT_LT (alphaAt (image, elsewhere.x, elsewhere.y), 20);
        }
    }
}

TEST (RotarySlider, HoverShowsValueUntilMouseLeaves)
{
    Knob k;
    zavida::SliderAttachedLabel label (k.knob);
    k.window.addAndMakeVisible (label);
    EXPECT_EQ (label.getLabel().getText(), "gain");

    // a change while nobody hovers leaves the caption
    k.p.manager.setValue ("gain", 2.0f);
    EXPECT_EQ (label.getLabel().getText(), "gain");

    // Entering shows the value set while nobody hovered, so the label must have kept up with the
    // parameter behind the caption.
    k.knob.mouseEnter (mouseAt (k.knob, { 1.0f, 1.0f }, { 1.0f, 1.0f }, juce::ModifierKeys()));
    EXPECT_EQ (label.getLabel().getText(), "2.0dB");
    k.drag ({ { 25.0f, false } });
    // 25 pixels are a tenth of the normal distance, 4.8 dB, on top of the 2 dB already set.
    EXPECT_EQ (label.getLabel().getText(), "6.8dB");

    k.knob.mouseExit (mouseAt (k.knob, { 50.0f, 50.0f }, { 1.0f, 1.0f }, juce::ModifierKeys()));
    // Leaving does not restore the caption at once; the value stays until the timer next runs.
    EXPECT_EQ (label.getLabel().getText(), "6.8dB");
    const auto exitTime = juce::Time::getMillisecondCounter();
    EXPECT_TRUE (pumpUntil ([&label] { return label.getLabel().getText() == "gain"; }));
    // the countdown started when the mouse came in, so the caption is back within 500 ms
    // of the exit (give or take a loaded machine's timer)
    EXPECT_LT (juce::Time::getMillisecondCounter() - exitTime, 1500u);
}

TEST (VerticalSlider, DragDistancesFollowHeight)
{
    Parameters p;
    Window window;
    zedavez::VerticalSlider fader (p.manager, "gain", "gain");
    window.addAndMakeVisible (fader);
    fader.setBounds (0, 0, 15, 284);
    // One pixel of height is one pixel of normal drag, and a fine drag takes three times as far: 3
    // * 284 = 852.
    EXPECT_EQ (fader.getDragDistances(), std::make_pair (284.0f, 852.0f));

    fader.setValue (-24.0);
    const juce::Point<float> start { 7.0f, 200.0f };
    fader.mouseDown (mouseAt (fader, start, start, leftButton (true)));
    // 213 of the 852 fine pixels are a quarter of the range, so the fader rises 12 dB from -24.
    fader.mouseDrag (mouseAt (fader, start.translated (0, -213.0f), start, leftButton (true)));
    fader.mouseUp (mouseAt (fader, start.translated (0, -213.0f), start, juce::ModifierKeys()));
    EXPECT_NEAR (fader.getValue(), -12.0, 0.05);
}

TEST (VerticalSlider, DrawsTrackValueBarAndThumb)
{
    Parameters p;
    Window window;
    zedavez::VerticalSlider fader (p.manager, "gain", "gain");
    window.addAndMakeVisible (fader);
    fader.setBounds (0, 0, 15, 284);
    fader.setInset (5);
    fader.setColour (zedavez::VerticalSlider::trackColourId, juce::Colours::red.withAlpha (0.5f));
    fader.setColour (zedavez::VerticalSlider::valueColourId, juce::Colours::lime);

    // slider area 8..276; inset track 13..271 at x 7.5
    for (auto proportion : { 0.0, 0.5, 1.0 })
    {
        SCOPED_TRACE (proportion);
        fader.setValue (-24.0 + 48.0 * proportion);
        const auto image = snapshot (fader);
        const auto sliderPos = 8.0 + (1.0 - proportion) * 268.0;
        // Squeezes the 268 pixel slider area into the 258 pixel track, so that the thumb's middle
        // stays on the track: proportion 0 gives 271, 0.5 gives 142 and 1 gives 13.
        const auto v = static_cast<int> ((sliderPos - 8.0) * 258.0 / 268.0 + 13.0);

        // thumb 5 x 16 around the value
        EXPECT_EQ (image.getPixelAt (5, v).getGreen(), 255);
        // The thumb covers x 5 to 9 and reaches 8 pixels either side of the value, so row v + 7 is
        // still inside, while columns 4 and 10 are just outside.
        EXPECT_EQ (image.getPixelAt (9, v + 7).getGreen(), 255);
        EXPECT_EQ (image.getPixelAt (4, v).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (10, v).getAlpha(), 0);

        // the bar runs from the centre (142) to the value; the plain track elsewhere
        const auto barAbove = proportion > 0.5;
        // Row 60 lies above the centre, so the bar covers it only at proportion 1. At 0.5 the bar
        // has no length, and at 0 it runs downwards.
        const auto above = image.getPixelAt (7, 60);
        EXPECT_EQ (above.getGreen() > 200, barAbove);
        EXPECT_EQ (above.getRed() > 100, ! barAbove);
        EXPECT_EQ (image.getPixelAt (7, 13).getAlpha() > 0, true);
        // Row 11 is above the track's top at 13. Only the thumb at the highest value, centred on
        // 13, reaches it.
        EXPECT_EQ (image.getPixelAt (7, 11).getAlpha(), proportion == 1.0 ? 255 : 0);
    }
}

TEST (ThreeStateButton, HitRectanglesUpperWinsAndParameterFollows)
{
    Parameters p;
    Window window;
    zedavez::ThreeStateButton selector (p.manager, "mode");
    window.addAndMakeVisible (selector);
    selector.setBounds (0, 0, 17, 37);

    // The areas are 17 high but start 10 apart, so neighbours share 7 rows: 10 to 17 and 20 to 27.
    EXPECT_EQ (selector.getHitArea (0), juce::Rectangle<float> (0, 0, 17, 17));
    EXPECT_EQ (selector.getHitArea (1), juce::Rectangle<float> (0, 10, 17, 17));
    EXPECT_EQ (selector.getHitArea (2), juce::Rectangle<float> (0, 20, 17, 17));

    // y 15 lies in areas 0 and 1 and must give 0, and 25 lies in 1 and 2 and must give 1.
    // Consecutive cases expect different states, so a press that did nothing would be noticed.
    for (const auto& [y, expected] : { std::pair { 30.0f, 2 }, { 5.0f, 0 }, { 25.0f, 1 }, { 15.0f, 0 }, { 18.0f, 1 }, { 36.0f, 2 } })
    {
        selector.mouseDown (mouseAt (selector, { 8.0f, y }, { 8.0f, y }));
        EXPECT_EQ (selector.getState(), expected) << "y " << y;
        EXPECT_FLOAT_EQ (p.manager.getValue ("mode"), static_cast<float> (expected));
    }

    // a change from another thread arrives on the message thread
    std::thread ([&p] { p.manager.setValue ("mode", 1.0f); }).join();
    // The parameter has already changed, but the selector must not move before the message loop
    // runs.
    EXPECT_EQ (selector.getState(), 2);
    EXPECT_TRUE (pumpUntil ([&] { return selector.getState() == 1; }));

    window.setEnabled (false);
    selector.mouseDown (mouseAt (selector, { 8.0f, 5.0f }, { 8.0f, 5.0f }));
    EXPECT_EQ (selector.getState(), 1);
}

TEST (ChoiceSelector, ShowsTheChosenNameUnderThePointerAndTakesATypedOne)
{
    Parameters p;
    Window window;
    zedavez::ChoiceSelector selector (p.manager, "mode", "mode");
    zavida::SliderAttachedLabel label (selector);
    window.addAndMakeVisible (selector);
    window.addAndMakeVisible (label);
    selector.setBounds (0, 0, 17, 37);
    EXPECT_EQ (label.getLabel().getText(), "mode");

    // a change while nobody points at it leaves the caption
    p.manager.setValue ("mode", 1.0f);
    EXPECT_EQ (label.getLabel().getText(), "mode");

    selector.mouseEnter (mouseAt (selector, { 8.0f, 5.0f }, { 8.0f, 5.0f }));
    EXPECT_EQ (label.getLabel().getText(), "Hard");
    // y 30 is past the middle area's end at 27, so it selects entry 2. The pointer is still over
    // the control, so the label shows the new name directly.
    selector.mouseDown (mouseAt (selector, { 8.0f, 30.0f }, { 8.0f, 30.0f }));
    EXPECT_EQ (p.manager.getValue ("mode"), 2.0f);
    EXPECT_EQ (label.getLabel().getText(), "Fold");

    selector.mouseExit (mouseAt (selector, { 50.0f, 50.0f }, { 8.0f, 5.0f }));
    EXPECT_TRUE (pumpUntil ([&label] { return label.getLabel().getText() == "mode"; }));

    // a name typed into the label, in any case, selects its entry; anything else nothing
    selector.setValueFromText ("soft");
    EXPECT_EQ (p.manager.getValue ("mode"), 0.0f);
    selector.setValueFromText ("louder");
    EXPECT_EQ (p.manager.getValue ("mode"), 0.0f);
    // The typed text changes the parameter at once; the selector's own state is given time to
    // follow.
    EXPECT_TRUE (pumpUntil ([&] { return selector.getState() == 0; }));
}

TEST (ThreeStateButton, DrawsTrackSquaresAndDot)
{
    Parameters p;
    Window window;
    zedavez::ThreeStateButton selector (p.manager, "mode");
    window.addAndMakeVisible (selector);
    selector.setBounds (0, 0, 17, 37);
    // An inset of 5 on each side leaves 7 of the 17 pixels, x 5 to 12, so column 2 below has to be
    // empty.
    selector.setDotInset (5);
    selector.setColour (zedavez::ThreeStateButton::trackColourId, juce::Colours::red);
    selector.setColour (zedavez::ThreeStateButton::dotColourId, juce::Colours::blue);
    p.manager.setValue ("mode", 1.0f);

    auto image = snapshot (selector);
    EXPECT_EQ (image.getPixelAt (8, 18).getBlue(), 255);   // dot in the middle square
    EXPECT_EQ (image.getPixelAt (8, 8).getRed(), 255);     // track-coloured top circle
    EXPECT_EQ (image.getPixelAt (8, 28).getRed(), 255);
    EXPECT_EQ (image.getPixelAt (2, 8).getAlpha(), 0);     // outside the inset circles

    window.setEnabled (false);
    image = snapshot (selector);
    EXPECT_NEAR (image.getPixelAt (8, 18).getBlue(), 128, 2);
}

TEST (Toggles, DrawStateColoursAndClickThroughParameter)
{
    Parameters p;
    Window window;
    zedavez::BypassToggleButton toggle (p.manager, "switch");
    window.addAndMakeVisible (toggle);
    toggle.setBounds (0, 0, 17, 17);
    toggle.setInset (5);
    toggle.setColour (zedavez::BypassToggleButton::offColourId, juce::Colours::red);
    toggle.setColour (zedavez::BypassToggleButton::onColourId, juce::Colours::lime);
    // The control carries its parameter id as a component property, so code that holds only the
    // component can find the parameter.
    EXPECT_EQ (toggle.getProperties()[zavida::ParameterManager::COMPONENT_PARAM_ID].toString(), "switch");

    EXPECT_EQ (snapshot (toggle).getPixelAt (8, 8).getRed(), 255);
    EXPECT_EQ (snapshot (toggle).getPixelAt (3, 8).getAlpha(), 0);
    toggle.triggerClick();
    // The click is posted as a message, so the parameter cannot be checked before pumping.
    pumpMessages();
    EXPECT_FLOAT_EQ (p.manager.getValue ("switch"), 1.0f);
    EXPECT_EQ (snapshot (toggle).getPixelAt (8, 8).getGreen(), 255);

    window.setEnabled (false);
    EXPECT_NEAR (snapshot (toggle).getPixelAt (8, 8).getAlpha(), 128, 2);

    // the icon toggle tints its white icon and halves it while off
    auto icon = juce::Drawable::createFromImageData (ZedavezData::limiter_icon_svg, ZedavezData::limiter_icon_svgSize);
    zedavez::IconToggle limiter (p.manager, "switch", std::move (icon), 12, 11);
    // The window is still disabled from the check above, yet the icon is expected at full alpha
    // when on: its dimming follows the switch, not the enabled state.
    window.addAndMakeVisible (limiter);
    limiter.setBounds (0, 0, 24, 22);
    limiter.setColour (zedavez::IconToggle::iconColourId, juce::Colours::blue);
    p.manager.setValue ("switch", 0.0f);
    const auto offImage = snapshot (limiter);
    p.manager.setValue ("switch", 1.0f);
    const auto onImage = snapshot (limiter);
    // the triangle's centre, in the icon's box centred in the toggle
    const auto onPixel = onImage.getPixelAt (12, 11), offPixel = offImage.getPixelAt (12, 11);
    EXPECT_EQ (onPixel.getBlue(), 255);
    EXPECT_EQ (onPixel.getAlpha(), 255);
    EXPECT_NEAR (offPixel.getAlpha(), 128, 2);
}

TEST (Buttons, IconAndTextButtonColoursFollowMouseState)
{
    Window window;
    const juce::Colour grey (0xff808080);

    auto arrow = juce::Drawable::createFromImageData (ZedavezData::arrow_left_icon_svg, ZedavezData::arrow_left_icon_svgSize);
    zedavez::IconButton icon (std::move (arrow), 8, 10);
    window.addAndMakeVisible (icon);
    icon.setBounds (0, 0, 19, 19);
    icon.setColour (zedavez::IconButton::iconColourId, grey);

    zedavez::TextButton text ("save");
    window.addAndMakeVisible (text);
    text.setBounds (0, 30, 80, 24);
    text.setColour (zedavez::TextButton::outlineColourId, grey);
    text.setColour (zedavez::TextButton::textColourId, juce::Colours::lime);

    // Icons go half transparent under the mouse and brighter when pressed: 255 - 127 / 1.5 = 170.
    // The pressed outline is darkened first, 128 / 1.5 = 85, and then brightened, 255 - 170 / 1.5
    // = 141; the opposite order would give 113.
    struct Case { juce::Button::ButtonState state; int iconGrey; int iconAlpha; int outlineGrey; };
    // brighter (0.5): 255 - (255 - c) / 1.5; darker (0.5): c / 1.5; both truncating
    for (const auto& c : { Case { juce::Button::buttonNormal, 128, 255, 128 },
                           Case { juce::Button::buttonOver, 128, 128, 170 },
                           Case { juce::Button::buttonDown, 170, 255, 141 } })
    {
        // The state is forced, so no mouse position is needed, and each snapshot draws exactly
        // that state.
        icon.setState (c.state);
        text.setState (c.state);

        // the middle of the arrow, drawn 8 x 10 in the middle of the button
        const auto iconPixel = snapshot (icon).getPixelAt (10, 9);
        EXPECT_NEAR (iconPixel.getRed(), c.iconGrey, 1) << c.state;
        EXPECT_NEAR (iconPixel.getAlpha(), c.iconAlpha, 1) << c.state;

        const auto image = snapshot (text);
        // The middle of the top row, where only the outline is drawn.
        EXPECT_NEAR (image.getPixelAt (40, 0).getRed(), c.outlineGrey, 2) << c.state;

        // Glyph shapes depend on the font, so the test counts clearly lime pixels instead of
        // checking fixed positions. Columns 10 to 69 leave out the outline's sides.
        int captionPixels = 0;

        for (int y = 0; y < 24; ++y)
            for (int x = 10; x < 70; ++x)
                if (const auto p = image.getPixelAt (x, y); p.getGreen() > 200 && p.getRed() < 50)
                    ++captionPixels;

        EXPECT_GT (captionPixels, 10);
    }
}
} // namespace control_tests
