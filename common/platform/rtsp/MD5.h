#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// MD5 (RFC 1321) with the digest as 32 lower-case hexadecimal digits, the form of HTTP digest
// authentication and of the "http-md5" stored password.
class MD5 {
public:
    MD5() { reset(); }
    void reset();
    void update(const void* data, size_t length);
    // Ends the digest; the object must be reset before it is used again.
    void finish(uint8_t digest[16]);

    // Writes the 32 digits and a terminating zero into out (33 bytes) and returns out.
    static char* dataToHex(const void* data, size_t length, char out[33]);
    static std::string hex(std::string_view text);

private:
    void transform(const uint8_t block[64]);

    uint32_t m_state[4];
    uint64_t m_length;
    uint8_t m_buffer[64];
};
