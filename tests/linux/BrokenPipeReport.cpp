#include "../BrokenPipeReport.h"

#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
    void writeText (const char* text)
    {
        [[maybe_unused]] const auto written = write (STDERR_FILENO, text, std::strlen (text));
    }

    void onBrokenPipe (int)
    {
        // only what a signal handler may call: the name and the stack go straight to the descriptor
        char name[32] = "?";
        pthread_getname_np (pthread_self(), name, sizeof (name));
        writeText ("SIGPIPE raised on the thread \"");
        writeText (name);
        writeText ("\", at:\n");

        void* frames[64];
        backtrace_symbols_fd (frames, backtrace (frames, 64), STDERR_FILENO);

        // and the process still ends by it, as it would have
        std::signal (SIGPIPE, SIG_DFL);
        std::raise (SIGPIPE);
    }
}

void reportBrokenPipesWithTheirStack()
{
    // backtrace() loads its unwinder on first use, which a signal handler must not do
    void* warmUp[1];
    backtrace (warmUp, 1);
    std::signal (SIGPIPE, onBrokenPipe);
}
