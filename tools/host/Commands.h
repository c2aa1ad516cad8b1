#pragma once

#include "HostOptions.h"

#include <ostream>

namespace dazeduv::host
{
    /** Each command runs on the message thread with JUCE set up, prints its
        report to out and throws a HostError when it cannot finish. */
    void listPlugin (const HostOptions& options, std::ostream& out);
    void renderWithPlugin (const HostOptions& options, std::ostream& out);
}
