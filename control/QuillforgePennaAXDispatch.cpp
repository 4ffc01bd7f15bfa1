// The control's automation members: names, DISPIDs, types and handlers.
#include "QuillforgePennaAXCtrl.h"

#include "DispatchThunks.h"

#include <olectl.h>

const DispatchEntry* CQuillforgePennaAXCtrl::GetDispatchMap() const
{
    using C = CQuillforgePennaAXCtrl;
    constexpr auto Method = DispatchEntry::Kind::Method;
    constexpr auto Property = DispatchEntry::Kind::Property;
    constexpr auto write = DispWrite<&C::SetResultProperty>;
    static const DispatchEntry table[] = {
        {L"AboutBox", DISPID_ABOUTBOX, Method, VTS_NONE, VT_EMPTY, DispCall<&C::AboutBox>, nullptr},
        {L"Test", 1, Method, VTS_BSTR, VT_BOOL, DispCall<&C::Test>, nullptr},
        {L"SelectCertificate", 2, Method, VTS_NONE, VT_BOOL, DispCall<&C::SelectCertificate>, nullptr},
        {L"SelectCertificateByThumbprint", 3, Method, VTS_BSTR, VT_BOOL, DispCall<&C::SelectCertificateByThumbprint>,
         nullptr},
        {L"Sign", 4, Method, VTS_BSTR, VT_BOOL, DispCall<&C::Sign>, nullptr},
        {L"SignedXml", 5, Property, VTS_NONE, VT_BSTR, DispCall<&C::GetSignedXml>, write},
        {L"Signature", 6, Property, VTS_NONE, VT_BSTR, DispCall<&C::GetSignature>, write},
        {L"SignatureWithoutKeyInfo", 7, Property, VTS_NONE, VT_BSTR, DispCall<&C::GetSignatureWithoutKeyInfo>, write},
        {L"IsCertificateSelected", 8, Property, VTS_NONE, VT_BOOL, DispCall<&C::GetIsCertificateSelected>, write},
        {nullptr, DISPID_UNKNOWN, Method, VTS_NONE, VT_EMPTY, nullptr, nullptr},
    };
    return table;
}
