#include "ErrorGuard.h"

#include "ErrorBox.h"
#include "Exceptions.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xsec/framework/XSECException.hpp>

#include <exception>
#include <string>

namespace {

const wchar_t* Wide(const XMLCh* text) noexcept
{
    return text ? reinterpret_cast<const wchar_t*>(text) : L"";
}

void ShowAnsi(const char* text) noexcept
{
    try {
        const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
        std::wstring wide(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
        if (length > 0)
            MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, wide.data(), length);
        AfxMessageBox(wide.c_str(), MB_ICONERROR);
    } catch (...) {
        AfxMessageBox(L"", MB_ICONERROR);
    }
}

}  // namespace

bool RunGuardedBody(const wchar_t* unhandledText, bool (*body)(void*), void* context) noexcept
{
    try {
        return body(context);
    } catch (const XSECException& e) {
        AfxMessageBox(Wide(e.getMsg()), MB_ICONERROR);
    } catch (const xercesc::XMLException& e) {
        AfxMessageBox(Wide(e.getMessage()), MB_ICONERROR);
    } catch (const xercesc::DOMException& e) {
        AfxMessageBox(Wide(e.msg), MB_ICONERROR);
    } catch (CException* e) {
        e->ReportError(MB_OK);
        e->Delete();
    } catch (const CException& e) {
        e.ReportError(MB_OK);
    } catch (const std::exception& e) {
        ShowAnsi(e.what());
    } catch (...) {
        AfxMessageBox(unhandledText, MB_ICONERROR);
    }
    return false;
}
