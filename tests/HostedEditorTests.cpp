// The plug-in window as a host shows it: the editor the hosted instance creates, in a
// window on the display, driven by pointer and keyboard input through the display and
// read back through the host's parameters and state.
#include "HomeFolder.h"
#include "HostedTestSupport.h"
#include "TemporaryHome.h"
#include "TestPaths.h"

#include "gui/EditorTestSupport.h"

#include <EditorWindow.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <Renderer.h>

#include <gtest/gtest.h>

#include <thread>

namespace hosted_editor_tests
{
using namespace dazeduv::host;
using namespace hostedtest;

namespace
{
    // The local bounds start at 0, 0, so a comparison with a rectangle checks the size alone,
    // wherever the window stands on the display.
    juce::Rectangle<int> sizeOf (EditorWindow& window)
    {
        return window.getEditor().getLocalBounds();
    }

    // Reads a new chunk of the instance's state on every call. A missing property converts to 0.0,
    // which is below the lower limit, so it cannot pass for a valid scale.
    double storedScale (juce::AudioPluginInstance& plugin)
    {
        return static_cast<double> (chunkOf (plugin).state["scale_fac_id"]);
    }

    // The value is the normalised one, so a switch reads 0 or 1 and the tests compare with 0.5.
    // The id must exist, as the lookup is not checked here.
    float valueOf (juce::AudioPluginInstance& plugin, const char* id)
    {
        return findParameter (plugin, id)->getValue();
    }

    // The name comes from the state a host would save, not from the window's text, and each call
    // fetches that state again. This is what lets the tests poll it until a click has taken
    // effect.
    juce::String currentPresetName (juce::AudioPluginInstance& plugin)
    {
        return chunkOf (plugin).metadata["preset_name"].toString();
    }

    /** How bright the brightest pixel of an area is, 0 to 1. */
    float brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        // The maximum is used, not the mean, so a few bright pixels of lettering decide the result
        // however much background the area holds. An empty area gives 0, and so do pixels outside
        // the image.
        float brightest = 0.0f;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

        return brightest;
    }

    // where the window's controls are at scale 1
    const juce::Point<int> thickenPowerToggle { 322, 135 };
    const juce::Point<int> previousButton { 228, 35 };
    const juce::Point<int> nextButton { 255, 35 };
    const juce::Point<int> saveButton { 572, 35 };
    const juce::Point<int> savePanelNameField { 415, 249 };
    const juce::Point<int> savePanelSaveButton { 482, 289 };
    // Each title area is compared with itself in a second capture, so it must hold the same part
    // of the window both times. Like the points above, it fits only a window of 832 by 504.
    const juce::Rectangle<int> thickenTitle { 376, 120, 76, 26 };
    const juce::Rectangle<int> controlTitle { 130, 120, 76, 26 };
}

// Follows one scale through a resize, a reopened window and a second instance. The scale is the
// width over 832 and the height over 504: 1040 by 630 gives 1.25 both ways.
TEST (HostedEditor, OpensAtTheDefaultScaleAndKeepsADraggedScaleInTheSession)
{
    SKIP_UNLESS_ON_REFERENCE_DISPLAY();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // A new instance stores no scale, so the first window's 832 by 504 is the plug-in's own
    // default and not a value read back.
    EXPECT_FALSE (chunkOf (*plugin).state.hasProperty ("scale_fac_id"));

    {
        EditorWindow window (*plugin, "Dazeduv");
        EXPECT_EQ (sizeOf (window), juce::Rectangle<int> (832, 504));

        window.resizeEditor (1040, 630);
        EXPECT_EQ (sizeOf (window), juce::Rectangle<int> (1040, 630));
        EXPECT_DOUBLE_EQ (storedScale (*plugin), 1.25);

        // the limits: the host's frame cannot drag it beyond them, and the ratio holds
        window.resizeEditor (3000, 3000);
        // The upper limit is 1.5: 832 × 1.5 = 1248 and 504 × 1.5 = 756.
        EXPECT_EQ (sizeOf (window), juce::Rectangle<int> (1248, 756));
        window.resizeEditor (100, 60);
        // The lower limit is two thirds. The height comes out whole, 504 × 2 / 3 = 336, but the
        // width is 554.67, so it may round either way and gets a tolerance of one pixel.
        EXPECT_EQ (sizeOf (window).getHeight(), 336);
        EXPECT_NEAR (sizeOf (window).getWidth(), 554, 1);

        // Back to 1.25, which is neither the default nor a limit, so the windows opened below can
        // reach this size only through the stored scale.
        window.resizeEditor (1040, 630);
    }

    {
        EditorWindow reopened (*plugin, "Dazeduv");
        EXPECT_EQ (sizeOf (reopened), juce::Rectangle<int> (1040, 630));
    }

    // the scale travels with the session into a new instance
    auto restored = load();
    restore (*restored, hostStateOf (*plugin));
    EditorWindow window (*restored, "Dazeduv");
    EXPECT_EQ (sizeOf (window), juce::Rectangle<int> (1040, 630));
}

TEST (HostedEditor, AStoredScaleFarOutsideTheLimitsOpensAtTheLimit)
{
    SKIP_UNLESS_ON_REFERENCE_DISPLAY();

    // Each pair is a stored scale and the size it must open at: 9.0 is held to 1.5 and 0.001 is
    // raised to two thirds.
    for (auto [stored, expected] : { std::pair { 9.0, juce::Rectangle<int> (1248, 756) },
                                     std::pair { 0.001, juce::Rectangle<int> (555, 336) } })
    {
        auto plugin = load();
        ASSERT_NE (plugin, nullptr);
        const auto hostState = hostStateOf (*plugin);
        // Only the scale is changed in the instance's own chunk, which then goes back into the
        // same host state. Everything else in the session stays valid, so the result depends on
        // the scale alone.
        Chunk chunk (componentChunkOf (hostState));
        chunk.state.setProperty ("scale_fac_id", stored, nullptr);
        restore (*plugin, withComponentChunk (hostState, chunk.withoutTrailer()));

        EditorWindow window (*plugin, "Dazeduv");
        EXPECT_NEAR (sizeOf (window).getWidth(), expected.getWidth(), 1) << stored;
        EXPECT_EQ (sizeOf (window).getHeight(), expected.getHeight()) << stored;
        EXPECT_LE (storedScale (*plugin), 1.5) << stored;
        // Opening the window must also leave a stored scale within the limits. Two thirds has no
        // exact binary form, hence the small slack here, while 1.5 is exact and needs none.
        EXPECT_GE (storedScale (*plugin), 2.0 / 3.0 - 1e-6) << stored;
    }
}

TEST (HostedEditor, PowerOffShowsTheOverlayAndAClickAnywhereOnItTurnsPowerOn)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // Power goes off before the window exists, so the overlay has to come from the state the
    // editor finds when it opens, not from a change it is told about later.
    setParameterFromText (*plugin, "power", "Off");

    EditorWindow window (*plugin, "Dazeduv");
    runMessagesFor (500);
    const auto covered = window.capture();

    window.click ({ 416, 250 });
    // The wait is an assertion because the second capture means nothing unless the click has
    // turned the power on.
    ASSERT_TRUE (guitest::pumpUntil ([&] { return valueOf (*plugin, "power") > 0.5f; }));
    runMessagesFor (500);
    const auto uncovered = window.capture();

    // the overlay dims the whole window, the module titles with it
    ASSERT_TRUE (covered.isValid() && uncovered.isValid());
    // With an uncovered brightness of 0.9 the covered title must stay below 0.54. If the uncovered
    // area were black, both sides would be 0 and the check would fail, so a blank capture cannot
    // pass.
    EXPECT_LT (brightestIn (covered, controlTitle), 0.6f * brightestIn (uncovered, controlTitle));
}

TEST (HostedEditor, ModulePowerSwitchTurnsTheModuleOffAndDimsIt)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EditorWindow window (*plugin, "Dazeduv");
    runMessagesFor (200);
    const auto before = window.capture();

    window.click (thickenPowerToggle);
    ASSERT_TRUE (guitest::pumpUntil ([&] { return valueOf (*plugin, "thicken_power") < 0.5f; }));
    runMessagesFor (200);
    const auto after = window.capture();

    EXPECT_LT (brightestIn (after, thickenTitle), 0.8f * brightestIn (before, thickenTitle));
    // The neighbouring title must keep exactly its brightness and Control must stay on, which
    // shows that the click reached one module and not the whole window.
    EXPECT_FLOAT_EQ (brightestIn (after, controlTitle), brightestIn (before, controlTitle));
    EXPECT_GT (valueOf (*plugin, "control_power"), 0.5f);
}

TEST (HostedEditor, ArrowsStepThroughThePresetsAndWrapRound)
{
    std::vector<juce::String> order;

    {
        // the user's presets, written by the plug-in's own classes into this test's home
        zavida::ZavidaAudioProcessor writer;

        // Beta is saved before Alpha, so a list in the order of saving would differ from the
        // sorted order the arrows are checked against.
        for (const auto* name : { "Beta", "Alpha" })
            writer.savePreset (name);

        // The expected order is by category and, within a category, by name. It must match the
        // order the arrows follow, since every step below is compared with it.
        for (const auto& preset : writer.getPresetManager().getAllPresets ([] (const zavida::Preset& a, const zavida::Preset& b)
             { return a.category < b.category || (a.category == b.category && a.name < b.name); }))
            order.push_back (preset.name);
    }

    // the two user presets beside everything compiled in
    ASSERT_GE (order.size(), 3u);
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EditorWindow window (*plugin, "Dazeduv");

    // The walk starts from whichever preset the new instance reports, so the test does not depend
    // on where that one stands in the list.
    const auto start = std::find (order.begin(), order.end(), currentPresetName (*plugin));
    ASSERT_NE (start, order.end());
    auto index = static_cast<size_t> (std::distance (order.begin(), start));

    // once round the whole list and one step further
    for (size_t step = 0; step <= order.size(); ++step)
    {
        window.click (nextButton);
        index = (index + 1) % order.size();
        EXPECT_TRUE (guitest::pumpUntil ([&] { return currentPresetName (*plugin) == order[index]; })) << step;
    }

    window.click (previousButton);
    // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero: with
    // 10 presets, index 0 becomes 9.
    index = (index + order.size() - 1) % order.size();
    EXPECT_TRUE (guitest::pumpUntil ([&] { return currentPresetName (*plugin) == order[index]; }));
}

TEST (HostedEditor, BrowserOpensFromTheSelectorAndLoadsTheNameClickedInTheUserCategory)
{
    zavida::ZavidaAudioProcessor local;

    for (const auto* name : { "Beta", "Alpha" })
        local.savePreset (name);

    // where the rows are, found with the same classes the bundle draws its window with
    editortest::Editor e (local);
    auto& browser = e.content().presetBrowser;
    browser.setVisible (true);
    // Finds a row by the text its column shows and returns its centre in the content's
    // coordinates. A missing row is recorded as a failure and gives the point 0, 0, so the test
    // runs on but has already failed.
    const auto centreOf = [&] (int column, const juce::String& text)
    {
        for (auto& row : browser.getList (column).getWrapper()->rows)
            if (std::get<juce::String> (row->getPreset().getDataForType (browser.getList (column).flag)) == text)
                return e.content().getLocalPoint (row.get(), row->getLocalBounds().getCentre());

        ADD_FAILURE() << "no row " << text;
        return juce::Point<int>();
    };

    const auto userRow = centreOf (0, "User");
    auto& categories = browser.getList (0).getWrapper()->rows;
    // The User row is pressed in the local editor first, because the second column has to list
    // that category before Beta's row can be measured.
    const auto user = std::find_if (categories.begin(), categories.end(), [] (auto& row) { return row->getPreset().category == "User"; });
    ASSERT_NE (user, categories.end());
    (*user)->mouseDown (guitest::mouseAt (**user, { 2.0f, 2.0f }, { 2.0f, 2.0f }));
    const auto betaRow = centreOf (1, "Beta");

    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    EditorWindow window (*plugin, "Dazeduv");
    // If the instance started on Beta, the wait at the end would succeed without any click.
    ASSERT_NE (currentPresetName (*plugin), "Beta");

    window.click ({ 413, 39 }); // the selector line
    // The points measured in the local content serve as window coordinates here, which holds
    // because a new instance opens at scale 1.
    window.click (userRow);
    window.click (betaRow);
    EXPECT_TRUE (guitest::pumpUntil ([&] { return currentPresetName (*plugin) == "Beta"; }));
    EXPECT_EQ (chunkOf (*plugin).metadata["preset_cat"].toString(), "User");
}

TEST (HostedEditor, SavePanelSavesTheTypedNameInsideTheUserFolder)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto userFolder = homefolder::applicationData().getChildFile ("Vadorud/Dazeduv/Presets/User");

    {
        EditorWindow window (*plugin, "Dazeduv");

        window.click (saveButton);
        window.click (savePanelNameField);
        // The two trailing spaces are deliberate input: the preset's name in the state keeps them,
        // while the file is expected as plain "Night Drive.zere".
        window.type ("Night Drive  ");
        window.click (savePanelSaveButton);
        ASSERT_TRUE (guitest::pumpUntil ([&] { return currentPresetName (*plugin) == "Night Drive  "; }));

        // a name that looks like a path stays a plain file name inside the folder
        window.click (saveButton);
        window.click (savePanelNameField);
        window.type ("../Outside/x");
        window.click (savePanelSaveButton);
        ASSERT_TRUE (guitest::pumpUntil ([&] { return currentPresetName (*plugin) == "../Outside/x"; }));
    }

    EXPECT_TRUE (userFolder.getChildFile ("Night Drive.zere").existsAsFile());
    // In the expected file name the leading dots are gone and each slash is an underscore, so
    // "../Outside/x" becomes "_Outside_x". The state still holds the name as typed.
    EXPECT_TRUE (userFolder.getChildFile ("_Outside_x.zere").existsAsFile());
    // Seen from the User folder, "../Outside" would be its sibling, so this is where a name taken
    // as a path would have left a folder.
    EXPECT_FALSE (userFolder.getSiblingFile ("Outside").exists());
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (HostedEditor, OpeningAndClosingFiftyTimesWhileAudioRunsAndParametersMove)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->setPlayConfigDetails (2, 2, 48000.0, 256);
    plugin->prepareToPlay (48000.0, 256);

    // Both atomics are shared between threads: the main thread clears the flag that ends the two
    // loops, and the audio thread counts the blocks that are read at the end.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    auto* drive = findParameter (*plugin, "control_drive");
    auto* tilt = findParameter (*plugin, "flavour_tilt");

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (3);

        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() - 0.5f);

            plugin->processBlock (buffer, midi);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    std::thread automation ([&]
    {
        for (int step = 0; running; ++step)
        {
            // The steps 0 to 99 cover the whole range, 0 / 99 = 0 up to 99 / 99 = 1, then start
            // again. The tilt moves by 7 at a time and, as 7 and 100 share no factor, meets the
            // same hundred values in another order.
            drive->setValueNotifyingHost (static_cast<float> (step % 100) / 99.0f);
            tilt->setValueNotifyingHost (static_cast<float> ((step * 7) % 100) / 99.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        // Each round builds and destroys a window on the main thread while the other two threads
        // keep using the same instance.
        EditorWindow window (*plugin, "Dazeduv");
        runMessagesFor (10);
    }

    // The order matters: both threads use the plug-in and these locals by reference, so they must
    // have ended before the resources are released and the locals go. A std::thread destroyed
    // while still joinable would end the program.
    running = false;
    audio.join();
    automation.join();
    plugin->releaseResources();
    // Shows that audio really ran beside the windows; without it the test would pass even if the
    // audio thread had hardly started.
    EXPECT_GT (blocks.load(), 100);
}
} // namespace hosted_editor_tests
