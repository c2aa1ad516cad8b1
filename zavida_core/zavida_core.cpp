#include "zavida_core.h"

#include "parameters/ParamData.cpp"
#include "parameters/ParameterManager.cpp"
#include "state/CompleteTreeReader.cpp"
#include "presets/Preset.cpp"
#include "presets/PresetManager.cpp"
#include "dsp/MixableEffectBase.cpp"
