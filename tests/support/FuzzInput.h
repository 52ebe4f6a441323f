#pragma once
// Reads a fuzz input as a sequence of small typed values and length-prefixed pieces.
#include <cstddef>
#include <cstdint>
#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_position >= m_size; }
    uint8_t Byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    uint16_t Short() {
        const uint16_t high = Byte();
        return static_cast<uint16_t>((high << 8) | Byte());
    }
    // A piece of at most the given length (a 16-bit length first), shorter at the end of the input.
    std::string Piece(size_t limit = 65535) {
        size_t length = Short();
        if (length > limit) length = limit;
        if (length > m_size - m_position) length = m_size - m_position;
        std::string piece(reinterpret_cast<const char*>(m_data + m_position), length);
        m_position += length;
        return piece;
    }
    // Everything left.
    std::string Rest() {
        std::string rest(reinterpret_cast<const char*>(m_data + m_position), m_size - m_position);
        m_position = m_size;
        return rest;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};
