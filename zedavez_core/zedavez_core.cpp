#include "zedavez_core.h"

#include "constants/Constants.cpp"
#include "gui/ZedavezLookAndFeel.cpp"
#include "gui/Controls.cpp"
#include "gui/ChoiceSelector.cpp"
#include "gui/SaveComponent.cpp"
#include "gui/PresetBrowser.cpp"
#include "gui/ResizeCorner.cpp"
