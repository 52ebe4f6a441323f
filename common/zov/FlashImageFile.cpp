/*
 * Packs several buffers into one flash image stream and unpacks such a stream into one buffer per
 * file type. Both directions leave the header and its type table to m_header, then move the file
 * data through a work buffer one chunk at a time. Chunk writing and lookup rely on a file having
 * the same index in m_files as in the type table. Writing goes over the files twice, because the
 * payload header with the totals precedes the chunks.
 */
#include "zov/FlashImageFile.h"
#include <algorithm>
#include <new>
#include "core/BufferFixed.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "zov/Crc32TiRbl.h"
#include "zov/DataEncoding.h"

ZRN_SOURCE_FILE();

ZRN_FlashImageFile::ZRN_FlashImageFile() = default;

ZRN_FlashImageFile::~ZRN_FlashImageFile() {
    for (ZRN_Buffer* file : m_files) delete file;
    m_files.clear();
}

ZRN_Status ZRN_FlashImageFile::AddFile(ZRN_Buffer* buffer, uint32_t fileTypeId, const char* name) {
    // Refused before the table is touched, so that no table entry is left without a buffer at the
    // same index.
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    const ZRN_Status st = m_header.AddFileType(fileTypeId, name);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_files.push_back(buffer);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FlashImageFile::GetFile(uint32_t fileTypeId, ZRN_Buffer*& buffer) {
    buffer = nullptr;
    // Without files even an unknown id gives OK, so a caller must test the pointer as well as the
    // status.
    if (m_files.empty()) return ZRN_STATUS_OK;
    const int32_t index = m_header.FileTypeIndex(fileTypeId);
    if (index < 0) return ZRN_STATUS_NOT_FOUND;
    if (static_cast<size_t>(index) < m_files.size()) buffer = m_files[static_cast<size_t>(index)];
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FlashImageFile::Write(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding) {
    uint32_t headerSize = 0;
    ZRN_Status st = m_header.ComputeSize(headerSize);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The CRC data starts at offset 12 and, with files, takes in the 16-byte payload header: size
    // - 12 + 16 = size + 4. As sizes are multiples of 16, the largest header that passes is 2032
    // bytes with files (2036) and 2048 without (also 2036).
    const uint64_t crcDataSize = m_files.empty() ? uint64_t(headerSize) - 12 : uint64_t(headerSize) + 4;
    if (crcDataSize > ZRN_FileBaseHeader::MAX_HEADER_SIZE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - A header of 0x%08X bytes is too large; its CRC data may hold 0x%08X",
                headerSize, ZRN_FileBaseHeader::MAX_HEADER_SIZE);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    if ((st = m_header.Write(buffer, encoding)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Without files the image ends after the header. With files, WriteChunks calls FinishWrite
    // itself, once the payload header is out.
    st = m_files.empty() ? m_header.FinishWrite(buffer, encoding) : WriteChunks(buffer, encoding);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FlashImageFile::WriteChunks(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding) {
    ZRN_BufferFixed work;
    ZRN_Status st = work.Resize(CHUNK_SIZE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);

    std::vector<uint32_t> sizes(m_files.size(), 0);
    uint64_t dataSize = 0;
    uint64_t chunkCount = 0;
    for (size_t k = 0; k < m_files.size(); ++k) {
        int32_t offset = 0;
        // Rewinds each file first, so that its size and the later reads count from its first byte
        // wherever the caller left the read position.
        if ((st = m_files[k]->SeekRead(0, offset)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if ((st = m_files[k]->GetReadableSize(sizes[k])) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        dataSize += sizes[k];
        // Rounds up: 0x80001 bytes need 2 chunks, and an empty file needs none, leaving only its
        // table entry.
        chunkCount += (uint64_t(sizes[k]) + CHUNK_SIZE - 1) / CHUNK_SIZE;
    }
    // Counts chunk data and chunk headers but not the payload header itself: one file of 0x80001
    // bytes gives 524289 + 2 * 20 = 524329. The sums are 64-bit so that the check below sees a
    // total too large for the 32-bit words.
    const uint64_t payloadSize = dataSize + CHUNK_HEADER_SIZE * chunkCount;
    if (payloadSize > 0xFFFFFFFFull) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - The files do not fit in one image");
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_payload.m_payloadHeaderSize = PAYLOAD_HEADER_SIZE;
    m_payload.m_payloadSize = static_cast<uint32_t>(payloadSize);
    m_payload.m_dataSize = static_cast<uint32_t>(dataSize);
    m_payload.m_chunkCount = static_cast<uint32_t>(chunkCount);
    const uint32_t words[4] = {m_payload.m_payloadHeaderSize, m_payload.m_payloadSize, m_payload.m_dataSize,
                               m_payload.m_chunkCount};
    for (uint32_t word : words)
        if ((st = encoding.WriteUInt32(buffer, word)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The header CRC covers the header and the payload header.
    if ((st = m_header.FinishWrite(buffer, encoding)) != ZRN_STATUS_OK) return ZRN_FAIL(st);

    uint32_t sequence = 0;
    ZRN_Crc32TiRbl crc;
    for (size_t k = 0; k < m_files.size(); ++k) {
        const uint32_t typeId = m_header.m_fileTypeIds[k];
        uint32_t offset = 0;
        uint32_t remaining = sizes[k];
        while (remaining > 0) {
            // n is the size asked for and, after Read, the size obtained. A file of 0x80001 bytes
            // gives a chunk of 0x80000 at offset 0, then one of 1 byte at offset 0x80000.
            uint32_t n = std::min(remaining, CHUNK_SIZE);
            st = m_files[k]->Read(work.GetData(), n);
            if (st == ZRN_STATUS_FILE_END_OF_FILE || (st == ZRN_STATUS_OK && n == 0)) break;
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            // Restarted for each chunk, so that a reader can check a chunk without the ones before
            // it.
            crc.SetValue(ZRN_Crc32TiRbl::INITIAL_VALUE);
            crc.Update(work.GetData(), n);
            const uint32_t head[5] = {n, crc.GetValue(), sequence, typeId, offset};
            for (uint32_t word : head)
                if ((st = encoding.WriteUInt32(buffer, word)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            uint32_t written = n;
            st = buffer.Write(work.GetData(), written);
            // A short write is a failure, because the chunk header already sent promises n bytes.
            if (st == ZRN_STATUS_OK && written != n) st = ZRN_STATUS_OPERATION_FAILED;
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            offset += n;
            ++sequence;
            remaining -= n;
        }
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FlashImageFile::Read(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding) {
    // The header comes first because its type table decides how many buffers ReadChunks creates.
    ZRN_Status st = m_header.Read(buffer, encoding);
    if (st == ZRN_STATUS_OK) st = ReadChunks(buffer, encoding);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_FlashImageFile::ReadChunks(ZRN_Buffer& buffer, ZRN_DataEncoding& encoding) {
    uint32_t position = 0;
    buffer.TellRead(position);
    ZRN_LOG(ZRN_LOG_DEV, L"FlashImage - Reading payload header from 0x%08X", position);
    ZRN_Status st;
    uint32_t* words[4] = {&m_payload.m_payloadHeaderSize, &m_payload.m_payloadSize, &m_payload.m_dataSize,
                          &m_payload.m_chunkCount};
    for (uint32_t* word : words)
        if ((st = encoding.ReadUInt32(buffer, *word)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (m_payload.m_payloadHeaderSize != PAYLOAD_HEADER_SIZE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Invalid payload header length 0x%08X", m_payload.m_payloadHeaderSize);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }

    // New buffers go behind those already held, so table index i belongs to m_files[first + i].
    const size_t first = m_files.size();
    for (uint32_t i = 0; i < m_header.m_fileTypeCount; ++i) {
        ZRN_BufferRam* file = new (std::nothrow) ZRN_BufferRam;
        if (!file) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        // Stored at once, so that the destructor frees it even when a later step fails.
        m_files.push_back(file);
    }

    ZRN_BufferFixed work;
    ZRN_Crc32TiRbl crc;
    uint32_t toCome = m_payload.m_dataSize;  // data bytes the payload header still promises
    for (uint32_t i = 0; i < m_payload.m_chunkCount; ++i) {
        uint32_t length = 0, expected = 0, sequence = 0, typeId = 0, offset = 0;
        uint32_t* head[5] = {&length, &expected, &sequence, &typeId, &offset};
        for (uint32_t* word : head)
            if ((st = encoding.ReadUInt32(buffer, *word)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t index = m_header.FileTypeIndex(typeId);
        if (index < 0) {
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Chunk file type not found in header: 0x%08X", typeId);
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        // The sequence runs on across files from 0, so a missing, repeated or reordered chunk
        // stops the read here.
        if (sequence != i) {
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Chunk invalid sequence number %u; expected %u", sequence, i);
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        // Also keeps toCome - length below from wrapping under zero.
        if (length > CHUNK_SIZE || length > toCome) {
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Chunk length 0x%08X overflows payload; header payload is 0x%08X",
                    length, m_payload.m_dataSize);
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // Grows only for a chunk longer than any before it, so the work buffer stays within
        // CHUNK_SIZE.
        if (work.GetCapacity() < length && (st = work.Resize(length)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        uint32_t got = length;
        st = length > 0 ? buffer.Read(work.GetData(), got) : ZRN_STATUS_OK;
        // End of file counts as nothing read, so that a truncated image is reported by the length
        // check below.
        if (st == ZRN_STATUS_FILE_END_OF_FILE) got = 0;
        else if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (got != length) {
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Chunk of length 0x%08X could not be fully read from buffer; read 0x%08X bytes",
                    length, got);
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        crc.SetValue(ZRN_Crc32TiRbl::INITIAL_VALUE);
        crc.Update(work.GetData(), length);
        if (crc.GetValue() != expected) {
            ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - Expected chunk CRC (0x%08X) does not match calculated CRC (0x%08X)",
                    expected, crc.GetValue());
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // The cast holds because the entries from first onwards were created above as
        // ZRN_BufferRam.
        ZRN_BufferRam* file = static_cast<ZRN_BufferRam*>(m_files[first + static_cast<size_t>(index)]);
        // Room for what the payload still promises, so that a large file is not copied again
        // and again as it grows; never more than the image itself still holds.
        uint32_t used = 0;
        uint32_t left = 0;
        file->TellWrite(used);
        buffer.GetReadableSize(left);
        if (file->GetCapacity() - used < length) {
            // For a single file of 0x180000 bytes the first chunk asks for 0 + 0x80000 + 0x100000,
            // the whole file, provided the image still holds that much. The sum is 64-bit and
            // capped, so it cannot wrap to a small size.
            const uint64_t wanted = uint64_t(used) + length + std::min(toCome - length, left);
            if ((st = file->Resize(static_cast<uint32_t>(std::min<uint64_t>(wanted, 0xFFFFFFFFu)))) != ZRN_STATUS_OK)
                return ZRN_FAIL(st);
        }
        uint32_t written = length;
        st = length > 0 ? file->Write(work.GetData(), written) : ZRN_STATUS_OK;
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        toCome -= length;
    }
    // Catches a chunk count too low for the promised data, such as 0 chunks with a data size above
    // 0.
    if (toCome != 0) {
        ZRN_LOG(ZRN_LOG_ERROR, L"FlashImage - The chunks hold 0x%08X bytes less than the payload header's 0x%08X", toCome,
                m_payload.m_dataSize);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // Writing is done, so whoever gets a buffer from GetFile reads from its first byte.
    for (size_t k = first; k < m_files.size(); ++k) m_files[k]->RewindRead();
    return ZRN_STATUS_OK;
}
