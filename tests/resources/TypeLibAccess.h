// Owners for what reading a type library hands out: BSTRs and the
// attribute and member descriptions that ITypeInfo lends.
#pragma once
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <string>
#include <utility>

using Microsoft::WRL::ComPtr;

// Owns one BSTR and frees it at the end of its scope. Copying is barred because two owners would
// free the same string twice.
class UniqueBstr {
public:
    UniqueBstr() noexcept = default;
    UniqueBstr(const UniqueBstr&) = delete;
    UniqueBstr& operator=(const UniqueBstr&) = delete;
    ~UniqueBstr() { SysFreeString(m_text); }

    // For use as an out parameter. The old string is freed first, so an object can be filled again
    // without a leak.
    BSTR* put() noexcept
    {
        SysFreeString(std::exchange(m_text, nullptr));
        return &m_text;
    }
    // The length comes from the BSTR's own prefix, so embedded nulls survive. A null BSTR counts
    // as an empty string.
    std::wstring str() const { return m_text ? std::wstring(m_text, SysStringLen(m_text)) : std::wstring(); }

private:
    BSTR m_text = nullptr;
};

// A description must go back to the ITypeInfo that lent it, through the release method matching
// its type. The object therefore holds a reference to the owner and takes the method as a template
// argument.
template <class Desc, void (STDMETHODCALLTYPE ITypeInfo::*Release)(Desc*)>
class LentDesc {
public:
    LentDesc(ComPtr<ITypeInfo> owner, Desc* desc) noexcept : m_owner(std::move(owner)), m_desc(desc) {}
    // The source is left with null, so only the new object releases. This move lets descriptions
    // be kept in a std::vector.
    LentDesc(LentDesc&& other) noexcept
        : m_owner(std::move(other.m_owner)), m_desc(std::exchange(other.m_desc, nullptr))
    {
    }
    LentDesc& operator=(LentDesc&&) = delete;
    LentDesc(const LentDesc&) = delete;
    LentDesc& operator=(const LentDesc&) = delete;
    ~LentDesc()
    {
        if (m_desc)
            (m_owner.Get()->*Release)(m_desc);
    }

    explicit operator bool() const noexcept { return m_desc != nullptr; }
    const Desc* operator->() const noexcept { return m_desc; }

private:
    ComPtr<ITypeInfo> m_owner;
    Desc* m_desc;
};

using TypeAttrDesc = LentDesc<TYPEATTR, &ITypeInfo::ReleaseTypeAttr>;
using FuncDescription = LentDesc<FUNCDESC, &ITypeInfo::ReleaseFuncDesc>;
using VarDescription = LentDesc<VARDESC, &ITypeInfo::ReleaseVarDesc>;

// A failed call gives an object that tests false, whose -> yields null, so test it before reading.
inline TypeAttrDesc AttributesOf(const ComPtr<ITypeInfo>& info)
{
    TYPEATTR* attr = nullptr;
    return {info, SUCCEEDED(info->GetTypeAttr(&attr)) ? attr : nullptr};
}

inline FuncDescription FunctionOf(const ComPtr<ITypeInfo>& info, UINT index)
{
    FUNCDESC* desc = nullptr;
    return {info, SUCCEEDED(info->GetFuncDesc(index, &desc)) ? desc : nullptr};
}

inline VarDescription VariableOf(const ComPtr<ITypeInfo>& info, UINT index)
{
    VARDESC* desc = nullptr;
    return {info, SUCCEEDED(info->GetVarDesc(index, &desc)) ? desc : nullptr};
}

struct Documentation {
    HRESULT result = E_FAIL;
    std::wstring name;
    std::wstring help;
    DWORD helpContext = 0;
    std::wstring helpFile;
};

// ITypeLib and ITypeInfo answer GetDocumentation with the same arguments.
template <class Source>
Documentation DocumentationOf(Source* source, INT indexOrMember)
{
    UniqueBstr name, help, file;
    Documentation doc;
    // The strings are copied into doc before the BSTRs are freed on return. An index of -1 asks
    // for the library or type itself.
    doc.result = source->GetDocumentation(indexOrMember, name.put(), help.put(), &doc.helpContext, file.put());
    doc.name = name.str();
    doc.help = help.str();
    doc.helpFile = file.str();
    return doc;
}
