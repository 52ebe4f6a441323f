#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

// Numbers typed into a box or a grid's cell, read as the settings keep them, and the string-table
// texts that refuse one outside its range. No state; any thread.

// A box's number: a decimal number at the start of the text, blanks before it allowed and
// anything after it ignored; 0 when there is none. False for a number outside minimum to maximum
// (however many digits it has: nothing wraps).
bool ZRN_ReadInRange(const std::wstring& text, int32_t minimum, int32_t maximum, int32_t& number);

// A string of the table with its placeholders ("%s", "%d") filled in turn by the given texts,
// which are put in as they are (a "%" in them is no placeholder).
std::wstring ZRN_FillPlaceholders(std::wstring text, std::initializer_list<std::wstring> parts);
