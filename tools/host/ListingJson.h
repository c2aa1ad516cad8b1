#pragma once

#include "PresetList.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace dazeduv::host
{
    /*  What --list and --list-presets print with --json. The keys are kept stable for
        scripts; new ones may be added, none renamed.

        --list: { name, manufacturer, version, format, uniqueId, category, bundle,
        programs, parameters: [ { index, id, name, kind ("number", "choice" or
        "toggle"), default, defaultText, value, text, minimum, maximum, unit, label,
        choices } ] }. default and value are normalised (0 to 1); minimum and maximum
        are in the unit (null for a choice, a toggle, or ends shown as no number);
        choices lists the labels (empty for a number).

        --list-presets: { presetRoot, userFolder, presets: [ { name, category, id,
        source ("embedded" or "file"), path (null when embedded) } ] }. */

    juce::var pluginListingJson (juce::AudioPluginInstance& instance);

    juce::var presetListingJson (const PresetList& list);
}
