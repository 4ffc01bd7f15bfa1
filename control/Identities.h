#pragma once
#include <guiddef.h>

// The fixed identities of the control's type library, interfaces and classes.
// Chosen once; never change them, stored registrations and pages name them.

// QuillforgePennaAXLib, version 1.0
inline constexpr GUID LIBID_QuillforgePennaAXLib = {
    0x322933A2, 0x4AE3, 0x4585, {0x8E, 0x10, 0x15, 0xC8, 0x07, 0x3B, 0x6C, 0xCB}};
// _DQuillforgePennaAX
inline constexpr GUID DIID__DQuillforgePennaAX = {
    0x64A62D97, 0x8BE7, 0x4F80, {0xA8, 0xBE, 0x02, 0x47, 0x2F, 0xDA, 0x1A, 0x6C}};
// _DQuillforgePennaAXEvents
inline constexpr GUID DIID__DQuillforgePennaAXEvents = {
    0xFD8D280B, 0x0383, 0x4D10, {0xA0, 0xFA, 0x31, 0x11, 0xCD, 0x93, 0x15, 0xFD}};
// QuillforgePennaAX (the control class)
inline constexpr GUID CLSID_QuillforgePennaAX = {
    0x03B2AFF0, 0xFFD7, 0x411A, {0x85, 0x4D, 0x11, 0x82, 0xC7, 0x0A, 0xE7, 0x28}};
// The property page class
inline constexpr GUID CLSID_QuillforgePennaAXPropPage = {
    0x8EE4961C, 0x99F4, 0x454A, {0x9D, 0x49, 0x05, 0xD6, 0xEF, 0x9D, 0xA0, 0xFA}};

inline constexpr unsigned short kTypeLibMajor = 1;
inline constexpr unsigned short kTypeLibMinor = 0;

inline constexpr wchar_t kControlProgId[] = L"Quillforge.PennaLiteCtrl.1";
inline constexpr wchar_t kPropPageProgId[] = L"Quillforge.PennaLitePropPage.1";
