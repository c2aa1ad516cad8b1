/*
 * Finds the preset a request names and fetches its bytes. choosePresetByName() gathers the
 * matches, sorts them into embedded presets and files, and lets the embedded ones win. A preset's
 * source is a variant, and which alternative it holds decides both that ranking and how
 * presetBytes() reads it.
 */
#include "PresetByName.h"

#include "HostError.h"

namespace dazeduv::host
{
    namespace
    {
        using Candidates = std::vector<const zavida::Preset*>;

        bool isEmbedded (const zavida::Preset& preset)
        {
            return std::holds_alternative<zavida::BinaryPreset> (preset.source);
        }

        // Without a category, any category matches. The result points into presets, so that vector
        // must stay unchanged while the candidates are in use.
        Candidates matching (const std::vector<zavida::Preset>& presets, const juce::String& name,
                             const std::optional<juce::String>& category)
        {
            Candidates found;

            for (const auto& preset : presets)
                if (preset.name.equalsIgnoreCase (name) && (! category.has_value() || preset.category.equalsIgnoreCase (*category)))
                    found.push_back (&preset);

            return found;
        }

        juce::String describe (const Candidates& candidates)
        {
            juce::StringArray items;

            for (const auto* preset : candidates)
            {
                const auto* file = std::get_if<juce::File> (&preset->source);
                items.add (qualifiedPresetName (*preset) + " (" + (file != nullptr ? file->getFullPathName() : juce::String ("embedded")) + ")");
            }

            return items.joinIntoString (", ");
        }
    }

    juce::String qualifiedPresetName (const zavida::Preset& preset)
    {
        return preset.category + "/" + preset.name;
    }

    ChosenPreset choosePresetByName (const std::vector<zavida::Preset>& presets, const juce::String& request)
    {
        const auto wanted = request.trim();
        // The whole text is tried as a name first, so a name that itself contains a slash can
        // still be found. Failing that, the split is at the first slash: "Factory/A/B" asks for
        // "A/B" in the category "Factory".
        auto candidates = matching (presets, wanted, std::nullopt);

        // a slash that is not part of a name puts the category first
        if (candidates.empty() && wanted.containsChar ('/'))
            candidates = matching (presets, wanted.fromFirstOccurrenceOf ("/", false, false).trim(),
                                   wanted.upToFirstOccurrenceOf ("/", false, false).trim());

        if (candidates.empty())
            throw HostError (("--preset-name: no preset is named '" + wanted + "'; --list-presets shows the names").toStdString());

        Candidates embedded, files;

        for (const auto* preset : candidates)
            (isEmbedded (*preset) ? embedded : files).push_back (preset);

        // Files count only when no embedded preset matched. One embedded preset and two files of
        // the same name are therefore not ambiguous, while two files alone are.
        const auto& pool = embedded.empty() ? files : embedded;

        if (pool.size() > 1)
            throw HostError (("--preset-name: '" + wanted + "' names " + juce::String (static_cast<int> (pool.size()))
                              + " presets: " + describe (pool) + "; name one as CATEGORY/NAME, or load a file with --preset FILE")
                                 .toStdString());

        // The preset is copied, so the result does not depend on the caller's vector.
        ChosenPreset chosen { *pool.front(), {} };

        if (! embedded.empty() && ! files.empty())
            chosen.note = "the embedded preset; also of that name: " + describe (files) + ", picked as --preset-name CATEGORY/NAME";

        return chosen;
    }

    juce::MemoryBlock presetBytes (const zavida::Preset& preset)
    {
        // The block takes its own copy of the embedded bytes, so the caller owns the result in
        // either case.
        if (const auto* embedded = std::get_if<zavida::BinaryPreset> (&preset.source))
            return { embedded->data, embedded->size };

        // std::get throws if the source holds anything but a file at this point.
        const auto& file = std::get<juce::File> (preset.source);
        juce::MemoryBlock bytes;

        if (! file.loadFileAsData (bytes))
            throw HostError ("cannot read preset file: " + file.getFullPathName().toStdString());

        return bytes;
    }
}
