// Persistence: the property exchange over property bags, streams and storages.
#include "OleControl.h"

#include "CaughtException.h"

namespace {

// The one stream of a storage that holds the control's state.
constexpr wchar_t kContentsStream[] = L"Contents";

}  // namespace

void COleControl::DoPropExchange(CPropExchange* pPX)
{
    pPX->ExchangeLong(L"_ExtentX", m_cxExtent, kDefaultExtentX);
    pPX->ExchangeLong(L"_ExtentY", m_cyExtent, kDefaultExtentY);
    // No stock properties: the mask is always saved as 0 and ignored on load.
    LONG stockProps = 0;
    pPX->ExchangeLong(L"_StockProps", stockProps, 0);
}

void COleControl::ExchangeVersion(CPropExchange* pPX, DWORD version)
{
    LONG stored = static_cast<LONG>(version);
    pPX->ExchangeLong(L"_Version", stored, static_cast<LONG>(version));
}

void COleControl::OnResetState()
{
    CResetPropExchange reset;
    DoPropExchange(&reset);
}

HRESULT COleControl::NewState() noexcept
{
    try {
        OnResetState();
    } catch (...) {
        return ResultFromCaughtException();
    }
    SetModifiedFlag(FALSE);
    return S_OK;
}

HRESULT COleControl::LoadFrom(CPropExchange& exchange) noexcept
{
    HRESULT hr = NewState();
    if (FAILED(hr))
        return hr;
    try {
        DoPropExchange(&exchange);
        hr = exchange.Result();
    } catch (...) {
        hr = ResultFromCaughtException();
    }
    // A half-read state is not kept.
    if (FAILED(hr))
        NewState();
    return hr;
}

HRESULT COleControl::SaveTo(CPropExchange& exchange, BOOL clearDirty) noexcept
{
    HRESULT hr;
    try {
        DoPropExchange(&exchange);
        hr = exchange.Result();
    } catch (...) {
        hr = ResultFromCaughtException();
    }
    if (SUCCEEDED(hr) && clearDirty)
        SetModifiedFlag(FALSE);
    return hr;
}

STDMETHODIMP COleControl::IsDirty()
{
    return m_modified ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::InitNew()
{
    return NewState();
}

STDMETHODIMP COleControl::Load(IStream* stream)
{
    if (!stream)
        return E_POINTER;
    CStreamPropExchange exchange(stream, true);
    return LoadFrom(exchange);
}

STDMETHODIMP COleControl::Save(IStream* stream, BOOL clearDirty)
{
    if (!stream)
        return E_POINTER;
    CStreamPropExchange exchange(stream, false);
    return SaveTo(exchange, clearDirty);
}

STDMETHODIMP COleControl::GetSizeMax(ULARGE_INTEGER* size)
{
    if (!size)
        return E_POINTER;
    // Header plus four 32-bit values.
    size->QuadPart = CStreamPropExchange::HeaderSize() + 4 * sizeof(LONG);
    return S_OK;
}

STDMETHODIMP COleControl::Load(IPropertyBag* bag, IErrorLog* log)
{
    if (!bag)
        return E_POINTER;
    CPropBagExchange exchange(bag, log, true);
    return LoadFrom(exchange);
}

STDMETHODIMP COleControl::Save(IPropertyBag* bag, BOOL clearDirty, BOOL)
{
    if (!bag)
        return E_POINTER;
    CPropBagExchange exchange(bag, nullptr, false);
    return SaveTo(exchange, clearDirty);
}

STDMETHODIMP COleControl::InitNew(IStorage* storage)
{
    if (!storage)
        return E_POINTER;
    return NewState();
}

STDMETHODIMP COleControl::Load(IStorage* storage)
{
    if (!storage)
        return E_POINTER;
    ComPtr<IStream> stream;
    HRESULT hr = storage->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.put());
    if (FAILED(hr))
        return hr;
    return Load(stream.get());
}

STDMETHODIMP COleControl::Save(IStorage* storage, BOOL)
{
    if (!storage)
        return E_POINTER;
    ComPtr<IStream> stream;
    const HRESULT hr =
        storage->CreateStream(kContentsStream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, stream.put());
    if (FAILED(hr))
        return hr;
    // The dirty mark stays until the container confirms with SaveCompleted.
    return Save(stream.get(), FALSE);
}

// The state is read and written whole, so no storage is kept between calls.
STDMETHODIMP COleControl::SaveCompleted(IStorage*)
{
    SetModifiedFlag(FALSE);
    return S_OK;
}

STDMETHODIMP COleControl::HandsOffStorage()
{
    return S_OK;
}
