#pragma once
#include <cstdint>
#include "core/CriticalSection.h"
#include "core/ReaderWriterLog.h"

// Log entries as fixed-format records in a stream of bounded size, kept as a ring: when the
// stream is full the oldest records are dropped. Little-endian layout:
//   header  0: format mark 1 (4 bytes), 4: version (1), 5: selector (1; 0 copy A, 1 copy B),
//           6: copy A first, end (4 + 4), 14: copy B first, end (4 + 4)
//   data    from 22 up to the maximum; an empty log has first = end = 22; a wrapped log
//           (first > end) runs from first up to an end mark (or the maximum), then from 22 to end
//   record  0: category (4; 0xFFFFFFFF marks erased space), 4: tick (4), 8: UTC time packed (8),
//           16: text length n (4), 20: n bytes of 7-bit ASCII text, "?" for other characters
// The header is rewritten after every record with the new offsets in the copy that is not
// current, and only its last one-byte write (the selector) makes them current, so an interrupted
// update leaves the previous pair valid. Erased space is 0xFF bytes.
class ZRN_ReaderWriterLogBinary : public ZRN_ReaderWriterLog {
public:
    // The version byte that names the kind of log a device hands over.
    enum ZRN_eLogType : uint8_t {
        ZRN_OLT_UNKNOWN = 0,
        ZRN_OLT_DYNAMIC = 1,
        ZRN_OLT_PERSISTENT = 2,
    };
    static constexpr uint32_t HEADER_SIZE = 22;
    static constexpr uint32_t RECORD_HEADER_SIZE = 20;
    static constexpr uint32_t MAX_TEXT = 8192;
    static constexpr uint32_t END_MARK = 0xFFFFFFFFu;

    // A maximum of 0 takes the stream's readable size when the header is first read.
    ZRN_ReaderWriterLogBinary(uint32_t maximum, uint8_t version);
    ~ZRN_ReaderWriterLogBinary() override;

    // Validates an opened log: the header, and with deep also the category of the record at the
    // first offset and then every record as the reader goes. A record that the reader cannot pass (an erased mark inside the used area included) ends
    // the log there: the records before it are kept, the header is rewritten so that appends
    // follow them, and one line is logged; the check then succeeds.
    ZRN_Status Check(bool deep);
    // Makes the log empty: 42 bytes of 0xFF from the start, then the header (first = end = 22).
    ZRN_Status EraseAll();
    ZRN_Status RestartRead() override;
    // EraseAll; after it the log has no size limit.
    ZRN_Status Reset() override;
    ZRN_Status ReadNextRecord(ZRN_LogEntry& entry) override;
    // The name the device log's reader uses for ReadNextRecord.
    ZRN_Status ReadRecords(ZRN_LogEntry& entry) { return ReadNextRecord(entry); }
    // Makes room and writes the entry as a record. A nested append on the same thread (the
    // stream reporting a failure through the log) writes nothing and returns 0.
    ZRN_Status AppendEntry(const ZRN_LogEntry& entry) override;
    uint8_t GetVersion() const;

    // The offsets held in memory; for tests and the log's views.
    uint32_t GetFirstOffset() const;
    uint32_t GetEndOffset() const;
    uint32_t GetMaximum() const;

private:
    ZRN_Status ReadAt(uint32_t offset, void* data, uint32_t length);
    ZRN_Status WriteAt(uint32_t offset, const void* data, uint32_t length);
    ZRN_Status FillAt(uint32_t offset, uint32_t count);
    ZRN_Status ReadUint32At(uint32_t offset, uint32_t& value);
    ZRN_Status Position(uint32_t offset);
    ZRN_Status ReadHeader();
    ZRN_Status WriteHeader();
    ZRN_Status MakeRoom(uint32_t size);
    bool IsWrapped() const;
    // One step of the reading rules from (position, secondPart): the record there (position
    // moves to it when the reading continues at 22), its category, the 16 bytes after the
    // category (tick, time, length) and the offset after it. ZRN_STATUS_NO_MORE_ITEMS where
    // reading ends, ZRN_STATUS_FILE_INVALID_FORMAT or the stream's failure at a record that
    // cannot be passed. Logs nothing.
    ZRN_Status FindRecord(uint32_t& position, bool& secondPart, uint32_t& category, uint8_t* head, uint32_t& next);
    // Ends the log at a record that cannot be read (Check).
    ZRN_Status EndAt(uint32_t position, bool secondPart);
    ZRN_Status WriteRecord(const ZRN_LogEntry& entry, uint32_t textLength);

    mutable ZRN_CriticalSection m_lock;
    bool m_busy = false;
    uint32_t m_maximum;
    uint8_t m_version;
    uint32_t m_first = 0;
    uint32_t m_end = 0;
    uint8_t m_selector = 0;
    uint32_t m_readPosition = 0;
    bool m_readSecondPart = false;  // the reader went on at 22 in a wrapped log
};
