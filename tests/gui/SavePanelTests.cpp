/*
 * Exercises the overlay that asks for a preset name: its layout, painting, clearing, and the ways
 * to save or close it. Overlay is a template over the processor, so most tests use
 * RecordingProcessor, which only notes the names passed to savePreset, while the last one saves
 * real files through ZavidaAudioProcessor. Text goes in through type, and button clicks need
 * pumpMessages before their effect can be checked.
 */
#include "GuiTestSupport.h"
#include "../TemporaryHome.h"

#include <PluginProcessor.h>

namespace save_panel_tests
{
using namespace guitest;

namespace
{
    // Records each name as received, with no trimming, so a test can tell both what was passed and
    // how often.
    struct RecordingProcessor : zavida::ZavidaPluginProcessor
    {
        void savePreset (juce::String name) override { saved.push_back (name); }
        float getPeakLevelLinear (int) override { return 0.0f; }
        float getGainReductionDb (int) override { return 0.0f; }

        std::vector<juce::String> saved;
    };

    /** The panel over a whole 832 x 504 window with a button below it, shown as the
        editor's save button shows it. */
    template <typename Processor>
    struct Overlay
    {
        Overlay()
        {
            window.setSize (832, 504);
            window.setVisible (true);
            window.addAndMakeVisible (below);
            below.setBounds (0, 0, 100, 100);
            // Added hidden, so that the setVisible call below is a real change from hidden to
            // shown, as at any later opening.
            window.addChildComponent (panel);
            panel.setBounds (window.getLocalBounds());
            panel.setVisible (true);
        }

        // Inserts at the caret rather than replacing the text, so a second call adds to the first.
        void type (const juce::String& text) { panel.getNameField().insertTextAtCaret (text); }

        void pressAt (juce::Point<float> p) { panel.mouseDown (mouseAt (panel, p, p)); }

        Processor processor;
        Window window;
        juce::TextButton below;
        zedavez::SaveComponent panel { processor };
    };
}

TEST (SavePanel, LaysOutAroundTheCentreOfTheWindow)
{
    Overlay<RecordingProcessor> o;

    // Centred: (832 - 330) / 2 = 251 and (504 - 180) / 2 = 162.
    EXPECT_EQ (o.panel.getPanelBounds(), juce::Rectangle<int> (251, 162, 330, 180));
    EXPECT_EQ (o.panel.getTitle().getBounds(), juce::Rectangle<int> (284, 195, 265, 26));
    EXPECT_EQ (o.panel.getNameField().getBounds(), juce::Rectangle<int> (283, 235, 265, 29));
    EXPECT_EQ (o.panel.getCancelButton().getBounds(), juce::Rectangle<int> (283, 275, 131, 29));
    // Two buttons of 131 and a gap of 3 fill the field's 265 pixels.
    EXPECT_EQ (o.panel.getSaveButton().getBounds(), juce::Rectangle<int> (417, 275, 131, 29));
    EXPECT_EQ (o.panel.getTitle().getText(), "name your preset");
    EXPECT_EQ (o.panel.getNameField().getPlaceholder(), "preset name here ...");
    EXPECT_EQ (o.panel.getCancelButton().getButtonText(), "cancel");
    EXPECT_EQ (o.panel.getSaveButton().getButtonText(), "save");
}

TEST (SavePanel, PaintsDimmedWindowAndOutlinedPanel)
{
    Overlay<RecordingProcessor> o;
    o.window.setColour (zedavez::SaveComponent::dimColourId, juce::Colours::blue);
    o.window.setColour (zedavez::SaveComponent::panelColourId, juce::Colours::green);
    o.window.setColour (zedavez::SaveComponent::outlineColourId, juce::Colours::red);

    const auto image = snapshot (o.panel);
    EXPECT_EQ (image.getPixelAt (700, 100), juce::Colours::blue);
    // Lies below the buttons, which end at 275 + 29 = 304, so only the panel's fill shows here.
    EXPECT_EQ (image.getPixelAt (260, 330), juce::Colours::green);
    EXPECT_EQ (image.getPixelAt (251, 250), juce::Colours::red);
    // The last column is 251 + 330 - 1 = 580 and the last row 162 + 180 - 1 = 341.
    EXPECT_EQ (image.getPixelAt (580, 250), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (400, 341), juce::Colours::red);
    EXPECT_EQ (o.panel.getTitle().findColour (juce::Label::textColourId), juce::Colours::red);
}

TEST (SavePanel, EveryOpeningStartsWithAnEmptyField)
{
    Overlay<RecordingProcessor> o;
    o.type ("draft");
    o.panel.setVisible (false);
    o.panel.setVisible (true);

    auto& field = o.panel.getNameField();
    EXPECT_TRUE (field.isEmpty());
    // the old text cannot come back through undo either
    field.undo();
    EXPECT_TRUE (field.isEmpty());
    EXPECT_FALSE (field.hasKeyboardFocus (false));
}

TEST (SavePanel, SavesExactlyTheTypedNameByButtonOrReturn)
{
    struct Case { const char* typed; bool byReturn; };

    // Empty input must save nothing and keep the panel open; leading and trailing spaces and the
    // slash must arrive unchanged.
    for (const auto c : { Case { "", false }, Case { "", true }, Case { "Lead  ", false }, Case { "  Pad/Wide  ", true } })
    {
        SCOPED_TRACE (juce::String (c.typed) + (c.byReturn ? " by return" : " by button"));
        Overlay<RecordingProcessor> o;
        o.type (c.typed);

        if (c.byReturn)
        {
            o.panel.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            pumpMessages(); // the field reports Return through its message queue
        }
        else
        {
            // triggerClick only queues the click, so the messages have to be pumped before
            // anything is checked.
            o.panel.getSaveButton().triggerClick();
            pumpMessages();
        }

        const auto typed = juce::String (c.typed);

        if (typed.isEmpty())
        {
            EXPECT_TRUE (o.processor.saved.empty());
            EXPECT_TRUE (o.panel.isVisible());
        }
        else
        {
            // Comparing the whole vector also catches a second save of the same name.
            EXPECT_EQ (o.processor.saved, std::vector<juce::String> { typed });
            EXPECT_FALSE (o.panel.isVisible());
            EXPECT_TRUE (o.panel.getNameField().isEmpty());
        }
    }
}

TEST (SavePanel, CancelAndPressesOutsideCloseWithoutSaving)
{
    {
        Overlay<RecordingProcessor> o;
        o.type ("kept?");
        o.panel.getCancelButton().triggerClick();
        pumpMessages();
        EXPECT_FALSE (o.panel.isVisible());
        EXPECT_TRUE (o.panel.getNameField().isEmpty());
        EXPECT_TRUE (o.processor.saved.empty());
    }

    // the panel's last row and column count as inside, the next pixel as outside
    struct Press { float x, y; bool closes; };

    // The point 50, 50 lies over the button underneath, which spans 0 to 99 both ways.
    for (const auto p : { Press { 251.0f, 162.0f, false }, Press { 580.0f, 341.0f, false }, Press { 581.0f, 200.0f, true },
                          Press { 300.0f, 342.0f, true }, Press { 250.0f, 200.0f, true }, Press { 50.0f, 50.0f, true } })
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        Overlay<RecordingProcessor> o;
        o.type ("name");

        // the overlay, not the control below it, takes the press
        EXPECT_EQ (o.window.getComponentAt (juce::roundToInt (p.x), juce::roundToInt (p.y)), &o.panel);
        o.pressAt ({ p.x, p.y });

        EXPECT_EQ (o.panel.isVisible(), ! p.closes);
        EXPECT_TRUE (o.processor.saved.empty());
    }
}

TEST (SavePanel, SavedPresetLandsInTheUserFolderAndTheList)
{
    Overlay<zavida::ZavidaAudioProcessor> o;
    auto& presets = o.processor.getPresetManager();
    const auto user = o.processor.getPresetRootDirectory().getChildFile ("User");

    // The second name tries to climb out of the folder with its ../ steps; the parent check below
    // requires its file to sit directly in User all the same.
    for (const auto* typed : { "Night Drive  ", "../../outside" })
    {
        SCOPED_TRACE (typed);
        // The save of the previous pass hid the panel, so it has to be opened again.
        o.panel.setVisible (true);
        o.type (typed);
        o.panel.getSaveButton().triggerClick();
        pumpMessages();

        const auto current = presets.getCurrentPreset();
        ASSERT_TRUE (current.has_value());
        EXPECT_EQ (current->category, "User");
        const auto file = std::get<juce::File> (current->source);
        EXPECT_TRUE (file.existsAsFile());
        EXPECT_EQ (file.getParentDirectory(), user);

        const auto all = presets.getAllPresets();
        // Presets may have another kind of source, for which std::get would throw, so the index is
        // compared first.
        EXPECT_TRUE (std::any_of (all.begin(), all.end(), [&] (const zavida::Preset& p)
                                  { return p.source.index() == current->source.index() && std::get<juce::File> (p.source) == file; }));
    }

    // The files belong under the test's temporary home, not in the user's real preset folder.
    EXPECT_TRUE (user.isAChildOf (TemporaryHome::current()));
}
} // namespace save_panel_tests
