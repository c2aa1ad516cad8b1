#pragma once

#include "HostOptions.h"

#include <ostream>

namespace dazeduv::host
{
    /** Each command runs on the message thread with JUCE set up, prints its
        report to out and throws a HostError when it cannot finish. */
    void listPlugin (const HostOptions& options, std::ostream& out);
    void renderWithPlugin (const HostOptions& options, std::ostream& out);

    /** Lists what the plug-in's preset manager finds, through the plug-in's own
        classes: the bundle has no way to show its presets to a host. */
    void listPresets (const HostOptions& options, std::ostream& out);

    /** Opens the editor window, plays the signal through the plug-in in real time and
        saves a PNG of the window. Needs a display. */
    void takeScreenshot (const HostOptions& options, std::ostream& out);
}
