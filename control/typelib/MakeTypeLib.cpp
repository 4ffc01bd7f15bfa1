// Writes the control's type library file. The build runs this under Wine:
// ICreateTypeLib2 can give dispinterface properties their help strings,
// which widl refuses.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <cstdio>
#include <vector>

#include "Identities.h"
#include "TypeLibContent.h"

using Microsoft::WRL::ComPtr;

namespace {

// Carries a failed step from the nested builders up to wmain, which prints it. Only the pointer to
// the step's name is kept, so pass a string literal.
struct Failure {
    const char* step;
    HRESULT result;
};

// Throwing lets the builders read as a straight list of steps, while the ComPtr locals release
// their interfaces as the stack unwinds. Success codes other than S_OK pass too.
void Check(HRESULT result, const char* step)
{
    if (FAILED(result))
        throw Failure{step, result};
}

// The creation interfaces take non-const strings that they only read.
LPOLESTR Text(const wchar_t* text)
{
    return const_cast<LPOLESTR>(text);
}

// Starts a type that is still empty. The caller then adds its base and members and calls Finish
// last.
ComPtr<ICreateTypeInfo> NewType(ICreateTypeLib2* library, const wchar_t* name, TYPEKIND kind, const GUID& guid,
                                const wchar_t* help)
{
    ComPtr<ICreateTypeInfo> type;
    Check(library->CreateTypeInfo(Text(name), kind, &type), "CreateTypeInfo");
    Check(type->SetGuid(guid), "SetGuid");
    Check(type->SetDocString(Text(help)), "SetDocString");
    return type;
}

// The flags go last: laying out a coclass adds TYPEFLAG_FDISPATCHABLE,
// which the control class does not claim.
void Finish(ICreateTypeInfo* type, UINT flags)
{
    Check(type->LayOut(), "LayOut");
    Check(type->SetTypeFlags(flags), "SetTypeFlags");
}

// Adds a base interface to a dispatch interface, or a listed interface to a coclass. AddImplType
// takes a reference handle rather than a pointer, and that handle has meaning only within the type
// that issued it, so AddRefTypeInfo must run first on the same type.
void Implement(ICreateTypeInfo* type, UINT index, ITypeInfo* base, INT implFlags)
{
    HREFTYPE reference = 0;
    Check(type->AddRefTypeInfo(base, &reference), "AddRefTypeInfo");
    Check(type->AddImplType(index, reference), "AddImplType");
    // The two dispatch interfaces pass 0 for their base; only the coclass entries carry default
    // and source flags.
    if (implFlags != 0)
        Check(type->SetImplTypeFlags(index, implFlags), "SetImplTypeFlags");
}

// The builders hold ICreateTypeInfo, but a reference to a type needs ITypeInfo. The same object
// answers for both, so the coclass can refer to interfaces of a library that is not saved yet.
ComPtr<ITypeInfo> AsTypeInfo(ICreateTypeInfo* type)
{
    ComPtr<ITypeInfo> info;
    Check(type->QueryInterface(IID_PPV_ARGS(&info)), "QueryInterface(ITypeInfo)");
    return info;
}

// Fetches the description of IDispatch from the system's stdole2.tlb; it becomes the base of both
// dispatch interfaces.
ComPtr<ITypeInfo> StandardDispatch()
{
    ComPtr<ITypeLib> stdole;
    Check(LoadTypeLib(L"stdole2.tlb", &stdole), "LoadTypeLib(stdole2.tlb)");
    ComPtr<ITypeInfo> dispatch;
    Check(stdole->GetTypeInfoOfGuid(IID_IDispatch, &dispatch), "GetTypeInfoOfGuid(IDispatch)");
    return dispatch;
}

void AddProperty(ICreateTypeInfo* type, UINT index, const LibraryMember& property)
{
    VARDESC desc{};
    desc.memid = property.id;
    desc.elemdescVar.tdesc.vt = property.type;
    // A VAR_DISPATCH member is reached through IDispatch::Invoke alone, so it needs an id and a
    // type but no offset. The zeroed flags leave it writable.
    desc.varkind = VAR_DISPATCH;
    Check(type->AddVarDesc(index, &desc), "AddVarDesc");
    Check(type->SetVarName(index, Text(property.name)), "SetVarName");
    Check(type->SetVarDocString(index, Text(property.help)), "SetVarDocString");
}

void AddMethod(ICreateTypeInfo* type, UINT index, const LibraryMember& method)
{
    std::vector<ELEMDESC> parameters;
    // SetFuncAndParamNames expects the method's own name first and then the parameters, so two
    // parameters make three names.
    std::vector<LPOLESTR> names{Text(method.name)};
    // The list ends at the first entry of type VT_EMPTY. A method without parameters has that
    // entry at once, and the loop adds nothing.
    for (const DispatchParameter* parameter = method.parameters; parameter->type != VT_EMPTY; ++parameter) {
        ELEMDESC desc{};
        desc.tdesc.vt = parameter->type;
        parameters.push_back(desc);
        names.push_back(Text(parameter->name));
    }

    FUNCDESC desc{};
    desc.memid = method.id;
    desc.funckind = FUNC_DISPATCH;
    desc.invkind = INVOKE_FUNC;
    desc.callconv = CC_STDCALL;
    desc.cParams = static_cast<SHORT>(parameters.size());
    // The description points into the vector's storage, so parameters must neither grow nor go
    // away before AddFuncDesc returns.
    desc.lprgelemdescParam = parameters.empty() ? nullptr : parameters.data();
    // A method without a result is void in type information.
    desc.elemdescFunc.tdesc.vt = method.type == VT_EMPTY ? static_cast<VARTYPE>(VT_VOID) : method.type;
    Check(type->AddFuncDesc(index, &desc), "AddFuncDesc");
    Check(type->SetFuncAndParamNames(index, names.data(), static_cast<UINT>(names.size())), "SetFuncAndParamNames");
    if (method.help)
        Check(type->SetFuncDocString(index, Text(method.help)), "SetFuncDocString");
}

ComPtr<ICreateTypeInfo> DispatchInterface(ICreateTypeLib2* library, ITypeInfo* dispatch)
{
    auto type = NewType(library, kDispatchName, TKIND_DISPATCH, DIID__DQuillforgePennaAX, kDispatchHelp);
    Implement(type.Get(), 0, dispatch, 0);
    UINT index = 0;
    for (const auto& property : kDispatchProperties)
        AddProperty(type.Get(), index++, property);
    // Type information numbers functions apart from variables, so the methods start again at 0
    // instead of following the last property.
    index = 0;
    for (const auto& method : kDispatchMethods)
        AddMethod(type.Get(), index++, method);
    Finish(type.Get(), TYPEFLAG_FDISPATCHABLE);
    return type;
}

// Describes an interface with IDispatch as its base and no members of its own, so that the coclass
// has a source interface to name.
ComPtr<ICreateTypeInfo> EventInterface(ICreateTypeLib2* library, ITypeInfo* dispatch)
{
    auto type = NewType(library, kEventsName, TKIND_DISPATCH, DIID__DQuillforgePennaAXEvents, kEventsHelp);
    Implement(type.Get(), 0, dispatch, 0);
    Finish(type.Get(), TYPEFLAG_FDISPATCHABLE);
    return type;
}

// Lists both interfaces as defaults. The source flag marks the second as one the control calls on
// its clients rather than implements.
void ControlClass(ICreateTypeLib2* library, ICreateTypeInfo* dispatchInterface, ICreateTypeInfo* eventInterface)
{
    auto type = NewType(library, kClassName, TKIND_COCLASS, CLSID_QuillforgePennaAX, kClassHelp);
    // The temporary from AsTypeInfo lives until the end of the statement, so the raw pointer stays
    // valid throughout Implement.
    Implement(type.Get(), 0, AsTypeInfo(dispatchInterface).Get(), IMPLTYPEFLAG_FDEFAULT);
    Implement(type.Get(), 1, AsTypeInfo(eventInterface).Get(), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    Finish(type.Get(), TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
}

void WriteLibrary(const wchar_t* path)
{
    ComPtr<ICreateTypeLib2> library;
    // The platform is the module's own: it registers under win32 or win64.
    Check(CreateTypeLib2(sizeof(void*) == 8 ? SYS_WIN64 : SYS_WIN32, path, &library), "CreateTypeLib2");
    Check(library->SetName(Text(kLibraryName)), "SetName");
    Check(library->SetGuid(LIBID_QuillforgePennaAXLib), "SetGuid");
    Check(library->SetVersion(kTypeLibMajor, kTypeLibMinor), "SetVersion");
    Check(library->SetLcid(0), "SetLcid");
    Check(library->SetLibFlags(LIBFLAG_FCONTROL), "SetLibFlags");
    Check(library->SetDocString(Text(kLibraryHelp)), "SetDocString");
    Check(library->SetHelpFileName(Text(kLibraryHelpFile)), "SetHelpFileName");

    // The order matters: both interfaces need the IDispatch description, and the coclass needs
    // both interfaces.
    auto dispatch = StandardDispatch();
    auto dispatchInterface = DispatchInterface(library.Get(), dispatch.Get());
    auto eventInterface = EventInterface(library.Get(), dispatch.Get());
    ControlClass(library.Get(), dispatchInterface.Get(), eventInterface.Get());
    // Until this call the library exists only in memory; here it goes to the path given to
    // CreateTypeLib2.
    Check(library->SaveAllChanges(), "SaveAllChanges");
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 for a failed step and 0 once the library is saved, so
// the build can tell the cases apart.
int wmain(int argc, wchar_t** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_typelib <output.tlb>\n");
        return 2;
    }
    try {
        WriteLibrary(argv[1]);
    } catch (const Failure& failure) {
        std::fprintf(stderr, "make_typelib: %s failed: 0x%08lX\n", failure.step,
                     static_cast<unsigned long>(failure.result));
        return 1;
    }
    return 0;
}
