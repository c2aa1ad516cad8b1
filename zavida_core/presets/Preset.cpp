/*
 * Turns a preset's metadata into a juce::ValueTree and back, and answers questions about one field
 * at a time. The constructor and serialize share the same property names, so what one writes the
 * other can read; the source is left out and has to be set by whoever read the tree.
 * getDataForType and matchesData let PresetManager filter and group presets by a flag without
 * knowing the fields.
 */
namespace zavida
{
    const juce::Identifier Preset::metadataType { "preset_data_tree" };
    const juce::Identifier Preset::nameProperty { "preset_name" };
    const juce::Identifier Preset::categoryProperty { "preset_cat" };
    const juce::Identifier Preset::tagsProperty { "preset_tags" };
    const juce::Identifier Preset::creatorProperty { "preset_creator" };
    const juce::Identifier Preset::idProperty { "preset_id" };
    const juce::String Preset::noPresetName { "No Preset" };

    Preset::Preset (const juce::ValueTree& metadata)
    {
        name = metadata[nameProperty].toString();

        if (name.isEmpty())
        {
            // The id keeps the random value of a default juce::Uuid, so reading the same unnamed
            // tree twice gives two different ids.
            name = noPresetName;
            return;
        }

        category = metadata[categoryProperty].toString();
        creator = metadata[creatorProperty].toString();

        // getArray gives null when the property is missing or is not an array, and the tags then
        // stay empty.
        if (const auto* storedTags = metadata[tagsProperty].getArray())
            for (const auto& tag : *storedTags)
                tags.add (tag.toString());

        // the id's own text reader: pairs of hex digits, anything else skipped,
        // missing bytes zero, so a missing id is the all-zero id
        id = juce::Uuid (metadata[idProperty].toString());
    }

    juce::ValueTree Preset::serialize() const
    {
        juce::Array<juce::var> storedTags;

        for (const auto& tag : tags)
            storedTags.add (tag);

        // The name must not be empty if the id is to survive: the constructor stops at an empty
        // name and never reads the id.
        return juce::ValueTree (metadataType, { { nameProperty, name },
                                                { categoryProperty, category },
                                                { tagsProperty, juce::var (storedTags) },
                                                { creatorProperty, creator },
                                                { idProperty, id.toString() } });
    }

    // Case counts, and digits compare as characters: "Bass 10" sorts before "Bass 2", and "Zebra"
    // before "apple".
    bool Preset::operator< (const Preset& other) const
    {
        return name.compare (other.name) < 0;
    }

    // The flag fixes which type the variant holds: a StringArray for tags, a Uuid for id, and a
    // String otherwise. Callers that use std::get rely on this.
    PresetData Preset::getDataForType (PresetDataFlags flag) const
    {
        switch (flag)
        {
            case PresetDataFlags::name:     return name;
            case PresetDataFlags::category: return category;
            case PresetDataFlags::tags:     return tags;
            case PresetDataFlags::creator:  return creator;
            case PresetDataFlags::id:       return id;
            case PresetDataFlags::any:      break;
        }

        return juce::String();
    }

    // The type of the value picks the test. With tags Bass and Dark, the text "Dark" matches, and
    // so does the list Lead, Dark, since one shared tag is enough; "dark" does not, as case
    // counts.
    bool Preset::matchesData (PresetDataFlags flag, const PresetData& value) const
    {
        const auto idText = id.toString();

        if (const auto* text = std::get_if<juce::String> (&value))
        {
            switch (flag)
            {
                case PresetDataFlags::name:     return name == *text;
                case PresetDataFlags::category: return category == *text;
                case PresetDataFlags::creator:  return creator == *text;
                case PresetDataFlags::tags:     return tags.contains (*text);
                case PresetDataFlags::id:       return idText == *text;
                case PresetDataFlags::any:
                    return name == *text || category == *text || creator == *text
                           || tags.contains (*text) || idText == *text;
            }

            return false;
        }

        if (const auto* texts = std::get_if<juce::StringArray> (&value))
        {
            // An empty list matches nothing, whatever the flag.
            const auto anyTagIn = [this, texts]
            {
                return std::any_of (tags.begin(), tags.end(), [texts] (const juce::String& tag) { return texts->contains (tag); });
            };

            switch (flag)
            {
                case PresetDataFlags::name:     return texts->contains (name);
                case PresetDataFlags::category: return texts->contains (category);
                case PresetDataFlags::creator:  return texts->contains (creator);
                case PresetDataFlags::tags:     return anyTagIn();
                case PresetDataFlags::id:       return texts->contains (idText);
                case PresetDataFlags::any:
                    return texts->contains (name) || texts->contains (category) || texts->contains (creator)
                           || anyTagIn() || texts->contains (idText);
            }

            return false;
        }

        // Text and lists have returned by now, so the value is a Uuid, which is accepted under the
        // id flag alone.
        const auto& otherId = std::get<juce::Uuid> (value);
        return flag == PresetDataFlags::id && id == otherId;
    }
}
