#pragma once
#include <cstdint>
#include <vector>
#include "core/Status.h"
#include "zov/FileBaseHeader.h"
#include "zov/FlashImageFileTypes.h"

class ZRN_Buffer;
class ZRN_DataEncoding;

// A flash image: one or more files for the flash of the maker's cameras (boot loader, kernel,
// RAM disk, configuration, child application) in one stream of bytes. The header (with its
// file-type table and typed items, ZRN_FileBaseHeader) is followed by a payload header and the
// files in chunks of at most 512 KiB, each with its own CRC-32 (ZRN_Crc32TiRbl), written file by
// file in table order with one sequence number over the whole image:
//   chunk: length, CRC of the data, sequence, file type id, offset within the file, data.
//
// The image works on ZRN_Buffers only: Write writes at a buffer's write position, Read reads
// from its read position; it never opens a file. It owns its file buffers (those given to
// AddFile and those Read creates). One image object is used once: AddFile, then Write; or Read,
// then GetFile. A failed Write leaves what it wrote, a failed Read the buffers filled so far.
class ZRN_FlashImageFile {
public:
    static constexpr uint32_t CHUNK_SIZE = 0x80000;
    static constexpr uint32_t PAYLOAD_HEADER_SIZE = 16;
    static constexpr uint32_t CHUNK_HEADER_SIZE = 20;

    ZRN_FlashImageFile();
    ~ZRN_FlashImageFile();
    ZRN_FlashImageFile(const ZRN_FlashImageFile&) = delete;
    ZRN_FlashImageFile& operator=(const ZRN_FlashImageFile&) = delete;

    // Adds the file type to the table and, on success, takes the buffer (the image owns it);
    // on failure the buffer stays the caller's.
    ZRN_Status AddFile(ZRN_Buffer* buffer, uint32_t fileTypeId, const char* name);
    // Writes the whole image. A header whose CrcDataSize would pass 2048 bytes, or whose items
    // pass 1024 bytes, is refused with 200 before anything is written (no reader takes it).
    ZRN_Status Write(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding);
    // Reads a whole image; afterwards one buffer per file type holds its data, rewound. Every
    // chunk's CRC is checked; a chunk longer than 512 KiB or than the data still to come is
    // refused (602) before anything is allocated for it, and the chunks must add up to DataSize.
    ZRN_Status Read(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding);
    // The data buffer of a file type (owned by the image): 108 when the type is not in the
    // table; 0 and null while the image holds no files.
    ZRN_Status GetFile(uint32_t fileTypeId, ZRN_Buffer*& buffer);

    ZRN_FileBaseHeader& GetHeader() { return m_header; }
    const ZRN_FileBaseHeader& GetHeader() const { return m_header; }
    const ZRN_FlashImagePayloadHeader& GetPayloadHeader() const { return m_payload; }

private:
    ZRN_Status WriteChunks(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding);
    ZRN_Status ReadChunks(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding);

    ZRN_FileBaseHeader m_header;
    ZRN_FlashImagePayloadHeader m_payload;
    std::vector<ZRN_Buffer*> m_files;
};
