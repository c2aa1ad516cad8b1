#pragma once

// The system's declarations, without its min and max macros, which would break every
// std::min and std::max in the framework's sources that follow.
#ifndef NOMINMAX
 #define NOMINMAX
#endif

#include <windows.h>
