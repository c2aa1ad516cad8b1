#include "zavida_core.h"

#include "parameters/ParamData.cpp"
#include "parameters/ParameterManager.cpp"
#include "state/CompleteTreeReader.cpp"
#include "dsp/MixableEffectBase.cpp"
