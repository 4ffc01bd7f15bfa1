// What the control's type library describes: its dispatch members with their
// DISPIDs, types, parameter names and help strings, in library order.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

struct DispatchProperty {
    const wchar_t* name;
    MEMBERID id;
    VARTYPE type;
    const wchar_t* help;
};

// Every parameter of this interface is one string.
struct DispatchMethod {
    const wchar_t* name;
    MEMBERID id;
    VARTYPE result;
    const wchar_t* bstrParameter;  // nullptr: no parameter
    const wchar_t* help;           // nullptr: no help string
};

inline constexpr wchar_t kLibraryName[] = L"QuillforgePennaAXLib";
inline constexpr wchar_t kLibraryHelp[] = L"QuillforgePennaAX ActiveX Control module";
inline constexpr wchar_t kLibraryHelpFile[] = L"QuillforgePennaAX.hlp";

inline constexpr wchar_t kDispatchName[] = L"_DQuillforgePennaAX";
inline constexpr wchar_t kDispatchHelp[] = L"Dispatch interface for QuillforgePennaAX Control";
inline constexpr wchar_t kEventsName[] = L"_DQuillforgePennaAXEvents";
inline constexpr wchar_t kEventsHelp[] = L"Event interface for QuillforgePennaAX Control";
inline constexpr wchar_t kClassName[] = L"QuillforgePennaAX";
inline constexpr wchar_t kClassHelp[] = L"QuillforgePennaAX Control";

inline constexpr DispatchProperty kDispatchProperties[] = {
    {L"SignedXml", 5, VT_BSTR, L"property SignedXml"},
    {L"Signature", 6, VT_BSTR, L"property Signature"},
    {L"SignatureWithoutKeyInfo", 7, VT_BSTR, L"property SignatureWithoutKeyInfo"},
    {L"IsCertificateSelected", 8, VT_BOOL, L"property IsCertificateSelected"},
};

inline constexpr DispatchMethod kDispatchMethods[] = {
    {L"AboutBox", DISPID_ABOUTBOX, VT_VOID, nullptr, nullptr},
    {L"Test", 1, VT_BOOL, L"TestPrm", L"Method Test"},
    {L"SelectCertificate", 2, VT_BOOL, nullptr, L"method SelectCertificate"},
    {L"SelectCertificateByThumbprint", 3, VT_BOOL, L"Thumbprint", L"method SelectCertificateByThumbprint"},
    {L"Sign", 4, VT_BOOL, L"XmlString", L"method Sign"},
};
