#include "ErrorGuard.h"

#include "Exceptions.h"

#include <exception>
#include <string>

namespace {

// Set while the module loads, under the loader's lock, before any of its
// objects exists: later readers need no synchronisation.
LibraryExceptionReporter g_libraryReporter = nullptr;

void ReportAnsi(CErrorReporter& errors, const char* text) noexcept
{
    try {
        const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
        std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
        if (length > 0)
            MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, wide.data(), length);
        errors.Report(wide.c_str());
    } catch (...) {
        errors.Report(L"");
    }
}

// Inside a catch block: the framework's own rows, after the libraries' ones.
void ReportCaught(CErrorReporter& errors, const wchar_t* unhandledText) noexcept
{
    if (g_libraryReporter && g_libraryReporter(errors))
        return;
    try {
        throw;
    } catch (CException* e) {
        // The framework's own report: its text in an OK box.
        errors.Report(e->GetErrorMessage(), MB_OK);
        e->Delete();
    } catch (const CException& e) {
        errors.Report(e.GetErrorMessage(), MB_OK);
    } catch (const std::exception& e) {
        ReportAnsi(errors, e.what());
    } catch (...) {
        errors.Report(unhandledText);
    }
}

}  // namespace

void SetLibraryExceptionReporter(LibraryExceptionReporter reporter) noexcept
{
    g_libraryReporter = reporter;
}

bool RunGuardedBody(CErrorReporter& errors, const wchar_t* unhandledText, bool (*body)(void*), void* context) noexcept
{
    try {
        return body(context);
    } catch (...) {
        ReportCaught(errors, unhandledText);
    }
    return false;
}
