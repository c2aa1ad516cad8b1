#include "WindowsHeaders.h"

namespace zavida::platform
{
    void nameCurrentThread (const char* name) noexcept
    {
        // Windows 10 and later name threads; earlier systems lack the function, and the
        // thread stays unnamed there.
        using SetDescription = HRESULT (WINAPI*) (HANDLE, PCWSTR);
        static const auto setDescription = reinterpret_cast<SetDescription> (
            reinterpret_cast<void*> (GetProcAddress (GetModuleHandleW (L"kernel32.dll"), "SetThreadDescription")));

        if (setDescription == nullptr)
            return;

        wchar_t wide[32] {};
        MultiByteToWideChar (CP_UTF8, 0, name, -1, wide, 31);
        setDescription (GetCurrentThread(), wide);
    }
}
