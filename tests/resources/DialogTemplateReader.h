// Reading an extended dialog template (DLGTEMPLATEEX) into plain values.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

// A "sz_Or_Ord" field: absent, an ordinal, or a name.
struct NameOrOrdinal {
    WORD ordinal = 0;  // non-zero: an ordinal
    std::wstring name;
};

struct DialogItem {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    NameOrOrdinal windowClass;
    NameOrOrdinal text;
    WORD extraCount = 0;
};

struct DialogTemplate {
    WORD version = 0;
    WORD signature = 0;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    NameOrOrdinal menu;
    NameOrOrdinal windowClass;
    std::wstring title;
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<DialogItem> items;
};

// Throws std::runtime_error when the template is not an extended one or
// ends before its last field.
DialogTemplate ParseDialogTemplate(const BYTE* data, DWORD size);
