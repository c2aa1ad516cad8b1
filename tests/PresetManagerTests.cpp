// The preset manager on a real processor in a temporary home: the folder scan and its
// watcher, loading, saving, and everything a preset folder may hold that is no preset.
#include "SystemFiles.h"
#include "TemporaryHome.h"

#include <BinaryData.h>
#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace preset_manager_tests
{
using zavida::Preset;
using zavida::PresetDataFlags;
using zavida::PresetManager;
using zavida::ZavidaAudioProcessor;

namespace
{
    /** The presets a manager lists, less the factory presets beside the default: these
        tests are about the folders, and FactoryPresetTests covers the factory set. */
    std::vector<Preset> scannedAndDefault (const PresetManager& manager)
    {
        // std::remove_if keeps the order of what stays, so the default preset and the scanned
        // files come out in the manager's own order. Several tests index into this result. The
        // filter looks at the source type first, so a preset read from a file is never dropped,
        // whatever its name.
        auto all = manager.getAllPresets();
        all.erase (std::remove_if (all.begin(), all.end(), [] (const Preset& p)
                                   { return std::holds_alternative<zavida::BinaryPreset> (p.source) && p.name != "Default Preset"; }),
                   all.end());
        return all;
    }

    // Writes each callback down as text in the order it arrives, so a test can compare a whole
    // sequence, for example "list" followed by "loaded Bright.Tone".
    struct PresetEvents : PresetManager::Listener
    {
        void presetLoaded (const std::optional<Preset>& preset) override
        {
            events.push_back ("loaded " + (preset.has_value() ? preset->name : juce::String ("none")));
            // The flag is and-ed with its old value, so a single call from a wrong thread leaves
            // it false for good. The check also accepts a thread that holds the message manager
            // lock.
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        }

        void presetListUpdated() override
        {
            events.push_back ("list");
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        }

        std::vector<juce::String> events;
        bool onMessageThread = true;
    };

    // GoogleTest builds a new fixture for each test, so each one starts with its own processor.
    // The helpers write preset files under root, and the tests then drive the manager through
    // presets().
    class PresetFolder : public ::testing::Test
    {
    protected:
        PresetFolder()
            : processor (std::make_unique<ZavidaAudioProcessor>()),
              root (processor->getPresetRootDirectory())
        {
        }

        // This reaches through processor on every call, so it must not be used between
        // processor.reset() and the creation of a new processor.
        PresetManager& presets() { return processor->getPresetManager(); }
        zavida::ParameterManager& parameters() { return processor->getParameterManager(); }

        /** The state part of the processor's blob, with one value changed. */
        juce::MemoryBlock stateBytes (const juce::String& id, float value)
        {
            // The value is set only while the blob is taken and is put back afterwards, so writing
            // a preset file leaves the live parameters as the test set them.
            const auto previous = parameters().getValue (id);
            parameters().setValue (id, value);

            juce::MemoryBlock blob;
            processor->getStateInformation (blob);
            parameters().setValue (id, previous);

            // The stream reads blob in place because the second argument is false, so blob has to
            // outlive it. The preset returned by the next call is dropped on purpose: the call
            // serves to move the read position past the metadata, and what follows is the state.
            // With 40 bytes of metadata in a 1000 byte blob, the last 960 bytes are returned.
            juce::MemoryInputStream input (blob, false);
            PresetManager::getPresetFromStream (&input);
            return juce::MemoryBlock (static_cast<const char*> (blob.getData()) + input.getPosition(),
                                      blob.getSize() - static_cast<size_t> (input.getPosition()));
        }

        /** A preset file as the plug-in writes one; drive is the value it stores for control_drive. */
        Preset writePreset (const juce::File& file, float drive = 70.0f, juce::Uuid id = {}, const juce::String& storedName = "stored")
        {
            Preset preset;
            preset.name = storedName;
            preset.category = "stored category";
            // A default juce::Uuid is a new random id, so files written without an explicit id
            // never count as copies of each other. Pass an id to make duplicates on purpose.
            preset.id = id;

            juce::MemoryBlock bytes;
            {
                // The inner scope matters: the stream may grow the block beyond what was written
                // and trims it to the real length when it is destroyed. Read before that, bytes
                // could have extra data at the end.
                juce::MemoryOutputStream out (bytes, false);
                preset.serialize().writeToStream (out);
                // The state goes directly behind the metadata as raw bytes, with no length in
                // between. This is the layout that stateBytes takes apart.
                out << stateBytes ("control_drive", drive);
            }

            file.getParentDirectory().createDirectory();
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return preset;
        }

        // Gives each preset as "category/name", such as "Drums/Kick", in the order the manager
        // lists them, with the default preset included.
        std::vector<juce::String> listed()
        {
            std::vector<juce::String> names;

            for (const auto& p : scannedAndDefault (presets()))
                names.push_back (p.category + "/" + p.name);

            return names;
        }

        // The condition is tested before each slice of up to 50 ms of message dispatching, so a
        // condition that already holds returns without running the loop. It is evaluated once more
        // at the end, so a change during the last slice still counts.
        bool runMessagesUntil (std::function<bool()> condition, int timeoutMs)
        {
            const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);

            while (! condition() && juce::Time::getMillisecondCounter() < end)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

            return condition();
        }

        // Declared before root because root is initialised from it. root is a plain path of its
        // own and stays usable after the processor has been reset.
        std::unique_ptr<ZavidaAudioProcessor> processor;
        juce::File root;
    };

    // The load result is not checked: a file that is missing gives an empty block, so callers that
    // need content must make sure the file exists.
    juce::MemoryBlock fileBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }
}

TEST_F (PresetFolder, ScanListsFilesUnderTheirFileAndFolderNames)
{
    writePreset (root.getChildFile ("Drums/Kick.zere"));
    writePreset (root.getChildFile ("User/Mine.zere"));
    // Only the nearest folder becomes the category, and both names are cut at the extension, so
    // this one is expected as "Er/Thing" with no trace of "Deep".
    writePreset (root.getChildFile ("Deep/Er.cat/Thing.zere"));
    writePreset (root.getChildFile ("Loud.ZERE"));      // a preset only where file names ignore letter case
    writePreset (root.getChildFile ("notes.zere.txt"));

    // a linked folder is not followed, so nothing is listed twice or looped over (where
    // the system lets a user link folders)
    const auto outside = TemporaryHome::current().getChildFile ("elsewhere");
    writePreset (outside.getChildFile ("Linked.zere"));
    // The object the call is made on is the target and the argument is the link to create. The
    // first link leads to a folder outside the root. The second, inside Drums, leads back to the
    // root, so a scan that followed it would go round in circles. The second is not attempted if
    // the first fails.
    const auto linked = outside.createSymbolicLink (root.getChildFile ("Link"), true)
                        && root.createSymbolicLink (root.getChildFile ("Drums/Loop"), true);
    EXPECT_TRUE (linked || ! juce::File::areFileNamesCaseSensitive()) << "Linux links folders";

    presets().updatePresets();

    auto expected = std::vector<juce::String> { "Factory/Default Preset", "Drums/Kick", "User/Mine", "Er/Thing" };

    if (! juce::File::areFileNamesCaseSensitive())
        expected.push_back ("Presets/Loud");

    auto found = listed();
    // The sort starts at the second entry: the default preset must really be first, while the
    // order in which the folders were visited does not matter here.
    std::sort (expected.begin() + 1, expected.end());
    std::sort (found.begin() + 1, found.end());
    EXPECT_EQ (found, expected);
}

TEST_F (PresetFolder, ThingsThatAreNoPresetsAreSkippedQuicklyAndLoadNothing)
{
    const auto valid = root.getChildFile ("Valid.zere");
    writePreset (valid);
    const auto validBytes = fileBytes (valid);

    // a preset of its own id for each broken copy, so that none hides behind another
    const auto freshBytes = [this]
    {
        // The scratch file lies outside the preset root and is deleted before the bytes are
        // returned, so it does not show up in the scan itself.
        const auto scratch = TemporaryHome::current().getChildFile ("scratch.zere");
        writePreset (scratch);
        const auto bytes = fileBytes (scratch);
        scratch.deleteFile();
        return bytes;
    };

    const auto bad = [this] (const char* name) { return root.getChildFile ("Bad").getChildFile (name); };
    root.getChildFile ("Bad").createDirectory();

    bad ("empty.zere").create();
    const auto truncated = freshBytes();
    // Half the length still contains the whole metadata and cuts into the state, which is why this
    // file is expected in the list but must fail to load.
    bad ("truncated.zere").replaceWithData (truncated.getData(), truncated.getSize() / 2);

    const auto metadataOnly = freshBytes();
    juce::MemoryInputStream metadataStream (metadataOnly, false);
    PresetManager::getPresetFromStream (&metadataStream);
    // After the metadata has been read, the stream position equals its length, so exactly the
    // metadata is written and no state at all.
    bad ("metadata only.zere").replaceWithData (metadataOnly.getData(), static_cast<size_t> (metadataStream.getPosition()));

    juce::MemoryBlock noise (4096);
    // The fixed seed gives the same noise in every run, so a failure can be repeated.
    juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());
    bad ("random.zere").replaceWithData (noise.getData(), noise.getSize());

    juce::MemoryOutputStream foreign;
    // A well-formed ValueTree, but without the preset metadata that has to come first.
    juce::ValueTree ("Dazeduv_state", { { "x", 1 } }).writeToStream (foreign);
    bad ("bare state.zere").replaceWithData (foreign.getData(), foreign.getDataSize());

    // a gigabyte that starts like a preset: sparse, so it costs no disk
    bad ("huge.zere").replaceWithData (validBytes.getData(), validBytes.getSize());
    std::filesystem::resize_file (bad ("huge.zere").getFullPathName().toStdString(), 1024ull * 1024 * 1024);

    // Opening a FIFO for reading normally waits until something opens it for writing, so a scan or
    // load that simply opened it would hang instead of failing.
    systemfiles::makeFifo (bad ("fifo.zere"));
    bad ("folder.zere").createDirectory();

    const auto unreadable = freshBytes();
    bad ("unreadable.zere").replaceWithData (unreadable.getData(), unreadable.getSize());
    // The result says whether the file can be read all the same, and that decides below whether
    // the scan is expected to list it.
    const auto canReadUnreadable = systemfiles::makeUnreadable (bad ("unreadable.zere"));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    presets().updatePresets();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 2000.0);

    // the scan reads only metadata, so a file whose state is missing is still listed
    auto expected = std::vector<juce::String> { "Factory/Default Preset", "Presets/Valid", "Bad/metadata only", "Bad/truncated" };

    if (canReadUnreadable)
        expected.push_back ("Bad/unreadable");

    // The lists are compared unsorted, so the order counts too: the default preset, then the file
    // directly in the root, then those in the subfolder by name.
    EXPECT_EQ (listed(), expected);

    // A marker value: if a rejected file were applied even in part, control_drive would probably
    // no longer read 33 at the end.
    parameters().setValue ("control_drive", 33.0f);
    PresetEvents events;
    // The registration is declared after the listener and so is destroyed first, which means the
    // manager never holds a listener that is already gone.
    const auto registration = presets().addListener (events);
    const auto currentBefore = presets().getCurrentPreset()->id;

    for (const auto* name : { "empty.zere", "truncated.zere", "metadata only.zere", "random.zere", "bare state.zere",
                              "huge.zere", "fifo.zere" })
    {
        const auto loadStarted = juce::Time::getMillisecondCounterHiRes();
        EXPECT_FALSE (presets().loadPreset (bad (name))) << name;
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - loadStarted, 1000.0) << name;
    }

    // Memory input has to be refused as well: a null pointer with a non-zero size, plain noise,
    // and a valid preset that lacks only its last byte.
    EXPECT_FALSE (presets().loadPreset (nullptr, 100));
    EXPECT_FALSE (presets().loadPreset (noise.getData(), noise.getSize()));
    EXPECT_FALSE (presets().loadPreset (validBytes.getData(), validBytes.getSize() - 1));

    // A failed load must be invisible: no event of either kind, the same parameter value and the
    // same current preset.
    EXPECT_TRUE (events.events.empty());
    EXPECT_FLOAT_EQ (parameters().getValue ("control_drive"), 33.0f);
    EXPECT_EQ (presets().getCurrentPreset()->id, currentBefore);

    systemfiles::makeReadable (bad ("unreadable.zere"));
}

TEST_F (PresetFolder, CopiesWithOneIdAreListedOnceUntilTheListedOneGoes)
{
    const juce::Uuid id;
    writePreset (root.getChildFile ("A/Original.zere"), 70.0f, id);
    root.getChildFile ("B").createDirectory();
    // A byte copy carries the id in its metadata along, so both files claim to be the same preset.
    ASSERT_TRUE (root.getChildFile ("A/Original.zere").copyFileTo (root.getChildFile ("B/Copy.zere")));
    presets().updatePresets();

    const auto all = scannedAndDefault (presets());
    ASSERT_EQ (all.size(), 2u);
    // Which of the two copies is listed is left open, so the listed one is found by its id and its
    // file is the one deleted next.
    const auto& shown = all[0].id == id ? all[0] : all[1];
    const auto shownFile = std::get<juce::File> (shown.source);

    shownFile.deleteFile();
    writePreset (root.getChildFile ("New.zere")); // the set of ids changes, so the list is rebuilt
    presets().updatePresets();

    const auto after = scannedAndDefault (presets());
    // The default preset, the copy that was hidden until now, and New.
    ASSERT_EQ (after.size(), 3u);
    const auto survivor = std::find_if (after.begin(), after.end(), [&id] (const Preset& p) { return p.id == id; });
    ASSERT_NE (survivor, after.end());
    EXPECT_NE (std::get<juce::File> (survivor->source), shownFile);
    EXPECT_TRUE (std::get<juce::File> (survivor->source).existsAsFile());

    // an embedded preset wins over a file with its id
    writePreset (root.getChildFile ("Impostor.zere"), 1.0f, juce::Uuid ("049fa71d4a9048419e1115e854f9d50e"));
    presets().updatePresets();
    const auto embedded = presets().getAllPresets();
    // The unfiltered list is used here. A file is listed under its file name, so a count of zero
    // for "Impostor" shows that the file was left out.
    EXPECT_EQ (std::count_if (embedded.begin(), embedded.end(), [] (const Preset& p) { return p.name == "Default Preset"; }), 1);
    EXPECT_EQ (std::count_if (embedded.begin(), embedded.end(), [] (const Preset& p) { return p.name == "Impostor"; }), 0);
}

TEST_F (PresetFolder, ARenamedFileShowsItsNewNameOnlyWhenTheIdsChangeAndStillLoadsByItsRecord)
{
    writePreset (root.getChildFile ("Old name.zere"), 66.0f);
    presets().updatePresets();
    // Index 0 is the default preset, so the only scanned file is at index 1. The record is a copy
    // and keeps the old path through the rescans below.
    const auto record = scannedAndDefault (presets())[1];
    ASSERT_EQ (record.name, "Old name");

    root.getChildFile ("Old name.zere").moveFileTo (root.getChildFile ("New name.zere"));
    // Moving the file leaves its id unchanged. The set of ids is then the same as before, and the
    // list with the old name stays.
    presets().updatePresets();
    EXPECT_EQ (scannedAndDefault (presets())[1].name, "Old name");

    writePreset (root.getChildFile ("Other.zere"));
    presets().updatePresets();
    EXPECT_EQ (listed()[1], root.getFileName() + "/New name");

    // The path in the record no longer exists, so the preset has to be found by its id. The
    // current preset then carries the name of the file actually loaded.
    presets().loadPreset (record);
    EXPECT_FLOAT_EQ (parameters().getValue ("control_drive"), 66.0f);
    EXPECT_EQ (presets().getCurrentPreset()->name, "New name");

    // a record whose file is gone and whose id nobody has loads nothing
    Preset lost;
    lost.source = root.getChildFile ("Gone.zere");
    parameters().setValue ("control_drive", 12.0f);
    presets().loadPreset (lost);
    EXPECT_FLOAT_EQ (parameters().getValue ("control_drive"), 12.0f);
}

TEST_F (PresetFolder, EveryLoadPutsTheStateInPlaceBeforeTellingListeners)
{
    const auto file = root.getChildFile ("Drums/Kick.zere");
    const auto written = writePreset (file, 81.0f, {}, "Stored Kick");
    const auto bytes = fileBytes (file);

    // Reads the parameter inside the callback, so each entry pairs a preset name with the value in
    // force at that moment. If listeners were told before the state was applied, the entry would
    // show the old value. It dereferences the preset, so it suits only loads that announce one.
    struct Watcher : PresetManager::Listener
    {
        explicit Watcher (zavida::ParameterManager& p) : parameters (p) {}
        void presetLoaded (const std::optional<Preset>& preset) override { seen.emplace_back (preset->name, parameters.getValue ("control_drive")); }
        void presetListUpdated() override {}
        zavida::ParameterManager& parameters;
        std::vector<std::pair<juce::String, float>> seen;
    } watcher (parameters());

    const auto registration = presets().addListener (watcher);

    EXPECT_TRUE (presets().loadPreset (file));
    EXPECT_EQ (presets().getCurrentPreset()->category, "Drums");

    // Moves the value away from 81 so that the next entry can show 81 only if the load itself
    // restored it.
    parameters().setValue ("control_drive", 1.0f);
    // Bytes in memory have no file name, so the stored name "Stored Kick" is reported, while
    // loading the same content from disk reports "Kick".
    EXPECT_TRUE (presets().loadPreset (bytes.getData(), bytes.getSize()));

    parameters().setValue ("control_drive", 1.0f);
    presets().loadPreset (scannedAndDefault (presets())[0]); // the embedded one, by its record

    using Seen = std::vector<std::pair<juce::String, float>>;
    EXPECT_EQ (watcher.seen, (Seen { { "Kick", 81.0f }, { "Stored Kick", 81.0f }, { "Default Preset", 50.0f } }));
}

TEST_F (PresetFolder, SavingWritesTheCurrentStateAndMakesItCurrent)
{
    PresetEvents events;
    auto registration = presets().addListener (events);

    parameters().setValue ("control_drive", 77.0f);
    // The part from the dot on gives way to the extension, so "Bright.Tone" ends up in
    // User/Bright.zere.
    processor->savePreset ("Bright.Tone");

    const auto file = root.getChildFile ("User/Bright.zere");
    ASSERT_TRUE (file.existsAsFile());
    // The order is part of the check: the list is announced first, so a listener already knows of
    // the new preset when it is told that it is loaded.
    EXPECT_EQ (events.events, (std::vector<juce::String> { "list", "loaded Bright.Tone" }));
    EXPECT_EQ (presets().getCurrentPreset()->category, "User");
    EXPECT_EQ (std::get<juce::File> (presets().getCurrentPreset()->source), file);

    // the full name stays in the file; the list names it after the file
    auto bytes = fileBytes (file);
    juce::MemoryInputStream input (bytes, false);
    const auto stored = PresetManager::getPresetFromStream (&input);
    ASSERT_TRUE (stored.has_value());
    EXPECT_EQ (stored->name, "Bright.Tone");
    EXPECT_EQ (stored->id, presets().getCurrentPreset()->id);

    const auto firstId = stored->id;
    parameters().setValue ("control_drive", 5.0f);
    EXPECT_TRUE (presets().loadPreset (file));
    EXPECT_FLOAT_EQ (parameters().getValue ("control_drive"), 77.0f);

    // saving over it keeps its identity, and nothing but the preset is left in the folder
    processor->savePreset ("Bright.Again");
    bytes = fileBytes (file);
    juce::MemoryInputStream again (bytes, false);
    EXPECT_EQ (PresetManager::getPresetFromStream (&again)->id, firstId);
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The count above leaves out hidden entries and this one includes them, so a hidden temporary
    // file left by the save would be caught.
    EXPECT_EQ (root.getChildFile ("User").getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);

    registration.reset(); // before the manager it is registered with goes
    processor.reset();
    // No updatePresets call follows, so the saved file must be found by the new processor on its
    // own.
    ZavidaAudioProcessor fresh;
    const auto all = scannedAndDefault (fresh.getPresetManager());
    ASSERT_EQ (all.size(), 2u);
    EXPECT_EQ (all[0].name, "Bright");
}

TEST_F (PresetFolder, ASaveThatCannotBeWrittenChangesNothing)
{
    PresetEvents events;
    const auto registration = presets().addListener (events);
    const auto before = presets().getAllPresets().size();
    const auto current = presets().getCurrentPreset()->id;

    const auto blocker = root.getChildFile ("a file");
    blocker.replaceWithText ("in the way");
    // The parent of the target path is a plain file, so no folder can be created there.
    presets().savePreset (Preset(), blocker.getChildFile ("Inside.zere")); // its folder cannot exist

    const auto folder = root.getChildFile ("Folder.zere");
    // create() also makes missing parent folders, which turns Folder.zere into a folder with
    // something in it.
    folder.getChildFile ("content").create();
    presets().savePreset (Preset(), folder); // a folder is not overwritten

    EXPECT_TRUE (events.events.empty());
    EXPECT_EQ (presets().getAllPresets().size(), before);
    EXPECT_EQ (presets().getCurrentPreset()->id, current);
    EXPECT_TRUE (folder.getChildFile ("content").existsAsFile());
    EXPECT_EQ (blocker.loadFileAsString(), "in the way");
    // Only files directly in the root are counted, so the single one is the blocker. Folder.zere
    // is a folder and does not count.
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFiles, "*"), 1); // no temporary file left
}

TEST_F (PresetFolder, TypedNamesBecomeSafeFileNamesInTheUserFolder)
{
    const juce::String longName = juce::String::repeatedString ("x", 300);
    // This letter takes two bytes in UTF-8. The expected names keep 200 of the one-byte letters
    // but only 100 of these, so the limit is 200 bytes before the extension, not 200 characters,
    // and no letter is split.
    const juce::String longWide = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 300);

    // Each forbidden character turns into one underscore, so the eight in the "what" case give
    // eight underscores. ".hidden" loses only its leading dot and is not treated as a bare
    // extension. Two cases share Untitled.zere, which works because each file is checked before
    // the next save.
    const struct { juce::String typed; juce::String fileName; } cases[] {
        { "Plain", "Plain.zere" },
        { "Two.Parts", "Two.zere" },
        { "a/b", "a_b.zere" },
        { "../../escape", "_.zere" }, // the part from the last dot on gives way to the extension
        { "..", "Untitled.zere" },
        { ".hidden", "hidden.zere" },
        { "", "Untitled.zere" },
        { "what?*:<>|\"\\name", "what________name.zere" },
        { "tab\there", "tab_here.zere" },
        { longName, juce::String::repeatedString ("x", 200) + ".zere" },
        { longWide, juce::String::repeatedString (juce::CharPointer_UTF8 ("\xc3\xa9"), 100) + ".zere" },
    };

    const auto user = root.getChildFile ("User");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed.toStdString());
        processor->savePreset (c.typed);

        const auto file = user.getChildFile (c.fileName);
        ASSERT_TRUE (file.existsAsFile());
        EXPECT_EQ (file.getParentDirectory(), user);

        auto bytes = fileBytes (file);
        juce::MemoryInputStream input (bytes, false);
        const auto stored = PresetManager::getPresetFromStream (&input);
        ASSERT_TRUE (stored.has_value());
        // The typed name is stored unchanged even where the file name was altered or shortened.
        // Only an empty name is replaced.
        EXPECT_EQ (stored->name, c.typed.isEmpty() ? juce::String ("Untitled") : c.typed);
    }

    // nothing anywhere else in the home folder
    for (const auto& entry : juce::RangedDirectoryIterator (TemporaryHome::current(), true, "*", juce::File::findFiles))
        EXPECT_EQ (entry.getFile().getParentDirectory(), user) << entry.getFile().getFullPathName();
}

TEST_F (PresetFolder, DistinctEntriesAndOrdering)
{
    // Writes a file, loads it so that the current preset holds its id and source, then saves that
    // preset over the same file with the given tags.
    const auto add = [this] (const char* path, juce::StringArray tags)
    {
        const auto file = root.getChildFile (path);
        writePreset (file);
        presets().loadPreset (file);
        auto preset = *presets().getCurrentPreset();
        preset.tags = tags;
        // The category is cleared before saving, so the categories checked below come from the
        // folder names once the list has been updated.
        preset.category = {};
        presets().savePreset (preset, file);
    };

    add ("Drums/Kick.zere", { "punchy" });
    add ("Drums/Snare.zere", { "bright", "punchy" });
    add ("Bass/Sub.zere", { "punchy" });
    presets().updatePresets();

    const auto namesOf = [] (const std::vector<Preset>& list, PresetDataFlags field)
    {
        // std::get throws if the field is held as another type than a string, so this helper is
        // used for category and name, not for the tag lists.
        std::vector<juce::String> out;

        for (const auto& p : list)
            out.push_back (std::get<juce::String> (p.getDataForType (field)));

        return out;
    };

    // An empty filter admits all presets. The two in Drums give a single entry, and the entries
    // come sorted. An entry carries just the requested field, so its name is empty and its id
    // null.
    const auto categories = presets().getUniqueEntries (PresetDataFlags::category, {});
    EXPECT_EQ (namesOf (categories, PresetDataFlags::category), (std::vector<juce::String> { "Bass", "Drums", "Factory" }));
    EXPECT_TRUE (categories[0].name.isEmpty());
    EXPECT_TRUE (categories[0].id.isNull());

    const auto drums = presets().getUniqueEntries (PresetDataFlags::name, { { PresetDataFlags::category, juce::String ("Drums") } });
    EXPECT_EQ (namesOf (drums, PresetDataFlags::name), (std::vector<juce::String> { "Kick", "Snare" }));

    // The filters apply together and a tag matches any list that contains it. Distinctness is
    // judged on the whole list: Kick has only "punchy" and Snare has "bright" and "punchy", which
    // makes two entries.
    const auto punchyInDrums = presets().getUniqueEntries (PresetDataFlags::tags, { { PresetDataFlags::category, juce::String ("Drums") },
                                                                                    { PresetDataFlags::tags, juce::String ("punchy") } });
    EXPECT_EQ (punchyInDrums.size(), 2u); // two different tag lists

    const auto byCategoryDescending = presets().getAllPresets ([] (const Preset& a, const Preset& b) { return a.category > b.category; });
    EXPECT_EQ (byCategoryDescending.front().category, "Factory");
    EXPECT_EQ (byCategoryDescending.back().category, "Bass");
}

TEST_F (PresetFolder, TheWatcherFollowsTheFolderAndTellsListenersOnTheMessageThread)
{
    PresetEvents events;
    const auto registration = presets().addListener (events);

    // a file written into a folder made after the watcher started is seen too
    const auto sub = root.getChildFile ("Later");
    sub.createDirectory();
    writePreset (sub.getChildFile ("Arrived.zere"));

    // updatePresets is not called in this test, so the list can grow to two only through the
    // watcher.
    ASSERT_TRUE (runMessagesUntil ([this] { return scannedAndDefault (presets()).size() == 2; }, 3000));
    // A second wait is used because the list may already have changed while the message for the
    // listeners is still to be dispatched.
    ASSERT_TRUE (runMessagesUntil ([&events] { return ! events.events.empty(); }, 1000));
    EXPECT_EQ (events.events, std::vector<juce::String> { "list" });
    EXPECT_TRUE (events.onMessageThread);

    sub.getChildFile ("Arrived.zere").deleteFile();
    ASSERT_TRUE (runMessagesUntil ([this] { return scannedAndDefault (presets()).size() == 1; }, 3000));
}

TEST_F (PresetFolder, DestroyingAnInstanceStopsARescanPromptly)
{
    // enough files that one rescan takes a while (fewer where files are slow to make, which
    // makes a rescan slow as well)
    const auto big = root.getChildFile ("Big");
    big.createDirectory();
    writePreset (big.getChildFile ("template.zere"));
    const auto bytes = fileBytes (big.getChildFile ("template.zere"));
    const auto writingStarted = juce::Time::getMillisecondCounterHiRes();

    // Stops at 20000 files or after about four seconds, whichever comes first. The copies all have
    // the template's id, so the list stays short however many there are.
    for (int i = 0; i < 20000 && juce::Time::getMillisecondCounterHiRes() - writingStarted < 4000.0; ++i)
        big.getChildFile ("p" + juce::String (i) + ".zere").replaceWithData (bytes.getData(), bytes.getSize());

    const auto scanStarted = juce::Time::getMillisecondCounterHiRes();
    // One full scan is timed as the yardstick, so the limits below adapt to the speed of the disk.
    presets().updatePresets();
    const auto scanTime = juce::Time::getMillisecondCounterHiRes() - scanStarted;

    // Reset first, because a plain assignment would build the new processor while the old one and
    // its watcher were still alive.
    processor.reset();
    processor = std::make_unique<ZavidaAudioProcessor>();

    // a change in the folder starts the watcher's rescan once the folder is quiet
    writePreset (root.getChildFile ("Trigger.zere"));
    // Waits out the quiet period plus a margin and then a third of a scan, which should land in
    // the middle of the rescan. With a scan of 900 ms, that is 300 ms on top of the fixed part.
    juce::Thread::sleep (zavida::PresetFolderWatcher::quietMs + 50 + static_cast<int> (scanTime / 3));

    const auto destroyStarted = juce::Time::getMillisecondCounterHiRes();
    processor.reset();
    const auto destroyTime = juce::Time::getMillisecondCounterHiRes() - destroyStarted;

    // With a scan of 800 ms the limit is 220 ms, while roughly 500 ms of the rescan would still be
    // ahead, so waiting for it to finish would fail the test. The extra 20 ms cover the fixed cost
    // of destruction.
    EXPECT_LT (destroyTime, scanTime / 4 + 20.0) << "one rescan takes " << scanTime << " ms";
}
} // namespace preset_manager_tests
