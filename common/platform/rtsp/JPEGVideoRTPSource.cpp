/*
 * Rebuilds complete JPEG pictures from RTP payloads that carry scan data without the usual JPEG
 * headers. The first fragment, at offset 0, supplies the picture's parameters: its quantisation
 * tables are computed from Q, read from the packet or taken from a cache, and makeHeaders() writes
 * everything up to the scan. Later fragments are appended as long as their offsets follow on
 * without a gap. The packet with the marker bit closes the picture.
 */
#include "platform/rtsp/JPEGVideoRTPSource.h"
#include <new>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// Quantisation tables of the JPEG standard (annex K), in natural order.
const uint8_t kLumaQuantizer[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const uint8_t kChromaQuantizer[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Maps a position in zigzag order to its index in natural order: position 2 is index 8, the first
// value of the second row.
const uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Huffman tables of the JPEG standard (annex K.3): code counts by length, then the symbols.
const uint8_t kLumDcCodelens[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// The counts must add up to the number of symbols, here 1 + 5 + 6 * 1 = 12, or a decoder would
// misread what follows the table.
const uint8_t kLumDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kLumAcCodelens[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t kLumAcSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
const uint8_t kChmDcCodelens[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const uint8_t kChmDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kChmAcCodelens[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t kChmAcSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// JPEG stores 16-bit values high byte first: 17 becomes 00 11.
void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void putHuffmanTable(std::vector<uint8_t>& out, const uint8_t* codelens, const uint8_t* symbols, size_t nSymbols,
                     uint8_t tableClassAndId) {
    out.push_back(0xFF);
    out.push_back(0xC4);
    // The length counts its own two bytes, the class byte, the 16 counts and the symbols, but not
    // the marker: 31 for 12 symbols, 181 for 162.
    put16(out, unsigned(3 + 16 + nSymbols));
    // The high half is the class (0 for DC, 1 for AC), the low half the table number that the scan
    // header refers to.
    out.push_back(tableClassAndId);
    out.insert(out.end(), codelens, codelens + 16);
    out.insert(out.end(), symbols, symbols + nSymbols);
}

}  // namespace

JPEGVideoRTPSource* JPEGVideoRTPSource::createNew(UsageEnvironment& env, int rtpSocket, uint8_t rtpPayloadFormat,
                                                  unsigned rtpTimestampFrequency) {
    return new (std::nothrow) JPEGVideoRTPSource(env, rtpSocket, rtpPayloadFormat, rtpTimestampFrequency);
}

// Fills 64 luminance values, then 64 chrominance values, both in the zigzag order in which a DQT
// segment holds them.
void JPEGVideoRTPSource::makeQuantizationTables(unsigned q, uint8_t tables[128]) {
    unsigned factor = q < 1 ? 1 : (q > 99 ? 99 : q);
    // Q 50 gives a scale of 100 and leaves the base tables as they are. Q 25 gives 200, so 16
    // becomes 32; Q 75 gives 50, so 16 becomes 8.
    unsigned scale = factor < 50 ? 5000 / factor : 200 - factor * 2;
    for (int i = 0; i < 64; ++i) {
        unsigned luma = (kLumaQuantizer[kZigzag[i]] * scale + 50) / 100;
        unsigned chroma = (kChromaQuantizer[kZigzag[i]] * scale + 50) / 100;
        // Both ends are reached: at Q 99 the scale is 2 and 16 would round to 0, which is no valid
        // divisor; at Q 1 it is 5000 and 16 would become 800, too large for a byte.
        tables[i] = uint8_t(luma < 1 ? 1 : (luma > 255 ? 255 : luma));
        tables[64 + i] = uint8_t(chroma < 1 ? 1 : (chroma > 255 ? 255 : chroma));
    }
}

// Writes the segments from the start of the image up to the scan header, so entropy-coded data can
// follow directly. The result is empty if the first quantisation table is incomplete.
std::vector<uint8_t> JPEGVideoRTPSource::makeHeaders(unsigned type, unsigned width, unsigned height,
                                                     const uint8_t* qTables, size_t qTablesLength, uint8_t precision,
                                                     unsigned dri) {
    // SOI, then APP0 "JFIF", version 1.1, no density, no thumbnail.
    static const uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                    0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    // The first table must be whole for its precision; the second falls back to the first.
    if (qTables == nullptr || qTablesLength < ((precision & 1) ? 128u : 64u)) return {};
    std::vector<uint8_t> out(start, start + sizeof start);
    // With 8-bit tables the headers take at most 629 bytes, restart interval included. Two 16-bit
    // tables bring them to 757, and the vector grows.
    out.reserve(700);
    // DQT: table 0 and table 1 (table 0 again when only one came).
    size_t offset = 0;
    for (int table = 0; table < 2; ++table) {
        // Bit 0 of precision belongs to table 0, bit 1 to table 1.
        bool sixteen = (precision >> table) & 1;
        size_t size = sixteen ? 128 : 64;
        const uint8_t* data;
        if (offset + size <= qTablesLength) {
            data = qTables + offset;
            offset += size;
        } else {
            // The reused table keeps its own precision, whatever bit 1 says. With 64 bytes and
            // precision 0, table 0 takes them all and table 1 would need 128, so it repeats table
            // 0.
            sixteen = precision & 1;
            size = sixteen ? 128 : 64;
            data = qTables;
        }
        out.push_back(0xFF);
        out.push_back(0xDB);
        put16(out, unsigned(3 + size));
        // High half: 1 for 16-bit values. Low half: the table number that the components in SOF0
        // name.
        out.push_back(uint8_t((sixteen ? 0x10 : 0x00) | table));
        out.insert(out.end(), data, data + size);
    }
    // Without this segment a decoder would not expect restart markers in the scan; an interval of
    // 0 means that there are none.
    if (dri != 0) {
        out.push_back(0xFF);
        out.push_back(0xDD);
        put16(out, 4);
        put16(out, dri);
    }
    // SOF0: baseline, 8 bits, three components; luminance sampled 2x1 (type 0) or 2x2 (type 1).
    out.push_back(0xFF);
    out.push_back(0xC0);
    // 8 fixed bytes and 3 for each of the three components: 8 + 3 * 3 = 17.
    put16(out, 17);
    out.push_back(8);
    put16(out, height);
    put16(out, width);
    out.push_back(3);
    out.push_back(1);
    // The high half is the horizontal factor, the low half the vertical one. The next byte picks
    // quantisation table 0; both chrominance components use 1x1 and table 1.
    out.push_back(type == 0 ? 0x21 : 0x22);
    out.push_back(0);
    out.push_back(2);
    out.push_back(0x11);
    out.push_back(1);
    out.push_back(3);
    out.push_back(0x11);
    out.push_back(1);
    putHuffmanTable(out, kLumDcCodelens, kLumDcSymbols, sizeof kLumDcSymbols, 0x00);
    putHuffmanTable(out, kLumAcCodelens, kLumAcSymbols, sizeof kLumAcSymbols, 0x10);
    putHuffmanTable(out, kChmDcCodelens, kChmDcSymbols, sizeof kChmDcSymbols, 0x01);
    putHuffmanTable(out, kChmAcCodelens, kChmAcSymbols, sizeof kChmAcSymbols, 0x11);
    // SOS: three components, tables 0/0, 1/1, 1/1, full spectrum.
    static const uint8_t sos[] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02,
                                  0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
    out.insert(out.end(), sos, sos + sizeof sos);
    return out;
}

// Uses up the packet in one call, so the result is true on every path, including those that drop
// it.
bool JPEGVideoRTPSource::consumePacket(Packet& packet) {
    const uint8_t* payload = packet.payload();
    size_t size = packet.payloadSize();
    // Main JPEG header: type-specific, fragment offset (24 bits), type, Q, width / 8, height / 8.
    if (size < 8) return true;
    size_t fragmentOffset = (size_t(payload[1]) << 16) | (size_t(payload[2]) << 8) | payload[3];
    unsigned type = payload[4];
    unsigned q = payload[5];
    // Sizes travel in units of 8 pixels: 80 stands for 640, and 255 * 8 = 2040 is the largest.
    unsigned width = payload[6] * 8u;
    unsigned height = payload[7] * 8u;
    size_t position = 8;
    unsigned dri = 0;
    if (type >= 64 && type <= 127) {  // restart marker header
        if (size < position + 4) return true;
        // The interval is in the first two bytes of this header; the other two are skipped.
        dri = (unsigned(payload[position]) << 8) | payload[position + 1];
        position += 4;
        // Types 64 to 127 are the types 0 to 63 with restart markers, so 65 is handled as 1 from
        // here on.
        type -= 64;
    }
    if (type > 1 || width == 0 || height == 0) {
        if (frameInProgress()) discardFrame();
        return true;  // a layout that the standard headers cannot describe
    }

    // Tables are looked for in the first fragment alone; in later ones the scan data starts right
    // after the headers read above.
    if (fragmentOffset == 0) {
        if (frameInProgress()) discardFrame();
        uint8_t computed[128];
        const uint8_t* tables = nullptr;
        size_t tablesLength = 0;
        uint8_t precision = 0;
        // Q from 128 up names a set of tables sent by the peer; q - 128 is its slot, 0 to 127, in
        // the cache.
        if (q >= 128) {
            // Quantisation table header: MBZ, precision, length, then the tables.
            if (size < position + 4) return true;
            precision = payload[position + 1];
            size_t length = (size_t(payload[position + 2]) << 8) | payload[position + 3];
            position += 4;
            if (size < position + length) return true;
            std::vector<uint8_t>& cached = m_dynamicTables[q - 128];
            if (length > 0) {
                // One table or two, each of 64 bytes (8-bit) or 128 bytes (16-bit) as its
                // precision bit says; anything else is not cached and not used.
                const size_t first = (precision & 1) ? 128 : 64, second = (precision & 2) ? 128 : 64;
                // Precision 0 allows 64 or 128 bytes, precision 1 allows 128 or 192, precision 3
                // allows 128 or 256.
                if (length != first && length != first + second) {
                    // Logged once per source, as a sender is likely to repeat the same tables with
                    // each picture.
                    if (!m_loggedBadTables) {
                        ZRN_LOG(ZRN_LOG_ERROR, L"RTSP - JPEG quantisation tables of %u bytes do not fit precision %u; "
                                               L"pictures with such tables are dropped",
                                static_cast<unsigned>(length), static_cast<unsigned>(precision));
                        m_loggedBadTables = true;
                    }
                    discardFrame();
                    return true;
                }
                // Kept for later pictures, which may name the same Q with a length of 0.
                cached.assign(payload + position, payload + position + length);
                m_dynamicPrecision[q - 128] = precision;
                position += length;
            } else if (q == 255) {
                discardFrame();
                return true;  // Q 255 must carry its tables
            }
            if (cached.empty()) {
                discardFrame();
                return true;  // tables never received
            }
            tables = cached.data();
            tablesLength = cached.size();
            // Taken from the cache, because a packet without tables need not repeat the precision
            // they were sent with.
            precision = m_dynamicPrecision[q - 128];
        } else {
            makeQuantizationTables(q == 0 ? 1 : q, computed);
            // The pointer refers to a local array; makeHeaders() copies the bytes before that
            // array goes out of scope.
            tables = computed;
            tablesLength = sizeof computed;
        }
        std::vector<uint8_t> headers = makeHeaders(type, width, height, tables, tablesLength, precision, dri);
        if (headers.empty()) {
            discardFrame();
            return true;
        }
        beginFrame(packet);
        appendToFrame(headers.data(), headers.size());
        // Offsets count scan data, not the headers just added.
        m_expectedOffset = 0;
        m_lastTwo[0] = m_lastTwo[1] = 0;
    } else {
        if (!frameInProgress()) return true;  // the start of the picture was lost
        // After a first fragment of 1400 bytes the next must start at 1400. Any other value means
        // a lost, repeated or reordered packet, and the whole picture is given up.
        if (fragmentOffset != m_expectedOffset) {
            discardFrame();
            return true;
        }
    }
    // Cannot go below zero: each advance of position was checked against size first.
    size_t dataSize = size - position;
    appendToFrame(payload + position, dataSize);
    m_expectedOffset += dataSize;
    if (dataSize >= 2) {
        m_lastTwo[0] = payload[size - 2];
        m_lastTwo[1] = payload[size - 1];
    } else if (dataSize == 1) {
        // An end marker may be split between packets: if the last byte was 0xFF and a single 0xD9
        // follows, the pair is still recognised.
        m_lastTwo[0] = m_lastTwo[1];
        m_lastTwo[1] = payload[size - 1];
    }
    if (packet.marker) {
        // A sender may leave out the end-of-image marker; it is added only when the scan data does
        // not already end with it.
        if (!(m_lastTwo[0] == 0xFF && m_lastTwo[1] == 0xD9)) {
            static const uint8_t eoi[] = {0xFF, 0xD9};
            appendToFrame(eoi, 2);
        }
        completeFrame();
    }
    return true;
}
