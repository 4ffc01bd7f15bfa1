/*
 * Sorts the exception being handled by throwing it again and reports the text of three library
 * types; for any other it answers false and reports nothing.
 */
#include "XmlLibraryExceptions.h"

#include <xercesc/dom/DOMException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xsec/framework/XSECException.hpp>

namespace {

const wchar_t* Wide(const XMLCh* text) noexcept
{
    return text ? reinterpret_cast<const wchar_t*>(text) : L"";
}

}  // namespace

bool ReportXmlLibraryException(CErrorReporter& errors) noexcept
{
    try {
        // A bare throw needs an exception in flight; without one the program ends in
        // std::terminate.
        throw;
    } catch (const XSECException& e) {
        errors.Report(Wide(e.getMsg()));
    } catch (const xercesc::XMLException& e) {
        errors.Report(Wide(e.getMessage()));
    } catch (const xercesc::DOMException& e) {
        errors.Report(Wide(e.msg));
    } catch (...) {
        return false;
    }
    return true;
}
