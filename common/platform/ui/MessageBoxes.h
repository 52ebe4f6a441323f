#pragma once
#include <cstdint>
#include <string>

// The program's message boxes, captioned with its title and shown through ZRN_UIHooks over the
// active window. UI thread only.

// The program's title: string 0xE000 of its table, else the application's display name.
std::wstring ZRN_GetProgramTitle();
// A box with the text (or the text of a string id) and the ZRN_UIHooks::ZRN_MB_* type; answers
// the button pressed.
int ZRN_AppMessageBox(const std::wstring& text, uint32_t type);
int ZRN_AppMessageBox(int32_t stringId, uint32_t type);

// Status 0: nothing. Otherwise an OK box "<text>:\n\n<status name>".
void ShowStatusErrorText(const std::wstring& text, int32_t status);
// The same with the text of a string id (or a text given as it is).
void ShowStatusErrorBox(int32_t stringId, int32_t status);
void ShowStatusErrorBox(const wchar_t* text, int32_t status);
