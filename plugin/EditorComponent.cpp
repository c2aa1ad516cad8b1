/*
 * Builds the plugin's editor window: a header, three module columns and an output column, with
 * controls bound to the processor's parameters by id. The constructor passes each module through
 * buildModule(), which styles and shows its controls and collects them in the module's component
 * list. moduleSwitched() later walks that list to enable or disable them with the module's power
 * button. Positions are fixed pixels, set in resized(). The header steps through presets and opens
 * the browser and save panel, while powerSwitched() fades an overlay over the window when the main
 * power is off.
 */
#include "EditorComponent.h"

#include "Stylesheet.h"

#include <BinaryData.h>

namespace
{
    using Knob = ZavidaEditorComponent::Knob;

    std::unique_ptr<juce::Drawable> icon (const char* data, int size)
    {
        return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    }

    // ImageCache hands back an already decoded image while it still holds it, so a second editor
    // need not decode the same data again.
    juce::Image image (const char* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    juce::Font font (float points)
    {
        return zedavez::Fonts::ABeeZeeRegular.withPointHeight (points);
    }

    /** A value label sits centred under its control: 60 pixels wide (or 50), one
        knob radius below a knob, half a fader below a fader. */
    juce::Rectangle<int> labelUnder (juce::Rectangle<int> control, int width, bool fader)
    {
        // For a knob of 42 at x, a label of 50 starts at x - 4 and one of 60 at x - 9, so both
        // share a centre. Vertically the label starts 46 below the knob's top, 4 clear of its
        // lower edge; for a fader 284 high it starts right at the lower edge (134 + 150).
        const auto x = control.getX() + (control.getWidth() - 50) / 2 - (width == 60 ? 5 : 0);
        const auto y = control.getY() + (control.getHeight() - 16) / 2 + (fader ? 150 : 33);
        return { x, y, width, 16 };
    }

    constexpr int knobSize = 42;
    constexpr int columnStep = 67;
    constexpr int rowStep = 93;

    /** The module's knobs on their grid from the top-left knob, left to right, top to bottom. */
    void placeKnobs (juce::Point<int> topLeft, const std::vector<std::pair<Knob*, zavida::SliderAttachedLabel*>>& knobs,
                     int lastRowLabelWidth = 60)
    {
        int i = 0;
        // Rounded up, so an odd last knob still has a row: 6 knobs make 3 rows, 5 also make 3. The
        // count is needed beforehand to tell which row is the last.
        const auto rows = static_cast<int> (knobs.size() + 1) / 2;

        for (auto [knob, label] : knobs)
        {
            const auto row = i / 2;
            // Even positions fall in the left column, odd ones in the right. From the top left
            // (118, 168), the fourth knob (i = 3) lands at 118 + 67 = 185, 168 + 93 = 261.
            const auto bounds = juce::Rectangle<int> (topLeft.x + (i % 2) * columnStep, topLeft.y + row * rowStep, knobSize, knobSize);
            knob->setBounds (bounds);
            label->setBounds (labelUnder (bounds, row == rows - 1 ? lastRowLabelWidth : 60, false));
            ++i;
        }
    }

    void placeFader (juce::Component& fader, juce::Component& label, int x)
    {
        // The faders share one height and top, so only x is passed in. placeMeters() relies on
        // these numbers: its meters run from 154 to 421, within the fader's 150 to 434.
        const juce::Rectangle<int> bounds { x, 150, 15, 284 };
        fader.setBounds (bounds);
        label.setBounds (labelUnder (bounds, 60, true));
    }

    void placeMeters (juce::Component& left, juce::Component& right, int faderX)
    {
        // Both meters are 3 wide and leave one pixel to the fader, which is 15 wide: the left one
        // ends at faderX - 1, the right one starts at faderX + 16.
        left.setBounds (faderX - 4, 154, 3, 267);
        right.setBounds (faderX + 16, 154, 3, 267);
    }

    const juce::Colour controlSelectorTrack { 0xff684338 };
    const juce::Colour flavourSelectorTrack { 0xff627961 };
}

// One function shared by all editors and replaceable from outside. It may also be set empty, in
// which case mouseDown() opens nothing.
std::function<void (const juce::URL&)> ZavidaEditorComponent::openWebPage = [] (const juce::URL& url)
{
    url.launchInDefaultBrowser();
};

// C++ builds members in the order the class declares them, whatever the order of this list, so a
// control has to be declared before the label constructed from it. The id picks the parameter, not
// the caption: "darken" is bound to thicken_tone. Meters are numbered in left and right pairs: 0
// and 1 for Control, 2 and 3 for Thicken, 4 and 5 for Flavour, 6 and 7 for the output.
ZavidaEditorComponent::ZavidaEditorComponent (zavida::ZavidaAudioProcessor& p)
    : processor (p),
      powerToggle (p.getParameterManager(), "power", image (BinaryData::bypass_icon_png, BinaryData::bypass_icon_pngSize), 24, 35),
      presetSelector (p.getPresetManager()),
      previousPreset (icon (ZedavezData::arrow_left_icon_svg, ZedavezData::arrow_left_icon_svgSize), 8, 10),
      nextPreset (icon (ZedavezData::arrow_right_icon_svg, ZedavezData::arrow_right_icon_svgSize), 8, 10),
      savePreset (icon (ZedavezData::arrow_down_icon_svg, ZedavezData::arrow_down_icon_svgSize), 10, 8),
      resetPreset (icon (ZedavezData::reset_icon_svg, ZedavezData::reset_icon_svgSize), 9, 11),
      quality (p.getParameterManager(), "quality", "quality"),
      qualityLabel (quality),
      presetBrowser (p.getPresetManager(), { 213, 58, 400, 300 }, { zavida::PresetDataFlags::category, zavida::PresetDataFlags::name }),
      savePanel (p),
      controlPower (p.getParameterManager(), "control_power"),
      controlGain (p.getParameterManager(), "control_gain", "gain"),
      controlGainLabel (controlGain),
      controlLoCut (p.getParameterManager(), "control_locut", "lo cut", Knob::fromEnd),
      controlHiCut (p.getParameterManager(), "control_hicut", "hi cut"),
      controlDrive (p.getParameterManager(), "control_drive", "drive"),
      controlMix (p.getParameterManager(), "control_mix", "mix"),
      controlChop (p.getParameterManager(), "control_chop", "chop"),
      controlRelease (p.getParameterManager(), "control_release", "release"),
      controlLoCutLabel (controlLoCut), controlHiCutLabel (controlHiCut), controlDriveLabel (controlDrive),
      controlMixLabel (controlMix), controlChopLabel (controlChop), controlReleaseLabel (controlRelease),
      controlDriveType (p.getParameterManager(), "control_drive_type"),
      controlCompression (p, 0),
      controlMeterLeft (p, 0), controlMeterRight (p, 1),
      thickenPower (p.getParameterManager(), "thicken_power"),
      thickenGain (p.getParameterManager(), "thicken_gain", "gain"),
      thickenGainLabel (thickenGain),
      thickenSpread (p.getParameterManager(), "thicken_spread", "spread"),
      thickenDiffuse (p.getParameterManager(), "thicken_diffuse", "diffuse"),
      thickenDarken (p.getParameterManager(), "thicken_tone", "darken"),
      thickenWidth (p.getParameterManager(), "thicken_width", "width"),
      thickenSpreadLabel (thickenSpread), thickenDiffuseLabel (thickenDiffuse),
      thickenDarkenLabel (thickenDarken), thickenWidthLabel (thickenWidth),
      thickenSolo (p.getParameterManager(), "thicken_solo"),
      thickenMeterLeft (p, 2), thickenMeterRight (p, 3),
      flavourPower (p.getParameterManager(), "flavour_power"),
      flavourGain (p.getParameterManager(), "flavour_gain", "gain"),
      flavourGainLabel (flavourGain),
      flavourTail (p.getParameterManager(), "flavour_reverb_tail", "tail"),
      flavourReverbBlend (p.getParameterManager(), "flavour_detune", "blend"),
      flavourRepeats (p.getParameterManager(), "flavour_delay_repeats", "repeats"),
      flavourDelayBlend (p.getParameterManager(), "flavour_delay_blend", "blend"),
      flavourTilt (p.getParameterManager(), "flavour_tilt", "tilt", Knob::fromCentre),
      flavourDuck (p.getParameterManager(), "flavour_duck", "duck"),
      flavourTailLabel (flavourTail, [] (float value) { return juce::String (value, 1); }),
      flavourReverbBlendLabel (flavourReverbBlend), flavourRepeatsLabel (flavourRepeats),
      flavourDelayBlendLabel (flavourDelayBlend), flavourTiltLabel (flavourTilt), flavourDuckLabel (flavourDuck),
      flavourRepeatsType (p.getParameterManager(), "flavour_delay_repeats_type"),
      flavourDuckMeter (p, 1),
      flavourMeterLeft (p, 4), flavourMeterRight (p, 5),
      outputGain (p.getParameterManager(), "output_gain", "gain"),
      outputGainLabel (outputGain),
      outputMeterLeft (p, 6), outputMeterRight (p, 7),
      safetyLimiter (p.getParameterManager(), "safety_limiter", icon (ZedavezData::limiter_icon_svg, ZedavezData::limiter_icon_svgSize), 12, 11),
      controlModule { controlTitle, controlPower, controlComponents, Stylesheet::Colours::ControlMain },
      thickenModule { thickenTitle, thickenPower, thickenComponents, Stylesheet::Colours::ThickenMain },
      flavourModule { flavourTitle, flavourPower, flavourComponents, Stylesheet::Colours::FlavourMain }
{
    productLogo.setImage (image (BinaryData::plugin_logo_png, BinaryData::plugin_logo_pngSize), juce::RectanglePlacement::centred);
    vendorLogo.setImage (image (ZedavezData::company_logo_png, ZedavezData::company_logo_pngSize), juce::RectanglePlacement::centred);
    // Lets the handlers at the end of this class receive the logos' mouse events; they tell the
    // two apart by eventComponent.
    productLogo.addMouseListener (this, false);
    vendorLogo.addMouseListener (this, false);
    addAndMakeVisible (productLogo);
    addAndMakeVisible (vendorLogo);

    buildModule (controlModule, controlGain, controlGainLabel, controlKnobs, { &controlMeterLeft, &controlMeterRight });
    buildModule (thickenModule, thickenGain, thickenGainLabel, thickenKnobs, { &thickenMeterLeft, &thickenMeterRight });
    buildModule (flavourModule, flavourGain, flavourGainLabel, flavourKnobs, { &flavourMeterLeft, &flavourMeterRight });

    const auto output = Stylesheet::Colours::OutputMain;
    addFader (outputGain, outputGainLabel, output);
    addMeters (outputMeterLeft, outputMeterRight, output);
    safetyLimiter.setColour (zedavez::IconToggle::iconColourId, output);
    addAndMakeVisible (safetyLimiter);

    // Comes after the modules and the output because later children lie in front, and the save
    // panel and bypass overlay added here have to cover those controls.
    wireHeader();

    // Applies the initial power states once, since the toggles' callbacks run only on a change.
    // The call is made later from the message loop, by when the editor may have been closed: the
    // SafePointer is then null and nothing is touched.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<ZavidaEditorComponent> (this)]
    {
        if (safeThis == nullptr)
            return;

        safeThis->moduleSwitched (safeThis->controlModule);
        safeThis->moduleSwitched (safeThis->thickenModule);
        safeThis->moduleSwitched (safeThis->flavourModule);
        safeThis->powerSwitched();
    });

    // Stays last: the change of size calls resized(), which places the children set up above.
    setSize (832, 504);
}

ZavidaEditorComponent::~ZavidaEditorComponent()
{
    // Members are destroyed after this body, so the logos still exist here and let go of the
    // editor before it goes.
    productLogo.removeMouseListener (this);
    vendorLogo.removeMouseListener (this);
}

// Call once for each module, as it appends to the component list. What goes into that list is
// disabled along with the module; what is only made visible here is not.
void ZavidaEditorComponent::buildModule (const Module& module, Fader& fader, ValueLabel& faderLabel, const KnobRow& knobs,
                                         std::pair<zedavez::MonoMeter*, zedavez::MonoMeter*> meters)
{
    const auto c = module.colour;
    // The address of the component list tells which module this is. Thicken has a solo button with
    // a caption where the other two have a three-way selector and a gain reduction dot.
    const auto thicken = &module.components == &thickenComponents;

    module.title.setJustificationType (juce::Justification::centred);
    module.title.setFont (font (20.0f));
    module.title.setColour (juce::Label::textColourId, c);
    addAndMakeVisible (module.title);

    // The power button is shown but kept out of the component list: disabled with the rest, it
    // could not switch the module on again. The title is left out too, as moduleSwitched() dims it
    // by colour.
    module.power.setInset (5);
    module.power.setColour (RoundToggle::offColourId, c.withAlpha (0.5f));
    module.power.setColour (RoundToggle::onColourId, c);
    addAndMakeVisible (module.power);
    // Holds a reference to the module for as long as the button may call back, so the argument
    // must be a member of the editor, not a temporary.
    module.power.onStateChange = [this, &module] { moduleSwitched (module); };

    addFader (fader, faderLabel, c);
    module.components.add (&fader);

    for (auto [knob, label] : knobs)
    {
        knob->setColour (Knob::arcColourId, c);
        label->setColour (ValueLabel::textColourId, c);
        label->setFont (font (12.0f));
        addAndMakeVisible (*knob);
        addAndMakeVisible (*label);
        module.components.add (knob);
    }

    if (thicken)
    {
        thickenSolo.setInset (5);
        thickenSolo.setColour (RoundToggle::offColourId, c.withAlpha (0.5f));
        thickenSolo.setColour (RoundToggle::onColourId, c);
        addAndMakeVisible (thickenSolo);
        thickenComponents.add (&thickenSolo);
    }

    module.components.add (&faderLabel);

    for (auto [knob, label] : knobs)
        module.components.add (label);

    if (thicken)
    {
        thickenSoloCaption.setJustificationType (juce::Justification::centred);
        thickenSoloCaption.setFont (font (12.0f));
        thickenSoloCaption.setColour (juce::Label::textColourId, c);
        addAndMakeVisible (thickenSoloCaption);
        thickenComponents.add (&thickenSoloCaption);
    }
    else
    {
        // Only Control and Flavour get this far, so whatever is not Control is taken for Flavour.
        // A further module would need its own case, or it would add Flavour's selector and dot a
        // second time.
        const auto control = &module.components == &controlComponents;
        auto& selector = control ? controlDriveType : flavourRepeatsType;
        auto& dot = control ? controlCompression : flavourDuckMeter;
        addSelector (selector, control ? controlSelectorTrack : flavourSelectorTrack, c);
        addReductionDot (dot, c);
        module.components.add (&selector);
        module.components.add (&dot);
    }

    addMeters (*meters.first, *meters.second, c);
    module.components.add (meters.first);
    module.components.add (meters.second);
}

// Used for the output as well, so it leaves adding to a component list to buildModule(). The
// output's fader is in no list and stays enabled whichever modules are off.
void ZavidaEditorComponent::addFader (Fader& fader, ValueLabel& label, juce::Colour c)
{
    fader.setColour (Fader::trackColourId, c.withAlpha (0.5f));
    fader.setColour (Fader::valueColourId, c);
    label.setColour (ValueLabel::textColourId, c);
    label.setFont (font (12.0f));
    addAndMakeVisible (fader);
    addAndMakeVisible (label);
}

void ZavidaEditorComponent::addMeters (zedavez::MonoMeter& left, zedavez::MonoMeter& right, juce::Colour c)
{
    for (auto* meter : { &left, &right })
    {
        // Background and clip colours are the same for all four pairs of meters; only the level
        // and its peak take the colour passed in.
        meter->setColour (zavida::MonoMeterBase::backgroundColourId, juce::Colour (0xff161616));
        meter->setColour (zavida::MonoMeterBase::meterColourId, c);
        meter->setColour (zavida::MonoMeterBase::peakColourId, c);
        meter->setColour (zavida::MonoMeterBase::clipColourId, juce::Colour (0xffe41b1b));
        addAndMakeVisible (*meter);
    }
}

void ZavidaEditorComponent::addReductionDot (zedavez::GainReductionMeter& dot, juce::Colour c)
{
    dot.setColour (zedavez::GainReductionMeter::backgroundColourId, juce::Colours::black);
    dot.setColour (zedavez::GainReductionMeter::indicatorColourId, c);
    addAndMakeVisible (dot);
}

void ZavidaEditorComponent::addSelector (zedavez::ThreeStateButton& selector, juce::Colour track, juce::Colour dot)
{
    selector.setDotInset (5);
    selector.setColour (zedavez::ThreeStateButton::trackColourId, track);
    selector.setColour (zedavez::ThreeStateButton::dotColourId, dot);
    addAndMakeVisible (selector);
}

void ZavidaEditorComponent::wireHeader()
{
    addAndMakeVisible (presetSelector);
    presetSelector.onClick = [this]
    {
        if (! presetBrowser.isVisible())
            presetBrowser.setVisible (true);
    };
    // Added hidden, and before the arrow, save, reset and quality controls. Later children lie in
    // front, so those are not covered when the browser, which is as large as the window, opens.
    addChildComponent (presetBrowser);

    addAndMakeVisible (previousPreset);
    previousPreset.onClick = [this] { changePreset (false); };
    addAndMakeVisible (nextPreset);
    nextPreset.onClick = [this] { changePreset (true); };
    addAndMakeVisible (resetPreset);
    resetPreset.onClick = [this]
    {
        processor.getPresetManager().loadPreset (BinaryData::Default_Preset_zere,
                                                 static_cast<size_t> (BinaryData::Default_Preset_zereSize));
    };
    addSelector (quality, controlSelectorTrack, Stylesheet::Colours::ControlMain);
    qualityLabel.setColour (ValueLabel::textColourId, Stylesheet::Colours::ControlMain);
    qualityLabel.setFont (font (12.0f));
    addAndMakeVisible (qualityLabel);

    addAndMakeVisible (savePreset);
    savePreset.onClick = [this] { savePanel.setVisible (true); };

    addAndMakeVisible (powerToggle);
    // Clicks on the toggle, the product logo and the overlay all end in this callback, so the
    // overlay is shown and hidden in one place.
    powerToggle.onStateChange = [this] { powerSwitched(); };

    addChildComponent (savePanel);
    bypassOverlay.font = font (20.0f);
    addChildComponent (bypassOverlay);
    // Switches the toggle instead of hiding the overlay directly: the notification runs the same
    // path as a click on the toggle, and button and overlay stay in step.
    bypassOverlay.onClick = [this] { powerToggle.setToggleState (! powerToggle.getToggleState(), juce::sendNotification); };
}

void ZavidaEditorComponent::moduleSwitched (const Module& module)
{
    const auto on = module.power.getToggleState();

    for (auto* c : module.components)
    {
        c->setEnabled (on);
        c->repaint();
    }

    // Worked out from the module's own colour each time, not from the title's present one, so
    // repeated calls do not fade it further.
    module.title.setColour (juce::Label::textColourId, module.colour.withAlpha (on ? 1.0f : 0.5f));
}

// May be called again without a change of state: with the power on and the overlay hidden, or the
// power off and the overlay fully opaque, nothing happens.
void ZavidaEditorComponent::powerSwitched()
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    constexpr int fadeMilliseconds = 250;

    if (powerToggle.getToggleState())
    {
        if (bypassOverlay.isVisible())
        {
            // The true makes the animator fade a snapshot in the overlay's place. The overlay
            // itself can therefore be hidden at once, and the controls beneath take the mouse
            // again while the picture is still fading.
            animator.animateComponent (&bypassOverlay, bypassOverlay.getBounds(), 0.0f, fadeMilliseconds, true, 1.0, 1.0);
            bypassOverlay.setVisible (false);
        }
    }
    else if (! (bypassOverlay.isVisible() && bypassOverlay.getAlpha() >= 1.0f))
    {
        // Here the overlay itself is faded, so it has to be visible before the animation starts,
        // and fully clear first or it would flash up at its earlier alpha. A call in the middle of
        // a fade-in starts it over.
        bypassOverlay.setAlpha (0.0f);
        bypassOverlay.setVisible (true);
        animator.animateComponent (&bypassOverlay, bypassOverlay.getBounds(), 1.0f, fadeMilliseconds, false, 1.0, 1.0);
    }
}

// Steps to the neighbouring preset in order of category, then name, going round at both ends.
// Without a current preset there is no place to step from, and nothing is loaded.
void ZavidaEditorComponent::changePreset (bool next)
{
    auto& manager = processor.getPresetManager();
    const auto current = manager.getCurrentPreset();

    if (! current.has_value())
        return;

    const auto presets = manager.getAllPresets ([] (const zavida::Preset& a, const zavida::Preset& b)
    {
        // Names count only between presets of the same category, which keeps each category
        // together while stepping.
        return a.category < b.category || (a.category == b.category && a.name < b.name);
    });

    const auto found = std::find_if (presets.begin(), presets.end(), [&] (const zavida::Preset& p) { return p.id == current->id; });

    // The current preset may be absent from the list. Returning here also means count is at least
    // 1 below, so the remainder never divides by zero.
    if (found == presets.end())
        return;

    const auto index = static_cast<size_t> (std::distance (presets.begin(), found));
    const auto count = presets.size();
    // With 5 presets, next from index 4 gives 5 % 5 = 0, and previous from 0 gives (0 + 5 - 1) % 5
    // = 4. Adding count before taking 1 away keeps the unsigned index from wrapping below zero.
    manager.loadPreset (presets[next ? (index + 1) % count : (index + count - 1) % count]);
}

void ZavidaEditorComponent::paint (juce::Graphics& g)
{
    // The lines run between the knob rows. Rows start at 168, 261 and 354 and their labels end 62
    // lower, at 230 and 323 for the first two, so 243 and 336 fall in the gaps. A change to
    // rowStep has to be carried over here.
    const std::pair<juce::Colour, int> dividers[] = { { Stylesheet::Colours::ControlLines, 90 },
                                                      { Stylesheet::Colours::ThickenLines, 335 },
                                                      { Stylesheet::Colours::FlavourLines, 580 } };

    for (auto [colour, x] : dividers)
    {
        g.setColour (colour);
        g.fillRect (x, 243, 156, 1);
        g.fillRect (x, 336, 156, 1);
    }

    g.setColour (juce::Colour (0xff696969).withAlpha (0.85f));
    g.setFont (font (10.0f));
    g.drawText ("v" + Config::BUILD_STRING, juce::Rectangle<int> (5, getHeight() - 18, getWidth() - 5, 18),
                juce::Justification::centredLeft, true);
}

void ZavidaEditorComponent::resized()
{
    productLogo.setBounds (47, 21, 107, 28);
    vendorLogo.setBounds (721, 31, 60, 12);
    powerToggle.setBounds (13, 18, 24, 35);
    presetSelector.setBounds (213, 29, 400, 20);
    // The arrows, save and reset buttons lie within the preset selector's span of 213 to 613. They
    // get their clicks because wireHeader() adds them after it.
    previousPreset.setBounds (219, 26, 19, 19);
    nextPreset.setBounds (246, 26, 19, 19);
    savePreset.setBounds (563, 26, 19, 19);
    resetPreset.setBounds (589, 26, 19, 19);
    quality.setBounds (628, 17, 17, 37);
    qualityLabel.setBounds (649, 28, 62, 16);
    // The browser, save panel and overlay cover the whole window, so these sizes must match the
    // setSize() call in the constructor.
    presetBrowser.setBounds (0, 0, 832, 504);
    savePanel.setBounds (0, 0, 832, 504);
    bypassOverlay.setBounds (0, 0, 832, 504);

    controlTitle.setBounds (130, 120, 76, 26);
    controlPower.setBounds (71, 127, 17, 17);
    // The same x goes to placeFader() and placeMeters(), here and for the other columns; moving
    // one alone would part the meters from their fader.
    placeFader (controlGain, controlGainLabel, 42);
    placeKnobs ({ 118, 168 }, controlKnobs);
    controlDriveType.setBounds (164, 264, 17, 37);
    // The third knob row starts at 168 + 2 * 93 = 354 and its left knob spans 118 to 160, so the
    // dot sits on that knob's upper right corner.
    controlCompression.setBounds (157, 351, 6, 6);
    placeMeters (controlMeterLeft, controlMeterRight, 42);

    thickenTitle.setBounds (376, 120, 76, 26);
    thickenPower.setBounds (314, 127, 17, 17);
    placeFader (thickenGain, thickenGainLabel, 288);
    placeKnobs ({ 364, 168 }, thickenKnobs);
    thickenSolo.setBounds (409, 378, 17, 17);
    thickenSoloCaption.setBounds (397, 399, 41, 14);
    placeMeters (thickenMeterLeft, thickenMeterRight, 288);

    flavourTitle.setBounds (620, 120, 76, 26);
    flavourPower.setBounds (560, 127, 17, 17);
    placeFader (flavourGain, flavourGainLabel, 532);
    // The 50 narrows only the labels of the bottom row; the rows above keep 60.
    placeKnobs ({ 609, 168 }, flavourKnobs, 50);
    flavourRepeatsType.setBounds (654, 264, 17, 37);
    flavourDuckMeter.setBounds (714, 351, 6, 6);
    placeMeters (flavourMeterLeft, flavourMeterRight, 532);

    placeFader (outputGain, outputGainLabel, 778);
    placeMeters (outputMeterLeft, outputMeterRight, 778);
    safetyLimiter.setBounds (779, 135, 12, 11);
}

void ZavidaEditorComponent::mouseEnter (const juce::MouseEvent& e)
{
    // Both logos report here, as does the editor's own surface, so the source is checked: only the
    // vendor logo dims under the mouse, and mouseExit() restores it.
    if (e.eventComponent == &vendorLogo)
        vendorLogo.setAlpha (0.75f);
}

void ZavidaEditorComponent::mouseExit (const juce::MouseEvent& e)
{
    if (e.eventComponent == &vendorLogo)
        vendorLogo.setAlpha (1.0f);
}

void ZavidaEditorComponent::mouseDown (const juce::MouseEvent& e)
{
    // The product logo acts as a second power button, notifying as a click on the toggle would.
    // For the vendor logo the function is tested first, because calling an empty std::function
    // throws.
    if (e.eventComponent == &productLogo)
        powerToggle.setToggleState (! powerToggle.getToggleState(), juce::sendNotification);
    else if (e.eventComponent == &vendorLogo && openWebPage)
        openWebPage (juce::URL (zedavez::Constants::COMPANY_URL));
}
