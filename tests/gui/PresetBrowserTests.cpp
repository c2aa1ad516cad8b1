/*
 * Drives a two-column preset browser and the selector showing the current preset, over a real
 * processor, and checks order, selection, loading, hit areas and refresh. Every test builds its
 * own Browser, whose saves and clicks act on the processor's preset manager; the results are read
 * back from the rows, the selector and the manager. Presses go straight to a component's mouse
 * handler, so the test that cares about stacking also asks the window which component lies at the
 * point.
 */
#include "GuiTestSupport.h"
#include "../TemporaryHome.h"

#include <PluginProcessor.h>

namespace preset_browser_tests
{
using namespace guitest;
using zavida::Preset;
using zavida::PresetDataFlags;

namespace
{
    /** The browser and selector as the window places them, over a real processor
        whose preset folders live in the test's own home. */
    struct Browser
    {
        // Later children lie in front, so the browser covers both the selector and the button and
        // is the first to be hit anywhere in the window.
        Browser()
        {
            window.setSize (832, 504);
            window.setVisible (true);
            window.addAndMakeVisible (below);
            below.setBounds (0, 0, 832, 504);
            window.addAndMakeVisible (combo);
            combo.setBounds (200, 10, 432, 30);
            window.addAndMakeVisible (browser);
            browser.setBounds (0, 0, 832, 504);
        }

        zavida::PresetManager& presets() { return processor.getPresetManager(); }

        // Reads the rows as they stand at the call, taking from each preset the field chosen by
        // the column's flag. That field must hold a string, as std::get throws for any other type.
        std::vector<juce::String> texts (int column, bool selectedOnly = false)
        {
            std::vector<juce::String> result;
            auto& list = browser.getList (column);

            for (auto& row : list.getWrapper()->rows)
                if (row->selected || ! selectedOnly)
                    result.push_back (std::get<juce::String> (row->getPreset().getDataForType (list.flag)));

            return result;
        }

        // Presses the first row whose text matches and returns at once, so the loop never steps on
        // through rows that the press may have replaced. A missing row records a failure but lets
        // the calling test go on.
        void click (int column, const juce::String& text)
        {
            auto& list = browser.getList (column);

            for (auto& row : list.getWrapper()->rows)
            {
                if (std::get<juce::String> (row->getPreset().getDataForType (list.flag)) == text)
                {
                    row->mouseDown (mouseAt (*row, { 5.0f, 5.0f }, { 5.0f, 5.0f }));
                    return;
                }
            }

            ADD_FAILURE() << "no row " << text;
        }

        // The processor comes first because the selector and the browser are built from its preset
        // manager; in reverse order they are destroyed before it.
        zavida::ZavidaAudioProcessor processor;
        Window window;
        juce::TextButton below;
        zedavez::PresetCombo combo { processor.getPresetManager() };
        zedavez::PresetWindow browser { processor.getPresetManager(), { 213, 58, 400, 300 }, { PresetDataFlags::category, PresetDataFlags::name } };
    };

    using Names = std::vector<juce::String>;
}

TEST (PresetBrowser, FreshInstanceOffersFactoryAndThePinnedUserCategory)
{
    Browser b;

    EXPECT_EQ (b.texts (0), (Names { "Factory", "User" }));
    EXPECT_EQ (b.texts (0, true), Names { "Factory" });
    // the default first, then the factory presets beside it by name
    const auto factory = b.texts (1);
    ASSERT_EQ (factory.size(), b.processor.getPresetManager().getAllPresets().size());
    EXPECT_EQ (factory.front(), "Default Preset");
    // The check starts at the second row because the default is placed out of order: a name
    // beginning with A would sort ahead of it.
    EXPECT_TRUE (std::is_sorted (factory.begin() + 1, factory.end(),
                                 [] (const juce::String& x, const juce::String& y) { return x.compare (y) < 0; }));
    EXPECT_EQ (b.texts (1, true), Names { "Default Preset" });
    ASSERT_TRUE (b.combo.getShownPreset().has_value());
    EXPECT_EQ (b.combo.getShownPreset()->name, "Default Preset");

    // columns of a third and two thirds of the panel, with 10-pixel margins
    EXPECT_EQ (b.browser.getList (0).getBounds(), juce::Rectangle<int> (213, 58, 133, 300));
    // Two thirds of 400 is cut to 266 and a third to 133, so this column starts at 213 + 133 = 346
    // and one pixel of the panel is left over.
    EXPECT_EQ (b.browser.getList (1).getBounds(), juce::Rectangle<int> (346, 58, 266, 300));
    EXPECT_EQ (b.browser.getList (0).viewport.getBounds(), juce::Rectangle<int> (10, 10, 123, 280));
    EXPECT_EQ (b.browser.getList (0).getWrapper()->rows[0]->getBounds(), juce::Rectangle<int> (0, 0, 113, 24));
    EXPECT_EQ (b.browser.getList (1).getWrapper()->rows[0]->getWidth(), 246);
}

TEST (PresetBrowser, OrdersDefaultFirstThenByCodePoints)
{
    auto preset = [] (const char* category, const char* name) { Preset p; p.category = category; p.name = name; return p; };
    struct Case { Preset a, b; bool aFirst; };

    // The default's name matches in any case, Z (0x5A) comes before a (0x61), and the category
    // outranks the name. Equal presets must give false, as a sort needs a strict order.
    for (const auto& c : { Case { preset ("User", "default PRESET"), preset ("User", "Alpha"), true },
                           Case { preset ("User", "Zed"), preset ("User", "alpha"), true },
                           Case { preset ("Factory", "zz"), preset ("User", "A"), true },
                           Case { preset ("User", "b"), preset ("User", "b"), false } })
    {
        SCOPED_TRACE (c.a.name + " / " + c.b.name);
        EXPECT_EQ (zedavez::PresetWindow::comesBefore (c.a, c.b), c.aFirst);
    }

    Browser b;

    // Each save makes its preset the current one, so the last name saved here is the one selected.
    for (const auto* name : { "beta", "Alpha", "default preset" })
        b.processor.savePreset (name);

    EXPECT_EQ (b.texts (1), (Names { "default preset", "Alpha", "beta" }));
    EXPECT_EQ (b.texts (1, true), Names { "default preset" });
    EXPECT_EQ (b.texts (0, true), Names { "User" });
}

TEST (PresetBrowser, CategoryClickListsItsNamesAndLoadsNothing)
{
    Browser b;
    b.click (0, "User");

    // no user preset yet: the pinned category has no names
    EXPECT_EQ (b.texts (0, true), Names { "User" });
    EXPECT_TRUE (b.texts (1).empty());
    // Only the listed category changed; the default is still loaded, which is why going back to
    // Factory finds it selected again.
    EXPECT_EQ (b.presets().getCurrentPreset()->name, "Default Preset");

    b.click (0, "Factory");
    EXPECT_EQ (b.texts (1, true), Names { "Default Preset" });
}

TEST (PresetBrowser, NameClickLoadsAndKeepsTheBrowserOpen)
{
    Browser b;
    b.processor.savePreset ("First");
    b.processor.getParameterManager().setValue ("control_drive", 40.0f);
    b.processor.savePreset ("Second");
    ASSERT_EQ (b.texts (1, true), Names { "Second" });

    b.click (1, "First");

    EXPECT_EQ (b.presets().getCurrentPreset()->name, "First");
    EXPECT_EQ (b.texts (1, true), Names { "First" });
    EXPECT_EQ (b.combo.getShownPreset()->name, "First");
    EXPECT_TRUE (b.browser.isVisible());
}

TEST (PresetBrowser, PressOutsideThePanelClosesItAndReachesNothingBelow)
{
    struct Press { int x, y; bool closes; };

    // The right edge is exclusive: 213 + 400 = 613 is the first column outside. The point 400, 20
    // lies over the selector, which must not get the press.
    for (const auto p : { Press { 213, 58, false }, Press { 612, 357, false }, Press { 613, 200, true },
                          Press { 400, 20, true }, Press { 10, 400, true } })
    {
        SCOPED_TRACE (juce::String (p.x) + ", " + juce::String (p.y));
        Browser b;
        const auto target = b.window.getComponentAt (p.x, p.y);
        EXPECT_TRUE (target == &b.browser || b.browser.isParentOf (target));

        const auto at = juce::Point<float> (static_cast<float> (p.x), static_cast<float> (p.y));
        b.browser.mouseDown (mouseAt (b.browser, at, at));
        EXPECT_EQ (b.browser.isVisible(), ! p.closes);
    }
}

TEST (PresetBrowser, SelectorHoverAndClickFollowTheClickableArea)
{
    Browser b;
    int clicks = 0;
    b.combo.onClick = [&] { ++clicks; };
    auto event = [&] (float x) { return mouseAt (b.combo, { x, 10.0f }, { x, 10.0f }); };

    EXPECT_EQ (b.combo.getClickArea(), juce::Rectangle<float> (45.0f, 0.0f, 342.0f, 30.0f));

    b.combo.mouseMove (event (20.0f));
    EXPECT_FALSE (b.combo.isHovering());
    b.combo.mouseMove (event (45.0f));
    EXPECT_TRUE (b.combo.isHovering());
    // the end margins keep the hover once it started
    b.combo.mouseMove (event (420.0f));
    EXPECT_TRUE (b.combo.isHovering());
    b.combo.mouseExit (event (500.0f));
    EXPECT_FALSE (b.combo.isHovering());

    // The area runs from 45 up to but not including 45 + 342 = 387, so the first two presses miss
    // and the last two count.
    for (const auto x : { 44.0f, 387.0f, 45.0f, 386.0f })
        b.combo.mouseDown (event (x));

    EXPECT_EQ (clicks, 2);

    b.presets().restoreCurrentPreset (std::nullopt);
    EXPECT_FALSE (b.combo.getShownPreset().has_value());
}

TEST (PresetBrowser, LongNameColumnShowsItsBarOnlyWhenRowsOverflow)
{
    // 11 rows fill 264 of the 280 visible pixels, 12 rows need 288
    for (const auto& [count, shows] : { std::pair { 11, false }, std::pair { 12, true } })
    {
        SCOPED_TRACE (count);
        Browser b;

        for (int i = 0; i < count; ++i)
            b.processor.savePreset ("p" + juce::String (i));

        auto& list = b.browser.getList (1);
        ASSERT_EQ (static_cast<int> (list.getWrapper()->rows.size()), count);
        list.viewport.mouseEnter (mouseAt (list.viewport, { 20.0f, 20.0f }, { 20.0f, 20.0f }));
        EXPECT_EQ (list.viewport.getVerticalBar().isVisible(), shows);
        // The viewport is 266 - 10 = 256 wide and the bar begins 7 pixels from its right edge,
        // clear of the 246-pixel rows. Its place is the same while it is hidden.
        EXPECT_EQ (list.viewport.getVerticalBar().getBounds(), juce::Rectangle<int> (249, 0, 2, 280));
    }
}

TEST (PresetBrowser, FolderRemovedWhileOpenLeavesOnlyWhatIsLeft)
{
    Browser b;
    b.processor.savePreset ("Gone");
    b.processor.savePreset ("Also gone");
    ASSERT_EQ (b.texts (1).size(), 2u);

    ASSERT_TRUE (b.processor.getPresetRootDirectory().getChildFile ("User").deleteRecursively());
    // The manager has to update after the deletion, and the pump lets any queued refresh reach the
    // browser before the rows are read.
    b.presets().updatePresets();
    pumpMessages();

    EXPECT_EQ (b.texts (0), (Names { "Factory", "User" }));
    // The list stays on User, since Factory would have names to show.
    EXPECT_TRUE (b.texts (1).empty());

    // what is left still browses and loads
    b.click (0, "Factory");
    b.click (1, "Default Preset");
    EXPECT_EQ (b.presets().getCurrentPreset()->name, "Default Preset");
}
} // namespace preset_browser_tests
