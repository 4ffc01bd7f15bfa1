#include "CardReader.h"

#include "ProgramDirectory.h"

#include <stdexcept>
#include <string>

namespace {

// An entry point of the provider as the function type it has.
template <class Function>
Function EntryPoint(HMODULE module, const char* name)
{
    // Through the generic function type, which converts to any other.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

CardReader::CardReader() : m_provider(LoadLibraryW((ProgramDirectory() + L"CardProvider.dll").c_str()))
{
    if (!m_provider)
        throw std::runtime_error("cannot load the card provider");
    m_pullOut = EntryPoint<void(WINAPI*)()>(m_provider.get(), "PullCardOut");
    m_putBack = EntryPoint<void(WINAPI*)()>(m_provider.get(), "PutCardBack");
    m_sessionsOpened = EntryPoint<LONG(WINAPI*)()>(m_provider.get(), "CardSessionsOpened");
    if (!m_pullOut || !m_putBack || !m_sessionsOpened)
        throw std::runtime_error("the card provider has no reader entry points");
}
