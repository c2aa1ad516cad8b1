/*
 * Gathers the window's controls as public members, grouped by header, Control, Thicken, Flavour
 * and output, and keeps private tables that let shared helpers treat the three modules alike. A
 * Module bundles references to one module's title, power button, component list and colour, and a
 * KnobRow pairs its knobs with their labels. Everything refers to controls owned here as plain
 * members, so nothing in the tables owns or deletes them. Members are destroyed in reverse order
 * of declaration, so the tables and the frame pacer go before the controls they serve.
 */
#pragma once

#include "BypassComponent.h"
#include "PluginProcessor.h"

/** The window's content, always 832 x 504 in its own coordinates; the editor scales
    it as a whole. It builds every control of the product, colours each module and
    wires the header's buttons. */
class ZavidaEditorComponent : public juce::Component
{
public:
    explicit ZavidaEditorComponent (zavida::ZavidaAudioProcessor& processor);
    ~ZavidaEditorComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** Loads the next or previous preset in category and name order, wrapping round. */
    void changePreset (bool next);

    /** How the vendor logo opens the vendor's site; tests put their own here. */
    static std::function<void (const juce::URL&)> openWebPage;

    using Knob = zedavez::RotarySlider;
    using Fader = zedavez::VerticalSlider;
    using RoundToggle = zedavez::BypassToggleButton;
    using ValueLabel = zavida::SliderAttachedLabel;

    // Held by reference, so the processor must outlive this component.
    zavida::ZavidaAudioProcessor& processor;

    juce::ImageComponent productLogo, vendorLogo;
    zedavez::ImageToggle powerToggle;
    zedavez::PresetCombo presetSelector;
    zedavez::IconButton previousPreset, nextPreset, savePreset, resetPreset;
    zedavez::ChoiceSelector quality;
    ValueLabel qualityLabel;
    zedavez::PresetWindow presetBrowser;
    zedavez::SaveComponent savePanel;
    BypassComponent bypassOverlay;

    // The first argument is the component's name, left empty; the second is the text shown.
    juce::Label controlTitle { {}, "control" };
    RoundToggle controlPower;
    Fader controlGain;
    ValueLabel controlGainLabel;
    Knob controlLoCut, controlHiCut, controlDrive, controlMix, controlChop, controlRelease;
    ValueLabel controlLoCutLabel, controlHiCutLabel, controlDriveLabel, controlMixLabel, controlChopLabel, controlReleaseLabel;
    zedavez::ThreeStateButton controlDriveType;
    zedavez::GainReductionMeter controlCompression;
    zedavez::MonoMeter controlMeterLeft, controlMeterRight;

    juce::Label thickenTitle { {}, "thicken" };
    RoundToggle thickenPower;
    Fader thickenGain;
    ValueLabel thickenGainLabel;
    Knob thickenSpread, thickenDiffuse, thickenDarken, thickenWidth;
    ValueLabel thickenSpreadLabel, thickenDiffuseLabel, thickenDarkenLabel, thickenWidthLabel;
    RoundToggle thickenSolo;
    juce::Label thickenSoloCaption { {}, "solo" };
    zedavez::MonoMeter thickenMeterLeft, thickenMeterRight;

    juce::Label flavourTitle { {}, "flavour" };
    RoundToggle flavourPower;
    Fader flavourGain;
    ValueLabel flavourGainLabel;
    Knob flavourTail, flavourReverbBlend, flavourRepeats, flavourDelayBlend, flavourTilt, flavourDuck;
    ValueLabel flavourTailLabel, flavourReverbBlendLabel, flavourRepeatsLabel, flavourDelayBlendLabel, flavourTiltLabel, flavourDuckLabel;
    zedavez::ThreeStateButton flavourRepeatsType;
    zedavez::GainReductionMeter flavourDuckMeter;
    zedavez::MonoMeter flavourMeterLeft, flavourMeterRight;

    Fader outputGain;
    ValueLabel outputGainLabel;
    zedavez::MonoMeter outputMeterLeft, outputMeterRight;
    zedavez::IconToggle safetyLimiter;

    // Plain pointers to members of this component: the arrays do not delete what they list, and a
    // control belongs in the list of the module it is to be treated with.
    juce::Array<juce::Component*> controlComponents, thickenComponents, flavourComponents;

    // the meters' frames follow the refreshes of the window that shows them
    zavida::DisplayFramePacer meterFramePacer { *this };

private:
    using KnobRow = std::vector<std::pair<Knob*, ValueLabel*>>;
    // Reference members cannot be rebound or left unset, so a Module has to be complete when it is
    // built and cannot be assigned to later. A copy still refers to the same controls.
    struct Module
    {
        juce::Label& title;
        RoundToggle& power;
        juce::Array<juce::Component*>& components;
        juce::Colour colour;
    };

    // Takes only what all three modules have: a fader with its label, a row of knobs and a left
    // and right meter. Selectors, reduction meters and the solo button exist in some modules only
    // and are not among the arguments.
    void buildModule (const Module& module, Fader& fader, ValueLabel& faderLabel, const KnobRow& knobs,
                      std::pair<zedavez::MonoMeter*, zedavez::MonoMeter*> meters);
    void addFader (Fader& fader, ValueLabel& label, juce::Colour colour);
    void addMeters (zedavez::MonoMeter& left, zedavez::MonoMeter& right, juce::Colour colour);
    void addReductionDot (zedavez::GainReductionMeter& dot, juce::Colour colour);
    void addSelector (zedavez::ThreeStateButton& selector, juce::Colour track, juce::Colour dot);
    void wireHeader();
    void moduleSwitched (const Module& module);
    void powerSwitched();

    // These have no initialisers here, so the constructor's initialiser list must bind them. They
    // are declared after the titles, buttons and arrays they refer to, which are therefore already
    // constructed by then.
    Module controlModule, thickenModule, flavourModule;

    // each module's knobs with their labels, left to right and top to bottom
    const KnobRow controlKnobs {
        { &controlLoCut, &controlLoCutLabel }, { &controlHiCut, &controlHiCutLabel },
        { &controlDrive, &controlDriveLabel }, { &controlMix, &controlMixLabel },
        { &controlChop, &controlChopLabel }, { &controlRelease, &controlReleaseLabel }
    };
    const KnobRow thickenKnobs {
        { &thickenSpread, &thickenSpreadLabel }, { &thickenDiffuse, &thickenDiffuseLabel },
        { &thickenDarken, &thickenDarkenLabel }, { &thickenWidth, &thickenWidthLabel }
    };
    // Positions in this row are not parameter indices: flavourDelayBlend is entry 3 here, while
    // FlavourParamSet::DelayBlend is 6, because the enum also counts the power, gain and repeats
    // type.
    const KnobRow flavourKnobs {
        { &flavourTail, &flavourTailLabel }, { &flavourReverbBlend, &flavourReverbBlendLabel },
        { &flavourRepeats, &flavourRepeatsLabel }, { &flavourDelayBlend, &flavourDelayBlendLabel },
        { &flavourTilt, &flavourTiltLabel }, { &flavourDuck, &flavourDuckLabel }
    };

    // A copy's knob rows and module references would have to point at its own controls, not at the
    // original's.
    JUCE_DECLARE_NON_COPYABLE (ZavidaEditorComponent)
};
