/*
 * Turns the bytes of an extended dialog template into a DialogTemplate. The fields have no offsets
 * of their own, so they must be read in exactly the stored order: header, optional font, then the
 * controls. A Reader carries the position through all the helpers and throws std::runtime_error
 * when a read would pass the end. Bytes left after the last control are ignored.
 */
#include "DialogTemplateReader.h"

#include <cstring>
#include <stdexcept>

namespace {

// Borrows the bytes without copying them, so they must outlive the reader.
class Reader {
public:
    Reader(const BYTE* data, DWORD size) : m_data(data), m_size(size) {}

    template <class T>
    T Read()
    {
        Need(sizeof(T));
        T value;
        // Copied rather than read through a cast pointer, because m_data + m_position need not be
        // aligned for T.
        std::memcpy(&value, m_data + m_position, sizeof(T));
        m_position += sizeof(T);
        return value;
    }

    std::wstring ReadText()
    {
        std::wstring text;
        // The closing zero is consumed but not stored. Text without one runs into the end of the
        // data and throws.
        for (wchar_t unit = Read<wchar_t>(); unit != L'\0'; unit = Read<wchar_t>())
            text.push_back(unit);
        return text;
    }

    NameOrOrdinal ReadNameOrOrdinal()
    {
        NameOrOrdinal field;
        WORD first = Read<WORD>();
        // 0xFFFF announces an ordinal, so FFFF 0080 gives ordinal 0x80. A zero word means an empty
        // field and takes up nothing more.
        if (first == 0xFFFF) {
            field.ordinal = Read<WORD>();
        } else if (first != 0) {
            // This word was already the name's first character, so step back and read it again as
            // text.
            m_position -= sizeof(WORD);
            field.name = ReadText();
        }
        return field;
    }

    void Skip(DWORD count)
    {
        Need(count);
        m_position += count;
    }

    // Rounds up to a multiple of 4 from the start of the data: 26 becomes 28, and 28 stays. This
    // can pass the end, which the next Need catches.
    void AlignToDword() { m_position = (m_position + 3) & ~DWORD{3}; }

private:
    void Need(DWORD count) const
    {
        // The first test guards the subtraction: with size 26 and position 28 the unsigned
        // difference would wrap to a huge number and let the read through.
        if (m_position > m_size || m_size - m_position < count)
            throw std::runtime_error("dialog template ends early");
    }

    const BYTE* m_data;
    DWORD m_size;
    DWORD m_position = 0;
};

template <class Rect>
void ReadRect(Reader& reader, Rect& target)
{
    target.x = reader.Read<short>();
    target.y = reader.Read<short>();
    target.cx = reader.Read<short>();
    target.cy = reader.Read<short>();
}

DialogItem ReadItem(Reader& reader)
{
    // Each control starts on a DWORD boundary, while the texts before it can end on any WORD.
    reader.AlignToDword();
    DialogItem item;
    item.helpId = reader.Read<DWORD>();
    item.exStyle = reader.Read<DWORD>();
    item.style = reader.Read<DWORD>();
    ReadRect(reader, item);
    item.id = reader.Read<DWORD>();
    item.windowClass = reader.ReadNameOrOrdinal();
    item.text = reader.ReadNameOrOrdinal();
    item.extraCount = reader.Read<WORD>();
    // The creation data is stepped over and only its length is kept. Otherwise the next control
    // would be read from the wrong place.
    reader.Skip(item.extraCount);
    return item;
}

}  // namespace

DialogTemplate ParseDialogTemplate(const BYTE* data, DWORD size)
{
    Reader reader(data, size);
    DialogTemplate dialog;
    dialog.version = reader.Read<WORD>();
    dialog.signature = reader.Read<WORD>();
    // A classic template has no such version and signature, and its fields are laid out
    // differently, so reading on would give nonsense.
    if (dialog.version != 1 || dialog.signature != 0xFFFF)
        throw std::runtime_error("not an extended dialog template");
    dialog.helpId = reader.Read<DWORD>();
    dialog.exStyle = reader.Read<DWORD>();
    dialog.style = reader.Read<DWORD>();
    WORD itemCount = reader.Read<WORD>();
    ReadRect(reader, dialog);
    dialog.menu = reader.ReadNameOrOrdinal();
    dialog.windowClass = reader.ReadNameOrOrdinal();
    dialog.title = reader.ReadText();
    // The font fields are stored only when the style asks for them. Reading them regardless would
    // take the first control's bytes as a font.
    if (dialog.style & (DS_SETFONT | DS_SHELLFONT)) {
        dialog.pointSize = reader.Read<WORD>();
        dialog.weight = reader.Read<WORD>();
        dialog.italic = reader.Read<BYTE>();
        dialog.charset = reader.Read<BYTE>();
        dialog.typeface = reader.ReadText();
    }
    for (WORD index = 0; index < itemCount; ++index)
        dialog.items.push_back(ReadItem(reader));
    return dialog;
}
