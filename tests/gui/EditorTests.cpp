// The plug-in window built from the product's own classes: its layout, the scale it
// keeps in the session, the overlay that follows power, module switches, the header's
// buttons and what it tells a host about its controls.
#include "GuiTestSupport.h"
#include "EditorTestSupport.h"
#include "../AllocationCounter.h"

#include <Config.h>

#include <thread>

namespace editor_tests
{
using namespace guitest;
using namespace editortest;

namespace
{
    // One row of the layout table. The pointer refers to a widget owned by the editor's content,
    // so rows must not outlive the Editor they were built from; the text is printed with a failure
    // to tell which widget moved.
    struct Bounds
    {
        juce::Component* component;
        juce::Rectangle<int> expected;
        const char* what;
    };
}

TEST (Editor, EveryWidgetSitsWhereTheLayoutPutsIt)
{
    Editor e;
    auto& c = e.content();

    // Positions are in the content's own unscaled coordinates. Each value label is centred under
    // its knob with a gap of 4: lo cut spans x 118 to 160, centre 139, and ends at y 210, so its
    // label, 60 wide, starts at 139 - 30 = 109 and at y 214. The tilt and duck labels are 50 wide
    // and keep the same centring: 609 + 21 - 25 = 605.
    const std::vector<Bounds> table {
        { &c.productLogo, { 47, 21, 107, 28 }, "product logo" },
        { &c.vendorLogo, { 721, 31, 60, 12 }, "vendor logo" },
        { &c.powerToggle, { 13, 18, 24, 35 }, "power" },
        { &c.presetSelector, { 213, 29, 400, 20 }, "preset selector" },
        { &c.previousPreset, { 219, 26, 19, 19 }, "previous" },
        { &c.nextPreset, { 246, 26, 19, 19 }, "next" },
        { &c.savePreset, { 563, 26, 19, 19 }, "save" },
        { &c.resetPreset, { 589, 26, 19, 19 }, "reset" },
        { &c.quality, { 628, 17, 17, 37 }, "quality" },
        { &c.qualityLabel, { 649, 28, 62, 16 }, "quality label" },
        { &c.presetBrowser, { 0, 0, 832, 504 }, "browser" },
        { &c.savePanel, { 0, 0, 832, 504 }, "save panel" },
        { &c.bypassOverlay, { 0, 0, 832, 504 }, "overlay" },

        { &c.controlTitle, { 130, 120, 76, 26 }, "control title" },
        { &c.controlPower, { 71, 127, 17, 17 }, "control power" },
        { &c.controlGain, { 42, 150, 15, 284 }, "control gain" },
        { &c.controlGainLabel, { 20, 434, 60, 16 }, "control gain label" },
        { &c.controlLoCut, { 118, 168, 42, 42 }, "lo cut" },
        { &c.controlLoCutLabel, { 109, 214, 60, 16 }, "lo cut label" },
        { &c.controlHiCut, { 185, 168, 42, 42 }, "hi cut" },
        { &c.controlHiCutLabel, { 176, 214, 60, 16 }, "hi cut label" },
        { &c.controlDrive, { 118, 261, 42, 42 }, "drive" },
        { &c.controlDriveLabel, { 109, 307, 60, 16 }, "drive label" },
        { &c.controlMix, { 185, 261, 42, 42 }, "mix" },
        { &c.controlMixLabel, { 176, 307, 60, 16 }, "mix label" },
        { &c.controlChop, { 118, 354, 42, 42 }, "chop" },
        { &c.controlChopLabel, { 109, 400, 60, 16 }, "chop label" },
        { &c.controlRelease, { 185, 354, 42, 42 }, "release" },
        { &c.controlReleaseLabel, { 176, 400, 60, 16 }, "release label" },
        { &c.controlDriveType, { 164, 264, 17, 37 }, "drive type" },
        { &c.controlCompression, { 157, 351, 6, 6 }, "compression dot" },
        { &c.controlMeterLeft, { 38, 154, 3, 267 }, "control meter 0" },
        { &c.controlMeterRight, { 58, 154, 3, 267 }, "control meter 1" },

        { &c.thickenTitle, { 376, 120, 76, 26 }, "thicken title" },
        { &c.thickenPower, { 314, 127, 17, 17 }, "thicken power" },
        { &c.thickenGain, { 288, 150, 15, 284 }, "thicken gain" },
        { &c.thickenGainLabel, { 266, 434, 60, 16 }, "thicken gain label" },
        { &c.thickenSpread, { 364, 168, 42, 42 }, "spread" },
        { &c.thickenSpreadLabel, { 355, 214, 60, 16 }, "spread label" },
        { &c.thickenDiffuse, { 431, 168, 42, 42 }, "diffuse" },
        { &c.thickenDiffuseLabel, { 422, 214, 60, 16 }, "diffuse label" },
        { &c.thickenDarken, { 364, 261, 42, 42 }, "darken" },
        { &c.thickenDarkenLabel, { 355, 307, 60, 16 }, "darken label" },
        { &c.thickenWidth, { 431, 261, 42, 42 }, "width" },
        { &c.thickenWidthLabel, { 422, 307, 60, 16 }, "width label" },
        { &c.thickenSolo, { 409, 378, 17, 17 }, "solo" },
        { &c.thickenSoloCaption, { 397, 399, 41, 14 }, "solo caption" },
        { &c.thickenMeterLeft, { 284, 154, 3, 267 }, "thicken meter 2" },
        { &c.thickenMeterRight, { 304, 154, 3, 267 }, "thicken meter 3" },

        { &c.flavourTitle, { 620, 120, 76, 26 }, "flavour title" },
        { &c.flavourPower, { 560, 127, 17, 17 }, "flavour power" },
        { &c.flavourGain, { 532, 150, 15, 284 }, "flavour gain" },
        { &c.flavourGainLabel, { 510, 434, 60, 16 }, "flavour gain label" },
        { &c.flavourTail, { 609, 168, 42, 42 }, "tail" },
        { &c.flavourTailLabel, { 600, 214, 60, 16 }, "tail label" },
        { &c.flavourReverbBlend, { 676, 168, 42, 42 }, "reverb blend" },
        { &c.flavourReverbBlendLabel, { 667, 214, 60, 16 }, "reverb blend label" },
        { &c.flavourRepeats, { 609, 261, 42, 42 }, "repeats" },
        { &c.flavourRepeatsLabel, { 600, 307, 60, 16 }, "repeats label" },
        { &c.flavourDelayBlend, { 676, 261, 42, 42 }, "delay blend" },
        { &c.flavourDelayBlendLabel, { 667, 307, 60, 16 }, "delay blend label" },
        { &c.flavourTilt, { 609, 354, 42, 42 }, "tilt" },
        { &c.flavourTiltLabel, { 605, 400, 50, 16 }, "tilt label" },
        { &c.flavourDuck, { 676, 354, 42, 42 }, "duck" },
        { &c.flavourDuckLabel, { 672, 400, 50, 16 }, "duck label" },
        { &c.flavourRepeatsType, { 654, 264, 17, 37 }, "repeats type" },
        { &c.flavourDuckMeter, { 714, 351, 6, 6 }, "duck dot" },
        { &c.flavourMeterLeft, { 528, 154, 3, 267 }, "flavour meter 4" },
        { &c.flavourMeterRight, { 548, 154, 3, 267 }, "flavour meter 5" },

        { &c.outputGain, { 778, 150, 15, 284 }, "output gain" },
        { &c.outputGainLabel, { 756, 434, 60, 16 }, "output gain label" },
        { &c.outputMeterLeft, { 774, 154, 3, 267 }, "output meter 6" },
        { &c.outputMeterRight, { 794, 154, 3, 267 }, "output meter 7" },
        { &c.safetyLimiter, { 779, 135, 12, 11 }, "safety limiter" },
    };

    // Non-fatal checks let one run report every widget that is out of place. The parent is checked
    // too because getBounds() is relative to the parent: inside another container the same numbers
    // would mean a different place in the window.
    for (const auto& row : table)
    {
        EXPECT_EQ (row.component->getBounds(), row.expected) << row.what;
        EXPECT_EQ (row.component->getParentComponent(), &c) << row.what;
    }

    // The content keeps this size whatever the window's size, since scaling is applied to it as a
    // transform. That is why this test needs no reference display.
    EXPECT_EQ (c.getBounds(), juce::Rectangle<int> (0, 0, 832, 504));
    EXPECT_FALSE (c.presetBrowser.isVisible());
    EXPECT_FALSE (c.savePanel.isVisible());
    EXPECT_FALSE (c.bypassOverlay.isVisible());

    // the overlays lie above everything, the grip above the content
    const auto last = c.getNumChildComponents() - 1;
    // JUCE paints children in index order and offers the mouse to the last one first, so the
    // highest index is the front. The bypass overlay must stay in front of the save panel to cover
    // it as well.
    EXPECT_EQ (c.getChildComponent (last), &c.bypassOverlay);
    EXPECT_EQ (c.getChildComponent (last - 1), &c.savePanel);
    // The content is scaled to fill the window, so a grip placed behind it would lie under the
    // content and lose its mouse events.
    EXPECT_EQ (e.editor->getIndexOfChildComponent (&e.editor->getResizeCorner()), e.editor->getNumChildComponents() - 1);
}

TEST (Editor, BindsEachControlToItsParameterAndColoursItsModule)
{
    Editor e;
    auto& c = e.content();
    namespace S = Stylesheet::Colours;

    // The id is checked for every row, the colour only when the component is one of the three
    // widget types cast to below. Ids do not have to echo the member names: thickenDarken is bound
    // to thicken_tone, and it is the id that has to match the parameter.
    const std::vector<std::tuple<juce::Component*, const char*, juce::Colour>> bound {
        { &c.powerToggle, "power", {} },
        { &c.controlPower, "control_power", S::ControlMain }, { &c.controlGain, "control_gain", S::ControlMain },
        { &c.controlLoCut, "control_locut", S::ControlMain }, { &c.controlHiCut, "control_hicut", S::ControlMain },
        { &c.controlDrive, "control_drive", S::ControlMain }, { &c.controlMix, "control_mix", S::ControlMain },
        { &c.controlChop, "control_chop", S::ControlMain }, { &c.controlRelease, "control_release", S::ControlMain },
        { &c.thickenPower, "thicken_power", S::ThickenMain }, { &c.thickenGain, "thicken_gain", S::ThickenMain },
        { &c.thickenSpread, "thicken_spread", S::ThickenMain }, { &c.thickenDiffuse, "thicken_diffuse", S::ThickenMain },
        { &c.thickenDarken, "thicken_tone", S::ThickenMain }, { &c.thickenWidth, "thicken_width", S::ThickenMain },
        { &c.thickenSolo, "thicken_solo", S::ThickenMain },
        { &c.flavourPower, "flavour_power", S::FlavourMain }, { &c.flavourGain, "flavour_gain", S::FlavourMain },
        { &c.flavourTail, "flavour_reverb_tail", S::FlavourMain }, { &c.flavourReverbBlend, "flavour_detune", S::FlavourMain },
        { &c.flavourRepeats, "flavour_delay_repeats", S::FlavourMain }, { &c.flavourDelayBlend, "flavour_delay_blend", S::FlavourMain },
        { &c.flavourTilt, "flavour_tilt", S::FlavourMain }, { &c.flavourDuck, "flavour_duck", S::FlavourMain },
        { &c.outputGain, "output_gain", S::OutputMain }, { &c.safetyLimiter, "safety_limiter", S::OutputMain },
        { &c.quality, "quality", S::ControlMain },
    };

    for (const auto& [component, id, colour] : bound)
    {
        // A component that was never bound has no such property; the lookup then gives an empty
        // string and the comparison fails, so a forgotten binding shows up here as well as a wrong
        // one.
        EXPECT_EQ (component->getProperties()[zavida::ParameterManager::COMPONENT_PARAM_ID].toString(), id);

        if (auto* knob = dynamic_cast<zedavez::RotarySlider*> (component))
        {
            EXPECT_EQ (knob->findColour (zedavez::RotarySlider::arcColourId), colour) << id;
        }
        else if (auto* fader = dynamic_cast<zedavez::VerticalSlider*> (component))
        {
            EXPECT_EQ (fader->findColour (zedavez::VerticalSlider::valueColourId), colour) << id;
        }
        else if (auto* round = dynamic_cast<zedavez::BypassToggleButton*> (component))
        {
            EXPECT_EQ (round->findColour (zedavez::BypassToggleButton::onColourId), colour) << id;
        }
    }

    EXPECT_EQ (c.controlLoCut.getType(), zavida::RotarySliderBase::fromEnd);
    EXPECT_EQ (c.flavourTilt.getType(), zavida::RotarySliderBase::fromCentre);
    EXPECT_EQ (c.controlDrive.getType(), zavida::RotarySliderBase::fromStart);
    EXPECT_EQ (c.controlTitle.findColour (juce::Label::textColourId), S::ControlMain);
    EXPECT_EQ (c.flavourRepeatsType.findColour (zedavez::ThreeStateButton::trackColourId), S::FlavourLines);
    EXPECT_EQ (c.controlDriveType.findColour (zedavez::ThreeStateButton::trackColourId), S::ControlLines);
    EXPECT_EQ (c.quality.findColour (zedavez::ThreeStateButton::trackColourId), S::ControlLines);
    EXPECT_EQ (c.quality.findColour (zedavez::ThreeStateButton::dotColourId), S::ControlMain);
    EXPECT_EQ (c.qualityLabel.getLabel().getText(), "quality");
    EXPECT_EQ (c.outputMeterLeft.findColour (zavida::MonoMeterBase::clipColourId), juce::Colour (0xffe41b1b));

    // typing a value into the tail's label starts from the number with one decimal
    c.flavourTailLabel.mouseDoubleClick (mouseAt (c.flavourTailLabel, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    // The label has a text editor only while it is being edited, so a null here means that the
    // double-click did not start editing. The check is fatal because the pointer is used next.
    auto* typing = c.flavourTailLabel.getLabel().getCurrentTextEditor();
    ASSERT_NE (typing, nullptr);
    EXPECT_EQ (typing->getText(), "2.5");
    // Passing true discards the typed text, so closing the field does not send a new value to the
    // tail parameter.
    c.flavourTailLabel.getLabel().hideEditor (true);

    // the module arrays: Control and Flavour 18 widgets, Thicken 14, each in its order
    ASSERT_EQ (c.controlComponents.size(), 18);
    // The sizes are fatal checks because the lines below index up to 17. Control holds 7 sliders,
    // their 7 labels in the same order, then the drive type, the compression dot and 2 meters: 18.
    // Thicken holds its gain, 4 knobs and solo, 6 captions, then 2 meters: 14. A widget added to a
    // module shifts the indices after it.
    ASSERT_EQ (c.flavourComponents.size(), 18);
    ASSERT_EQ (c.thickenComponents.size(), 14);
    EXPECT_EQ (c.controlComponents[0], &c.controlGain);
    EXPECT_EQ (c.controlComponents[6], &c.controlRelease);
    EXPECT_EQ (c.controlComponents[7], &c.controlGainLabel);
    EXPECT_EQ (c.controlComponents[13], &c.controlReleaseLabel);
    EXPECT_EQ (c.controlComponents[14], &c.controlDriveType);
    EXPECT_EQ (c.controlComponents[15], &c.controlCompression);
    EXPECT_EQ (c.controlComponents[17], &c.controlMeterRight);
    EXPECT_EQ (c.thickenComponents[5], &c.thickenSolo);
    EXPECT_EQ (c.thickenComponents[6], &c.thickenGainLabel);
    EXPECT_EQ (c.thickenComponents[11], &c.thickenSoloCaption);
    EXPECT_EQ (c.thickenComponents[13], &c.thickenMeterRight);
    EXPECT_EQ (c.flavourComponents[15], &c.flavourDuckMeter);
}

TEST (Editor, TellsTheHostWhichParameterAControlStandsFor)
{
    Editor e;
    auto& c = e.content();
    auto& state = *e.processor.getParameterManager().getValueTreeState();

    // Walking the real children rather than a list means that a control added to the content later
    // is covered as soon as it carries an id. Each id found must name an existing parameter, since
    // the result of getParameter is used directly.
    for (auto* child : c.getChildren())
    {
        const auto id = child->getProperties()[zavida::ParameterManager::COMPONENT_PARAM_ID].toString();

        if (id.isNotEmpty())
        {
            EXPECT_EQ (e.editor->getControlParameterIndex (*child), state.getParameter (id)->getParameterIndex()) << id;
        }
    }

    // One control is named outright so that the test still proves something if the loop above were
    // to find no ids. The labels and the content have no id on themselves or on a parent, which
    // gives -1, the value JUCE uses for no parameter.
    EXPECT_EQ (e.editor->getControlParameterIndex (c.controlDrive), state.getParameter ("control_drive")->getParameterIndex());
    EXPECT_EQ (e.editor->getControlParameterIndex (c.controlDriveLabel), -1);
    EXPECT_EQ (e.editor->getControlParameterIndex (c.controlDriveLabel.getLabel()), -1);
    EXPECT_EQ (e.editor->getControlParameterIndex (c.controlTitle), -1);
    EXPECT_EQ (e.editor->getControlParameterIndex (c), -1);

    // a child without an id speaks for its parent; an id the host does not know is no parameter
    juce::Component inner;
    // The child is added without being made visible and belongs to this function, not to its
    // parent, so it is taken out again once the lookup has been checked.
    c.thickenWidth.addChildComponent (inner);
    EXPECT_EQ (e.editor->getControlParameterIndex (inner), state.getParameter ("thicken_width")->getParameterIndex());
    c.thickenWidth.removeChildComponent (&inner);

    juce::Component stranger;
    // This component is never put into the window, so the -1 can only come from the unknown id and
    // not from a search through its parents.
    stranger.getProperties().set (zavida::ParameterManager::COMPONENT_PARAM_ID, "no_such_parameter");
    EXPECT_EQ (e.editor->getControlParameterIndex (stranger), -1);
}

TEST (Editor, OpensAtTheStoredScaleWithinTheDisplaysLimits)
{
    // The skip returns from the test body, so it has to come before anything is built. The limits
    // checked below depend on the size of the display.
    SKIP_UNLESS_ON_REFERENCE_DISPLAY();
    // The processor outlives both windows, and its state is the only thing that carries the scale
    // from the first to the second.
    zavida::ZavidaAudioProcessor processor;
    auto& state = processor.getParameterManager().getState();
    const juce::Identifier scale { Config::Constants::SCALE_FACTOR_ID };

    {
        Editor e (processor);
        EXPECT_EQ (e.editor->getWidth(), 832);
        EXPECT_EQ (e.editor->getHeight(), 504);
        EXPECT_FLOAT_EQ (e.editor->getDefaultScale(), 1.0f);

        auto* limits = e.editor->getConstrainer();
        // On this display the scale runs from 2/3 to 1.5. The lower width is 832 x 2/3 = 554.67,
        // cut to 554, and the height is exactly 504 x 2/3 = 336; the upper limits are 832 x 1.5 =
        // 1248 and 504 x 1.5 = 756.
        EXPECT_EQ (limits->getMinimumWidth(), 554);
        EXPECT_EQ (limits->getMinimumHeight(), 336);
        EXPECT_EQ (limits->getMaximumWidth(), 1248);
        EXPECT_EQ (limits->getMaximumHeight(), 756);
        EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 832.0 / 504.0);

        // the grip drags within the limits and keeps the ratio
        for (auto [w, h, expectedW, expectedH] : { std::tuple { 3000, 3000, 1248, 756 }, std::tuple { 100, 60, 554, 336 } })
        {
            // The last four flags name the edges being dragged: top, left, bottom, right. Only the
            // bottom and right are set, as when the lower right corner is pulled. The width may be
            // off by one because the fixed ratio gives 554.67 at a height of 336.
            limits->setBoundsForComponent (e.editor.get(), { 0, 0, w, h }, false, false, true, true);
            EXPECT_NEAR (e.editor->getWidth(), expectedW, 1) << w;
            EXPECT_EQ (e.editor->getHeight(), expectedH) << w;
        }

        // 1040 / 832 and 630 / 504 are both 1.25. The scale must reach the state during the resize
        // itself, while the window is still open, because a host can save the session at any
        // moment.
        e.editor->setSize (1040, 630);
        EXPECT_DOUBLE_EQ (static_cast<double> (state[scale]), 1.25);
        EXPECT_EQ (e.content().getTransform(), juce::AffineTransform::scale (1.25f));
        // The background has the window's real pixel size instead of being stretched from 832 x
        // 504. The grip sits flush in the corner: 1009 + 31 = 1040 and 599 + 31 = 630.
        EXPECT_EQ (e.editor->getBackgroundImage().getBounds(), juce::Rectangle<int> (0, 0, 1040, 630));
        EXPECT_EQ (e.editor->getResizeCorner().getBounds(), juce::Rectangle<int> (1009, 599, 31, 31));
    }

    {
        // The first window is gone by now, so this size can only come from the stored 1.25: 832 x
        // 1.25 = 1040.
        Editor reopened (processor);
        EXPECT_EQ (reopened.editor->getWidth(), 1040);
        EXPECT_EQ (reopened.editor->getHeight(), 630);

        // a double-click on the grip goes back to the default; elsewhere it does nothing
        reopened.editor->mouseDoubleClick (mouseAt (reopened.content(), {}, {}));
        EXPECT_EQ (reopened.editor->getHeight(), 630);

        auto& grip = reopened.editor->getResizeCorner();
        reopened.editor->mouseDoubleClick (mouseAt (grip, { 2.0f, 2.0f }, { 2.0f, 2.0f }, leftButton(), 2));
        EXPECT_EQ (reopened.editor->getWidth(), 832);
        EXPECT_EQ (reopened.editor->getHeight(), 504);
        // The reset has to be written back as well, or the next window would open at 1.25 again.
        EXPECT_DOUBLE_EQ (static_cast<double> (state[scale]), 1.0);
    }
}

TEST (Editor, AStoredScaleOutsideTheLimitsOrNoScaleAtAllOpensSafely)
{
    SKIP_UNLESS_ON_REFERENCE_DISPLAY();
    const juce::Identifier scale { Config::Constants::SCALE_FACTOR_ID };

    // Each row gives the stored value, the expected width and height, and the scale that must be
    // in the state once the window is open. Numbers out of range are clamped to the nearest limit,
    // so 9.0 becomes 1.5; anything that is not a usable number falls back to 1.0.
    const std::vector<std::tuple<juce::var, int, int, double>> cases {
        { juce::var (9.0), 1248, 756, 1.5 },          // from a much larger display
        { juce::var (0.01), 555, 336, 2.0 / 3.0 },    // from a much smaller one
        { juce::var ("large"), 832, 504, 1.0 },       // not a number
        { juce::var (std::numeric_limits<double>::quiet_NaN()), 832, 504, 1.0 },
        { juce::var(), 832, 504, 1.0 },               // no scale stored
    };

    for (const auto& [stored, width, height, rewritten] : cases)
    {
        // A fresh processor for each row keeps a scale rewritten by one case from becoming the
        // input of the next.
        zavida::ZavidaAudioProcessor processor;
        auto& state = processor.getParameterManager().getState();

        // The void row stands for a session without the property, so the property is left out
        // altogether rather than set to an empty value.
        if (! stored.isVoid())
            state.setProperty (scale, stored, nullptr);

        Editor e (processor);
        EXPECT_NEAR (e.editor->getWidth(), width, 1) << stored.toString();
        EXPECT_EQ (e.editor->getHeight(), height) << stored.toString();
        // Opening replaces the bad value with the scale in use. The tolerance leaves room for a
        // scale worked out from whole pixels: 555 / 832 = 0.6671 against 2/3 = 0.6667.
        EXPECT_NEAR (static_cast<double> (state[scale]), rewritten, 1e-3) << stored.toString();
    }
}

TEST (Editor, PowerOffOpensTheOverlayAndAClickOnItTurnsPowerOn)
{
    zavida::ZavidaAudioProcessor processor;
    auto* power = processor.getParameterManager().getValueTreeState()->getParameter ("power");
    // Power goes off before the window exists, so the overlay has to come from the state found at
    // opening and not from a change seen later.
    power->setValueNotifyingHost (0.0f);

    Editor e (processor);
    auto& overlay = e.content().bypassOverlay;
    ASSERT_TRUE (pumpUntil ([&] { return overlay.isVisible() && overlay.getAlpha() >= 1.0f; }));
    EXPECT_EQ (overlay.text, "Click anywhere to unbypass.");

    overlay.mouseDown (mouseAt (overlay, { 400.0f, 300.0f }, { 400.0f, 300.0f }));
    // The overlay must hide within the click itself, so no messages are pumped before this check.
    // The parameter may follow later through the message loop, hence the wait on the next line.
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_TRUE (pumpUntil ([&] { return power->getValue() > 0.5f; }));

    // the host turns power off again: the overlay fades in over a quarter of a second
    power->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return overlay.isVisible(); }));
    // The clock starts when the test notices the overlay, by which time part of the fade may have
    // passed. The check below therefore asks for more than 150 ms instead of the full 250.
    const auto shownAt = juce::Time::getMillisecondCounterHiRes();
    EXPECT_LT (overlay.getAlpha(), 1.0f);
    ASSERT_TRUE (pumpUntil ([&] { return overlay.getAlpha() >= 1.0f; }));
    EXPECT_GT (juce::Time::getMillisecondCounterHiRes() - shownAt, 150.0);

    // and back on from the host: it leaves at once, a fading copy takes its place
    power->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return ! overlay.isVisible(); }));

    // a click on the product logo is a power switch too
    e.content().mouseDown (mouseAt (e.content().productLogo, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
    EXPECT_TRUE (pumpUntil ([&] { return power->getValue() < 0.5f; }));
}

TEST (Editor, ModulePowerOffDisablesAndDimsItsWidgetsButNotItsSwitch)
{
    zavida::ZavidaAudioProcessor processor;
    auto* thicken = processor.getParameterManager().getValueTreeState()->getParameter ("thicken_power");
    thicken->setValueNotifyingHost (0.0f);

    Editor e (processor);
    auto& c = e.content();
    // Dimming means the module's own colour at half alpha, not a separate grey.
    const auto dimmed = Stylesheet::Colours::ThickenMain.withAlpha (0.5f);

    ASSERT_TRUE (pumpUntil ([&] { return ! c.thickenWidth.isEnabled(); }));

    // The array leaves out the module's power switch and title. If the switch were in it, it would
    // be disabled with the rest and the module could not be turned on again from the window.
    for (auto* widget : c.thickenComponents)
        EXPECT_FALSE (widget->isEnabled());

    EXPECT_TRUE (c.thickenPower.isEnabled());
    EXPECT_EQ (c.thickenTitle.findColour (juce::Label::textColourId), dimmed);
    EXPECT_TRUE (c.controlDrive.isEnabled());
    EXPECT_TRUE (c.flavourTail.isEnabled());

    // The synchronous notification runs the button's listeners before this call returns, so the
    // widgets can be checked at once. Only the parameter is waited for.
    c.thickenPower.setToggleState (true, juce::sendNotificationSync);

    for (auto* widget : c.thickenComponents)
        EXPECT_TRUE (widget->isEnabled());

    EXPECT_EQ (c.thickenTitle.findColour (juce::Label::textColourId), Stylesheet::Colours::ThickenMain);
    EXPECT_TRUE (pumpUntil ([&] { return thicken->getValue() > 0.5f; }));
}

TEST (Editor, ArrowsStepThroughPresetsInCategoryAndNameOrderAndWrapRound)
{
    zavida::ZavidaAudioProcessor processor;

    for (const auto* name : { "beta", "Alpha", "gamma" })
        processor.savePreset (name);

    Editor e (processor);
    auto& manager = processor.getPresetManager();
    // The order expected of the arrows is built here independently: by category, then by name
    // within a category. It must stay the same as the order the editor steps through, or the
    // neighbours compared below will differ.
    const auto sorted = manager.getAllPresets ([] (const zavida::Preset& a, const zavida::Preset& b)
    {
        return a.category < b.category || (a.category == b.category && a.name < b.name);
    });
    // The three presets saved above and the embedded default make four. The check is fatal because
    // the last two entries are addressed by position.
    ASSERT_GE (sorted.size(), 4u);

    // With four presets the steps run from index 3 forward to 0, back to 3, then back to 2. Both
    // directions across the end are covered, and then one ordinary step. Ids are compared because
    // names need not be unique.
    manager.loadPreset (sorted.back());
    e.content().changePreset (true);
    EXPECT_EQ (manager.getCurrentPreset()->id, sorted.front().id);

    e.content().changePreset (false);
    EXPECT_EQ (manager.getCurrentPreset()->id, sorted.back().id);

    e.content().changePreset (false);
    EXPECT_EQ (manager.getCurrentPreset()->id, sorted[sorted.size() - 2].id);

    // the buttons do the same; the reset button brings the embedded default back
    e.content().nextPreset.triggerClick();
    // triggerClick only posts the click, so the result has to be waited for. The click starts from
    // the last but one preset and therefore lands on the last.
    ASSERT_TRUE (pumpUntil ([&] { return manager.getCurrentPreset()->id == sorted.back().id; }));
    e.content().resetPreset.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return manager.getCurrentPreset()->name == zedavez::Constants::DEF_PRESET_NAME; }));
}

TEST (Editor, WithNoCurrentPresetTheArrowsDoNothing)
{
    zavida::ZavidaAudioProcessor processor;
    auto& manager = processor.getPresetManager();
    manager.restoreCurrentPreset (std::nullopt);
    // Without this the test could pass for the wrong reason, with a preset still current and the
    // two calls below cancelling each other out.
    ASSERT_FALSE (manager.getCurrentPreset().has_value());

    Editor e (processor);
    // An unchanged parameter shows that no preset was quietly loaded; looking at the current
    // preset alone would not reveal that.
    const auto before = processor.getParameterManager().getValueTreeState()->getParameter ("control_drive")->getValue();
    e.content().changePreset (true);
    e.content().changePreset (false);
    EXPECT_FALSE (manager.getCurrentPreset().has_value());
    EXPECT_EQ (processor.getParameterManager().getValueTreeState()->getParameter ("control_drive")->getValue(), before);
}

TEST (Editor, SaveButtonOpensThePanelAndTheSavedPresetAppearsInTheBrowser)
{
    zavida::ZavidaAudioProcessor processor;
    Editor e (processor);
    auto& c = e.content();

    c.savePreset.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.savePanel.isVisible(); }));

    // The trailing blanks are part of the test. They stay in the preset's name and in the
    // browser's list, while the file name is made without them: Night Drive.zere.
    c.savePanel.getNameField().insertTextAtCaret ("Night Drive  ");
    c.savePanel.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! c.savePanel.isVisible(); }));

    const auto current = processor.getPresetManager().getCurrentPreset();
    ASSERT_TRUE (current.has_value());
    EXPECT_EQ (current->name, "Night Drive  ");
    EXPECT_EQ (current->category, "User");
    EXPECT_TRUE (processor.getPresetUserDirectory().getChildFile ("Night Drive.zere").existsAsFile());

    // The handler is called directly, not through a posted click, so the browser must be visible
    // as soon as it returns.
    c.presetSelector.onClick();
    EXPECT_TRUE (c.presetBrowser.isVisible());
    EXPECT_TRUE (browserNames (c.presetBrowser).contains ("Night Drive  "));
}

TEST (Editor, AVeryLongNameIsCutShortInTheSelectorAndItsFileNameStaysValid)
{
    zavida::ZavidaAudioProcessor processor;
    Editor e (processor);
    auto& c = e.content();
    // The phrase has 21 characters with its blank, so twenty of them make 420, or 419 once the
    // last blank is trimmed.
    const auto longName = juce::String::repeatedString ("Overdriven Tape Echo ", 20).trimEnd();

    c.savePreset.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return c.savePanel.isVisible(); }));
    c.savePanel.getNameField().insertTextAtCaret (longName);
    c.savePanel.getSaveButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return processor.getPresetManager().getCurrentPreset()->name == longName; }));

    const auto files = processor.getPresetUserDirectory().findChildFiles (juce::File::findFiles, false);
    // Exactly one file is expected, so the user directory has to be empty when this test starts.
    ASSERT_EQ (files.size(), 1);
    // The length is counted in UTF-8 bytes, not characters, since file systems commonly limit
    // bytes. Of the 205, five are the extension .zere, which leaves 200 for the name itself.
    EXPECT_LE (files[0].getFileName().getNumBytesAsUTF8(), 205u);
    EXPECT_TRUE (files[0].getFileName().startsWith ("Overdriven Tape Echo"));

    // the text stays inside the selector's middle, ending in an ellipsis rather than running over
    const auto image = snapshot (c.presetSelector);
    int outside = 0, inside = 0;

    // The selector is 400 wide, so x 50 to 349 is the middle and the 50 columns at either end must
    // stay empty; the buttons lie over those ends, save starting exactly at 350. The bottom two
    // rows are not counted.
    for (int y = 0; y < c.presetSelector.getHeight() - 2; ++y)
        for (int x = 0; x < c.presetSelector.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++(x < 50 || x >= c.presetSelector.getWidth() - 50 ? outside : inside);

    EXPECT_EQ (outside, 0);
    // A selector that drew nothing would also have no pixels outside, so the middle must hold some
    // text.
    EXPECT_GT (inside, 100);
}

TEST (Editor, VendorLogoLightensUnderThePointerAndOpensTheVendorsSite)
{
    Editor e;
    auto& c = e.content();
    std::vector<juce::URL> opened;
    const auto original = ZavidaEditorComponent::openWebPage;
    ZavidaEditorComponent::openWebPage = [&] (const juce::URL& url) { opened.push_back (url); };
    // The hook is static and its replacement refers to a local vector. The guard puts the first
    // function back even when a fatal check returns early, and being declared after the vector it
    // runs before the vector is destroyed.
    const juce::ScopeGuard restore { [&] { ZavidaEditorComponent::openWebPage = original; } };

    const auto inside = mouseAt (c.vendorLogo, { 3.0f, 3.0f }, { 3.0f, 3.0f });
    c.mouseEnter (inside);
    // JUCE keeps a component's alpha in eight bits, so 0.75 reads back as 191 / 255 = 0.749.
    EXPECT_NEAR (c.vendorLogo.getAlpha(), 0.75f, 0.01f);
    c.mouseExit (inside);
    EXPECT_EQ (c.vendorLogo.getAlpha(), 1.0f);

    c.mouseDown (inside);
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].toString (false), zedavez::Constants::COMPANY_URL);
}

TEST (Editor, DrawsTheDividersAndTheBuildString)
{
    Editor e;
    const auto image = snapshot (e.content());
    // The sample points lie in the gaps between knob rows: the first row's labels end at y 230 and
    // the next knobs start at 261, so 243 falls between them; 336 lies between 323 and 354 in the
    // same way.
    EXPECT_EQ (image.getPixelAt (100, 243), Stylesheet::Colours::ControlLines);
    EXPECT_EQ (image.getPixelAt (400, 336), Stylesheet::Colours::ThickenLines);
    EXPECT_EQ (image.getPixelAt (700, 243), Stylesheet::Colours::FlavourLines);

    // the build string: some grey text in the lower left corner, nothing beyond it
    int grey = 0;

    // Any pixel that is not fully transparent counts, whatever its colour. This works because the
    // background image belongs to the window and not to the content being drawn here.
    for (int y = 486; y < 504; ++y)
        for (int x = 5; x < 120; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++grey;

    EXPECT_GT (grey, 40);
    // The text is fixed here, so a change of the build string has to be made in this test too.
    EXPECT_EQ (Config::BUILD_STRING, "1.0.0-547r8a6");
}

TEST (Editor, OpeningAndClosingWhileAudioRunsNeverAllocatesOnTheAudioThread)
{
    zavida::ZavidaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        // The first block runs before the counter exists, so anything the processor sets up once
        // on its first call is not counted. The buffers are also created before it for the same
        // reason.
        processor.processBlock (buffer, midi);
        const ScopedAllocationCounter counter;

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            processor.processBlock (buffer, midi);
            ++blocks;
            // 256 samples at 48 kHz last 5.3 ms, so this pause of half a millisecond lets blocks
            // run much faster than real time and gives them more chances to meet a window opening
            // or closing.
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }

        // The count is read on the audio thread itself while the counter is still alive, and
        // handed over through an atomic.
        audioAllocations = counter.getCount();
    });

    std::thread automation ([&]
    {
        auto* drive = processor.getParameterManager().getValueTreeState()->getParameter ("control_drive");

        for (int step = 0; running; ++step)
        {
            // The value climbs from 0 at step 0 to exactly 1 at step 99 and drops back to 0 at
            // step 100, so both ends of the range are reached. It is set away from the message
            // thread while windows come and go.
            drive->setValueNotifyingHost (static_cast<float> (step % 100) / 99.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    // Windows are opened and closed on the test's own thread. No fatal check may return between
    // starting the threads and joining them, since destroying a joinable std::thread ends the
    // program.
    for (int round = 0; round < 50; ++round)
    {
        Editor e (processor);
        pumpMessages (5);
    }

    // The order matters: both loops are told to stop, both threads are joined, and only then are
    // resources released, so that no block is processed during or after the release.
    running = false;
    audio.join();
    automation.join();
    processor.releaseResources();

    // Zero allocations would prove nothing if the audio thread had hardly run, so a minimum number
    // of blocks is required as well.
    EXPECT_GT (blocks.load(), 50);
    EXPECT_EQ (audioAllocations.load(), 0u);
}
} // namespace editor_tests
