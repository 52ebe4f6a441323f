#pragma once
#include <string>
#include "core/Status.h"

// The system's block pad rule for texts and keys: a length that is a non-zero multiple of 16 stays;
// any other string (the empty one too) gets zero bytes up to the next multiple of 16 (at least
// 16), and its last byte becomes the count of bytes added (1 to 16).
void ApplyBlockPad(std::string& bytes);

// Encrypts a zero-terminated text for the maker's cameras (see EncryptAesString).
ZRN_Status EncryptAes(const char* text, const std::string& key, std::string& out);
// AES-128 in CBC mode: the text padded by the pad rule, under the key (1 to 16 bytes, padded to
// 16 by the same rule) with a fresh initialisation vector (the first 16 bytes of the SHA-1 of a
// new GUID). The output is the vector followed by the cipher blocks. Key copies and schedules are
// wiped before the call returns.
ZRN_Status EncryptAesString(const std::string& text, const std::string& key, std::string& out);
