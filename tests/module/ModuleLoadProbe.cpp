// One of many processes that load the module at the same moment: it says it
// is ready, waits for the start signal, loads the module and reports. The
// libraries it keeps loaded are released by the end of the process.
// Exit code 0: loaded without a box; 1: not loaded; 2: a box was shown (its
// text goes to standard output).
#include "BoxWatcher.h"
#include "KernelHandle.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 3)
        return 1;
    const UniqueKernelHandle ready(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, argv[1]));
    const UniqueKernelHandle start(OpenEventW(SYNCHRONIZE, FALSE, argv[2]));
    if (!ready || !start)
        return 1;
    // What the module's start-up loads besides itself is loaded now, so that
    // the start-ups of all probes meet after the signal.
    for (const wchar_t* library :
         {L"crypt32.dll", L"cryptui.dll", L"ole32.dll", L"oleaut32.dll", L"rsaenh.dll", L"dssenh.dll"})
        LoadLibraryW(library);
    ReleaseSemaphore(ready.get(), 1, nullptr);
    WaitForSingleObject(start.get(), INFINITE);

    BoxWatcher boxes;
    const HMODULE module = LoadLibraryW(L"QuillforgePennaLiteAX.dll");
    const auto shown = boxes.Boxes();
    if (module)
        FreeLibrary(module);
    if (!shown.empty()) {
        std::printf("%s\n", Describe(shown).c_str());
        return 2;
    }
    return module ? 0 : 1;
}
