#include "zavida_core.h"

// The system's side of the framework: each system's version beside the others'.
#if JUCE_WINDOWS
 #include "platform/windows/WakeSignal.cpp"
 #include "platform/windows/ThreadName.cpp"
 #include "platform/windows/FolderChangeWatch.cpp"
 #include "platform/windows/RegularFileReader.cpp"
#elif JUCE_LINUX || JUCE_BSD
 #include "platform/linux/WakeSignal.cpp"
 #include "platform/linux/ThreadName.cpp"
 #include "platform/linux/FolderChangeWatch.cpp"
 #include "platform/linux/RegularFileReader.cpp"
#else
 #error "The framework's platform layer has no version for this system yet (see the README's notes on macOS)."
#endif

#include "parameters/ParamData.cpp"
#include "parameters/ChangeCourier.cpp"
#include "parameters/ParameterManager.cpp"
#include "state/CompleteTreeReader.cpp"
#include "presets/Preset.cpp"
#include "presets/PresetFolderWatcher.cpp"
#include "presets/PresetManager.cpp"
#include "dsp/MixableEffectBase.cpp"
#include "gui/ZavidaLookAndFeel.cpp"
#include "attachments/ParameterManagerAttachment.cpp"
#include "attachments/ControlAttachments.cpp"
#include "attachments/ControlAttachedLabelEmitter.cpp"
#include "gui/SliderBases.cpp"
#include "gui/Buttons.cpp"
#include "gui/SliderAttachedLabel.cpp"
#include "gui/TextEditorBase.cpp"
#include "gui/FrameClock.cpp"
#include "gui/DisplayFramePacer.cpp"
#include "gui/Meters.cpp"
#include "gui/ViewportBase.cpp"
#include "gui/PresetBrowserBase.cpp"
