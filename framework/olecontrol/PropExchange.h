#pragma once
#include <windows.h>
#include <ocidl.h>

// Moves a control's persisted properties between the control and one medium
// (a property bag, a stream) or back to their defaults. A failure of the
// medium is remembered; later exchanges then do nothing and Result() tells.
class CPropExchange {
public:
    virtual ~CPropExchange() = default;
    CPropExchange(const CPropExchange&) = delete;
    CPropExchange& operator=(const CPropExchange&) = delete;

    bool IsLoading() const noexcept { return m_loading; }
    HRESULT Result() const noexcept { return m_result; }

    // Loading takes the stored value, or the default where the medium has
    // none; saving stores value; resetting sets the default.
    virtual void ExchangeLong(const wchar_t* name, LONG& value, LONG defaultValue) = 0;

protected:
    explicit CPropExchange(bool loading) noexcept : m_loading(loading) {}
    void Fail(HRESULT hr) noexcept
    {
        if (SUCCEEDED(m_result))
            m_result = hr;
    }

private:
    const bool m_loading;
    HRESULT m_result = S_OK;
};

// Restores defaults (a new control, or before a load).
class CResetPropExchange final : public CPropExchange {
public:
    CResetPropExchange() noexcept : CPropExchange(true) {}
    void ExchangeLong(const wchar_t* name, LONG& value, LONG defaultValue) override;
};

// Named values in a container's property bag, each as VT_I4.
class CPropBagExchange final : public CPropExchange {
public:
    CPropBagExchange(IPropertyBag* bag, IErrorLog* log, bool loading) noexcept
        : CPropExchange(loading), m_bag(bag), m_log(log)
    {
    }
    void ExchangeLong(const wchar_t* name, LONG& value, LONG defaultValue) override;

private:
    IPropertyBag* const m_bag;
    IErrorLog* const m_log;
};

// Our binary stream layout: a tag and a layout version, then the values as
// 32-bit little-endian numbers in exchange order. A stream of another tag or
// layout, or one that ends early, fails with E_FAIL.
class CStreamPropExchange final : public CPropExchange {
public:
    // Writes or checks the header.
    CStreamPropExchange(IStream* stream, bool loading) noexcept;
    void ExchangeLong(const wchar_t* name, LONG& value, LONG defaultValue) override;

    static ULONG HeaderSize() noexcept;

private:
    bool Read(void* data, ULONG size) noexcept;
    bool Write(const void* data, ULONG size) noexcept;

    IStream* const m_stream;
};
