// The preset stream byte for byte: the metadata record, the embedded default preset
// and its resource table, and the strict reader every stream goes through.
#include <BinaryData.h>
#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace preset_format_tests
{
using zavida::CompleteTreeReader;
using zavida::Preset;
using zavida::PresetDataFlags;
using zavida::PresetManager;

namespace
{
    /** Bytes written out by hand: strings get their zero, numbers become single bytes. */
    struct Bytes
    {
        // The extra one copies the terminating zero along with the text.
        Bytes& text (const char* s)
        {
            data.insert (data.end(), s, s + std::strlen (s) + 1);
            return *this;
        }

        // Values of 0x80 and above become the char with the same bits, so bytes can be written as
        // they appear in the stream.
        Bytes& raw (std::initializer_list<int> values)
        {
            for (auto v : values)
                data.push_back (static_cast<char> (v));

            return *this;
        }

        /** A string var: 0x01, its length, marker 5, the text and its zero. */
        Bytes& stringVar (const char* s)
        {
            // The length counts the marker, the text and its zero. For a text of 14 characters
            // that is 16.
            return raw ({ 0x01, static_cast<int> (std::strlen (s) + 2), 0x05 }).text (s);
        }

        std::vector<char> data;
    };

    juce::MemoryBlock bytesOf (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream out (block, false);
        tree.writeToStream (out);
        return block;
    }

    // Bytes left over after the tree give an invalid tree, so a caller's isValid check also covers
    // trailing data.
    juce::ValueTree readWhole (const void* data, size_t size)
    {
        size_t used = 0;
        auto tree = CompleteTreeReader::read (data, size, used);
        return used == size ? tree : juce::ValueTree();
    }

    juce::ValueTree defaultPresetStateTree()
    {
        juce::MemoryInputStream input (BinaryData::Default_Preset_zere, static_cast<size_t> (BinaryData::Default_Preset_zereSize), false);
        // Reading the metadata leaves the stream where the state tree starts. The check is not a
        // fatal one because those cannot be used in a function that returns a value.
        EXPECT_TRUE (PresetManager::getPresetFromStream (&input).has_value());
        const auto start = static_cast<size_t> (input.getPosition());
        return readWhole (BinaryData::Default_Preset_zere + start, static_cast<size_t> (BinaryData::Default_Preset_zereSize) - start);
    }
}

TEST (DefaultPresetResource, StartsWithTheMetadataTreeOfTheWorkedExample)
{
    ASSERT_EQ (BinaryData::Default_Preset_zereSize, 4782);

    // Every string here includes its zero. The parts add up as 17 for the type, 2 for the property
    // count, 30, 22, 16, 19 and 46 for the five properties and 1 for the child count: 153 bytes.
    auto expected = Bytes()
        .text ("preset_data_tree").raw ({ 0x01, 0x05 })
        .text ("preset_name").stringVar ("Default Preset")
        .text ("preset_cat").stringVar ("Factory")
        .text ("preset_tags").raw ({ 0x01, 0x02, 0x07, 0x00 })
        .text ("preset_creator").raw ({ 0x01, 0x02, 0x05, 0x00 })
        .text ("preset_id").stringVar ("049fa71d4a9048419e1115e854f9d50e")
        .raw ({ 0x00 });

    // Checks the handwritten record itself, since 153 is the offset at which other tests expect
    // the state tree.
    ASSERT_EQ (expected.data.size(), 153u);

    // The state tree follows with nothing in between. Its one property is a double of length 9,
    // the marker and eight little-endian bytes for 1.0, and 0x21 announces the 33 children counted
    // in the next test.
    expected.text ("Dazeduv_state").raw ({ 0x01, 0x01 })
        .text ("scale_fac_id").raw ({ 0x01, 0x09, 0x04, 0, 0, 0, 0, 0, 0, 0xf0, 0x3f })
        .raw ({ 0x01, 0x21 });

    // Compares only as far as the handwritten bytes go; the rest of the resource is checked
    // through its tree.
    EXPECT_EQ (std::memcmp (BinaryData::Default_Preset_zere, expected.data.data(), expected.data.size()), 0);

    // the table leaves a zero byte after every resource
    EXPECT_EQ (BinaryData::Default_Preset_zere[BinaryData::Default_Preset_zereSize], 0);
}

TEST (DefaultPresetResource, HoldsTheFactoryStateTree)
{
    const auto state = defaultPresetStateTree();
    ASSERT_TRUE (state.isValid());
    EXPECT_EQ (state.getType().toString(), "Dazeduv_state");
    ASSERT_EQ (state.getNumProperties(), 1);
    EXPECT_TRUE (state["scale_fac_id"].isDouble());
    EXPECT_EQ (static_cast<double> (state["scale_fac_id"]), 1.0);
    ASSERT_EQ (state.getNumChildren(), 33);

    // Rows are in the order of the children, so row i describes child i. The value of
    // control_hicut is 20000 less 1/512, the closest float below 20000, which the stored double
    // reproduces exactly.
    const std::pair<const char*, double> params[] {
        { "control_chop", 75.0 }, { "control_drive", 50.0 }, { "control_drive_type", 1.0 }, { "control_gain", 0.0 },
        { "control_hicut", 19999.998046875 }, { "control_locut", 20.0 }, { "control_mix", 25.0 }, { "control_power", 1.0 },
        { "control_release", 30.0 }, { "flavour_delay_blend", 35.0 }, { "flavour_delay_repeats", 25.0 },
        { "flavour_delay_repeats_type", 1.0 }, { "flavour_detune", 35.0 }, { "flavour_duck", 25.0 }, { "flavour_gain", 0.0 },
        { "flavour_power", 1.0 }, { "flavour_reverb_tail", 4.0 }, { "flavour_tilt", 0.0 }, { "host_bypass", 0.0 },
        { "output_gain", 0.0 }, { "power", 1.0 }, { "safety_limiter", 1.0 }, { "thicken_diffuse", 25.0 },
        { "thicken_gain", 0.0 }, { "thicken_power", 1.0 }, { "thicken_solo", 0.0 }, { "thicken_spread", 50.0 },
        { "thicken_tone", 50.0 }, { "thicken_width", 100.0 },
    };

    // Covers children 0 to 28. The remaining four are checked one by one below: 29 is the preset
    // entry, 30 and 31 are parameters without a value, and 32 holds the modulation list.
    for (int i = 0; i < 29; ++i)
    {
        const auto child = state.getChild (i);
        SCOPED_TRACE (params[i].first);
        EXPECT_EQ (child.getType().toString(), "PARAM");
        // The property count comes first so that an extra or missing property is reported before
        // the values are compared.
        ASSERT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ (child.getPropertyName (0).toString(), "id");
        EXPECT_EQ (child["id"].toString(), params[i].first);
        EXPECT_TRUE (child["value"].isDouble());
        EXPECT_EQ (static_cast<double> (child["value"]), params[i].second);
    }

    const auto current = state.getChild (29);
    EXPECT_EQ (current.getType().toString(), "Curr_Preset");
    ASSERT_EQ (current.getNumProperties(), 2);
    EXPECT_EQ (current.getPropertyName (0).toString(), "Curr_File");
    // an absolute path on the system that wrote the resource
    EXPECT_TRUE (current["Curr_File"].toString().startsWithChar ('/')) << current["Curr_File"].toString();
    EXPECT_EQ (current["Curr_Cat"].toString(), "User");

    for (const auto& [index, id] : { std::pair (30, "input_gain"), std::pair (31, "mix") })
    {
        const auto child = state.getChild (index);
        EXPECT_EQ (child.getType().toString(), "PARAM");
        // These two carry an id and no value property, unlike the 29 entries before them.
        EXPECT_EQ (child.getNumProperties(), 1);
        EXPECT_EQ (child["id"].toString(), id);
    }

    // The 29 parameters of the table above plus input_gain and mix, 31 in all. The order is not
    // alphabetical and is part of what is checked.
    const char* lfoOrder[] { "control_mix", "thicken_solo", "control_drive", "control_chop", "control_drive_type",
                             "control_locut", "flavour_power", "control_gain", "control_power", "flavour_reverb_tail",
                             "control_hicut", "flavour_duck", "control_release", "power", "flavour_delay_repeats_type",
                             "flavour_delay_blend", "flavour_delay_repeats", "output_gain", "flavour_tilt",
                             "flavour_detune", "thicken_width", "flavour_gain", "host_bypass", "input_gain", "mix",
                             "safety_limiter", "thicken_diffuse", "thicken_gain", "thicken_power", "thicken_spread",
                             "thicken_tone" };

    const auto lfo = state.getChild (32);
    EXPECT_EQ (lfo.getType().toString(), "lfo_data_tree");
    EXPECT_EQ (lfo.getNumProperties(), 0);
    ASSERT_EQ (lfo.getNumChildren(), 31);

    for (int i = 0; i < 31; ++i)
    {
        const auto child = lfo.getChild (i);
        SCOPED_TRACE (lfoOrder[i]);
        EXPECT_EQ (child.getType().toString(), "lfo_data_child");
        ASSERT_EQ (child.getNumProperties(), 3);
        EXPECT_EQ (child.getPropertyName (0).toString(), "lfo_data_index");
        EXPECT_TRUE (child["lfo_data_index"].isInt());
        // Each entry has index -1 and depth 0, with the index stored as an int and the depth as a
        // double. The type checks matter because a conversion would hide a different stored type.
        EXPECT_EQ (static_cast<int> (child["lfo_data_index"]), -1);
        EXPECT_TRUE (child["lfo_data_depth"].isDouble());
        EXPECT_EQ (static_cast<double> (child["lfo_data_depth"]), 0.0);
        EXPECT_EQ (child["lfo_data_param"].toString(), lfoOrder[i]);
    }

    // the stored bytes are exactly what the framework writes for this tree
    const auto rewritten = bytesOf (state);
    EXPECT_EQ (std::memcmp (rewritten.getData(), BinaryData::Default_Preset_zere + 153, rewritten.getSize()), 0);
    // 4782 - 153 = 4629 bytes, so the state tree reaches exactly to the end of the resource.
    EXPECT_EQ (rewritten.getSize(), 4782u - 153u);
}

TEST (DefaultPresetResource, ReadsAsTheFactoryPreset)
{
    juce::MemoryInputStream input (BinaryData::Default_Preset_zere, static_cast<size_t> (BinaryData::Default_Preset_zereSize), false);
    const auto preset = PresetManager::getPresetFromStream (&input);

    ASSERT_TRUE (preset.has_value());
    EXPECT_EQ (preset->name, "Default Preset");
    EXPECT_EQ (preset->name, zedavez::Constants::DEF_PRESET_NAME);
    EXPECT_EQ (preset->category, "Factory");
    EXPECT_TRUE (preset->tags.isEmpty());
    EXPECT_EQ (preset->creator, "");
    EXPECT_EQ (preset->id.toString(), "049fa71d4a9048419e1115e854f9d50e");
    // The reader must stop at the end of the metadata, because whoever reads the state goes on
    // from this position.
    EXPECT_EQ (input.getPosition(), 153);
}

TEST (ResourceTable, LooksUpNamesByHashAndOriginalNamesExactly)
{
    // Starts at -1 so that the 0 expected after a failed lookup must have been written by the
    // lookup.
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("Default_Preset_zere", size), BinaryData::Default_Preset_zere);
    EXPECT_EQ (size, 4782);

    // The original file name is not a lookup name, and letter case counts.
    for (const char* unknown : { "Default Preset.zere", "", "default_preset_zere" })
    {
        size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (unknown, size), nullptr) << unknown;
        EXPECT_EQ (size, 0) << unknown;
    }

    size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    // the default preset comes first; the editor's artwork and font follow it
    ASSERT_GE (BinaryData::namedResourceListSize, 1);
    // The two tables are parallel: the same index gives the lookup name and the original file
    // name.
    EXPECT_STREQ (BinaryData::namedResourceList[0], "Default_Preset_zere");
    EXPECT_STREQ (BinaryData::originalFilenames[0], "Default Preset.zere");
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("Default_Preset_zere"), "Default Preset.zere");
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("default_preset_zere"), nullptr);
}

TEST (PresetRecord, SerialisesEmptyTagsAndCreatorAsTheFormatWants)
{
    Preset preset;
    preset.name = "A";
    preset.category = "User";
    // A fixed id makes the expected bytes predictable.
    preset.id = juce::Uuid ("00112233445566778899aabbccddeeff");

    // Empty tags and an empty creator are written, not left out, so the property count stays 5.
    // The tags become an array marker with a count of 0, the creator a string marker followed
    // directly by its zero.
    const auto expected = Bytes()
        .text ("preset_data_tree").raw ({ 0x01, 0x05 })
        .text ("preset_name").stringVar ("A")
        .text ("preset_cat").stringVar ("User")
        .text ("preset_tags").raw ({ 0x01, 0x02, 0x07, 0x00 })
        .text ("preset_creator").raw ({ 0x01, 0x02, 0x05, 0x00 })
        .text ("preset_id").stringVar ("00112233445566778899aabbccddeeff")
        .raw ({ 0x00 })
        .data;

    const auto written = bytesOf (preset.serialize());
    // Fatal on a size mismatch, so that the comparison below never reads past the shorter of the
    // two.
    ASSERT_EQ (written.getSize(), expected.size());
    EXPECT_EQ (std::memcmp (written.getData(), expected.data(), expected.size()), 0);
}

// Name, category, tags, creator and id must survive the way through the tree, with the tags in
// order and their letter case kept.
TEST (PresetRecord, RoundTripsThroughItsMetadataTree)
{
    Preset preset;
    preset.name = "Grit";
    preset.category = "Drums";
    preset.tags = { "Loud", "dark" };
    preset.creator = "someone";
    preset.source = juce::File ("/somewhere/Grit.zere");

    const auto tree = preset.serialize();
    EXPECT_EQ (tree.getNumChildren(), 0);

    const Preset read (tree);
    EXPECT_EQ (read.name, "Grit");
    EXPECT_EQ (read.category, "Drums");
    EXPECT_EQ (read.tags, juce::StringArray ({ "Loud", "dark" }));
    EXPECT_EQ (read.creator, "someone");
    EXPECT_EQ (read.id, preset.id);
    // std::get throws if the source holds another alternative, so this also checks that a preset
    // read back holds a file, if an empty one.
    EXPECT_EQ (std::get<juce::File> (read.source), juce::File()); // the source is not stored
}

TEST (PresetRecord, ReadsIdsTheWayTheIdTypeReadsText)
{
    const auto full = juce::Uuid ("049fa71d4a9048419e1115e854f9d50e");

    // Dashes and letter case make no difference. Short text fills the id from the front and leaves
    // the rest zero: 049fa7 gives three bytes and thirteen zero bytes.
    const struct { juce::var stored; juce::String expected; } cases[] {
        { "049fa71d-4a90-4841-9e11-15e854f9d50e", full.toString() },
        { "049FA71D4A9048419E1115E854F9D50E", full.toString() },
        { "049fa7", "049fa700000000000000000000000000" },
        { "049fa71", "049fa700000000000000000000000000" }, // an odd last digit is dropped
        { juce::var(), "00000000000000000000000000000000" },
    };

    for (const auto& c : cases)
    {
        // The name has to be present, since a record without one gets a fresh id and its stored id
        // is ignored.
        juce::ValueTree tree ("preset_data_tree", { { "preset_name", "x" } });

        // The void case means the property is absent altogether, not present with an empty value.
        if (! c.stored.isVoid())
            tree.setProperty ("preset_id", c.stored, nullptr);

        EXPECT_EQ (Preset (tree).id.toString(), c.expected) << c.stored.toString();
    }
}

// The category and id of the unnamed record are dropped although both are stored. The two ids
// differ from each other, so the replacement is made anew each time and is not a constant.
TEST (PresetRecord, WithoutANameIsNoPresetWithAFreshIdAndNothingElse)
{
    const juce::ValueTree unnamed ("preset_data_tree", { { "preset_cat", "Drums" }, { "preset_id", "049fa71d4a9048419e1115e854f9d50e" } });
    const Preset a (unnamed), b (juce::ValueTree ("preset_data_tree"));

    EXPECT_EQ (a.name, "No Preset");
    EXPECT_EQ (a.category, "");
    EXPECT_NE (a.id.toString(), "049fa71d4a9048419e1115e854f9d50e");
    EXPECT_FALSE (a.id.isNull());
    EXPECT_EQ (b.name, "No Preset");
    EXPECT_NE (a.id, b.id);

    // tags that are not an array give no tags
    const Preset odd (juce::ValueTree ("preset_data_tree", { { "preset_name", "n" }, { "preset_tags", "solo" } }));
    EXPECT_TRUE (odd.tags.isEmpty());
}

// Equal names are equivalent in both directions, so a sorted list does not settle the order of
// presets that share a name. Zed comes before alpha because Z is 0x5a and a is 0x61.
TEST (PresetRecord, OrdersByNameAloneCodePointByCodePoint)
{
    Preset a, b;
    a.name = "Same";
    b.name = "Same";
    EXPECT_FALSE (a < b);
    EXPECT_FALSE (b < a);

    a.name = "Zed";
    b.name = "alpha"; // upper case sorts before lower case
    EXPECT_TRUE (a < b);
    EXPECT_FALSE (b < a);
}

// Covers reading a field through its flag and matching a value against it. The type held by the
// result depends on the flag: a string, a string list or an id.
TEST (PresetRecord, GivesAndMatchesEachField)
{
    Preset p;
    p.name = "Grit";
    p.category = "Drums";
    p.tags = { "Loud", "dark" };
    p.creator = "me";
    const auto idText = p.id.toString();

    EXPECT_EQ (std::get<juce::String> (p.getDataForType (PresetDataFlags::name)), "Grit");
    EXPECT_EQ (std::get<juce::String> (p.getDataForType (PresetDataFlags::category)), "Drums");
    EXPECT_EQ (std::get<juce::String> (p.getDataForType (PresetDataFlags::creator)), "me");
    EXPECT_EQ (std::get<juce::StringArray> (p.getDataForType (PresetDataFlags::tags)), p.tags);
    EXPECT_EQ (std::get<juce::Uuid> (p.getDataForType (PresetDataFlags::id)), p.id);
    // No single field answers to this flag, so an empty string comes back; when matching, the same
    // flag searches the fields.
    EXPECT_EQ (std::get<juce::String> (p.getDataForType (PresetDataFlags::any)), "");

    using S = juce::String;
    using A = juce::StringArray;
    // A flag value that selects no field; neither a string nor a list matches under it, even with
    // the right name inside.
    const auto other = static_cast<PresetDataFlags> (3);

    // Strings must match exactly, letter case included. A list matches when one of its elements
    // does, so x and Grit together match the name. An id object matches under the id flag alone
    // and not under any, whereas the id as text matches under both.
    const struct { PresetDataFlags flag; zavida::PresetData value; bool matches; } cases[] {
        { PresetDataFlags::name, S ("Grit"), true },
        { PresetDataFlags::name, S ("grit"), false },
        { PresetDataFlags::name, A ({ "x", "Grit" }), true },
        { PresetDataFlags::name, p.id, false },
        { PresetDataFlags::category, S ("Drums"), true },
        { PresetDataFlags::creator, A ({ "you" }), false },
        { PresetDataFlags::tags, S ("Loud"), true },
        { PresetDataFlags::tags, S ("loud"), false },
        { PresetDataFlags::tags, A ({ "quiet", "dark" }), true },
        { PresetDataFlags::tags, A ({ "Dark" }), false },
        { PresetDataFlags::id, S (idText), true },
        { PresetDataFlags::id, A ({ idText }), true },
        { PresetDataFlags::id, p.id, true },
        { PresetDataFlags::id, juce::Uuid(), false },
        { PresetDataFlags::any, S ("me"), true },
        { PresetDataFlags::any, S ("dark"), true },
        { PresetDataFlags::any, S (idText), true },
        { PresetDataFlags::any, S ("nothing"), false },
        { PresetDataFlags::any, A ({ "nothing", "Drums" }), true },
        { PresetDataFlags::any, p.id, false },
        { other, S ("Grit"), false },
        { other, A ({ "Grit" }), false },
    };

    // The index goes into the message because the rows have no names of their own.
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (p.matchesData (cases[i].flag, cases[i].value), cases[i].matches) << "case " << i;
}

// A null stream, an empty stream and a tree of another type give no preset, and none of them is an
// error for the caller to catch.
TEST (PresetStream, ReadsOnlyAMetadataTreeAndStopsAtItsEnd)
{
    EXPECT_FALSE (PresetManager::getPresetFromStream (nullptr).has_value());

    const auto notMetadata = bytesOf (juce::ValueTree ("Dazeduv_state", { { "x", 1 } }));
    juce::MemoryInputStream foreign (notMetadata, false);
    EXPECT_FALSE (PresetManager::getPresetFromStream (&foreign).has_value());

    juce::MemoryInputStream empty (nullptr, 0, false);
    EXPECT_FALSE (PresetManager::getPresetFromStream (&empty).has_value());

    Preset p;
    p.name = "N";
    auto stream = bytesOf (p.serialize());
    const auto metadataLength = stream.getSize();
    // Stands in for the state that follows the metadata in a preset stream. These 8 bytes are not
    // a tree, so the reader would fail if it tried to go on into them.
    stream.append ("trailing", 8);

    juce::MemoryInputStream input (stream, false);
    const auto read = PresetManager::getPresetFromStream (&input);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->name, "N");
    // The position must be the length noted before the extra bytes were added, not the end of the
    // stream.
    EXPECT_EQ (static_cast<size_t> (input.getPosition()), metadataLength);
}

TEST (CompleteTreeReader, AcceptsWholeTreesOnly)
{
    const auto whole = juce::MemoryBlock (BinaryData::Default_Preset_zere + 153, 4782 - 153);

    size_t used = 0;
    ASSERT_TRUE (CompleteTreeReader::read (whole.getData(), whole.getSize(), used).isValid());
    EXPECT_EQ (used, whole.getSize());

    // Cuts the tree at every length from 0 to one byte short of whole. Each prefix must be
    // refused, so no cut can pass for a smaller complete tree.
    for (size_t length = 0; length < whole.getSize(); ++length)
        ASSERT_FALSE (CompleteTreeReader::measure (whole.getData(), length).has_value()) << "cut at " << length;

    // bytes after the tree are not the tree's business
    auto longer = whole;
    longer.append ("\x01\x02\x03", 3);
    EXPECT_TRUE (CompleteTreeReader::read (longer.getData(), longer.getSize(), used).isValid());
    // The count covers the tree without the three added bytes, which lets a caller find what
    // follows it.
    EXPECT_EQ (used, whole.getSize());
}

TEST (CompleteTreeReader, RefusesTextThatIsNotUtf8)
{
    // found by fuzzing: the framework's text functions walk malformed UTF-8 past the end
    // of the text, so a tree carrying it anywhere is refused
    const auto treeBytes = [] (const char* value)
    {
        // The type, the property name and the value each offer a distinct run of three letters,
        // which the loop below looks up and overwrites.
        juce::ValueTree tree ("PARAM");
        tree.setProperty ("idd", juce::String::fromUTF8 (value), nullptr);
        juce::MemoryOutputStream bytes;
        tree.writeToStream (bytes);
        return bytes.getMemoryBlock();
    };

    const auto isRead = [] (const juce::MemoryBlock& bytes)
    {
        size_t used = 0;
        return CompleteTreeReader::read (bytes.getData(), bytes.getSize(), used).isValid();
    };

    // Well-formed sequences of two and three bytes are accepted, so the refusals below are not a
    // ban on non-ASCII text.
    EXPECT_TRUE (isRead (treeBytes ("caf\xc3\xa9 \xe2\x82\xac")));

    // lead bytes whose continuations are missing, a stray continuation byte and over-long
    // forms (which the framework's copies write past their end), put in place of the type,
    // a property's name and a string value
    for (const auto* bad : { "x\xe2\x82", "\x80xy", "\xf0\x9fx", "\xc0\xafx", "\xe0\x83\x83" })
    {
        for (const auto* at : { "PAR", "idd", "vvv" })
        {
            auto bytes = treeBytes ("vvv");
            auto* data = static_cast<char*> (bytes.getData());
            auto* found = std::search (data, data + bytes.getSize(), at, at + 3);
            // Fatal, because the copy below would otherwise write past the end of the block.
            ASSERT_NE (found, data + bytes.getSize());
            std::memcpy (found, bad, 3);
            EXPECT_FALSE (isRead (bytes)) << "in place of " << at;
        }
    }
}

TEST (CompleteTreeReader, RefusesDamagedCountsAndDeepNestingWithoutTrustingThem)
{
    // each case is a complete stream for the framework's reader, which would loop,
    // allocate for billions of entries, lose its place or overflow the stack
    const std::vector<std::pair<const char*, std::vector<char>>> cases {
        { "property count 2^31-1", Bytes().text ("t").raw ({ 0x04, 0xff, 0xff, 0xff, 0x7f }).data },
        { "child count 2^31-1", Bytes().text ("t").raw ({ 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f }).data },
        { "negative child count", Bytes().text ("t").raw ({ 0x00, 0x81, 0x05 }).data },
        { "count of five bytes", Bytes().text ("t").raw ({ 0x05, 1, 0, 0, 0, 0, 0x00 }).data },
        { "array of 2^31-1 elements", Bytes().text ("t").raw ({ 0x01, 0x01 }).text ("p").raw ({ 0x01, 0x06, 0x07, 0x04, 0xff, 0xff, 0xff, 0x7f, 0x00 }).data },
        { "binary var longer than the data", Bytes().text ("t").raw ({ 0x01, 0x01 }).text ("p").raw ({ 0x04, 0xff, 0xff, 0xff, 0x7f, 0x08, 0x00 }).data },
        { "int var with a wrong length", Bytes().text ("t").raw ({ 0x01, 0x01 }).text ("p").raw ({ 0x01, 0x03, 0x01, 0, 0, 0, 0, 0x00 }).data },
        { "nameless property", Bytes().text ("t").raw ({ 0x01, 0x01, 0x00, 0x01, 0x01, 0x02, 0x00 }).data },
        { "nameless child", Bytes().text ("t").raw ({ 0x00, 0x01, 0x01, 0x00, 0x00, 0x00 }).data },
        { "no terminating zero", Bytes().raw ({ 't', 'y', 'p', 'e' }).data },
    };

    for (const auto& [what, bytes] : cases)
    {
        // Starts at a value no case should leave behind, so the check for 0 shows that a refusal
        // resets the count.
        size_t used = 99;
        EXPECT_FALSE (CompleteTreeReader::read (bytes.data(), bytes.size(), used).isValid()) << what;
        EXPECT_EQ (used, 0u) << what;
    }

    // nesting: one level fewer than the limit is read, the limit is not
    const auto nested = [] (int depth)
    {
        // Builds the levels in a loop, so even a huge depth does not strain the stack here. Each
        // outer level has no properties and one child, the innermost has neither: depth 2 is n, 0,
        // 0, 1, 1, then n, 0, 0, 0.
        Bytes b;

        for (int i = 0; i < depth; ++i)
        {
            if (i + 1 < depth)
                b.text ("n").raw ({ 0x00, 0x01, 0x01 });
            else
                b.text ("n").raw ({ 0x00, 0x00 });
        }

        return b.data;
    };

    // A tree of maxDepth levels, the root included, is accepted and one level more is refused.
    const auto deepest = nested (CompleteTreeReader::maxDepth);
    const auto tooDeep = nested (CompleteTreeReader::maxDepth + 1);
    // At 200000 levels the refusal has to come from the depth limit, long before the end of the
    // data is reached.
    const auto hostile = nested (200000);
    EXPECT_TRUE (CompleteTreeReader::measure (deepest.data(), deepest.size()).has_value());
    EXPECT_FALSE (CompleteTreeReader::measure (tooDeep.data(), tooDeep.size()).has_value());
    EXPECT_FALSE (CompleteTreeReader::measure (hostile.data(), hostile.size()).has_value());
}

TEST (CompleteTreeReader, SkipsValuesOfUnknownKindsByTheirLength)
{
    // The unknown marker 0x2a has length 4, itself and three bytes, and is stepped over by that
    // length. The next property shows that the reader kept its place: length 5, the int marker and
    // four little-endian bytes giving 7.
    const auto bytes = Bytes().text ("t").raw ({ 0x01, 0x02 })
                           .text ("future").raw ({ 0x01, 0x04, 0x2a, 'a', 'b', 'c' })
                           .text ("known").raw ({ 0x01, 0x05, 0x01, 7, 0, 0, 0 })
                           .raw ({ 0x00 }).data;

    size_t used = 0;
    const auto tree = CompleteTreeReader::read (bytes.data(), bytes.size(), used);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (used, bytes.size());
    // The unknown value leaves nothing readable behind, yet it does not make the tree invalid.
    EXPECT_TRUE (tree["future"].isVoid());
    EXPECT_EQ (static_cast<int> (tree["known"]), 7);
}
} // namespace preset_format_tests
