/*
 * Defines the constructor and destructor, which add nothing to the base's.
 */
#include "LookAndFeel.h"

PluginLookAndFeel::PluginLookAndFeel() = default;
PluginLookAndFeel::~PluginLookAndFeel() = default;
