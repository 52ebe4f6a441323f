#pragma once
#include <cstdint>
#include <deque>
#include "core/Status.h"
#include "core/Version.h"
#include "zov/FlashImageFileTypes.h"

class ZRN_Buffer;
class ZRN_Crc32TiRbl;
class ZRN_DataEncoding;
class ZRN_Timestamp;

// The header of a flash image: its size and CRC, the file version, the table of the file types
// the image holds (with 16-character names) and typed items. Words are written and read through
// a ZRN_DataEncoding; the header CRC covers CrcDataSize bytes from offset 12 (with files, the
// header and the payload header).
//
// Layout (offsets from the start): 0 HeaderSize, 4 CrcDataSize, 8 HeaderCrc, 12 FileVersion (36
// ASCII characters of the version's form 36), 48 FileTypeCount n, 52 n ids, 52 + 4n n names of
// 16 bytes (zero-padded, no terminator at 16 characters), 52 + 20n item count m, then m items
// (key, type tag, size, value bytes), zero bytes up to a multiple of 16.
class ZRN_FileBaseHeader {
public:
    static constexpr uint32_t MAX_FILE_TYPES = 16;
    static constexpr uint32_t NAME_LENGTH = 16;
    static constexpr uint32_t MAX_HEADER_SIZE = 2048;  // of HeaderSize and CrcDataSize
    static constexpr uint32_t MAX_ITEM_SIZE = 1024;
    static constexpr uint32_t VERSION_LENGTH = 36;

    ZRN_FileBaseHeader();
    virtual ~ZRN_FileBaseHeader();

    // Appends a file type: 104 with 16 types held, 200 for an id other than 65, 66, 67, 72 and
    // 74, a null name or a name of 17 or more characters.
    ZRN_Status AddFileType(uint32_t id, const char* name);
    // Appends an item {key, the time as "yyyy/mm/dd hh:mm:ss" in ASCII}.
    ZRN_Status AddDateItem(uint32_t key, const ZRN_Timestamp& time);
    // Appends an item.
    void AddItem(uint32_t key, const ZRN_Variant& value);
    // The first table index of the id, -1 when absent.
    int32_t FileTypeIndex(uint32_t id) const;
    bool HasItem(uint32_t key) const;
    // An item with the key holds a value equal to this one.
    bool ItemEquals(uint32_t key, const ZRN_Variant& value) const;

    // The header's written size (a multiple of 16). 200 for an item that no reader takes (over
    // 1024 bytes), 105 for one that cannot be stored.
    ZRN_Status ComputeSize(uint32_t& size) const;
    // Writes the header at the write position with zero size words (FinishWrite patches them).
    ZRN_Status Write(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding);
    // Patches HeaderSize, CrcDataSize (all written after offset 12) and HeaderCrc.
    ZRN_Status FinishWrite(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding);
    // Reads and checks a header from the read position; the read position ends at its end.
    ZRN_Status Read(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding);

    // CRC of length bytes from the position start (as many as the buffer holds); the read
    // position is kept.
    static ZRN_Status CalculateCrc(ZRN_Buffer& buffer, uint32_t start, uint32_t length, ZRN_Crc32TiRbl& crc);

    uint32_t m_headerSize = 0;
    uint32_t m_headerCrc = 0;
    uint32_t m_crcDataSize = 0;
    ZRN_Version m_fileVersion;
    uint32_t m_fileTypeCount = 0;
    uint32_t m_fileTypeIds[MAX_FILE_TYPES] = {};
    char m_fileTypeNames[MAX_FILE_TYPES][NAME_LENGTH + 1] = {};
    std::deque<ZRN_FlashImageHeaderItem> m_items;
    uint32_t m_start = 0;

private:
    ZRN_Status WriteItem(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding, const ZRN_FlashImageHeaderItem& item);
    ZRN_Status ReadItem(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding, ZRN_FlashImageHeaderItem& item);
};
