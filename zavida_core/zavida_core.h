/*******************************************************************************
 BEGIN_JUCE_MODULE_DECLARATION

  ID:               zavida_core
  vendor:           Vadorud
  version:          1.0.0
  name:             Zavida framework core
  description:      Parameter manager, processor interface and shared plug-in framework classes.
  license:          Proprietary
  minimumCppStandard: 17

  dependencies:     juce_core juce_events juce_data_structures juce_audio_basics juce_audio_processors juce_dsp juce_graphics juce_gui_basics

 END_JUCE_MODULE_DECLARATION
*******************************************************************************/

#pragma once
#define ZAVIDA_CORE_H_INCLUDED

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "platform/WakeSignal.h"
#include "platform/ThreadName.h"
#include "platform/FolderChangeWatch.h"
#include "platform/RegularFileReader.h"
#include "realtime/Realtime.h"
#include "realtime/SharedWhileHeld.h"
#include "parameters/LfoData.h"
#include "parameters/StoredNumber.h"
#include "parameters/ParamData.h"
#include "parameters/UpdateFifo.h"
#include "parameters/ChangeCourier.h"
#include "parameters/ParameterManager.h"
#include "processor/ZavidaPluginProcessor.h"
#include "state/WellFormedUtf8.h"
#include "state/CompleteTreeReader.h"
#include "presets/PresetDataFlags.h"
#include "presets/BinaryPreset.h"
#include "presets/Preset.h"
#include "presets/PresetFolderWatcher.h"
#include "presets/PresetManager.h"
#include "dsp/DryPathDelay.h"
#include "dsp/MixableEffectBase.h"
#include "dsp/MixableProcessorWrapper.h"
#include "gui/ColourIds.h"
#include "gui/ZavidaLookAndFeel.h"
#include "attachments/ParameterManagerAttachment.h"
#include "attachments/ControlAttachments.h"
#include "attachments/ControlAttachedLabelEmitter.h"
#include "gui/SliderBases.h"
#include "gui/Buttons.h"
#include "gui/SliderAttachedLabel.h"
#include "gui/TextEditorBase.h"
#include "gui/FrameClock.h"
#include "gui/DisplayFramePacer.h"
#include "gui/Meters.h"
#include "gui/ViewportBase.h"
#include "gui/PresetBrowserBase.h"
