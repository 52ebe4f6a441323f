#include "core/ReaderWriterLogBinary.h"
#include <cstring>
#include <string>
#include <vector>
#include "core/Buffer.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"

ZRN_SOURCE_FILE();

namespace {

constexpr uint32_t kFormatMark = 1;
constexpr uint32_t kMaxCategory = 17;
constexpr uint32_t kReadPiece = 1024;

void PutUint32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetUint32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

ZRN_ReaderWriterLogBinary::ZRN_ReaderWriterLogBinary(uint32_t maximum, uint8_t version)
    : m_maximum(maximum), m_version(version) {}

ZRN_ReaderWriterLogBinary::~ZRN_ReaderWriterLogBinary() = default;

uint8_t ZRN_ReaderWriterLogBinary::GetVersion() const {
    ZRN_Lock lock(m_lock);
    return m_version;
}

uint32_t ZRN_ReaderWriterLogBinary::GetFirstOffset() const {
    ZRN_Lock lock(m_lock);
    return m_first;
}

uint32_t ZRN_ReaderWriterLogBinary::GetEndOffset() const {
    ZRN_Lock lock(m_lock);
    return m_end;
}

uint32_t ZRN_ReaderWriterLogBinary::GetMaximum() const {
    ZRN_Lock lock(m_lock);
    return m_maximum;
}

// Stream access at absolute offsets. A short read is the end of the data; a short write fails.

ZRN_Status ZRN_ReaderWriterLogBinary::ReadAt(uint32_t offset, void* data, uint32_t length) {
    if (offset > 0x7FFFFFFFu) return ZRN_STATUS_INVALID_PARAMETER;
    int32_t position = static_cast<int32_t>(offset);
    ZRN_Status st = m_stream->SeekRead(0, position);
    if (st != ZRN_STATUS_OK) return st;
    uint32_t done = length;
    st = m_stream->Read(data, done);
    if (st != ZRN_STATUS_OK) return st;
    return done == length ? ZRN_STATUS_OK : ZRN_STATUS_FILE_END_OF_FILE;
}

ZRN_Status ZRN_ReaderWriterLogBinary::WriteAt(uint32_t offset, const void* data, uint32_t length) {
    if (offset > 0x7FFFFFFFu) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    int32_t position = static_cast<int32_t>(offset);
    ZRN_Status st = m_stream->SeekWrite(0, position);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t done = length;
    st = m_stream->Write(data, done);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (done != length) return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::FillAt(uint32_t offset, uint32_t count) {
    if (count == 0) return ZRN_STATUS_OK;
    if (offset > 0x7FFFFFFFu) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    int32_t position = static_cast<int32_t>(offset);
    ZRN_Status st = m_stream->SeekWrite(0, position);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = m_stream->Fill(0xFF, count);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::ReadUint32At(uint32_t offset, uint32_t& value) {
    uint8_t bytes[4];
    ZRN_Status st = ReadAt(offset, bytes, 4);
    if (st == ZRN_STATUS_OK) value = GetUint32(bytes);
    return st;
}

ZRN_Status ZRN_ReaderWriterLogBinary::Position(uint32_t offset) {
    if (offset > 0x7FFFFFFFu) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    int32_t read = static_cast<int32_t>(offset), write = static_cast<int32_t>(offset);
    ZRN_Status st = m_stream->SeekRead(0, read);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = m_stream->SeekWrite(0, write);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::ReadHeader() {
    if (m_maximum == 0) {
        uint32_t size = 0;
        ZRN_Status st = m_stream->GetReadableSize(size);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_maximum = size;
    }
    if (m_maximum < 4) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    uint8_t header[HEADER_SIZE];
    if (ReadAt(0, header, 5) != ZRN_STATUS_OK || GetUint32(header) != kFormatMark)
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    ZRN_Status st = ReadAt(5, header + 5, HEADER_SIZE - 5);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const uint8_t selector = header[5];
    if (selector > 1) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    const uint32_t first = GetUint32(header + 6 + 8 * selector);
    const uint32_t end = GetUint32(header + 10 + 8 * selector);
    if (first > m_maximum || end > m_maximum || (first != HEADER_SIZE && first < end))
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    // Offsets inside the header would make the records overwrite it, or read it as records.
    if (first < HEADER_SIZE || end < HEADER_SIZE) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    m_version = header[4];
    m_selector = selector;
    m_first = first;
    m_end = end;
    st = Position(m_end);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::WriteHeader() {
    uint8_t header[HEADER_SIZE];
    ZRN_Status st = ReadAt(0, header, HEADER_SIZE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Mark, version and the selector byte now stored; the copy not named by the object's
    // selector stays as read.
    PutUint32(header, kFormatMark);
    header[4] = m_version;
    PutUint32(header + 6 + 8 * m_selector, m_first);
    PutUint32(header + 10 + 8 * m_selector, m_end);
    st = WriteAt(0, header, HEADER_SIZE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = WriteAt(5, &m_selector, 1);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::Check(bool deep) {
    ZRN_Lock lock(m_lock);
    if (!m_stream) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    if (m_first == HEADER_SIZE && m_end == HEADER_SIZE) return ZRN_STATUS_OK;
    ZRN_Status st = ReadHeader();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An empty log has no record to look at.
    if (!deep || (m_first == HEADER_SIZE && m_end == HEADER_SIZE)) return ZRN_STATUS_OK;
    // A first record without a category (erased space included) is no log at all.
    uint32_t firstCategory = END_MARK;
    st = ReadUint32At(m_first, firstCategory);
    ZRN_Status restore = Position(m_end);
    if (st != ZRN_STATUS_OK || firstCategory > kMaxCategory) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    if (restore != ZRN_STATUS_OK) return ZRN_FAIL(restore);

    // Every record, as the reader goes: where it stops before the end, the log ends.
    uint32_t position = m_first;
    bool secondPart = false;
    for (;;) {
        uint32_t category = 0, next = 0;
        uint8_t head[RECORD_HEADER_SIZE - 4];
        st = FindRecord(position, secondPart, category, head, next);
        if (st != ZRN_STATUS_OK) break;
        position = next;
    }
    if (st == ZRN_STATUS_NO_MORE_ITEMS && position == m_end && (!IsWrapped() || secondPart)) {
        st = Position(m_end);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    }
    st = EndAt(position, secondPart);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

bool ZRN_ReaderWriterLogBinary::IsWrapped() const {
    // A full ring has first = end (other than 22), which is not empty.
    return m_first > m_end || (m_first == m_end && m_first != HEADER_SIZE);
}

ZRN_Status ZRN_ReaderWriterLogBinary::EndAt(uint32_t position, bool secondPart) {
    const uint32_t oldFirst = m_first, oldEnd = m_end;
    const uint8_t oldSelector = m_selector;
    ZRN_Status st = ZRN_STATUS_OK;
    if (!IsWrapped() || secondPart) {
        // In the only part, or in the newer part of a wrapped log: the end moves back to it.
        m_end = position;
    } else if (position == m_first) {
        // The oldest record already: nothing before it is left.
        m_first = m_end = HEADER_SIZE;
    } else {
        // In the older part: it ends in erased space there, and the newer part goes.
        if (position < m_maximum) st = FillAt(position, m_maximum - position);
        m_end = HEADER_SIZE;
    }
    if (st == ZRN_STATUS_OK) {
        m_selector ^= 1;
        st = WriteHeader();
    }
    if (st == ZRN_STATUS_OK) st = Position(m_end);
    if (st != ZRN_STATUS_OK) {
        m_first = oldFirst;
        m_end = oldEnd;
        m_selector = oldSelector;
        return ZRN_FAIL(st);
    }
    m_readPosition = m_first;
    m_readSecondPart = false;
    ZRN_LOG(ZRN_LOG_ERROR, L"The persistent device log is damaged at offset %u; the records from there on are dropped.",
            position);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::EraseAll() {
    ZRN_Lock lock(m_lock);
    if (!m_stream) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    m_first = m_end = HEADER_SIZE;
    m_selector = 0;
    ZRN_Status st = FillAt(0, HEADER_SIZE + RECORD_HEADER_SIZE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = WriteHeader();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_readPosition = m_first;
    m_readSecondPart = false;
    st = Position(m_end);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::Reset() {
    ZRN_Lock lock(m_lock);
    ZRN_Status st = EraseAll();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_maximum = 0xFFFFFFFFu;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::RestartRead() {
    ZRN_Lock lock(m_lock);
    if (!m_stream) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    ZRN_Status st = ReadHeader();
    if (st != ZRN_STATUS_OK) {
        // Nothing is delivered from a log whose header does not read.
        m_readPosition = m_end;
        m_readSecondPart = true;
        return ZRN_FAIL(st);
    }
    m_readPosition = m_first;
    m_readSecondPart = false;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::FindRecord(uint32_t& position, bool& secondPart, uint32_t& category,
                                                  uint8_t* head, uint32_t& next) {
    // Wrapped: the older records run from first up to an end mark or the maximum, the newer
    // ones from 22 up to end.
    const bool wrapped = IsWrapped();
    if (position == m_end && (!wrapped || secondPart)) return ZRN_STATUS_NO_MORE_ITEMS;
    category = END_MARK;
    // In the older part, a tail too short for a record ends it like an end mark (an erased tail
    // of fewer than four bytes cannot even hold one).
    if (uint64_t(position) + RECORD_HEADER_SIZE <= m_maximum || !wrapped || secondPart) {
        ZRN_Status st = ReadUint32At(position, category);
        if (st != ZRN_STATUS_OK) return st;
    }
    if (category == END_MARK) {
        // Only the older part continues at the start of the ring, and only once, so a damaged
        // log cannot send the reader round for ever.
        if (!wrapped || secondPart) return ZRN_STATUS_NO_MORE_ITEMS;
        secondPart = true;
        position = HEADER_SIZE;
        if (position == m_end) return ZRN_STATUS_NO_MORE_ITEMS;
        ZRN_Status st = ReadUint32At(position, category);
        if (st != ZRN_STATUS_OK) return st;
        if (category == END_MARK) return ZRN_STATUS_NO_MORE_ITEMS;
    }
    ZRN_Status st = ReadAt(position + 4, head, RECORD_HEADER_SIZE - 4);
    if (st != ZRN_STATUS_OK) return st;
    const uint32_t length = GetUint32(head + 12);
    if (length > MAX_TEXT) return ZRN_STATUS_FILE_INVALID_FORMAT;
    // A record may not run past the end of its part of the ring.
    const uint64_t after = uint64_t(position) + RECORD_HEADER_SIZE + length;
    const uint64_t limit = (!wrapped || secondPart) ? m_end : m_maximum;
    if (after > limit) return ZRN_STATUS_FILE_INVALID_FORMAT;
    next = static_cast<uint32_t>(after);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::ReadNextRecord(ZRN_LogEntry& entry) {
    ZRN_Lock lock(m_lock);
    if (!m_stream) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    uint32_t category = END_MARK, next = 0;
    uint8_t head[RECORD_HEADER_SIZE - 4];
    ZRN_Status st = FindRecord(m_readPosition, m_readSecondPart, category, head, next);
    if (st == ZRN_STATUS_NO_MORE_ITEMS) return st;
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const uint32_t length = GetUint32(head + 12);

    std::string text;
    text.reserve(length);
    uint32_t offset = m_readPosition + RECORD_HEADER_SIZE;
    while (text.size() < length) {
        char piece[kReadPiece];
        uint32_t n = length - static_cast<uint32_t>(text.size());
        if (n > kReadPiece) n = kReadPiece;
        st = ReadAt(offset, piece, n);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        text.append(piece, n);
        offset += n;
    }
    m_readPosition = next;

    entry.m_category = category;
    entry.m_tick.Set(GetUint32(head));
    entry.m_time.Clear();
    // A time whose month is out of range stays unset; the record is still delivered.
    const uint8_t* packed = head + 4;
    const uint8_t month = packed[6] & 0x0F;
    if (month >= 1 && month <= 12) entry.m_time.ParseBytes(packed, 8, ZRN_Timestamp::ZRN_FORM_PACKED);
    entry.m_text.clear();
    entry.m_text.reserve(text.size());
    for (char c : text) {
        const unsigned char b = static_cast<unsigned char>(c);
        entry.m_text += (b >= 1 && b <= 127) ? static_cast<wchar_t>(b) : L'?';
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::MakeRoom(uint32_t size) {
    if (m_maximum < HEADER_SIZE || size > m_maximum - HEADER_SIZE) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    const bool empty = m_first == HEADER_SIZE && m_end == HEADER_SIZE;
    if (uint64_t(m_end) + size > m_maximum) {
        // The record goes to the start of the ring; the tail becomes erased space.
        if (m_first >= m_end) m_first = HEADER_SIZE;
        ZRN_Status st = FillAt(m_end, m_maximum - m_end);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_end = HEADER_SIZE;
    }
    if (m_end > m_first || uint64_t(m_end) + size <= m_first || empty) return ZRN_STATUS_OK;

    // Drop the oldest records until the new one fits.
    uint32_t p = m_first;
    while (p - m_first < size) {
        uint32_t category = END_MARK;
        uint32_t length = 0;
        bool damaged = ReadUint32At(p, category) != ZRN_STATUS_OK || category > kMaxCategory;
        if (!damaged) damaged = ReadUint32At(p + 16, length) != ZRN_STATUS_OK;
        if (!damaged) {
            const uint64_t next = uint64_t(p) + RECORD_HEADER_SIZE + length;
            if (next > m_maximum) {
                p = HEADER_SIZE;
                break;
            }
            ZRN_Status st = FillAt(p, static_cast<uint32_t>(next - p));
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            p = static_cast<uint32_t>(next);
        } else {
            if (m_maximum - p >= size) {
                p = HEADER_SIZE;
                break;
            }
            ZRN_Status st = FillAt(p, m_maximum - p);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            p = HEADER_SIZE;
        }
        if (p < m_first) break;
    }
    // When the dropping ends on the erased tail (or at the maximum), every record of the older
    // part is gone and the oldest one left is at the start: first must name a record.
    if (p != HEADER_SIZE) {
        uint32_t category = END_MARK;
        if (p >= m_maximum || ReadUint32At(p, category) != ZRN_STATUS_OK || category > kMaxCategory) p = HEADER_SIZE;
    }
    m_first = p;
    ZRN_Status st = Position(m_end);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::WriteRecord(const ZRN_LogEntry& entry, uint32_t textLength) {
    std::vector<uint8_t> record(RECORD_HEADER_SIZE + textLength);
    PutUint32(record.data(), entry.m_category);
    PutUint32(record.data() + 4, entry.m_tick.GetStart());
    // A time that cannot be packed is stored as zeros.
    if (!entry.m_time.IsValid() ||
        entry.m_time.FormatBytes(record.data() + 8, 8, ZRN_Timestamp::ZRN_FORM_PACKED) != ZRN_STATUS_OK)
        std::memset(record.data() + 8, 0, 8);
    PutUint32(record.data() + 16, textLength);
    for (uint32_t i = 0; i < textLength; ++i) {
        const wchar_t c = entry.m_text[i];
        record[RECORD_HEADER_SIZE + i] = (c >= 1 && c <= 127) ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?');
    }
    const uint32_t oldEnd = m_end;
    ZRN_Status st = WriteAt(m_end, record.data(), static_cast<uint32_t>(record.size()));
    if (st == ZRN_STATUS_OK) {
        m_end = oldEnd + static_cast<uint32_t>(record.size());
        m_selector ^= 1;
        st = WriteHeader();
    }
    if (st != ZRN_STATUS_OK) {
        Position(oldEnd);
        return ZRN_FAIL(st);
    }
    st = Position(m_end);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ReaderWriterLogBinary::AppendEntry(const ZRN_LogEntry& entry) {
    ZRN_Lock lock(m_lock);
    // A line that the stream logs while a record is written comes back here: it is not recorded.
    if (m_busy) return ZRN_STATUS_OK;
    m_busy = true;
    ZRN_Status st = ZRN_STATUS_OK;
    if (!m_stream) {
        st = ZRN_STATUS_INVALID_CALL;
    } else if (m_first < HEADER_SIZE) {
        // Offsets not read yet: take them from the header first.
        st = ReadHeader();
    }
    // Longer texts would make a record that no reader accepts.
    const uint32_t textLength =
        static_cast<uint32_t>(entry.m_text.size() > MAX_TEXT ? MAX_TEXT : entry.m_text.size());
    const uint32_t oldFirst = m_first, oldEnd = m_end;
    const uint8_t oldSelector = m_selector;
    if (st == ZRN_STATUS_OK) st = MakeRoom(RECORD_HEADER_SIZE + textLength);
    if (st == ZRN_STATUS_OK) st = WriteRecord(entry, textLength);
    if (st != ZRN_STATUS_OK && m_stream) {
        // The stored header still names the previous offsets: so does the object.
        m_first = oldFirst;
        m_end = oldEnd;
        m_selector = oldSelector;
    }
    // The error line is written while the flag still keeps it out of the records.
    if (st != ZRN_STATUS_OK) st = ZRN_FAIL(st);
    m_busy = false;
    return st;
}
