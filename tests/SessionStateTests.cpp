// The state blob a host keeps with its project, the preset-load rules of the
// parameter manager and the LFO records both carry.
#include "BareProcessor.h"
#include "TemporaryHome.h"

#include <BinaryData.h>
#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <thread>

namespace session_state_tests
{
using zavida::ParameterManager;
using zavida::ParamData;
using zavida::Preset;
using zavida::PresetManager;
using zavida::ZavidaAudioProcessor;

namespace
{
    juce::MemoryBlock stateOf (ZavidaAudioProcessor& processor)
    {
        juce::MemoryBlock blob;
        processor.getStateInformation (blob);
        return blob;
    }

    void restore (ZavidaAudioProcessor& processor, const juce::MemoryBlock& blob)
    {
        processor.setStateInformation (blob.getData(), static_cast<int> (blob.getSize()));
    }

    /** The two trees of a blob; the first is invalid for a bare state tree. */
    std::pair<juce::ValueTree, juce::ValueTree> treesOf (const juce::MemoryBlock& blob)
    {
        // The reader reports in `first` how many bytes the metadata tree took, and that count is
        // the offset at which the state tree starts. The blob holds no length field or separator
        // between the two.
        size_t first = 0, second = 0;
        auto metadata = zavida::CompleteTreeReader::read (blob.getData(), blob.getSize(), first);
        auto state = zavida::CompleteTreeReader::read (static_cast<const char*> (blob.getData()) + first, blob.getSize() - first, second);
        // Both trees together must account for the whole blob, so a stray byte after the state
        // tree fails here in whichever test called this.
        EXPECT_EQ (first + second, blob.getSize());
        return { metadata, state };
    }

    // An invalid metadata tree is left out rather than written as an empty one, so blobOf ({},
    // state) gives a blob that begins directly with the state tree.
    juce::MemoryBlock blobOf (const juce::ValueTree& metadata, const juce::ValueTree& state)
    {
        juce::MemoryBlock blob;
        juce::MemoryOutputStream out (blob, false);

        if (metadata.isValid())
            metadata.writeToStream (out);

        state.writeToStream (out);
        return blob;
    }

    // Keeps what the preset manager announces, in order, and samples the drive at the moment of
    // the call. A drive still at -1 means that presetLoaded was not called, since no drive setting
    // used here is negative.
    struct PresetEvents : PresetManager::Listener
    {
        explicit PresetEvents (ParameterManager& p) : parameters (p) {}

        void presetLoaded (const std::optional<Preset>& preset) override
        {
            loaded.push_back (preset);
            // Read inside the callback, because a value read after the restore has returned could
            // not show which came first, the notification or the change.
            driveWhenTold = parameters.getValue ("control_drive");
        }

        void presetListUpdated() override { ++listUpdates; }

        // A reference, so the processor that owns the manager has to outlive this listener; the
        // tests declare the processor first.
        ParameterManager& parameters;
        std::vector<std::optional<Preset>> loaded;
        int listUpdates = 0;
        float driveWhenTold = -1.0f;
    };

    // Curve, minimum, maximum and the inverted flag all differ from what a fresh record holds (0,
    // 0, 1 and false), so a field lost on the way through a blob shows up as its default.
    // Use-depth is true, where a restored record that lacks the field gets false.
    juce::ValueTree lfoChild (const juce::String& id, int index, double depth)
    {
        return juce::ValueTree ("lfo_data_child", { { "lfo_data_index", index }, { "lfo_data_depth", depth }, { "lfo_data_param", id },
                                                    { "lfo_data_curve", 0.25 }, { "lfo_data_min", 0.1 }, { "lfo_data_max", 0.9 },
                                                    { "lfo_data_use_depth", true }, { "lfo_data_inverted", true } });
    }
}

TEST (SessionState, ANewInstanceStartsWithTheEmbeddedDefaultPreset)
{
    ZavidaAudioProcessor processor;
    auto& parameters = processor.getParameterManager();
    auto& presets = processor.getPresetManager();

    ASSERT_TRUE (presets.getCurrentPreset().has_value());
    EXPECT_EQ (presets.getCurrentPreset()->name, "Default Preset");
    EXPECT_EQ (presets.getCurrentPreset()->category, "Factory");
    EXPECT_EQ (presets.getCurrentPreset()->id.toString(), "049fa71d4a9048419e1115e854f9d50e");

    EXPECT_FLOAT_EQ (parameters.getValue ("flavour_reverb_tail"), 4.0f); // declared default: 2.5 s, index 4 is the preset's
    // Floats near 20000 lie about 0.002 apart, so the tolerance of 0.01 allows a handful of
    // rounding steps in the conversion to and from the normalised range, and no audible shift.
    EXPECT_NEAR (parameters.getValue ("control_hicut"), 19999.998f, 0.01f);
    EXPECT_FLOAT_EQ (parameters.getValue ("input_gain"), 0.0f);
    EXPECT_FLOAT_EQ (parameters.getValue ("mix"), 100.0f);

    const auto& state = parameters.getState();
    EXPECT_FALSE (state.hasProperty ("scale_fac_id"));
    EXPECT_TRUE (state.getChildWithName ("Curr_Preset").isValid());

    // Looked up through the home folder helper, so the path follows whichever application data
    // folder the tests run with. Both the root and its User folder have to exist by the time an
    // instance has been built.
    const auto root = homefolder::applicationData().getChildFile ("Vadorud/Dazeduv/Presets");
    EXPECT_TRUE (root.isDirectory());
    EXPECT_TRUE (root.getChildFile ("User").isDirectory());
    EXPECT_EQ (processor.getPresetRootDirectory(), root);

    // only what is compiled in: the default and the factory presets beside it
    const auto all = presets.getAllPresets();
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE (all.empty());

    for (const auto& preset : all)
        EXPECT_TRUE (std::holds_alternative<zavida::BinaryPreset> (preset.source)) << preset.name;

    // the embedded records that LFO data lacks are restored as the format says
    const auto* lfo = parameters.getLfoData ("control_drive");
    // The pointer is followed right below, so a missing record has to end the test here. An index
    // of -1 means that no LFO is assigned.
    ASSERT_NE (lfo, nullptr);
    EXPECT_EQ (lfo->index.load(), -1);
    // A record that no restore has touched has use-depth set to true, as the round trip test
    // further down shows. False here is therefore the mark of a restore from data without that
    // field.
    EXPECT_FALSE (lfo->useDepth.load());
    EXPECT_EQ (lfo->min.load(), 0.0f);
    EXPECT_EQ (lfo->max.load(), 1.0f);
    EXPECT_EQ (lfo->curve.load(), 0.0f);
}

TEST (SessionState, BlobIsTheCurrentPresetFollowedByTheStateTree)
{
    ZavidaAudioProcessor processor;

    // The block arrives with ten bytes already in it. Saving must append to them, so the checks
    // below skip those ten and parse the rest as a blob of its own.
    juce::MemoryBlock blob ("host bytes", 10);
    processor.getStateInformation (blob);
    ASSERT_EQ (std::memcmp (blob.getData(), "host bytes", 10), 0);

    const auto own = juce::MemoryBlock (static_cast<const char*> (blob.getData()) + 10, blob.getSize() - 10);
    const auto [metadata, state] = treesOf (own);

    ASSERT_TRUE (metadata.hasType ("preset_data_tree"));
    EXPECT_EQ (metadata["preset_name"].toString(), "Default Preset");
    EXPECT_EQ (metadata["preset_id"].toString(), "049fa71d4a9048419e1115e854f9d50e");
    ASSERT_TRUE (state.hasType ("Dazeduv_state"));

    // one LFO child per assignable parameter, with the defaults of the record where the
    // embedded preset had none ... except use-depth, which the restore set to false
    const auto lfo = state.getChildWithName ("lfo_data_tree");
    // The count equals the number of parameters of the whole processor, so a parameter added later
    // changes this number too.
    ASSERT_EQ (lfo.getNumChildren(), 32);
    const auto child = lfo.getChildWithProperty ("lfo_data_param", "mix");
    ASSERT_EQ (child.getNumProperties(), 8);
    // A value tree writes its properties in the order in which they were added, so the order is
    // part of the saved bytes and not a matter of taste. Two blobs with equal values in another
    // order would not compare equal.
    const char* order[] { "lfo_data_index", "lfo_data_depth", "lfo_data_param", "lfo_data_curve",
                          "lfo_data_min", "lfo_data_max", "lfo_data_use_depth", "lfo_data_inverted" };

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (child.getPropertyName (i).toString(), order[i]);

    // The stream stores a type marker with each value. An index saved as a double, or a flag saved
    // as an integer, would still convert to the right number but change the bytes, hence the
    // checks on type as well as value.
    EXPECT_TRUE (child["lfo_data_index"].isInt());
    EXPECT_TRUE (child["lfo_data_use_depth"].isBool());
    EXPECT_EQ (static_cast<double> (child["lfo_data_max"]), 1.0);
}

TEST (SessionState, SaveAndRestoreReproduceValuesLfoDataAndPreset)
{
    ZavidaAudioProcessor first;
    auto& parameters = first.getParameterManager();

    // the LFO records change only through a restore, so one is handed in first
    {
        // Value trees are handles to shared nodes, so the edits made through getChildWithName
        // below change `state` itself and end up in the blob.
        auto [metadata, state] = treesOf (stateOf (first));
        state.getChildWithName ("lfo_data_tree").removeAllChildren (nullptr);
        state.getChildWithName ("lfo_data_tree").appendChild (lfoChild ("control_drive", 3, 0.5), nullptr);
        // A default preset is serialised to get a complete metadata tree with an id of its own;
        // the properties set after it replace just the fields under test. That id is compared at
        // the end, so it must survive the save.
        metadata = Preset().serialize();
        metadata.setProperty ("preset_name", "Crunch", nullptr);
        metadata.setProperty ("preset_cat", "Drums", nullptr);
        metadata.setProperty ("preset_tags", juce::var (juce::Array<juce::var> { "a", "b" }), nullptr);
        metadata.setProperty ("preset_creator", "me", nullptr);
        restore (first, blobOf (metadata, state));
    }

    // Set after the restore above, which would otherwise overwrite them. They cover different
    // kinds of setting: a percentage, a choice by index, a switch and a negative gain.
    parameters.setValue ("control_drive", 80.0f);
    parameters.setValue ("flavour_reverb_tail", 9.0f);
    parameters.setValue ("thicken_solo", 1.0f);
    parameters.setValue ("output_gain", -7.5f);
    const auto saved = stateOf (first);

    ZavidaAudioProcessor second;
    restore (second, saved);

    // Goes through the whole parameter list rather than the four values set above, so a setting
    // that the restore disturbs by accident is caught as well.
    for (auto* parameter : first.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_FLOAT_EQ (second.getParameterManager().getValue (id), parameters.getValue (id)) << id;
    }

    const auto* lfo = second.getParameterManager().getLfoData ("control_drive");
    EXPECT_EQ (lfo->index.load(), 3);
    EXPECT_FLOAT_EQ (lfo->depth.load(), 0.5f);
    EXPECT_FLOAT_EQ (lfo->curve.load(), 0.25f);
    EXPECT_FLOAT_EQ (lfo->min.load(), 0.1f);
    EXPECT_FLOAT_EQ (lfo->max.load(), 0.9f);
    EXPECT_TRUE (lfo->useDepth.load());
    EXPECT_TRUE (lfo->inverted.load());

    const auto& preset = second.getPresetManager().getCurrentPreset();
    ASSERT_TRUE (preset.has_value());
    const auto& original = *first.getPresetManager().getCurrentPreset();
    EXPECT_EQ (preset->name, "Crunch");
    EXPECT_EQ (preset->category, "Drums");
    EXPECT_EQ (preset->tags, juce::StringArray ({ "a", "b" }));
    EXPECT_EQ (preset->creator, "me");
    EXPECT_EQ (preset->id, original.id);

    // and the bytes come back the same
    EXPECT_EQ (stateOf (second), saved);
}

TEST (SessionState, StoredNumbersThatAreNoSettingReadAsTheirDefaults)
{
    // what a damaged or foreign state may hold where an LFO record keeps its numbers
    const juce::var unusable[] { 5.13924e151, -1.0e300, std::numeric_limits<double>::infinity(),
                                 -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), "1e400" };

    for (const auto& value : unusable)
    {
        // (not through the framework's text of a number, which is undefined for NaN)
        SCOPED_TRACE (value.isString() ? value.toString().toStdString() : std::to_string (static_cast<double> (value)));
        // A new instance per value, so that nothing left by the previous round can influence the
        // result.
        ZavidaAudioProcessor processor;
        auto [metadata, state] = treesOf (stateOf (processor));
        auto record = lfoChild ("control_drive", 3, 0.5);

        for (const auto* name : { "lfo_data_index", "lfo_data_depth", "lfo_data_min", "lfo_data_max", "lfo_data_curve" })
            record.setProperty (name, value, nullptr);

        state.getChildWithName ("lfo_data_tree").removeAllChildren (nullptr);
        state.getChildWithName ("lfo_data_tree").appendChild (record, nullptr);
        restore (processor, blobOf (metadata, state));

        const auto* lfo = processor.getParameterManager().getLfoData ("control_drive");
        EXPECT_EQ (lfo->index.load(), -1);
        EXPECT_EQ (lfo->depth.load(), 0.0f);
        EXPECT_EQ (lfo->min.load(), 0.0f);
        // The fallback belongs to the field and is not a general zero: a maximum of 0 would leave
        // the range from minimum to maximum empty.
        EXPECT_EQ (lfo->max.load(), 1.0f);
        EXPECT_EQ (lfo->curve.load(), 0.0f);
    }

    // a whole number beyond what an index can be, and a number kept as text
    for (const auto& [stored, expected] : { std::pair { juce::var (3.0e9), -1 }, std::pair { juce::var ("2"), 2 } })
    {
        ZavidaAudioProcessor processor;
        auto [metadata, state] = treesOf (stateOf (processor));
        state.getChildWithName ("lfo_data_tree").removeAllChildren (nullptr);
        state.getChildWithName ("lfo_data_tree").appendChild (lfoChild ("control_drive", 3, 0.5).setProperty ("lfo_data_index", stored, nullptr),
                                                              nullptr);
        restore (processor, blobOf (metadata, state));
        EXPECT_EQ (processor.getParameterManager().getLfoData ("control_drive")->index.load(), expected) << stored.toString();
    }

    // a parameter's value no float can hold: the state is not put in place at all
    {
        ZavidaAudioProcessor processor;
        auto& parameters = processor.getParameterManager();
        // Both values are set before the blob is taken, so the blob starts out with 10 and 30 and
        // the edits below are its sole difference from the live state.
        parameters.setValue ("control_drive", 10.0f);
        parameters.setValue ("control_mix", 30.0f);
        auto [metadata, state] = treesOf (stateOf (processor));
        state.getChildWithProperty ("id", "control_drive").setProperty ("value", 1.0e300, nullptr);
        // This value is perfectly usable. That the mix still reads 30 afterwards shows that one
        // bad parameter rejects the state as a whole, not just its own entry.
        state.getChildWithProperty ("id", "control_mix").setProperty ("value", 60.0, nullptr);
        restore (processor, blobOf (metadata, state));
        EXPECT_FLOAT_EQ (parameters.getValue ("control_drive"), 10.0f);
        EXPECT_FLOAT_EQ (parameters.getValue ("control_mix"), 30.0f);
    }
}

TEST (SessionState, ListenersHearOfThePresetBeforeAnyValueChanges)
{
    ZavidaAudioProcessor source;
    source.getParameterManager().setValue ("control_drive", 90.0f);
    const auto blob = stateOf (source);

    // Starts from the default preset, where the drive is 50, while the blob carries 90. The two
    // numbers tell apart a listener called before the values change and one called after.
    ZavidaAudioProcessor target;
    PresetEvents events (target.getParameterManager());
    // Declared after the listener and thus destroyed before it.
    const auto registration = target.getPresetManager().addListener (events);
    restore (target, blob);

    // Exactly one call per restore, and the check has to come before the element is read.
    ASSERT_EQ (events.loaded.size(), 1u);
    EXPECT_EQ (events.loaded[0]->name, "Default Preset");
    EXPECT_FLOAT_EQ (events.driveWhenTold, 50.0f);
    EXPECT_FLOAT_EQ (target.getParameterManager().getValue ("control_drive"), 90.0f);
}

TEST (SessionState, BareStateTreesAreLegacyBlobsAndClearTheCurrentPreset)
{
    ZavidaAudioProcessor source;
    source.getParameterManager().setValue ("control_mix", 60.0f);
    // Drops the metadata half of a normal blob, leaving the bare state tree.
    const auto legacy = blobOf ({}, treesOf (stateOf (source)).second);

    ZavidaAudioProcessor target;
    PresetEvents events (target.getParameterManager());
    const auto registration = target.getPresetManager().addListener (events);
    restore (target, legacy);

    EXPECT_FLOAT_EQ (target.getParameterManager().getValue ("control_mix"), 60.0f);
    EXPECT_FALSE (target.getPresetManager().getCurrentPreset().has_value());
    ASSERT_EQ (events.loaded.size(), 1u);
    // Listeners are told even when the result is that there is no preset; they receive an empty
    // optional and must test it before use.
    EXPECT_FALSE (events.loaded[0].has_value());

    // with no current preset the next blob starts with an empty metadata tree ...
    const auto blob = stateOf (target);
    // Nineteen bytes in all: sixteen letters, the zero that ends the type name, a zero for the
    // property count and a zero for the child count. The stream writes a count of zero as a single
    // byte, which is why one character stands for each.
    const char emptyMetadata[] = "preset_data_tree\0\0"; // type, no properties, and the literal's own zero: no children
    ASSERT_GE (blob.getSize(), sizeof (emptyMetadata));
    EXPECT_EQ (std::memcmp (blob.getData(), emptyMetadata, sizeof (emptyMetadata)), 0);
    // Index 19 is the first byte after the empty tree, where the type name of the state tree
    // begins.
    EXPECT_EQ (static_cast<const char*> (blob.getData())[sizeof (emptyMetadata)], 'D'); // the state tree follows at once

    // ... which comes back as "No Preset" with an id of its own
    ZavidaAudioProcessor third, fourth;
    restore (third, blob);
    restore (fourth, blob);
    ASSERT_TRUE (third.getPresetManager().getCurrentPreset().has_value());
    EXPECT_EQ (third.getPresetManager().getCurrentPreset()->name, "No Preset");
    // Two restores of the same bytes give different ids, so the id is made during the restore and
    // does not come from the blob.
    EXPECT_NE (third.getPresetManager().getCurrentPreset()->id, fourth.getPresetManager().getCurrentPreset()->id);
    EXPECT_FLOAT_EQ (third.getParameterManager().getValue ("control_mix"), 60.0f);
}

TEST (SessionState, KeepsWhatItDoesNotKnowAndAcceptsAnyStateType)
{
    ZavidaAudioProcessor source;
    auto [metadata, state] = treesOf (stateOf (source));
    state.setProperty ("from_a_later_version", 7, nullptr);
    state.appendChild (juce::ValueTree ("Future_Thing", { { "keep", "me" } }), nullptr);
    // The entry for the drive stays in the tree with its id but without a value, which is a
    // different case from an entry that is absent altogether.
    state.getChildWithProperty ("id", "control_drive").removeProperty ("value", nullptr);

    ZavidaAudioProcessor target;
    // Neither the default nor the preset's value, so the 50 expected below can't be a leftover
    // from before the restore.
    target.getParameterManager().setValue ("control_drive", 12.0f);
    restore (target, blobOf (metadata, state));

    EXPECT_FLOAT_EQ (target.getParameterManager().getValue ("control_drive"), 50.0f); // no value: the default

    const auto saved = treesOf (stateOf (target)).second;
    // Unknown properties and children have to survive a load and a save, so that a session passed
    // through this build keeps them.
    EXPECT_EQ (static_cast<int> (saved["from_a_later_version"]), 7);
    EXPECT_EQ (saved.getChildWithName ("Future_Thing")["keep"].toString(), "me");
    EXPECT_TRUE (saved.getChildWithName ("Curr_Preset").isValid());

    // The type of a tree is fixed when it is created, so a differently named state needs a new
    // tree. The children are copied, not shared, which keeps the edit to `other` out of `state`.
    juce::ValueTree other ("Other_state");
    other.copyPropertiesAndChildrenFrom (state, nullptr);
    other.getChildWithProperty ("id", "mix").setProperty ("value", 40.0, nullptr);
    restore (target, blobOf (metadata, other));

    // The restored tree's type is taken over as it is; the name of the root is no condition for
    // loading.
    EXPECT_EQ (target.getParameterManager().getState().getType().toString(), "Other_state");
    EXPECT_FLOAT_EQ (target.getParameterManager().getValue ("mix"), 40.0f);
}

TEST (SessionState, DamagedBlobsLeaveEverythingAsItWas)
{
    ZavidaAudioProcessor source;
    source.getParameterManager().setValue ("control_drive", 80.0f);
    const auto blob = stateOf (source);

    ZavidaAudioProcessor target;
    target.getParameterManager().setValue ("control_drive", 10.0f);
    // Taken before the damaged blobs go in and compared as bytes at the end, so it covers the LFO
    // records and preset metadata as well as the values.
    const auto before = stateOf (target);

    PresetEvents events (target.getParameterManager());
    const auto registration = target.getPresetManager().addListener (events);

    // every cut of the blob, including one that keeps the metadata whole
    for (size_t length = 0; length < blob.getSize(); ++length)
        target.setStateInformation (blob.getData(), static_cast<int> (length));

    // Unlike the cuts above, this blob keeps its full length, so the damage can be found only by
    // parsing to the very end.
    auto flipped = blob;
    flipped[blob.getSize() - 1] = 0x01; // the last child count now announces a byte that is not there
    restore (target, flipped);
    // A null pointer with a positive size, then a good pointer with a negative one. The second
    // would become a huge length if it were converted to an unsigned size unchecked.
    target.setStateInformation (nullptr, 100);
    target.setStateInformation (blob.getData(), -5);

    // No listener may hear of a preset whose state then turns out to be unreadable, so the entire
    // blob must be checked before anyone is told.
    EXPECT_TRUE (events.loaded.empty());
    EXPECT_EQ (stateOf (target), before);
    EXPECT_FLOAT_EQ (target.getParameterManager().getValue ("control_drive"), 10.0f);
}

//==============================================================================
namespace
{
    /** A manager over a few declarations of our own, one of them kept by presets and
        one hidden from the host. */
    class PresetLoadRules : public ::testing::Test
    {
    protected:
        PresetLoadRules()
        {
            // The flags are set through the returned reference, so they must be in place before
            // the declarations are copied into the list for the manager.
            declare ("gain", 0.0f);
            declare ("kept", 0.5f).restoredByPresets = false;
            declare ("secret", 0.25f).isHostParameter = false;

            juce::Array<ParamData> list;

            for (auto& d : declarations)
                list.add (d);

            manager.initialise (processor, list, "Test_state");
        }

        ParamData& declare (const juce::String& id, float defaultValue)
        {
            // A deque keeps references to its elements valid when more are added at the end; with
            // a vector, a later declaration could leave the returned reference dangling.
            auto& d = declarations.emplace_back();
            d.id = id;
            d.name = id;
            d.range = { 0.0f, 1.0f };
            d.defaultValue = defaultValue;
            // The id is captured by value because the argument is gone when the callback runs. The
            // log holds the calls of all parameters in one sequence.
            d.callback = [this, id] (float value) { callbacks.push_back ({ id, value }); };
            return d;
        }

        // Stands in for one audio block: pending changes are processed on a thread other than the
        // test's. The join makes the call complete before the test goes on, so `callbacks` can be
        // read and cleared without a lock.
        void runBlock()
        {
            std::thread audio ([this] { manager.processPendingChanges(); });
            audio.join();
        }

        bool loadPresetState (const juce::ValueTree& tree)
        {
            juce::MemoryOutputStream out;
            tree.writeToStream (out);
            return manager.loadPresetState (out.getData(), static_cast<int> (out.getDataSize()));
        }

        juce::ValueTree presetTree (float value) const
        {
            juce::ValueTree tree ("Test_state");

            // The three entries get the same value, so any difference after a load comes from the
            // flags of the declarations.
            for (const auto* id : { "gain", "kept", "secret" })
                tree.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);

            return tree;
        }

        // Members are destroyed in reverse order, so the processor and the declarations outlive
        // the manager that was initialised with them. Keep them above it.
        BareProcessor processor;
        std::deque<ParamData> declarations;
        ParameterManager manager;
        std::vector<std::pair<juce::String, float>> callbacks;
    };
}

TEST_F (PresetLoadRules, PresetsLeaveKeptParametersAndBlobsDoNot)
{
    manager.setValue ("kept", 0.7f);
    runBlock(); // the audio thread records the value a preset load returns to

    ASSERT_TRUE (loadPresetState (presetTree (0.9f)));
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 0.9f);
    // 0.7 is the value set by hand; the tree offered 0.9 and the declared default is 0.5, so
    // neither of those was taken.
    EXPECT_FLOAT_EQ (manager.getValue ("kept"), 0.7f);
    EXPECT_FLOAT_EQ (manager.getValue ("secret"), 0.9f); // hidden, stored like a host parameter
    EXPECT_FALSE (manager.isPresetLoading());

    // a state blob's restore puts every value in place
    manager.getValueTreeState()->replaceState (presetTree (0.2f));
    // Replacing the state directly does not go through the preset load, so the exemption for kept
    // parameters does not apply.
    EXPECT_FLOAT_EQ (manager.getValue ("kept"), 0.2f);
}

TEST_F (PresetLoadRules, UnreadableStateChangesNothing)
{
    manager.setValue ("gain", 0.3f);
    // getState gives a handle to the live tree, so without a deep copy the comparison at the end
    // would set the tree against itself.
    const auto before = manager.getState().createCopy();

    juce::MemoryOutputStream out;
    presetTree (0.9f).writeToStream (out);

    // One byte short of a valid tree, then text that is no tree, then no data. The load has to
    // report failure for all three as well as leave the state alone.
    EXPECT_FALSE (manager.loadPresetState (out.getData(), static_cast<int> (out.getDataSize()) - 1));
    EXPECT_FALSE (manager.loadPresetState ("garbage", 7));
    EXPECT_FALSE (manager.loadPresetState (nullptr, 0));
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 0.3f);
    EXPECT_TRUE (manager.getState().isEquivalentTo (before));
}

TEST_F (PresetLoadRules, LfoRecordsRoundTripAndARemovedAssignmentRunsTheCallbackOnce)
{
    struct LfoEars : ParameterManager::Listener
    {
        void parameterChanged (const juce::String&, float) override {}
        void lfoChanged (const juce::String& id, const zavida::LfoData& data) override { heard.emplace_back (id, data.index.load()); }
        std::vector<std::pair<juce::String, int>> heard;
    } ears;

    manager.addParameterListener ("gain", &ears);
    // Writes the records into the state tree, where the checks below read them. Three children are
    // expected, so the parameter hidden from the host has a record as well.
    manager.saveLfoData();

    const auto lfoTree = manager.getState().getChildWithName ("lfo_data_tree");
    ASSERT_EQ (lfoTree.getNumChildren(), 3);

    for (const auto& child : lfoTree)
    {
        EXPECT_EQ (static_cast<int> (child["lfo_data_index"]), -1);
        EXPECT_EQ (static_cast<double> (child["lfo_data_depth"]), 0.0);
        EXPECT_EQ (static_cast<double> (child["lfo_data_min"]), 0.0);
        EXPECT_EQ (static_cast<double> (child["lfo_data_max"]), 1.0);
        EXPECT_EQ (static_cast<double> (child["lfo_data_curve"]), 0.0);
        // True in a record that no restore has touched, in contrast to the false that a restore
        // gives when the field is missing.
        EXPECT_TRUE (static_cast<bool> (child["lfo_data_use_depth"]));
        EXPECT_FALSE (static_cast<bool> (child["lfo_data_inverted"]));
    }

    // Lets the pending changes of the setup run and discards their calls, so they can't be counted
    // later.
    runBlock();
    callbacks.clear();

    auto tree = presetTree (0.5f);
    juce::ValueTree lfo ("lfo_data_tree");
    lfo.appendChild (lfoChild ("gain", 2, 0.5), nullptr);
    // A record for an unknown parameter, and below it one that names no parameter. Neither may
    // make the load fail or disturb the record of "gain".
    lfo.appendChild (lfoChild ("nobody", 1, 0.5), nullptr);
    lfo.appendChild (juce::ValueTree ("lfo_data_child", { { "lfo_data_index", 4 } }), nullptr);
    tree.appendChild (lfo, nullptr);
    ASSERT_TRUE (loadPresetState (tree));
    EXPECT_EQ (manager.getLfoData ("gain")->index.load(), 2);
    EXPECT_EQ (ears.heard.size(), 2u); // both restores of a preset load tell the listeners

    runBlock();
    callbacks.clear();

    // the assignment goes away: the record takes the missing fields' defaults and the
    // parameter's callback runs again, once
    lfo.removeAllChildren (nullptr);
    // `lfo` is still the node inside `tree`, so this edit is in the copy handed over on the next
    // line. The gain stays at 0.5, the value already loaded, so a callback for it can come only
    // from the assignment going away.
    lfo.appendChild (juce::ValueTree ("lfo_data_child", { { "lfo_data_index", -1 }, { "lfo_data_param", "gain" } }), nullptr);
    manager.getValueTreeState()->replaceState (tree.createCopy());
    // Replacing the state brings in the tree; this call then carries its LFO children into the
    // live records.
    manager.restoreLfoData();
    runBlock();

    const auto* record = manager.getLfoData ("gain");
    EXPECT_EQ (record->index.load(), -1);
    EXPECT_FALSE (record->useDepth.load());
    // The previous record had inverted and use-depth set and a maximum of 0.9, so these three show
    // that missing fields are reset and not left as they were.
    EXPECT_FALSE (record->inverted.load());
    EXPECT_EQ (record->max.load(), 1.0f);
    EXPECT_EQ (std::count_if (callbacks.begin(), callbacks.end(), [] (const auto& c) { return c.first == "gain"; }), 1);
    // The manager belongs to the fixture and outlives `ears`, which is local to this test, so the
    // pointer has to be taken back before the function returns.
    manager.removeParameterListener ("gain", &ears);
}

TEST (SessionState, AStateFromBeforeTheQualityParameterLoadsNormalAndNoDelay)
{
    ZavidaAudioProcessor source;
    auto [metadata, state] = treesOf (stateOf (source));
    // Takes out the entire entry, as in a session saved when the parameter did not exist, not
    // merely its value.
    state.removeChild (state.getChildWithProperty ("id", "quality"), nullptr);
    ASSERT_FALSE (state.getChildWithProperty ("id", "quality").isValid());

    // an instance that was at Ultra takes the older session as it sounded then
    ZavidaAudioProcessor target;
    target.prepareToPlay (48000.0, 256);
    target.getParameterManager().setValue ("quality", 2.0f);
    // Gives messages queued by the change 50 ms to be delivered before the latency is read; the
    // same wait follows the restore.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // Makes sure there is a delay to lose, since otherwise the zero expected at the end would hold
    // without the restore doing anything.
    ASSERT_GT (target.getLatencySamples(), 0);

    restore (target, blobOf (metadata, state));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    // An absent entry has to put the parameter back to its default, 0; leaving it alone would keep
    // the 2 and the delay that comes with it.
    EXPECT_EQ (target.getParameterManager().getValue ("quality"), 0.0f);
    EXPECT_EQ (target.getLatencySamples(), 0);
    target.releaseResources();
}
} // namespace session_state_tests
