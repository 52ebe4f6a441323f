#pragma once
#include <cstdint>
#include <string>
#include "zov/MessageEnumZov.h"

// Texts of the maker's protocol identifiers, as the frame trace and the log print them. None of
// them fails.

// "ZRN_ZMGID_" and the name of the identifier (low 16 bits), or "ZovMessageGetID_" and its
// number when it has none; a non-zero index (high 16 bits) adds "[index]".
std::wstring GetItemIdText(uint32_t itemId);
// GetItemIdText appended to a text.
void AppendItemIdText(std::wstring& text, uint32_t itemId);
// "ZRN_ZMFTID_" and the name, or "<ZovMessageFileTypeID_" and the number.
std::wstring GetFileTypeText(uint32_t fileTypeId);
// "ZRN_OLT_" and the name, or "<ZovMessageOpLogType_" and the number.
std::wstring GetOpLogTypeText(uint32_t type);

// The identifier (low 16 bits) and the index (high 16 bits) of an item id.
inline uint32_t GetItemIdentifier(uint32_t itemId) { return itemId & 0xFFFFu; }
inline uint32_t GetItemIndex(uint32_t itemId) { return itemId >> 16; }
