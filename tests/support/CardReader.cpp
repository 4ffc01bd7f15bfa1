#include "CardReader.h"

#include "ProgramDirectory.h"

#include <stdexcept>
#include <string>

CardReader::CardReader() : m_provider(LoadLibraryW((ProgramDirectory() + L"CardProvider.dll").c_str()))
{
    if (!m_provider)
        throw std::runtime_error("cannot load the card provider");
    m_pullOut = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(m_provider.get(), "PullCardOut"));
    m_putBack = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(m_provider.get(), "PutCardBack"));
    if (!m_pullOut || !m_putBack)
        throw std::runtime_error("the card provider has no reader entry points");
}
