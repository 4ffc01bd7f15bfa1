// The type library resource of the module, read back through OLE Automation.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Identities.h"
#include "ResourceModule.h"
#include "TypeLibAccess.h"

namespace {

// {00020430-0000-0000-C000-000000000046}: the standard OLE automation library.
constexpr GUID kStdOleLibrary = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Checks on the type library embedded in the module, run against one shared ITypeLib that is
// loaded once for the suite and then only read. Types are addressed by position: 0 is the dispatch
// interface, 1 the event interface, 2 the coclass. TypesInOrder pins that order, and the other
// tests count on it. The helpers step from a type to what it implements and separate a
// dispinterface's own functions from inherited ones.
class TypeLibrary : public testing::Test {
protected:
    // REGKIND_NONE reads the library without registering it, so a run leaves the registry as it
    // was.
    static void SetUpTestSuite() { ASSERT_EQ(LoadTypeLibEx(ModulePath().c_str(), REGKIND_NONE, &s_library), S_OK); }
    // The static pointer would otherwise hold the library until the program's static destructors
    // run.
    static void TearDownTestSuite() { s_library.Reset(); }

    // GoogleTest skips a test's body after a fatal failure here, so a library that did not load
    // never reaches a body as a null pointer.
    void SetUp() override { ASSERT_NE(s_library, nullptr); }

    // Null when the call fails. EXPECT is used because a fatal assertion cannot stand in a
    // function that returns a value; a caller that goes on to use the type has to check it for
    // null first.
    static ComPtr<ITypeInfo> TypeAt(UINT index)
    {
        ComPtr<ITypeInfo> info;
        EXPECT_EQ(s_library->GetTypeInfo(index, &info), S_OK) << "type " << index;
        return info;
    }

    // What a type rests on or implements: IDispatch at index 0 of a dispinterface, or the
    // interface at that place in a coclass. Null when there is no such entry or it cannot be
    // resolved; OwnFunctions relies on that to end its walk. The type passed in must not be null.
    static ComPtr<ITypeInfo> Implemented(const ComPtr<ITypeInfo>& type, UINT index)
    {
        HREFTYPE reference = 0;
        ComPtr<ITypeInfo> implemented;
        if (SUCCEEDED(type->GetRefTypeOfImplType(index, &reference)))
            type->GetRefTypeInfo(reference, &implemented);
        return implemented;
    }

    // A loader may list a dispinterface's IDispatch members with its own;
    // the functions of the interfaces it rests on are left out here.
    static std::vector<FuncDescription> OwnFunctions(const ComPtr<ITypeInfo>& type)
    {
        std::vector<MEMBERID> inherited;
        // Climbs the whole chain, not just one step: from the dispinterface to IDispatch, then to
        // IUnknown, which has no base and so yields null.
        for (ComPtr<ITypeInfo> base = Implemented(type, 0); base; base = Implemented(base, 0)) {
            TypeAttrDesc attr = AttributesOf(base);
            for (UINT index = 0; attr && index < attr->cFuncs; ++index)
                inherited.push_back(FunctionOf(base, index)->memid);
        }
        // Functions are told apart by member id and kept in the order the type lists them, which
        // lets DispatchMethods compare them with its table by position.
        std::vector<FuncDescription> own;
        TypeAttrDesc attr = AttributesOf(type);
        for (UINT index = 0; attr && index < attr->cFuncs; ++index) {
            FuncDescription func = FunctionOf(type, index);
            if (func && std::find(inherited.begin(), inherited.end(), func->memid) == inherited.end())
                own.push_back(std::move(func));
        }
        return own;
    }

    // Set and reset by the suite's setup and teardown alone; a test that replaced it would change
    // what later tests see.
    static ComPtr<ITypeLib> s_library;
};

ComPtr<ITypeLib> TypeLibrary::s_library;

TEST_F(TypeLibrary, LibraryAttributes)
{
    TLIBATTR* attr = nullptr;
    ASSERT_EQ(s_library->GetLibAttr(&attr), S_OK);
    // The attributes belong to the library until ReleaseTLibAttr gives them back. The checks up to
    // there are EXPECT, since a fatal one would return early and skip the release.
    EXPECT_TRUE(IsEqualGUID(attr->guid, LIBID_QuillforgePennaAXLib));
    EXPECT_EQ(attr->lcid, 0u);
    // The platform is the module's own, so that it registers under win32 or win64.
    EXPECT_EQ(attr->syskind, sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32);
    EXPECT_EQ(attr->wMajorVerNum, 1);
    EXPECT_EQ(attr->wMinorVerNum, 0);
    // The loader adds FHASDISKIMAGE for a library read from a file; it is not stored.
    EXPECT_EQ(attr->wLibFlags & ~LIBFLAG_FHASDISKIMAGE, LIBFLAG_FCONTROL);
    s_library->ReleaseTLibAttr(attr);

    // Index -1 asks for the documentation of the library itself; 0 and up ask for one of its
    // types.
    Documentation doc = DocumentationOf(s_library.Get(), -1);
    ASSERT_EQ(doc.result, S_OK);
    EXPECT_EQ(doc.name, L"QuillforgePennaAXLib");
    EXPECT_EQ(doc.help, L"QuillforgePennaAX ActiveX Control module");
    EXPECT_EQ(doc.helpContext, 0u);
    EXPECT_EQ(doc.helpFile, L"QuillforgePennaAX.hlp");
}

TEST_F(TypeLibrary, TypesInOrder)
{
    struct Case {  // NOLINT(clang-analyzer-optin.performance.Padding): three rows, in the order a reader checks them
        const wchar_t* name;
        TYPEKIND kind;
        const GUID* guid;
        WORD flags;
        const wchar_t* help;
        // A dispinterface counts 1, its IDispatch base; the coclass counts 2, the dispatch and the
        // event interface.
        WORD implementedCount;
    };
    const Case cases[] = {
        {L"_DQuillforgePennaAX", TKIND_DISPATCH, &DIID__DQuillforgePennaAX, TYPEFLAG_FDISPATCHABLE,
         L"Dispatch interface for QuillforgePennaAX Control", 1},
        {L"_DQuillforgePennaAXEvents", TKIND_DISPATCH, &DIID__DQuillforgePennaAXEvents, TYPEFLAG_FDISPATCHABLE,
         L"Event interface for QuillforgePennaAX Control", 1},
        {L"QuillforgePennaAX", TKIND_COCLASS, &CLSID_QuillforgePennaAX, TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL,
         L"QuillforgePennaAX Control", 2},
    };
    // Fatal, so that an index past the end is never asked for; an extra type fails here too.
    ASSERT_EQ(s_library->GetTypeInfoCount(), std::size(cases));
    for (UINT index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(testing::Message() << "type " << index);
        ComPtr<ITypeInfo> type = TypeAt(index);
        ASSERT_NE(type, nullptr);
        TYPEKIND kind{};
        EXPECT_EQ(s_library->GetTypeInfoType(index, &kind), S_OK);
        EXPECT_EQ(kind, c.kind);

        Documentation doc = DocumentationOf(s_library.Get(), static_cast<INT>(index));
        EXPECT_EQ(doc.name, c.name);
        EXPECT_EQ(doc.help, c.help);
        EXPECT_EQ(doc.helpContext, 0u);

        TypeAttrDesc attr = AttributesOf(type);
        ASSERT_TRUE(attr);
        // The kind is stored where the library can tell it without opening the type, and again in
        // the type's own attributes; both must agree with the table.
        EXPECT_EQ(attr->typekind, c.kind);
        EXPECT_TRUE(IsEqualGUID(attr->guid, *c.guid));
        EXPECT_EQ(attr->wTypeFlags, c.flags);
        EXPECT_EQ(attr->cImplTypes, c.implementedCount);
        EXPECT_EQ(attr->lcid, 0u);

        // The reverse way, from GUID to type, as a client that knows only the identifier would
        // look it up.
        ComPtr<ITypeInfo> byGuid;
        EXPECT_EQ(s_library->GetTypeInfoOfGuid(*c.guid, &byGuid), S_OK);
    }
}

// Both dispinterfaces rest on IDispatch, taken from stdole2.tlb 2.0.
TEST_F(TypeLibrary, DispatchInterfacesDeriveFromImportedIDispatch)
{
    for (UINT index : {0u, 1u}) {
        SCOPED_TRACE(testing::Message() << "type " << index);
        ComPtr<ITypeInfo> base = Implemented(TypeAt(index), 0);
        ASSERT_NE(base, nullptr);
        TypeAttrDesc attr = AttributesOf(base);
        ASSERT_TRUE(attr);
        EXPECT_TRUE(IsEqualGUID(attr->guid, IID_IDispatch));

        // The right IID alone would also fit an IDispatch declared in the module's own library.
        // The library that contains the base shows whether it was really imported.
        ComPtr<ITypeLib> imported;
        UINT position = 0;
        ASSERT_EQ(base->GetContainingTypeLib(&imported, &position), S_OK);
        TLIBATTR* libAttr = nullptr;
        ASSERT_EQ(imported->GetLibAttr(&libAttr), S_OK);
        EXPECT_TRUE(IsEqualGUID(libAttr->guid, kStdOleLibrary));
        EXPECT_EQ(libAttr->wMajorVerNum, 2);
        EXPECT_EQ(libAttr->wMinorVerNum, 0);
        imported->ReleaseTLibAttr(libAttr);
        EXPECT_EQ(DocumentationOf(imported.Get(), -1).name, L"stdole");
    }
}

// A member's name, help string and no help context, and its name leads back to its id.
void ExpectNamedMember(ITypeInfo* type, const wchar_t* name, MEMBERID id, const wchar_t* help)
{
    Documentation doc = DocumentationOf(type, id);
    EXPECT_EQ(doc.name, name);
    EXPECT_EQ(doc.help, help);
    EXPECT_EQ(doc.helpContext, 0u);

    // GetIDsOfNames takes an array of non-const strings, though it only reads them; here the array
    // is this one pointer.
    LPOLESTR names = const_cast<LPOLESTR>(name);
    MEMBERID found = MEMBERID_NIL;
    EXPECT_EQ(type->GetIDsOfNames(&names, 1, &found), S_OK);
    EXPECT_EQ(found, id);
}

// The table follows the order of declaration, and each row is matched by position. Properties and
// methods share one range of ids: 1 to 4 and 26 are missing here because DispatchMethods has them.
// Scripts and hosts may bind by id, so a changed number breaks them even when the name stays.
TEST_F(TypeLibrary, DispatchPropertiesAreReadWrite)
{
    struct Case {
        const wchar_t* name;
        MEMBERID id;
        VARTYPE type;
        const wchar_t* help;
    };
    const Case cases[] = {
        {L"SignedXml", 5, VT_BSTR, L"property SignedXml"},
        {L"Signature", 6, VT_BSTR, L"property Signature"},
        {L"SignatureWithoutKeyInfo", 7, VT_BSTR, L"property SignatureWithoutKeyInfo"},
        {L"IsCertificateSelected", 8, VT_BOOL, L"property IsCertificateSelected"},
        {L"SignatureMethod", 9, VT_BSTR, L"property SignatureMethod"},
        {L"ShowErrors", 10, VT_BOOL, L"property ShowErrors"},
        {L"LastError", 11, VT_BSTR, L"property LastError"},
        {L"ReferenceUri", 12, VT_BSTR, L"property ReferenceUri"},
        {L"SignatureLocation", 13, VT_BSTR, L"property SignatureLocation"},
        {L"Canonicalization", 14, VT_BSTR, L"property Canonicalization"},
        {L"KeyInfoContent", 15, VT_BSTR, L"property KeyInfoContent"},
        {L"SignatureFormat", 16, VT_BSTR, L"property SignatureFormat"},
        {L"SigningCertificateVersion", 17, VT_I4, L"property SigningCertificateVersion"},
        {L"SignaturePolicyId", 18, VT_BSTR, L"property SignaturePolicyId"},
        {L"SignaturePolicyDescription", 19, VT_BSTR, L"property SignaturePolicyDescription"},
        {L"SignaturePolicyDigest", 20, VT_BSTR, L"property SignaturePolicyDigest"},
        {L"SignaturePolicyDigestMethod", 21, VT_BSTR, L"property SignaturePolicyDigestMethod"},
        {L"SignerRole", 22, VT_BSTR, L"property SignerRole"},
        {L"SignKeyInfo", 23, VT_BOOL, L"property SignKeyInfo"},
        {L"SigningTime", 24, VT_BSTR, L"property SigningTime"},
        {L"KeepKey", 25, VT_BOOL, L"property KeepKey"},
        {L"VerifyTrust", 27, VT_BOOL, L"property VerifyTrust"},
        {L"VerificationReport", 28, VT_BSTR, L"property VerificationReport"},
        {L"SignerThumbprint", 29, VT_BSTR, L"property SignerThumbprint"},
        {L"SignerSubject", 30, VT_BSTR, L"property SignerSubject"},
    };
    ComPtr<ITypeInfo> type = TypeAt(0);
    ASSERT_NE(type, nullptr);
    // The properties are declared as variables of the dispinterface, not as pairs of get and put
    // functions, so they are counted in cVars and carry VAR_DISPATCH.
    ASSERT_EQ(AttributesOf(type)->cVars, std::size(cases));
    for (UINT index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(testing::Message() << "property " << index);
        VarDescription var = VariableOf(type, index);
        ASSERT_TRUE(var);
        EXPECT_EQ(var->memid, c.id);
        EXPECT_EQ(var->varkind, VAR_DISPATCH);
        EXPECT_EQ(var->elemdescVar.tdesc.vt, c.type);
        EXPECT_EQ(var->wVarFlags, 0) << "no read-only flag";

        ExpectNamedMember(type.Get(), c.name, c.id, c.help);
    }
}

// Rows stand in the library's order, not by id: AboutBox, with its negative standard id, comes
// first and Verify, with 26, last. A new method has to be added at its place in the library.
TEST_F(TypeLibrary, DispatchMethods)
{
    struct Case {
        const wchar_t* name;
        MEMBERID id;
        VARTYPE result;
        const wchar_t* parameter;  // one BSTR parameter of this name, or none
        const wchar_t* help;       // empty: no help string
    };
    const Case cases[] = {
        {L"AboutBox", DISPID_ABOUTBOX, VT_VOID, nullptr, L""},
        {L"Test", 1, VT_BOOL, L"TestPrm", L"Method Test"},
        {L"SelectCertificate", 2, VT_BOOL, nullptr, L"method SelectCertificate"},
        {L"SelectCertificateByThumbprint", 3, VT_BOOL, L"Thumbprint", L"method SelectCertificateByThumbprint"},
        {L"Sign", 4, VT_BOOL, L"XmlString", L"method Sign"},
        {L"Verify", 26, VT_BOOL, L"XmlString", L"method Verify"},
    };
    ComPtr<ITypeInfo> type = TypeAt(0);
    ASSERT_NE(type, nullptr);
    // Taken without the IDispatch members, which would shift the positions and the count.
    std::vector<FuncDescription> functions = OwnFunctions(type);
    ASSERT_EQ(functions.size(), std::size(cases));
    for (UINT index = 0; index < std::size(cases); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(testing::Message() << "method " << index);
        const FuncDescription& func = functions[index];
        EXPECT_EQ(func->memid, c.id);
        EXPECT_EQ(func->funckind, FUNC_DISPATCH);
        EXPECT_EQ(func->invkind, INVOKE_FUNC);
        EXPECT_EQ(func->elemdescFunc.tdesc.vt, c.result);
        EXPECT_EQ(func->cParamsOpt, 0);
        EXPECT_EQ(func->wFuncFlags, 0);
        const SHORT parameters = c.parameter ? 1 : 0;
        // Fatal, because the parameter description read next exists only when the count is 1.
        ASSERT_EQ(func->cParams, parameters);
        if (c.parameter) {
            const ELEMDESC& parameter = func->lprgelemdescParam[0];
            EXPECT_EQ(parameter.tdesc.vt, VT_BSTR);
            EXPECT_EQ(parameter.paramdesc.wParamFlags, PARAMFLAG_NONE);
        }

        // GetNames gives the member's name first and its parameters after it. Two names are the
        // most expected, so the third place lets a surplus one show in the count.
        UniqueBstr names[3];
        BSTR raw[3] = {};
        UINT count = 0;
        ASSERT_EQ(type->GetNames(c.id, raw, 3, &count), S_OK);
        // The caller owns the returned strings. They are handed to their owners before the next
        // fatal check, which could otherwise return and leak them.
        for (UINT n = 0; n < count; ++n)
            *names[n].put() = raw[n];
        // For Sign, 1 + 1 = 2 names, "Sign" and "XmlString"; for AboutBox just 1.
        ASSERT_EQ(count, 1u + parameters);
        EXPECT_EQ(names[0].str(), c.name);
        if (c.parameter) {
            EXPECT_EQ(names[1].str(), c.parameter);
        }

        ExpectNamedMember(type.Get(), c.name, c.id, c.help);
    }
}

TEST_F(TypeLibrary, EventInterfaceIsEmpty)
{
    ComPtr<ITypeInfo> type = TypeAt(1);
    ASSERT_NE(type, nullptr);
    TypeAttrDesc attr = AttributesOf(type);
    ASSERT_TRUE(attr);
    // Asked of OwnFunctions rather than of cFuncs, which may count the IDispatch members that a
    // loader lists.
    EXPECT_TRUE(OwnFunctions(type).empty());
    EXPECT_EQ(attr->cVars, 0);
}

// The default flag marks the interface a client gets when it names none, once for calls into the
// control and once for its events. The source flag tells the two apart: the control calls that
// interface and the host implements it.
TEST_F(TypeLibrary, ControlClassNamesDefaultAndSourceInterfaces)
{
    struct Case {
        const GUID* interfaceId;
        INT flags;
    };
    const Case cases[] = {
        {&DIID__DQuillforgePennaAX, IMPLTYPEFLAG_FDEFAULT},
        {&DIID__DQuillforgePennaAXEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
    };
    ComPtr<ITypeInfo> coclass = TypeAt(2);
    ASSERT_NE(coclass, nullptr);
    for (UINT index = 0; index < std::size(cases); ++index) {
        SCOPED_TRACE(testing::Message() << "interface " << index);
        // No combination of the expected flags is -1, so a call that leaves the value untouched
        // fails the comparison as well.
        INT flags = -1;
        EXPECT_EQ(coclass->GetImplTypeFlags(index, &flags), S_OK);
        EXPECT_EQ(flags, cases[index].flags);
        ComPtr<ITypeInfo> implemented = Implemented(coclass, index);
        ASSERT_NE(implemented, nullptr);
        EXPECT_TRUE(IsEqualGUID(AttributesOf(implemented)->guid, *cases[index].interfaceId));
    }
}

}  // namespace
