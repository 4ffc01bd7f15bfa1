#pragma once

#include <memory>
#include <string>

// An immutable wide text whose copies share one buffer: handing a result out
// costs no copy, and a later assignment never changes a copy already taken.
class SharedText {
public:
    SharedText() = default;
    explicit SharedText(std::wstring text) : m_text(std::make_shared<const std::wstring>(std::move(text))) {}
    SharedText(const wchar_t* text, size_t length) : SharedText(std::wstring(text, length)) {}

    const wchar_t* data() const noexcept { return m_text ? m_text->data() : L""; }
    size_t length() const noexcept { return m_text ? m_text->size() : 0; }
    bool empty() const noexcept { return length() == 0; }
    std::wstring str() const { return std::wstring(data(), length()); }

private:
    std::shared_ptr<const std::wstring> m_text;
};
