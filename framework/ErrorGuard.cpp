/*
 * Runs a body through a function pointer and turns each kind of exception into one call on the
 * error reporter plus a false result. Wide library texts go to the reporter directly, and narrow
 * ones pass through a conversion first.
 */
#include "ErrorGuard.h"

#include "Exceptions.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xsec/framework/XSECException.hpp>

#include <exception>
#include <string>

namespace {

const wchar_t* Wide(const XMLCh* text) noexcept
{
    // XMLCh and wchar_t are both 16-bit UTF-16 units on Windows, so the cast suffices; a null text
    // becomes an empty one.
    return text ? reinterpret_cast<const wchar_t*>(text) : L"";
}

void ReportAnsi(CErrorReporter& errors, const char* text) noexcept
{
    try {
        const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
        // The length includes the terminator because the input length is -1; 0 means failure and
        // leaves an empty text.
        std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
        if (length > 0)
            MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, wide.data(), length);
        errors.Report(wide.c_str());
    } catch (...) {
        // Even a failed allocation still yields a report, with empty text.
        errors.Report(L"");
    }
}

}  // namespace

bool RunGuardedBody(CErrorReporter& errors, const wchar_t* unhandledText, bool (*body)(void*),
                    void* context) noexcept
{
    try {
        return body(context);
    } catch (const XSECException& e) {
        errors.Report(Wide(e.getMsg()));
    } catch (const xercesc::XMLException& e) {
        errors.Report(Wide(e.getMessage()));
    } catch (const xercesc::DOMException& e) {
        errors.Report(Wide(e.msg));
    } catch (CException* e) {
        // The framework's own report: its text in an OK box.
        errors.Report(e->GetErrorMessage(), MB_OK);
        // Deleted only after its text has been reported.
        e->Delete();
    } catch (const CException& e) {
        errors.Report(e.GetErrorMessage(), MB_OK);
    } catch (const std::exception& e) {
        ReportAnsi(errors, e.what());
    } catch (...) {
        errors.Report(unhandledText);
    }
    return false;
}
