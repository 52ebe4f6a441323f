#pragma once
#include <cstddef>
#include <iosfwd>
#include <string>

// Writes bytes to a trace stream in printable form: printable ASCII (space to '~') as the
// character, every other byte as "<", two upper-case hexadecimal digits and ">". The codecs'
// frame traces print octet strings this way.
void NtcipPrintableText(std::wostream& stream, const void* data, size_t length);

inline void NtcipPrintableText(std::wostream& stream, const std::string& bytes) {
    NtcipPrintableText(stream, bytes.data(), bytes.size());
}
