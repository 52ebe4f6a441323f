#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>
#include "core/Status.h"

// Appends every maximal run of characters that holds none of the separators; empty runs are not
// appended. The list is not cleared first.
void SplitText(std::vector<std::wstring>& list, const wchar_t* text, const wchar_t* separators);
void SplitText(std::vector<std::wstring>& list, const std::wstring& text, const wchar_t* separators);
// The items in order, each but the last followed by the separator and, with the flag, a blank.
void JoinText(const std::vector<std::wstring>& list, std::wstring& out, wchar_t separator, bool blank);
// True when the texts are equal; a null text equals nothing.
bool WStringEquals(const std::wstring& text, const wchar_t* other);
// Removes blanks, tabs, line feeds, vertical tabs, form feeds and carriage returns from the end
// and, with the flag, from the start.
void TrimWhitespace(std::wstring& text, bool leading);
// Keeps the first maxLength characters of a text that a peer gave, where a longer one would only
// be stored and shown cut; a cut is logged with what the text is ("serial number") and its
// length. True when the text was cut.
bool CapPeerText(std::wstring& text, size_t maxLength, const wchar_t* what);
// WideToAscii of a wide string.
ZRN_Status WStringToAscii(const std::wstring& text, std::string& out, uint32_t mode);
// Hexadecimal, upper-case digits, the width and fill '0'; returns the stream.
std::wostream& StreamHexWidth(std::wostream& stream, int width);
// Formats into a 32-character buffer ("%s" and "%S" take wide texts). A result that does not fit
// with its terminator leaves an empty text and fails with ZRN_STATUS_INVALID_PARAMETER.
ZRN_Status FormatShortText(wchar_t (&buffer)[32], const wchar_t* format, ...);
// Copies [first, last) to destination (which may be first), replacing '"', '*', ':', '<', '>',
// '?', '|' by the character in the low 16 bits of replacement; '/' and '\' too unless a bit
// above the low 16 is set. Returns the end of the destination.
wchar_t* ReplaceInvalidFileNameChars(const wchar_t* first, const wchar_t* last, wchar_t* destination,
                                     uint32_t replacement);
// Keeps path separators when or-ed into the replacement.
constexpr uint32_t ZRN_KEEP_PATH_SEPARATORS = 0x10000;
