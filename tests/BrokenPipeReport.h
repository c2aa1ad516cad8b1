#pragma once

/** A write to a pipe or socket whose reader is gone ends the process with SIGPIPE and
    no word of where: the test program says which thread made it, and its stack, first. */
void reportBrokenPipesWithTheirStack();
