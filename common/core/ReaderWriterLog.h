#pragma once
#include "core/ReaderWriter.h"

class ZRN_LogEntry;

// A log of entries kept in a stream: read from the first record on, appended at the end.
class ZRN_ReaderWriterLog : public ZRN_ReaderWriter {
public:
    // Reads and checks the stream's header and goes back to the first record.
    virtual ZRN_Status RestartRead() = 0;
    // Makes the log empty.
    virtual ZRN_Status Reset() = 0;
    // Nothing is buffered by the kinds of log there are; both return 0.
    virtual ZRN_Status Flush() { return ZRN_STATUS_OK; }
    virtual ZRN_Status Close() { return ZRN_STATUS_OK; }
    // The next record into the entry; ZRN_STATUS_NO_MORE_ITEMS after the last.
    virtual ZRN_Status ReadNextRecord(ZRN_LogEntry& entry) = 0;
    virtual ZRN_Status AppendEntry(const ZRN_LogEntry& entry) = 0;
};
