/* Holds a file as a host holds a plug-in binary it has loaded (others may read it, but
   neither write nor delete it) while it runs a command, and exits with the command's
   exit code; the installer test runs Setup and the uninstaller through it.

     HoldFileOpen.exe FILE COMMAND [ARGUMENTS...]

   Exits with 125 when FILE cannot be opened and 126 when COMMAND cannot be started. */
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>

/* Past one argument of a command line and the blanks after it. No argument the test
   passes holds a quote of its own, so a quote only starts or ends a quoted stretch. */
static wchar_t* skipArgument (wchar_t* s)
{
    int quoted = 0;
    for (; *s != L'\0'; ++s)
    {
        if (*s == L'"')
            quoted = ! quoted;
        else if (! quoted && (*s == L' ' || *s == L'\t'))
            break;
    }
    while (*s == L' ' || *s == L'\t')
        ++s;
    return s;
}

int main (void)
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW (GetCommandLineW(), &argc);
    if (argv == NULL || argc < 3)
    {
        fprintf (stderr, "usage: HoldFileOpen FILE COMMAND [ARGUMENTS...]\n");
        return 2;
    }

    HANDLE held = CreateFileW (argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if (held == INVALID_HANDLE_VALUE)
    {
        fprintf (stderr, "HoldFileOpen: cannot open %ls (error %lu)\n", argv[1], GetLastError());
        return 125;
    }

    /* the command line as given, less this program and FILE, in a copy that CreateProcess
       may write to */
    wchar_t* command = _wcsdup (skipArgument (skipArgument (GetCommandLineW())));
    STARTUPINFOW startup;
    ZeroMemory (&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (! CreateProcessW (NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
    {
        fprintf (stderr, "HoldFileOpen: cannot start %ls (error %lu)\n", command, GetLastError());
        CloseHandle (held);
        free (command);
        return 126;
    }

    WaitForSingleObject (process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess (process.hProcess, &exitCode);
    CloseHandle (process.hThread);
    CloseHandle (process.hProcess);
    CloseHandle (held);
    free (command);
    LocalFree (argv);
    return (int) exitCode;
}
