#pragma once

#include <zavida_core/zavida_core.h>
#include <zedavez_core/zedavez_core.h>

/** The product's look-and-feel: the product line's, unchanged. The editor window
    installs it on itself and as the process-wide default. */
class PluginLookAndFeel : public zedavez::ZedavezLookAndFeel
{
public:
    PluginLookAndFeel();
    ~PluginLookAndFeel() override;

private:
    JUCE_DECLARE_NON_COPYABLE (PluginLookAndFeel)
};
