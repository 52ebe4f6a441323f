#pragma once
#include <cstddef>
#include <deque>
#include <string>

// Text helpers of the tokens, shared with other subsystems.

// printf-style formatting into a buffer of at least maxCount + 1 wide characters; "%s" and "%S"
// take a wide text. Gives the characters written, or -1 when the text did not fit (the buffer then
// holds an empty text). Uses the C library's formatting: numbers that go into documents are
// formatted by the tokens themselves, independently of the locale.
int FormatText32(wchar_t* buffer, size_t maxCount, const wchar_t* format, ...);

// 0 when both texts are equal with ASCII letters folded to lower case; texts of different length
// always differ.
int CompareNoCase(const std::wstring& a, const std::wstring& b);

// Value lists. Mode 0: each item in double quotes (a backslash written as two backslashes, then a
// double quote as a backslash and a double quote), items separated by ", ". Mode 1: items
// separated by one blank, no escaping. Other modes: an empty text.
void JoinValueList(std::wstring& text, const std::deque<std::wstring>& items, int mode);
// Appends the items of a value list. Mode 0: the text between each pair of unescaped double
// quotes; inside quotes a backslash followed by a double quote or a backslash gives that
// character; characters outside quotes only separate. Mode 1: every run of characters that are
// not ASCII white space. Other modes: no items.
void SplitValueList(const std::wstring& text, std::deque<std::wstring>& items, int mode);
