#pragma once

#include <optional>
#include <variant>

namespace zavida
{
    /** One bit per field of a preset's metadata; `any` stands for every field and is
        used only for matching. */
    enum class PresetDataFlags : int
    {
        name = 1,
        category = 2,
        tags = 4,
        creator = 8,
        id = 16,
        any = -1
    };

    /** The value of one metadata field: a name, category or creator as text, the tags,
        or the id. */
    using PresetData = std::variant<juce::String, juce::StringArray, juce::Uuid>;
}
