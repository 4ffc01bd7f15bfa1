/*
 * Makes one Sign call on a control and judges what came of it. WatchedSign records the call's
 * return values, the boxes shown and the results readable afterwards. KeptPromise compares that
 * record with the results from before the call, which the caller must have taken before signing,
 * and RefusedWith adds a check of the box's text. IsWellFormed gives the verdict on the signed
 * document with a Xerces reader.
 */
#include "SignOutcome.h"

#include "ControlModule.h"
#include "Watchdog.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <memory>

XERCES_CPP_NAMESPACE_USE

namespace {

// Counts the reader's errors instead of throwing them.
class ErrorCount : public DefaultHandler {
public:
    // Both overrides return, so one parse can add several errors. Warnings are not counted and do
    // not fail a document.
    void error(const SAXParseException&) override { ++m_errors; }
    void fatalError(const SAXParseException&) override { ++m_errors; }
    int errors() const { return m_errors; }

private:
    int m_errors = 0;
};

// A type of its own, so that a function-local static can run Initialize once. Nothing here calls
// Terminate, so Xerces stays up once started.
struct XercesForTheTest {
    XercesForTheTest() { XMLPlatformUtils::Initialize(); }
};

std::wstring Describe(const SignOutcome& outcome)
{
    std::wstring text = L"hr " + std::to_wstring(outcome.hr) + (outcome.result ? L", TRUE" : L", FALSE") + L", boxes:";
    for (const ShownBox& box : outcome.boxes)
        text += L" [" + box.title + L": " + box.text + L"]";
    return text;
}

}  // namespace

std::string Narrow(const std::wstring& text)
{
    std::string narrow;
    // Cuts the text at 2000 units to keep messages short. Control characters are replaced too: a
    // line break between "a" and "b" gives "a?b".
    for (wchar_t c : text.substr(0, 2000))
        narrow += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    return narrow;
}

// Far above the slowest text of these tests on a slow machine (seconds).
constexpr DWORD kSignReturnsWithinMs = 120000;

SignOutcome WatchedSign(IDispatch* control, const VARIANT& xml)
{
    SignOutcome outcome;
    {
        // The first 80 characters name the case if the watchdog reports. A VARIANT that is not a
        // BSTR, or a null BSTR, gives an empty name.
        const std::wstring start = V_VT(&xml) == VT_BSTR && V_BSTR(&xml)
                                       ? std::wstring(V_BSTR(&xml), std::min<UINT>(SysStringLen(V_BSTR(&xml)), 80))
                                       : L"";
        // The watchdog and the box watcher must exist before the call and are gone at the end of
        // this block, so the time limit does not cover ResultsOf below.
        const Watchdog watchdog(kSignReturnsWithinMs, "Sign of \"" + Narrow(start) + "\"");
        BoxWatcher boxes;
        DispatchCall call = CallMethod(control, L"Sign", {&xml});
        outcome.hr = call.hr;
        // A result of another type, or none, counts as FALSE. The HRESULT is kept apart so that
        // KeptPromise can tell a failed call from a refusal.
        outcome.result = V_VT(call.result.get()) == VT_BOOL && V_BOOL(call.result.get()) == VARIANT_TRUE;
        outcome.boxes = boxes.Boxes();
    }
    outcome.after = ResultsOf(control);
    return outcome;
}

SignOutcome WatchedSign(IDispatch* control, const std::wstring& xml)
{
    UniqueVariant value;
    V_VT(value.get()) = VT_BSTR;
    // The length is passed along, so a zero character inside xml reaches Sign instead of ending
    // the text.
    V_BSTR(value.get()) = SysAllocStringLen(xml.data(), static_cast<UINT>(xml.size()));
    return WatchedSign(control, *value.get());
}

::testing::AssertionResult KeptPromise(const SignOutcome& outcome, const SignResults& before)
{
    // Comes first, because a call that fails at the COM level breaks the promise whatever its
    // result and boxes say.
    if (outcome.hr != S_OK)
        return ::testing::AssertionFailure() << Narrow(Describe(outcome));
    if (outcome.result) {
        if (!outcome.boxes.empty())
            return ::testing::AssertionFailure() << "TRUE with boxes: " << Narrow(Describe(outcome));
        // The search is for the literal start tag, so a Signature with a prefix or with another
        // attribute first would not be found.
        if (outcome.after.signature.empty() ||
            outcome.after.signedXml.find(L"<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"") ==
                std::wstring::npos)
            return ::testing::AssertionFailure() << "TRUE, but the signed document does not hold the signature";
        if (!IsWellFormed(outcome.after.signedXml))
            return ::testing::AssertionFailure()
                   << "TRUE, but the signed document is not well-formed: " << Narrow(outcome.after.signedXml);
        return ::testing::AssertionSuccess();
    }
    // The count is tested first, so boxes[0] is read only when there is exactly one box.
    if (outcome.boxes.size() != 1 || outcome.boxes[0].icon != static_cast<UINT>(MB_ICONERROR))
        return ::testing::AssertionFailure() << "FALSE without exactly one error box: " << Narrow(Describe(outcome));
    if (!(outcome.after == before))
        return ::testing::AssertionFailure() << "FALSE, but the earlier results changed";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult RefusedWith(const SignOutcome& outcome, const SignResults& before,
                                       const std::wstring& message)
{
    // KeptPromise also accepts a good signing, so TRUE has to be ruled out before it is asked.
    if (outcome.result)
        return ::testing::AssertionFailure() << "signed where it should refuse";
    ::testing::AssertionResult kept = KeptPromise(outcome, before);
    if (!kept)
        return kept;
    // boxes[0] exists here: with FALSE, KeptPromise succeeds only for exactly one box.
    if (outcome.boxes[0].text != message)
        return ::testing::AssertionFailure() << "box says: " << Narrow(outcome.boxes[0].text);
    return ::testing::AssertionSuccess();
}

bool IsWellFormed(const std::wstring& xml)
{
    // Must come before the reader is created, since Xerces needs Initialize first. Later calls
    // reuse it.
    static XercesForTheTest xerces;
    const std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    // With the external DTD not loaded and default entity resolution off, the verdict depends on
    // the text alone and not on files or the network.
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    ErrorCount errors;
    reader->setErrorHandler(&errors);
    // The size is in bytes: "<a/>" is 4 characters and 8 bytes. The source reads the string's own
    // buffer, so xml must outlive the parse.
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size() * sizeof(XMLCh), u"signed");
    // Overrides the encoding named in the XML declaration. A document that says UTF-8 is held here
    // in 16-bit units and would otherwise be misread.
    source.setEncoding(XMLUni::fgXMLChEncodingString);
    try {
        reader->parse(source);
    } catch (...) {
        return false;
    }
    return errors.errors() == 0;
}
