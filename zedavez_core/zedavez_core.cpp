#include "zedavez_core.h"

#include "constants/Constants.cpp"
