#pragma once
#include <xercesc/framework/XMLFormatter.hpp>

#include <string>

// Collects a serialiser's UTF-16 output straight into a string: no buffer of
// the library's own to grow and copy, and no copy of it afterwards.
class WideTextTarget final : public XERCES_CPP_NAMESPACE::XMLFormatTarget {
public:
    explicit WideTextTarget(std::wstring& text) : m_text(text) {}

    void writeChars(const XMLByte* const toWrite, const XMLSize_t count,
                    XERCES_CPP_NAMESPACE::XMLFormatter* const) override
    {
        m_text.append(reinterpret_cast<const wchar_t*>(toWrite), count / sizeof(wchar_t));
    }

private:
    std::wstring& m_text;
};
