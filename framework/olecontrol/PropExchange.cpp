#include "PropExchange.h"

#include "ComOwners.h"

namespace {

constexpr DWORD kStreamTag = 0x58415051;  // "QPAX"
constexpr DWORD kStreamLayout = 1;

}  // namespace

void CResetPropExchange::ExchangeLong(const wchar_t*, LONG& value, LONG defaultValue)
{
    value = defaultValue;
}

void CPropBagExchange::ExchangeLong(const wchar_t* name, LONG& value, LONG defaultValue)
{
    if (FAILED(Result()))
        return;
    UniqueVariant stored;
    if (IsLoading()) {
        V_VT(stored.get()) = VT_I4;
        // An absent or unconvertible value is not an error: the default stands.
        if (FAILED(m_bag->Read(name, stored.get(), m_log)) ||
            FAILED(VariantChangeType(stored.get(), stored.get(), 0, VT_I4))) {
            value = defaultValue;
            return;
        }
        value = V_I4(stored.get());
        return;
    }
    V_VT(stored.get()) = VT_I4;
    V_I4(stored.get()) = value;
    const HRESULT hr = m_bag->Write(name, stored.get());
    if (FAILED(hr))
        Fail(hr);
}

CStreamPropExchange::CStreamPropExchange(IStream* stream, bool loading) noexcept
    : CPropExchange(loading), m_stream(stream)
{
    DWORD header[2] = {kStreamTag, kStreamLayout};
    if (!loading) {
        Write(header, sizeof header);
        return;
    }
    if (Read(header, sizeof header) && (header[0] != kStreamTag || header[1] != kStreamLayout))
        Fail(E_FAIL);
}

ULONG CStreamPropExchange::HeaderSize() noexcept
{
    return 2 * sizeof(DWORD);
}

void CStreamPropExchange::ExchangeLong(const wchar_t*, LONG& value, LONG)
{
    if (FAILED(Result()))
        return;
    if (!IsLoading()) {
        Write(&value, sizeof value);
        return;
    }
    LONG stored = 0;
    if (Read(&stored, sizeof stored))
        value = stored;
}

bool CStreamPropExchange::Read(void* data, ULONG size) noexcept
{
    auto* bytes = static_cast<BYTE*>(data);
    while (size > 0) {
        ULONG done = 0;
        const HRESULT hr = m_stream->Read(bytes, size, &done);
        if (FAILED(hr) || done == 0) {
            Fail(E_FAIL);
            return false;
        }
        bytes += done;
        size -= done;
    }
    return true;
}

bool CStreamPropExchange::Write(const void* data, ULONG size) noexcept
{
    ULONG done = 0;
    const HRESULT hr = m_stream->Write(data, size, &done);
    if (FAILED(hr) || done != size) {
        Fail(FAILED(hr) ? hr : STG_E_MEDIUMFULL);
        return false;
    }
    return true;
}
