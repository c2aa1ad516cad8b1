/*******************************************************************************
 BEGIN_JUCE_MODULE_DECLARATION

  ID:               zedavez_core
  vendor:           Vadorud
  version:          1.0.0
  name:             Zedavez product line core
  description:      Product-line constants, skins and resources shared by the line's plug-ins.
  license:          Proprietary
  minimumCppStandard: 17

  dependencies:     zavida_core

 END_JUCE_MODULE_DECLARATION
*******************************************************************************/

#pragma once
#define ZEDAVEZ_CORE_H_INCLUDED

#include <zavida_core/zavida_core.h>

#include "constants/Constants.h"
#include <ZedavezData.h>
#include "gui/ColourIds.h"
#include "gui/ZedavezLookAndFeel.h"
#include "gui/Controls.h"
#include "gui/ChoiceSelector.h"
#include "gui/SaveComponent.h"
#include "gui/PresetBrowser.h"
#include "gui/ResizeCorner.h"
