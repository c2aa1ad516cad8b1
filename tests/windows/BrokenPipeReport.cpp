#include "../BrokenPipeReport.h"

// Windows has no such signal: a write to a pipe whose reader is gone fails with an error.
void reportBrokenPipesWithTheirStack()
{
}
