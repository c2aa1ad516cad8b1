// The host tool as a script runs it: the listings as JSON, presets chosen by name and
// the picture of a render, each read back the way a user's script or eye would.
#include "TemporaryHome.h"
#include "TestPaths.h"

#include <Levels.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <PluginProcessor.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace host_tool_tests
{
using namespace dazeduv::host;

namespace
{
    // What one call of the tool leaves behind. The tests check the exit code first and show the
    // output when it is not 0.
    struct Run
    {
        juce::String output;
        // Starts at a failing value, so a process that never started cannot pass for a run that
        // returned 0.
        juce::uint32 exitCode = 255;
    };

    /** Runs the tool in a folder of the temporary home, stdout and stderr together. */
    Run runTool (const juce::StringArray& arguments)
    {
        // Program and arguments travel as separate list entries, so a path with spaces stays one
        // argument.
        juce::StringArray command { TestPaths::hostTool().getFullPathName() };
        command.addArray (arguments);
        juce::ChildProcess process;
        Run run;

        if (! process.start (command))
            return run;

        // Read before waiting: this returns once the tool has closed its output. The other way
        // round, a tool that writes more than the pipe holds would block, and the wait would run
        // to its limit of two minutes. The exit code is asked for last, when the process has
        // ended.
        run.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (120000);
        run.exitCode = process.getExitCode();
        return run;
    }

    // JUCE counts a folder that already exists as created, so each test can call this without
    // checking first.
    juce::File workFolder()
    {
        auto folder = TemporaryHome::current().getChildFile ("work");
        folder.createDirectory();
        return folder;
    }

    // The result points into the listing's own array, so the listing must outlive it; null means
    // no such id. The listing must hold a "parameters" array, as the pointer to it is used
    // unchecked.
    const juce::var* parameterWithId (const juce::var& listing, const juce::String& id)
    {
        for (const auto& parameter : *listing["parameters"].getArray())
            if (parameter["id"] == id)
                return &parameter;

        return nullptr;
    }

    /** A preset file in the user folder, saved by the plug-in's own preset manager with
        the drive at the given text, under an identity of its own. */
    void saveUserPreset (const juce::String& name, const juce::String& drive)
    {
        zavida::ZavidaAudioProcessor processor;
        auto* parameter = findParameter (processor, "control_drive");
        // The text becomes the normalised value from 0 to 1 that setValueNotifyingHost takes. It
        // must be set before the save below, which writes the processor's current state.
        parameter->setValueNotifyingHost (parameter->getValueForText (drive));
        processor.getPresetManager().savePreset (std::nullopt, processor.getPresetUserDirectory().getChildFile (name + ".zere"));
    }

    /** Pixels near a colour, i.e. where a curve of that colour was drawn. */
    int pixelsNear (const juce::Image& image, juce::Colour colour)
    {
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The distance adds up the differences of the three channels and ignores alpha. A
                // pixel off by 20, 20 and 19 has distance 59 and counts; one off by 20 in each has
                // 60 and does not. The margin lets in the softened edges of a drawn line.
                const auto pixel = image.getPixelAt (x, y);
                const auto distance = std::abs (pixel.getRed() - colour.getRed()) + std::abs (pixel.getGreen() - colour.getGreen())
                                      + std::abs (pixel.getBlue() - colour.getBlue());
                count += distance < 60 ? 1 : 0;
            }

        return count;
    }
}

TEST (HostTool, ListsEveryParameterAsJsonWithWhatSetTakes)
{
    // Both formats go through the same checks; the few values that differ between them are told
    // apart by isVst3 further down.
    for (const auto& bundle : { TestPaths::builtBundle(), TestPaths::builtLv2Bundle() })
    {
        const auto run = runTool ({ "--plugin", bundle.getFullPathName(), "--list", "--json" });
        ASSERT_EQ (run.exitCode, 0u) << run.output;

        const auto listing = juce::JSON::parse (run.output);
        ASSERT_TRUE (listing.isObject()) << run.output;
        EXPECT_EQ (listing["manufacturer"].toString(), "Vadorud");
        EXPECT_EQ (listing["version"].toString(), "1.0.0") << "the LV2 bundle's from its description's doap:release";

        juce::String error;
        // The same bundle loaded in this process gives the reference: the tool must list the same
        // ids in the same order. The sizes are asserted first because the loop below pairs the two
        // by index.
        const auto plugin = loadPlugin (bundle, error);
        ASSERT_NE (plugin, nullptr) << error;
        const auto ids = parameterTextIds (*plugin);
        ASSERT_EQ (listing["parameters"].size(), ids.size());

        for (int i = 0; i < ids.size(); ++i)
        {
            const auto& parameter = listing["parameters"][i];
            EXPECT_EQ (parameter["id"].toString(), ids[i]);

            // Only the presence of a key is checked here, so a script can read each one for any
            // parameter. A key may still hold no value, as the minimum of a choice does below.
            for (const auto* key : { "index", "id", "name", "kind", "default", "defaultText", "value", "text",
                                     "minimum", "maximum", "unit", "label", "choices" })
                EXPECT_TRUE (parameter.hasProperty (key)) << ids[i] << " lacks " << key;
        }

        // The unit reaches the listing only through the VST3: the same setting reads "50%" there
        // and "50" from the LV2.
        const auto isVst3 = bundle.hasFileExtension ("vst3");
        const auto* drive = parameterWithId (listing, "control_drive");
        ASSERT_NE (drive, nullptr);
        EXPECT_EQ ((*drive)["kind"].toString(), "number");
        EXPECT_EQ (static_cast<double> ((*drive)["minimum"]), 0.0);
        EXPECT_EQ (static_cast<double> ((*drive)["maximum"]), 100.0);
        EXPECT_EQ ((*drive)["unit"].toString(), isVst3 ? "%" : "");
        EXPECT_EQ ((*drive)["text"].toString(), isVst3 ? "50%" : "50");

        const auto* type = parameterWithId (listing, "control_drive_type");
        ASSERT_NE (type, nullptr);
        EXPECT_EQ ((*type)["kind"].toString(), "choice");
        // Written on one line, so a single comparison covers the names, their number and their
        // order.
        EXPECT_EQ (juce::JSON::toString ((*type)["choices"], true), "[\"Mode1\", \"Mode2\", \"Mode3\"]");
        EXPECT_TRUE ((*type)["minimum"].isVoid());
    }
}

TEST (HostTool, ListsEmbeddedAndFilePresetsAsJson)
{
    // Saved before the tool starts, as the listing has to find the file on disk.
    saveUserPreset ("Mine", "80");

    // No plug-in is named: the presets can be listed without one.
    const auto run = runTool ({ "--list-presets", "--json" });
    ASSERT_EQ (run.exitCode, 0u) << run.output;
    const auto listing = juce::JSON::parse (run.output);
    ASSERT_TRUE (listing["presets"].isArray()) << run.output;

    const auto root = TemporaryHome::current().getChildFile (".config/Vadorud/Dazeduv/Presets");
    EXPECT_EQ (listing["presetRoot"].toString(), root.getFullPathName());
    EXPECT_EQ (listing["userFolder"].toString(), root.getChildFile ("User").getFullPathName());

    // Looked up by name, so the test does not depend on the order of the listing. The count is
    // asserted before each use because operator[] would quietly add an empty entry for a missing
    // name.
    std::map<juce::String, juce::var> byName;

    for (const auto& preset : *listing["presets"].getArray())
        byName[preset["name"].toString()] = preset;

    ASSERT_EQ (byName.count ("Default Preset"), 1u);
    EXPECT_EQ (byName["Default Preset"]["source"].toString(), "embedded");
    EXPECT_EQ (byName["Default Preset"]["id"].toString(), "049fa71d4a9048419e1115e854f9d50e");
    EXPECT_TRUE (byName["Default Preset"]["path"].isVoid());

    ASSERT_EQ (byName.count ("Mine"), 1u);
    EXPECT_EQ (byName["Mine"]["source"].toString(), "file");
    EXPECT_EQ (byName["Mine"]["category"].toString(), "User");
    EXPECT_EQ (byName["Mine"]["path"].toString(), root.getChildFile ("User/Mine.zere").getFullPathName());
}

TEST (HostTool, APresetNameRestoresTheEmbeddedPresetBeforeAFileOfTheSameNameUnlessTheCategorySaysOtherwise)
{
    // The file takes the embedded preset's name but has the drive at 80, so the drive in the
    // tool's report tells which of the two was restored.
    saveUserPreset ("Default Preset", "80");
    const auto output = workFolder().getChildFile ("out.wav").getFullPathName();

    // A tenth of a second is enough, since the checks read the printed report and not the audio.
    auto renderWith = [&] (const char* name)
    {
        return runTool ({ "--plugin", TestPaths::builtBundle().getFullPathName(), "--seconds", "0.1",
                          "--output", output, "--preset-name", name });
    };

    // Given in lower case, the name still finds "Default Preset". The embedded one wins, the note
    // names the file that was passed over, and the missing 80% shows that the file's values were
    // not used.
    const auto embedded = renderWith ("default preset");
    ASSERT_EQ (embedded.exitCode, 0u) << embedded.output;
    EXPECT_TRUE (embedded.output.contains ("restored:       preset: Default Preset (Factory)")) << embedded.output;
    EXPECT_TRUE (embedded.output.contains ("note:           the embedded preset; also of that name: User/Default Preset")) << embedded.output;
    EXPECT_FALSE (embedded.output.contains ("control_drive = 80%")) << embedded.output;

    // With the category in front, the same name reaches the file, and its drive shows up in the
    // report.
    const auto user = renderWith ("User/Default Preset");
    ASSERT_EQ (user.exitCode, 0u) << user.output;
    EXPECT_TRUE (user.output.contains ("restored:       preset: Default Preset (User)")) << user.output;
    EXPECT_TRUE (user.output.contains ("value:          control_drive = 80%")) << user.output;
}

TEST (HostTool, PlotsTheRenderAtTheSizeAskedForInEitherFormat)
{
    struct Case
    {
        juce::File bundle;
        juce::StringArray size;
        int width, height;
        int curvePixels;                  // a curve across the picture, far more than a legend's swatch
        bool reduction;                   // only the VST3 reports it to a host
    };

    // The first case passes no size and so pins the default of 800 by 600. The curve limits shrink
    // with the picture: about half its width in pixels, 400 of 800 and 150 of 320.
    const Case cases[] { { TestPaths::builtBundle(), {}, 800, 600, 400, true },
                         { TestPaths::builtLv2Bundle(), { "--plot-size", "320x200" }, 320, 200, 150, false } };

    // The closest two, input and duck, lie 16 + 46 + 106 = 168 apart. That is more than twice the
    // limit of 60 in pixelsNear, so no pixel can count for two curves.
    const juce::Colour input { 0xff2f6fbf }, output { 0xffd9652b }, duck { 0xff1f9d55 };

    for (const auto& c : cases)
    {
        const auto plot = workFolder().getChildFile ("plot.png");
        // Both cases write to the same path; without this, the first picture could pass for the
        // second.
        plot.deleteFile();

        juce::StringArray arguments { "--plugin", c.bundle.getFullPathName(), "--seconds", "1", "--set", "flavour_duck=100",
                                      "--output", workFolder().getChildFile ("out.wav").getFullPathName(), "--plot", plot.getFullPathName() };
        arguments.addArray (c.size);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0u) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (plot);
        ASSERT_TRUE (image.isValid()) << c.bundle.getFileName();
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);

        EXPECT_GT (pixelsNear (image, input), c.curvePixels) << c.bundle.getFileName();
        EXPECT_GT (pixelsNear (image, output), c.curvePixels) << c.bundle.getFileName();

        // The reduction must be missing for the LV2, but a few pixels may come near its colour by
        // chance, hence a small limit instead of none.
        if (c.reduction)
            EXPECT_GT (pixelsNear (image, duck), c.curvePixels) << c.bundle.getFileName();
        else
            EXPECT_LT (pixelsNear (image, duck), 60) << c.bundle.getFileName();
    }
}

TEST (HostTool, HostsTheBundleItIsGivenWhateverCopiesAreInstalled)
{
    // the main command's copies in the home folder, where hosts look first, made
    // unloadable: a host that took one of them for the bundle asked for would fail
    const auto home = TemporaryHome::current();

    for (const auto& [bundle, folder] : { std::pair { TestPaths::builtLv2Bundle(), ".lv2" }, std::pair { TestPaths::builtBundle(), ".vst3" } })
    {
        // Under the bundle's own file name, so that a search by name would come upon this copy.
        const auto copy = home.getChildFile (folder).getChildFile (bundle.getFileName());
        ASSERT_TRUE (bundle.copyDirectoryTo (copy));

        // Only the libraries are overwritten. The rest of the copy stays as built, so it still
        // looks like an installed bundle until its library is opened.
        for (const auto& library : copy.findChildFiles (juce::File::findFiles, true, "*.so"))
            ASSERT_TRUE (library.replaceWithText ("not a library"));
    }

    for (const auto& bundle : { TestPaths::builtBundle(), TestPaths::builtLv2Bundle() })
    {
        SCOPED_TRACE (bundle.getFileName());
        juce::String error;
        // Tried in this process first and then through the tool, which tells a failure of the
        // loader from one of the command line.
        EXPECT_NE (loadPlugin (bundle, error), nullptr) << error;

        const auto run = runTool ({ "--plugin", bundle.getFullPathName(), "--seconds", "0.2",
                                    "--output", workFolder().getChildFile ("out.wav").getFullPathName() });
        EXPECT_EQ (run.exitCode, 0u) << run.output;
    }
}

TEST (HostTool, LevelsBelowTheFloorReadAsSilence)
{
    // The floor lies between the third and the fourth case: 2 to the power of -23 is -138.5 dB and
    // still gets a number, while 1.0e-8 is -160 dB and reads as silence. Zero has no finite
    // decibel value, so it needs the word as well.
    const struct { float gain; const char* text; } cases[] {
        { 0.5f, "-6.0" }, { 1.0f, "0.0" }, { std::pow (2.0f, -23.0f), "-138.5" },
        { 1.0e-8f, "silence" }, { 7.7e-14f, "silence" }, { 0.0f, "silence" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatDecibels (c.gain), c.text) << c.gain;
}
} // namespace host_tool_tests
