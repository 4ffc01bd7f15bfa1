// The control's automation interface _DQuillforgePennaAX, described once:
// the dispatch table (QuillforgePennaAXDispatch.cpp) and the type-library
// generator (typelib/MakeTypeLib.cpp) both expand the two lists below.
// A DISPID never changes once given; a new member takes the next free one
// and goes at the end of its list.
#pragma once
#include "DispatchMap.h"

#include <olectl.h>

// AboutBox has the standard DISPID_ABOUTBOX.
enum AutomationDispid : DISPID {
    kDispidTest = 1,
    kDispidSelectCertificate = 2,
    kDispidSelectCertificateByThumbprint = 3,
    kDispidSign = 4,
    kDispidSignedXml = 5,
    kDispidSignature = 6,
    kDispidSignatureWithoutKeyInfo = 7,
    kDispidIsCertificateSelected = 8,
    kDispidSignatureMethod = 9,
    kDispidShowErrors = 10,
    kDispidLastError = 11,
    kDispidReferenceUri = 12,
    kDispidSignatureLocation = 13,
    kDispidCanonicalization = 14,
    kDispidKeyInfoContent = 15,
    kDispidSignatureFormat = 16,
    kDispidSigningCertificateVersion = 17,
    kDispidSignaturePolicyId = 18,
    kDispidSignaturePolicyDescription = 19,
    kDispidSignaturePolicyDigest = 20,
    kDispidSignaturePolicyDigestMethod = 21,
    kDispidSignerRole = 22,
    kDispidSignKeyInfo = 23,
    kDispidSigningTime = 24,
    kDispidKeepKey = 25,
    kDispidVerify = 26,
    kDispidVerifyTrust = 27,
    kDispidVerificationReport = 28,
    kDispidSignerThumbprint = 29,
    kDispidSignerSubject = 30,
};

inline constexpr DispatchParameter kNoParameters[] = {{nullptr, VT_EMPTY}};
inline constexpr DispatchParameter kTestParameters[] = {{L"TestPrm", VT_BSTR}, {nullptr, VT_EMPTY}};
inline constexpr DispatchParameter kThumbprintParameters[] = {{L"Thumbprint", VT_BSTR}, {nullptr, VT_EMPTY}};
inline constexpr DispatchParameter kSignParameters[] = {{L"XmlString", VT_BSTR}, {nullptr, VT_EMPTY}};

// Methods, in the order of the dispatch table and of the library's methods:
//   X(name, DISPID, result type (VT_EMPTY: none), parameters, help string (nullptr: none), handler)
#define QUILLFORGE_AUTOMATION_METHODS(X)                                                                      \
    X(L"AboutBox", DISPID_ABOUTBOX, VT_EMPTY, kNoParameters, nullptr, AboutBox)                               \
    X(L"Test", kDispidTest, VT_BOOL, kTestParameters, L"Method Test", Test)                                   \
    X(L"SelectCertificate", kDispidSelectCertificate, VT_BOOL, kNoParameters, L"method SelectCertificate",    \
      SelectCertificate)                                                                                      \
    X(L"SelectCertificateByThumbprint", kDispidSelectCertificateByThumbprint, VT_BOOL, kThumbprintParameters, \
      L"method SelectCertificateByThumbprint", SelectCertificateByThumbprint)                                 \
    X(L"Sign", kDispidSign, VT_BOOL, kSignParameters, L"method Sign", Sign)                                   \
    X(L"Verify", kDispidVerify, VT_BOOL, kSignParameters, L"method Verify", Verify)

// Properties, after the methods in the dispatch table and before them in the
// library; all can be read and written:
//   X(name, DISPID, type, help string, reader, writer)
#define QUILLFORGE_AUTOMATION_PROPERTIES(X)                                                                         \
    X(L"SignedXml", kDispidSignedXml, VT_BSTR, L"property SignedXml", GetSignedXml, SetResultProperty)              \
    X(L"Signature", kDispidSignature, VT_BSTR, L"property Signature", GetSignature, SetResultProperty)              \
    X(L"SignatureWithoutKeyInfo", kDispidSignatureWithoutKeyInfo, VT_BSTR, L"property SignatureWithoutKeyInfo",     \
      GetSignatureWithoutKeyInfo, SetResultProperty)                                                                \
    X(L"IsCertificateSelected", kDispidIsCertificateSelected, VT_BOOL, L"property IsCertificateSelected",           \
      GetIsCertificateSelected, SetResultProperty)                                                                  \
    X(L"SignatureMethod", kDispidSignatureMethod, VT_BSTR, L"property SignatureMethod", GetSignatureMethod,         \
      SetSignatureMethod)                                                                                           \
    X(L"ShowErrors", kDispidShowErrors, VT_BOOL, L"property ShowErrors", GetShowErrors, SetShowErrors)              \
    X(L"LastError", kDispidLastError, VT_BSTR, L"property LastError", GetLastErrorText, SetResultProperty)          \
    X(L"ReferenceUri", kDispidReferenceUri, VT_BSTR, L"property ReferenceUri", GetReferenceUri, SetReferenceUri)    \
    X(L"SignatureLocation", kDispidSignatureLocation, VT_BSTR, L"property SignatureLocation", GetSignatureLocation, \
      SetSignatureLocation)                                                                                         \
    X(L"Canonicalization", kDispidCanonicalization, VT_BSTR, L"property Canonicalization", GetCanonicalization,     \
      SetCanonicalization)                                                                                          \
    X(L"KeyInfoContent", kDispidKeyInfoContent, VT_BSTR, L"property KeyInfoContent", GetKeyInfoContent,             \
      SetKeyInfoContent)                                                                                            \
    X(L"SignatureFormat", kDispidSignatureFormat, VT_BSTR, L"property SignatureFormat", GetSignatureFormat,         \
      SetSignatureFormat)                                                                                           \
    X(L"SigningCertificateVersion", kDispidSigningCertificateVersion, VT_I4, L"property SigningCertificateVersion", \
      GetSigningCertificateVersion, SetSigningCertificateVersion)                                                   \
    X(L"SignaturePolicyId", kDispidSignaturePolicyId, VT_BSTR, L"property SignaturePolicyId", GetSignaturePolicyId, \
      SetSignaturePolicyId)                                                                                         \
    X(L"SignaturePolicyDescription", kDispidSignaturePolicyDescription, VT_BSTR,                                    \
      L"property SignaturePolicyDescription", GetSignaturePolicyDescription, SetSignaturePolicyDescription)         \
    X(L"SignaturePolicyDigest", kDispidSignaturePolicyDigest, VT_BSTR, L"property SignaturePolicyDigest",           \
      GetSignaturePolicyDigest, SetSignaturePolicyDigest)                                                           \
    X(L"SignaturePolicyDigestMethod", kDispidSignaturePolicyDigestMethod, VT_BSTR,                                  \
      L"property SignaturePolicyDigestMethod", GetSignaturePolicyDigestMethod, SetSignaturePolicyDigestMethod)      \
    X(L"SignerRole", kDispidSignerRole, VT_BSTR, L"property SignerRole", GetSignerRole, SetSignerRole)              \
    X(L"SignKeyInfo", kDispidSignKeyInfo, VT_BOOL, L"property SignKeyInfo", GetSignKeyInfo, SetSignKeyInfo)         \
    X(L"SigningTime", kDispidSigningTime, VT_BSTR, L"property SigningTime", GetSigningTime, SetResultProperty)      \
    X(L"KeepKey", kDispidKeepKey, VT_BOOL, L"property KeepKey", GetKeepKey, SetKeepKey)                             \
    X(L"VerifyTrust", kDispidVerifyTrust, VT_BOOL, L"property VerifyTrust", GetVerifyTrust, SetVerifyTrust)         \
    X(L"VerificationReport", kDispidVerificationReport, VT_BSTR, L"property VerificationReport",                    \
      GetVerificationReport, SetResultProperty)                                                                     \
    X(L"SignerThumbprint", kDispidSignerThumbprint, VT_BSTR, L"property SignerThumbprint", GetSignerThumbprint,     \
      SetResultProperty)                                                                                            \
    X(L"SignerSubject", kDispidSignerSubject, VT_BSTR, L"property SignerSubject", GetSignerSubject, SetResultProperty)
