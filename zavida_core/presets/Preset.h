#pragma once

namespace zavida
{
    /** What the preset manager, the state blob and the browser pass around about one
        preset: how it is named and classified, where its bytes live, and its identity. */
    struct Preset
    {
        static const juce::Identifier metadataType;
        static const juce::Identifier nameProperty;
        static const juce::Identifier categoryProperty;
        static const juce::Identifier tagsProperty;
        static const juce::Identifier creatorProperty;
        static const juce::Identifier idProperty;

        /** Shown for a metadata tree that carries no name. */
        static const juce::String noPresetName;

        Preset() = default;

        /** Reads a metadata tree; a tree without a name becomes "No Preset" with a
            fresh id and nothing else read. */
        explicit Preset (const juce::ValueTree& metadata);

        /** The metadata tree; the source is not part of it. */
        juce::ValueTree serialize() const;

        /** By name alone, code point by code point. */
        bool operator< (const Preset& other) const;

        PresetData getDataForType (PresetDataFlags flag) const;
        bool matchesData (PresetDataFlags flag, const PresetData& value) const;

        juce::String name;
        juce::String category;
        juce::StringArray tags;
        juce::String creator;
        std::variant<juce::File, BinaryPreset> source;
        juce::Uuid id;
    };
}
