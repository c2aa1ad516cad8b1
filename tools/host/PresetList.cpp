#include "PresetList.h"

#include <PluginProcessor.h>

namespace dazeduv::host
{
    PresetList listPluginPresets()
    {
        // The compiled-in presets' bytes are static data, so the records outlive the processor.
        zavida::ZavidaAudioProcessor processor;
        auto& manager = processor.getPresetManager();
        return { manager.getRootDirectory(), manager.getUserDirectory(), manager.getAllPresets() };
    }
}
