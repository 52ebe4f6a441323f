/*
 * Writes and reads the header of a flash image at the buffer's current position: three words
 * (header size, CRC data size, CRC), the version text, the file type table and the tagged items,
 * padded to 16 bytes. Write leaves the three words zero and remembers where they are; FinishWrite
 * fills them in and must follow once all the data the CRC covers has been written. Read checks the
 * CRC before it parses anything beyond those words. Both directions depend on m_start, so one
 * object handles one header at a time.
 */
#include "zov/FileBaseHeader.h"
#include <cstring>
#include <string>
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "core/StringConvert.h"
#include "core/Timestamp.h"
#include "zov/Crc32TiRbl.h"
#include "zov/DataEncoding.h"
#include "zov/MessageEnumZov.h"

ZRN_SOURCE_FILE();

namespace {

void PutBigEndian(std::string& out, uint32_t value) {
    // The shift is signed so that the loop can end at -8.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFFu);
}

uint32_t GetBigEndian(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Wide text (32-bit characters) as UTF-16LE code units; a character above U+FFFF becomes a
// surrogate pair.
std::string ToUtf16Le(const std::wstring& text) {
    std::string out;
    auto put = [&out](uint32_t unit) {
        out += static_cast<char>(unit & 0xFFu);
        out += static_cast<char>((unit >> 8) & 0xFFu);
    };
    for (wchar_t c : text) {
        const uint32_t v = static_cast<uint32_t>(c);
        if (v > 0xFFFFu && v <= 0x10FFFFu) {
            // U+1F600 as an example: less 0x10000 it is 0xF600, whose upper part 0x3D gives 0xD83D
            // and whose low ten bits 0x200 give 0xDE00, stored as 3D D8 00 DE.
            put(0xD800u + ((v - 0x10000u) >> 10));
            put(0xDC00u + ((v - 0x10000u) & 0x3FFu));
        } else {
            // Values beyond U+10FFFF have no UTF-16 form and become U+FFFD; a surrogate value
            // already in the text is written as it stands.
            put(v > 0xFFFFu ? 0xFFFDu : v);
        }
    }
    return out;
}

// UTF-16LE code units up to the first zero unit (an odd last byte counts as a unit of its own);
// a lone surrogate becomes U+FFFD.
std::wstring FromUtf16Le(const uint8_t* data, uint32_t size) {
    std::wstring text;
    for (uint32_t i = 0; i < size; i += 2) {
        const uint32_t unit = data[i] | (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0u);
        if (unit == 0) break;
        // A pair is tried only when both bytes of the second unit are present; a high surrogate at
        // the end of the data falls through to the replacement below.
        if (unit >= 0xD800u && unit <= 0xDBFFu && i + 3 < size) {
            const uint32_t low = data[i + 2] | static_cast<uint32_t>(data[i + 3]) << 8;
            if (low >= 0xDC00u && low <= 0xDFFFu) {
                text += static_cast<wchar_t>(0x10000u + ((unit - 0xD800u) << 10) + (low - 0xDC00u));
                // Together with the step of the loop this passes over all four bytes of the pair.
                i += 2;
                continue;
            }
        }
        text += static_cast<wchar_t>(unit >= 0xD800u && unit <= 0xDFFFu ? 0xFFFDu : unit);
    }
    return text;
}

// The value bytes of an item by its tag; 105 (logged) for what a file cannot hold.
ZRN_Status ItemBytes(const ZRN_Variant& value, std::string& bytes) {
    // Cleared first because the caller's string may hold earlier bytes; a null value relies on it
    // to come out with size 0.
    bytes.clear();
    switch (value.GetType()) {
        case ZRN_VARIANT_TYPE_INT32:
        case ZRN_VARIANT_TYPE_UINT32:
        case ZRN_VARIANT_TYPE_STATUS:
            // The three types share one stored form, the bit pattern of the word, so an INT32 of
            // -1 becomes FF FF FF FF. The type tag written by WriteItem tells them apart on
            // reading.
            PutBigEndian(bytes, static_cast<uint32_t>(value.GetFirstWord()));
            return ZRN_STATUS_OK;
        case ZRN_VARIANT_TYPE_FLOAT: {
            // The one number of the format kept little-endian.
            float f = 0;
            value.GetFloat(f);
            uint32_t word = 0;
            // Copies the bits without converting the number: 1.0 is 0x3F800000 and is stored as 00
            // 00 80 3F. ReadItem reverses exactly this order.
            std::memcpy(&word, &f, sizeof(word));
            for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((word >> shift) & 0xFFu);
            return ZRN_STATUS_OK;
        }
        case ZRN_VARIANT_TYPE_OCTET_STRING:
            value.GetOctetString(bytes);
            return ZRN_STATUS_OK;
        case ZRN_VARIANT_TYPE_ASCII:
            value.GetAscii(bytes);
            return ZRN_STATUS_OK;
        case ZRN_VARIANT_TYPE_UNICODE:
            bytes = ToUtf16Le(value.GetUnicodeCopy());
            return ZRN_STATUS_OK;
        case ZRN_VARIANT_TYPE_OID:
            // An object identifier is stored as its text, which ReadItem parses again with
            // FromString.
            value.GetOidCopy().ToString(bytes);
            return ZRN_STATUS_OK;
        case ZRN_VARIANT_TYPE_NULL:
            return ZRN_STATUS_OK;
        case ZRN_VARIANT_TYPE_OBJECT:
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage -- Variant of type 'object' cannot be stored in a ZOV flash image file");
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage -- Variant of unknown type '%d'", value.GetType());
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
}

// Fetches the write or the read position, as the flag says; the two are separate in the buffer,
// and the CRC code moves the read position while a header is being written.
ZRN_Status Position(ZRN_Buffer& buffer, bool write, uint32_t& position) {
    const ZRN_Status st = write ? buffer.TellWrite(position) : buffer.TellRead(position);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_FileBaseHeader::ZRN_FileBaseHeader() = default;

ZRN_FileBaseHeader::~ZRN_FileBaseHeader() = default;

// All checks come before the first assignment, so a refused entry leaves the table and its count
// as they were.
ZRN_Status ZRN_FileBaseHeader::AddFileType(uint32_t id, const char* name) {
    if (m_fileTypeCount >= MAX_FILE_TYPES) return ZRN_FAIL(ZRN_STATUS_NO_MORE_ITEMS);
    switch (id) {
        case ZRN_ZMFTID_UBOOT:
        case ZRN_ZMFTID_UIMAGE:
        case ZRN_ZMFTID_RAM_DISK:
        case ZRN_ZMFTID_CONFIGURATION:
        case ZRN_ZMFTID_CHILD_APPLICATION:
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage -- Invalid file type id '%d'", static_cast<int32_t>(id));
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if (!name) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage -- Invalid file type string NULL");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    const size_t length = std::strlen(name);
    // A name may fill all NAME_LENGTH bytes. The array has one byte more, so the name is still
    // terminated in memory, while the file holds no terminator for it.
    if (length > NAME_LENGTH) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage -- File type name of %u characters; at most %u fit",
                static_cast<uint32_t>(length), NAME_LENGTH);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_fileTypeIds[m_fileTypeCount] = id;
    // Write puts out the full NAME_LENGTH bytes, so the rest behind a short name has to be zero
    // and not left over from before.
    std::memset(m_fileTypeNames[m_fileTypeCount], 0, NAME_LENGTH + 1);
    std::memcpy(m_fileTypeNames[m_fileTypeCount], name, length);
    ++m_fileTypeCount;
    return ZRN_STATUS_OK;
}

// The time is stored as an ASCII item in the log form, not as a number. The strict conversion
// makes a character outside ASCII an error, and no item is added when either conversion fails.
ZRN_Status ZRN_FileBaseHeader::AddDateItem(uint32_t key, const ZRN_Timestamp& time) {
    std::wstring text;
    ZRN_Status st = time.Format(text, ZRN_Timestamp::ZRN_FORM_LOG);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::string ascii;
    st = WideToAscii(text.c_str(), ascii, ZRN_CONVERT_STRICT);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_Variant value;
    value.SetAscii(ascii.c_str());
    AddItem(key, value);
    return ZRN_STATUS_OK;
}

// Neither the key nor the value is checked here. Keys may repeat, items keep the order in which
// they were added, and a value type the file cannot hold is refused later, by ComputeSize or
// Write.
void ZRN_FileBaseHeader::AddItem(uint32_t key, const ZRN_Variant& value) { m_items.push_back({key, value}); }

// Gives the lowest index with this id, or -1 when there is none; AddFileType accepts the same id
// more than once.
int32_t ZRN_FileBaseHeader::FileTypeIndex(uint32_t id) const {
    for (uint32_t i = 0; i < m_fileTypeCount && i < MAX_FILE_TYPES; ++i)
        if (m_fileTypeIds[i] == id) return static_cast<int32_t>(i);
    return -1;
}

bool ZRN_FileBaseHeader::HasItem(uint32_t key) const {
    for (const auto& item : m_items)
        if (item.m_key == key) return true;
    return false;
}

// The search goes on past an item with the same key and another value, so with repeated keys a
// match on any one of them is enough.
bool ZRN_FileBaseHeader::ItemEquals(uint32_t key, const ZRN_Variant& value) const {
    for (const auto& item : m_items)
        if (item.m_key == key && item.m_value == value) return true;
    return false;
}

// Works out what Write will produce without touching a buffer, so a change to the layout must be
// made in both. The sum is the three leading words, the version, the type count, 20 bytes for the
// id and name of each file type, the item count, and for each item three words plus its value.
ZRN_Status ZRN_FileBaseHeader::ComputeSize(uint32_t& size) const {
    uint64_t total = 12 + VERSION_LENGTH + 4 + 20ull * m_fileTypeCount + 4;
    for (const auto& item : m_items) {
        std::string bytes;
        const ZRN_Status st = ItemBytes(item.m_value, bytes);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // The same limit that ReadItem applies, so an item too large to be read back is found
        // before anything is written.
        if (bytes.size() > MAX_ITEM_SIZE) {
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Header item size 0x%08X too large; max size is 0x%08X",
                    static_cast<uint32_t>(bytes.size()), MAX_ITEM_SIZE);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        total += 12 + bytes.size();
    }
    // Rounds up to a multiple of 16, as the padding in Write does: 121 becomes 136 / 16 * 16 =
    // 128, and 128 stays 128.
    total = (total + 15) / 16 * 16;
    // The sum is kept in 64 bits so that it cannot wrap; a total that does not fit is reported as
    // the largest 32-bit value.
    size = total > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(total);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FileBaseHeader::Write(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding) {
    ZRN_Status st = Position(buffer, true, m_start);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Placeholders for header size, CRC data size and CRC. None of them is known yet, and
    // FinishWrite overwrites them in place.
    for (int i = 0; i < 3 && st == ZRN_STATUS_OK; ++i) st = encoding.WriteUInt32(buffer, 0);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    std::wstring version;
    st = m_fileVersion.Format(version, ZRN_Version::ZRN_FORM_FULL);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The version takes a fixed width in the file, so a shorter text is filled up with blanks. A
    // longer one is not cut; the size check after the conversion rejects it.
    if (version.size() < VERSION_LENGTH) version.resize(VERSION_LENGTH, L' ');
    std::string ascii;
    st = WideToAscii(version.c_str(), ascii, ZRN_CONVERT_STRICT);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (ascii.size() != VERSION_LENGTH) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    uint32_t length = VERSION_LENGTH;
    st = buffer.Write(ascii.data(), length);
    if (st == ZRN_STATUS_OK && length != VERSION_LENGTH) st = ZRN_STATUS_OPERATION_FAILED;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    st = encoding.WriteUInt32(buffer, m_fileTypeCount);
    // All the ids come first and then all the names, not pairs of the two; Read expects the same
    // order. The loops stop at the first failure, and the one check after the items reports it.
    for (uint32_t i = 0; i < m_fileTypeCount && st == ZRN_STATUS_OK; ++i) st = encoding.WriteUInt32(buffer, m_fileTypeIds[i]);
    for (uint32_t i = 0; i < m_fileTypeCount && st == ZRN_STATUS_OK; ++i) {
        length = NAME_LENGTH;
        st = buffer.Write(m_fileTypeNames[i], length);
        if (st == ZRN_STATUS_OK && length != NAME_LENGTH) st = ZRN_STATUS_OPERATION_FAILED;
    }
    if (st == ZRN_STATUS_OK) st = encoding.WriteUInt32(buffer, static_cast<uint32_t>(m_items.size()));
    for (size_t i = 0; i < m_items.size() && st == ZRN_STATUS_OK; ++i) st = WriteItem(buffer, encoding, m_items[i]);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    uint32_t position = 0;
    if ((st = Position(buffer, true, position)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Keeps the unsigned subtraction below from wrapping.
    if (position < m_start) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    // The padding is counted from the start of the header, not of the buffer. With m_start 100 and
    // position 221, 121 bytes are written, 121 % 16 is 9, and seven zero bytes bring the header
    // size to 128.
    while ((position - m_start) % 16 != 0) {
        if ((st = buffer.WriteByte(0)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        ++position;
    }
    m_headerSize = position - m_start;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FileBaseHeader::WriteItem(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding,
                                         const ZRN_FlashImageHeaderItem& item) {
    std::string bytes;
    // The value is converted before the key goes out, so an item whose type cannot be stored
    // leaves no partial record. The record is key, type tag, size and value bytes; a size of 0 has
    // no value bytes.
    ZRN_Status st = ItemBytes(item.m_value, bytes);
    if (st == ZRN_STATUS_OK) st = encoding.WriteUInt32(buffer, item.m_key);
    if (st == ZRN_STATUS_OK) st = encoding.WriteUInt32(buffer, static_cast<uint32_t>(item.m_value.GetType()));
    if (st == ZRN_STATUS_OK) st = encoding.WriteUInt32(buffer, static_cast<uint32_t>(bytes.size()));
    if (st == ZRN_STATUS_OK && !bytes.empty()) {
        uint32_t length = static_cast<uint32_t>(bytes.size());
        st = buffer.Write(bytes.data(), length);
        if (st == ZRN_STATUS_OK && length != bytes.size()) st = ZRN_STATUS_OPERATION_FAILED;
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Must run with the write position at the end of the data the CRC is to cover, since the range is
// taken from there. The write position is the same afterwards, because WriteUInt32At puts it back.
ZRN_Status ZRN_FileBaseHeader::FinishWrite(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding) {
    uint32_t position = 0;
    ZRN_Status st = Position(buffer, true, position);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (position < m_start + 12) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    // Counts everything after the three leading words, including what was written behind the
    // header: with m_start 100 and position 1124 it is 1012. Read accepts a size from 1 to
    // MAX_HEADER_SIZE.
    m_crcDataSize = position - m_start - 12;
    ZRN_Crc32TiRbl crc;
    st = encoding.WriteUInt32At(buffer, m_headerSize, m_start);
    if (st == ZRN_STATUS_OK) st = encoding.WriteUInt32At(buffer, m_crcDataSize, m_start + 4);
    // The range starts behind the three words, so neither the sizes nor the CRC itself enter the
    // CRC, and the CRC can be stored afterwards without changing the result.
    if (st == ZRN_STATUS_OK) st = CalculateCrc(buffer, m_start + 12, m_crcDataSize, crc);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_headerCrc = crc.GetValue();
    st = encoding.WriteUInt32At(buffer, m_headerCrc, m_start + 8);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Reads the range through the buffer's read position, which is put back on success. Read relies on
// that to go on parsing where it was, and FinishWrite to leave a reader undisturbed. The CRC
// object is restarted here, so whatever it held before does not count.
ZRN_Status ZRN_FileBaseHeader::CalculateCrc(ZRN_Buffer& buffer, uint32_t start, uint32_t length, ZRN_Crc32TiRbl& crc) {
    uint32_t before = 0;
    ZRN_Status st = Position(buffer, false, before);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    crc.SetValue(ZRN_Crc32TiRbl::INITIAL_VALUE);
    int32_t offset = static_cast<int32_t>(start);
    if ((st = buffer.SeekRead(0, offset)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t readable = 0;
    if ((st = buffer.GetReadableSize(readable)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A range reaching past the readable bytes is cut short without an error; in Read the
    // comparison with the stored CRC then decides.
    if (length > readable) length = readable;
    uint8_t piece[1024];
    while (length > 0) {
        // n goes in as the bytes wanted and comes back as the bytes read. A read may deliver fewer
        // than asked, so both the CRC and the remaining length advance by n.
        uint32_t n = length < sizeof(piece) ? length : static_cast<uint32_t>(sizeof(piece));
        st = buffer.Read(piece, n);
        if (st == ZRN_STATUS_FILE_END_OF_FILE || (st == ZRN_STATUS_OK && n == 0)) break;
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        crc.Update(piece, n);
        length -= n;
    }
    int32_t back = static_cast<int32_t>(before);
    if ((st = buffer.SeekRead(0, back)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Expects the read position on the first of the three words and leaves it behind the padding on
// success. After a failure the fields read so far keep their new values.
ZRN_Status ZRN_FileBaseHeader::Read(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding) {
    ZRN_Status st = Position(buffer, false, m_start);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = encoding.ReadUInt32(buffer, m_headerSize)) != ZRN_STATUS_OK ||
        (st = encoding.ReadUInt32(buffer, m_crcDataSize)) != ZRN_STATUS_OK ||
        (st = encoding.ReadUInt32(buffer, m_headerCrc)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    // The size is bounded before use because the item checks and the final seek are computed from
    // it.
    if (m_headerSize == 0 || m_headerSize > MAX_HEADER_SIZE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Invalid header size 0x%08X", m_headerSize);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // A CRC over no bytes would be the initial value whatever the header holds, so a size of 0 is
    // refused.
    if (m_crcDataSize == 0 || m_crcDataSize > MAX_HEADER_SIZE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Invalid CRC data size 0x%08X", m_crcDataSize);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    ZRN_Crc32TiRbl crc;
    // The read position stands behind the three words before and after this call, so the version
    // is read next.
    if ((st = CalculateCrc(buffer, m_start + 12, m_crcDataSize, crc)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (crc.GetValue() != m_headerCrc) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Expected header CRC (0x%08X) does not match calculated CRC (0x%08X)",
                m_headerCrc, crc.GetValue());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }

    // One byte more than is read, so the text is terminated even when all of it is used.
    char version[VERSION_LENGTH + 1] = {};
    uint32_t length = VERSION_LENGTH;
    st = buffer.Read(version, length);
    // A version cut short means a malformed file and gets the format status; other failures of the
    // buffer are passed on as they are.
    if (st == ZRN_STATUS_FILE_END_OF_FILE || (st == ZRN_STATUS_OK && length != VERSION_LENGTH)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Invalid FileVersion length: %u", length);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    std::wstring text;
    if ((st = AsciiToWide(version, text, ZRN_CONVERT_STRICT)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = m_fileVersion.Parse(text, ZRN_Version::ZRN_FORM_FULL)) != ZRN_STATUS_OK) return ZRN_FAIL(st);

    if ((st = encoding.ReadUInt32(buffer, m_fileTypeCount)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Must come before the loops below, which use the count as the bound for the fixed arrays.
    if (m_fileTypeCount > MAX_FILE_TYPES) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Invalid FileTypeCount: %u; max supported is %d", m_fileTypeCount,
                static_cast<int32_t>(MAX_FILE_TYPES));
        m_fileTypeCount = 0;  // the table holds no entry of such a header
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    for (uint32_t i = 0; i < m_fileTypeCount; ++i)
        if ((st = encoding.ReadUInt32(buffer, m_fileTypeIds[i])) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    for (uint32_t i = 0; i < m_fileTypeCount; ++i) {
        // The extra last byte is not read into and stays zero, which terminates a name that uses
        // the full length.
        std::memset(m_fileTypeNames[i], 0, NAME_LENGTH + 1);
        length = NAME_LENGTH;
        st = buffer.Read(m_fileTypeNames[i], length);
        if (st == ZRN_STATUS_OK && length != NAME_LENGTH) st = ZRN_STATUS_FILE_END_OF_FILE;
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }

    // Every item ends within HeaderSize: the item count cannot make the reader run on.
    auto withinHeader = [&](const wchar_t* what) -> ZRN_Status {
        uint32_t position = 0;
        ZRN_Status r = Position(buffer, false, position);
        if (r != ZRN_STATUS_OK) return r;
        // An item may end exactly at the header size; one byte further is an error.
        if (position - m_start > m_headerSize) {
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - %S ends past the header size 0x%08X", what, m_headerSize);
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        return ZRN_STATUS_OK;
    };
    uint32_t itemCount = 0;
    if ((st = encoding.ReadUInt32(buffer, itemCount)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Covers the item count too, so a header without items is also checked.
    if ((st = withinHeader(L"The file type table")) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An item takes at least 12 bytes, so the loop fails early on a count that is too high: a
    // header size of 128 has room for fewer than eleven items.
    for (uint32_t i = 0; i < itemCount; ++i) {
        ZRN_FlashImageHeaderItem item;
        if ((st = ReadItem(buffer, encoding, item)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if ((st = withinHeader(L"A header item")) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        // Items are added behind those the object already holds, so it must have none beforehand
        // if it is to end up with just this header's.
        m_items.push_back(std::move(item));
    }
    // Goes by the stored size and not by the end of the last item, which skips the padding.
    int32_t end = static_cast<int32_t>(m_start + m_headerSize);
    if ((st = buffer.SeekRead(0, end)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FileBaseHeader::ReadItem(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding, ZRN_FlashImageHeaderItem& item) {
    uint32_t tag = 0;
    uint32_t size = 0;
    ZRN_Status st;
    if ((st = encoding.ReadUInt32(buffer, item.m_key)) != ZRN_STATUS_OK || (st = encoding.ReadUInt32(buffer, tag)) != ZRN_STATUS_OK ||
        (st = encoding.ReadUInt32(buffer, size)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    // Has to precede the read, because the array that takes the value is sized by this limit.
    if (size > MAX_ITEM_SIZE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Header item size 0x%08X too large; max size is 0x%08X", size, MAX_ITEM_SIZE);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    if (tag == ZRN_VARIANT_TYPE_OBJECT) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage -- Variant of type 'object' cannot be read from a ZOV flash image file");
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    switch (tag) {
        case ZRN_VARIANT_TYPE_INT32:
        case ZRN_VARIANT_TYPE_UINT32:
        case ZRN_VARIANT_TYPE_STATUS:
        case ZRN_VARIANT_TYPE_FLOAT:
            // The numeric types are one word wide, and the decoding below takes exactly four
            // bytes; texts and octet strings may have any size up to the limit.
            if (size != 4) {
                ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Header item of type %u has size %u; 4 expected", tag, size);
                return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            }
            break;
        case ZRN_VARIANT_TYPE_OCTET_STRING:
        case ZRN_VARIANT_TYPE_ASCII:
        case ZRN_VARIANT_TYPE_UNICODE:
        case ZRN_VARIANT_TYPE_OID:
        case ZRN_VARIANT_TYPE_NULL:
            break;
        default:
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage -- Variant of unknown type '%d'", static_cast<int32_t>(tag));
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    // Zeroed beyond the value, so that texts end at the latest after it.
    uint8_t bytes[MAX_ITEM_SIZE + 2] = {};
    uint32_t length = size;
    if (size > 0) {
        st = buffer.Read(bytes, length);
        if (st == ZRN_STATUS_OK && length != size) st = ZRN_STATUS_FILE_END_OF_FILE;
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    // The first switch has already turned away unknown tags, so the default here is reached by the
    // null type alone.
    switch (tag) {
        case ZRN_VARIANT_TYPE_INT32:
            item.m_value.SetInt32(static_cast<int32_t>(GetBigEndian(bytes)));
            break;
        case ZRN_VARIANT_TYPE_UINT32:
            item.m_value.SetUint32(GetBigEndian(bytes));
            break;
        case ZRN_VARIANT_TYPE_STATUS:
            item.m_value.SetStatus(static_cast<ZRN_Status>(static_cast<int32_t>(GetBigEndian(bytes))));
            break;
        case ZRN_VARIANT_TYPE_FLOAT: {
            const uint32_t word = bytes[0] | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
                                  static_cast<uint32_t>(bytes[3]) << 24;
            float f = 0;
            std::memcpy(&f, &word, sizeof(f));
            item.m_value.SetFloat(f);
            break;
        }
        case ZRN_VARIANT_TYPE_OCTET_STRING:
            item.m_value.SetOctetString(std::string(reinterpret_cast<const char*>(bytes)));
            break;
        case ZRN_VARIANT_TYPE_ASCII:
            item.m_value.SetAscii(reinterpret_cast<const char*>(bytes));
            break;
        case ZRN_VARIANT_TYPE_UNICODE:
            // The size is passed along because the text may fill it without a zero unit; a zero
            // unit inside ends the text earlier.
            item.m_value.SetUnicode(FromUtf16Le(bytes, size));
            break;
        case ZRN_VARIANT_TYPE_OID: {
            ZRN_ObjectIdentifier oid;
            // A text that is not an object identifier fails the whole header; Read then does not
            // add the item.
            if ((st = oid.FromString(reinterpret_cast<const char*>(bytes))) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            item.m_value.SetOid(oid);
            break;
        }
        default:  // null: its value bytes, if any, are skipped
            item.m_value.SetNull();
            break;
    }
    return ZRN_STATUS_OK;
}
