#pragma once
#include <cstdint>
#include <string>

// Plain UTF-8 <-> wide conversions for the core's own use (log lines, system texts). Invalid
// sequences become U+FFFD; nothing fails.
std::wstring ZRN_Utf8ToWide(const std::string& text);
std::string ZRN_WideToUtf8(const std::wstring& text);
// Appends a wide text as UTF-8 to what the string holds, so that a caller can reuse its buffer.
void ZRN_AppendUtf8(std::string& out, const wchar_t* text, size_t length);
