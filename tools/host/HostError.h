#pragma once

#include <stdexcept>
#include <string>

namespace dazeduv::host
{
    /** A failure the user can act on. Its message is one line, fit to follow
        "dazeduv-host: " on stderr, so every layer that throws it names the
        thing that was wrong rather than where in the code it noticed. */
    class HostError : public std::runtime_error
    {
    public:
        explicit HostError (const std::string& message) : std::runtime_error (message) {}
    };
}
