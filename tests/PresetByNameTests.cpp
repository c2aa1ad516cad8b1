// Choosing a preset by the name --list-presets shows: letter case aside, the embedded
// preset before files of the same name, CATEGORY/NAME to pick among them, and refusals
// that say what to do.
#include "TemporaryHome.h"

#include <HostError.h>
#include <PresetByName.h>

#include <gtest/gtest.h>

namespace preset_by_name_tests
{
using namespace dazeduv::host;

namespace
{
    const char embeddedBytes[] = "compiled in";

    zavida::Preset embedded (const char* category, const char* name)
    {
        zavida::Preset preset;
        preset.name = name;
        preset.category = category;
        preset.source = zavida::BinaryPreset { embeddedBytes, sizeof (embeddedBytes) };
        return preset;
    }

    zavida::Preset file (const char* category, const char* name)
    {
        zavida::Preset preset;
        preset.name = name;
        preset.category = category;
        preset.source = juce::File ("/presets").getChildFile (category).getChildFile (juce::String (name).replace ("/", "_") + ".zere");
        return preset;
    }

    // made when first asked for: a preset's id draws on the framework's clock, which
    // another file's static initialisation may not have set up yet
    const std::vector<zavida::Preset>& presets()
    {
        static const std::vector<zavida::Preset> list {
            embedded ("Factory", "Ambient Wash"), embedded ("Factory", "Bass Grit"),
            file ("User", "Ambient Wash"), file ("User", "Warm"), file ("Bass", "Warm"), file ("Drums", "Lo/Fi"),
        };
        return list;
    }

    /** "category/name (embedded or file)" of the choice and its note, or the refusal. */
    juce::String choose (const char* request)
    {
        try
        {
            const auto chosen = choosePresetByName (presets(), request);
            const auto isFile = std::holds_alternative<juce::File> (chosen.preset.source);
            return qualifiedPresetName (chosen.preset) + (isFile ? " (file)" : " (embedded)")
                   + (chosen.note.isEmpty() ? juce::String() : "; " + chosen.note);
        }
        catch (const HostError& error)
        {
            return "refused: " + juce::String (error.what());
        }
    }
}

TEST (PresetByName, FindsTheOneMeantAndRefusesWhatNamesNoneOrSeveral)
{
    // the files' paths as this system writes them
    const auto path = [] (const char* category, const char* name)
    {
        return juce::File ("/presets").getChildFile (category).getChildFile (juce::String (name) + ".zere").getFullPathName();
    };

    const std::pair<const char*, juce::String> cases[] {
        { "Bass Grit", "Factory/Bass Grit (embedded)" },
        { "  bass grit ", "Factory/Bass Grit (embedded)" },
        { "ambient wash", "Factory/Ambient Wash (embedded); the embedded preset; also of that name: "
                          "User/Ambient Wash (" + path ("User", "Ambient Wash") + "), picked as --preset-name CATEGORY/NAME" },
        { "User/Ambient Wash", "User/Ambient Wash (file)" },
        { "bass/warm", "Bass/Warm (file)" },
        { "Lo/Fi", "Drums/Lo/Fi (file)" },
        { "Warm", "refused: --preset-name: 'Warm' names 2 presets: User/Warm (" + path ("User", "Warm") + "), Bass/Warm ("
                  + path ("Bass", "Warm") + "); name one as CATEGORY/NAME, or load a file with --preset FILE" },
        { "Factory/Warm", "refused: --preset-name: no preset is named 'Factory/Warm'; --list-presets shows the names" },
        { "Nope", "refused: --preset-name: no preset is named 'Nope'; --list-presets shows the names" },
    };

    for (const auto& [request, expected] : cases)
        EXPECT_EQ (choose (request), expected) << request;
}

TEST (PresetByName, ReadsTheBytesOfAnEmbeddedPresetAndRefusesAFileThatIsGone)
{
    const auto bytes = presetBytes (embedded ("Factory", "Bass Grit"));
    EXPECT_EQ (bytes, juce::MemoryBlock (embeddedBytes, sizeof (embeddedBytes)));

    EXPECT_THROW (presetBytes (file ("User", "Warm")), HostError);
}
} // namespace preset_by_name_tests
