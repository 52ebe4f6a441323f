/*
 * Loads a compiled time zone file into memory and finds the local time type in force at an
 * instant. Load collects the bytes and hands them to Parse, which runs a header reader and a data
 * reader over one shared cursor, twice for version 2 and later, and then reads the footer. The
 * helpers return null for success or a short text naming the problem, which Parse logs in a single
 * place. Lookups rely on the checks made while parsing: ascending times and type indexes within
 * range.
 */
#include "platform/os/TzifFile.h"
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include "core/LogSite.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

namespace {

constexpr size_t kHeaderSize = 44;
// The longest footer accepted; real ones are below 60 characters.
constexpr size_t kMaxFooter = 256;
// Offsets beyond a day and a few hours are not local time (-25:59:59 to 25:59:59 in the format).
constexpr int32_t kMaxOffset = 93599;

struct Header {
    int version = 0;
    uint32_t isUtcCount = 0, isStdCount = 0, leapCount = 0, timeCount = 0, typeCount = 0, charCount = 0;
};

// TZif numbers are big-endian. Each byte is widened before the shift, since a byte of 0x80 or more
// shifted by 24 as a plain int would reach the sign bit.
uint32_t ReadU32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

int64_t ReadI64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}

// A cursor over the bytes that never passes their end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Left() const { return m_size - m_position; }
    // The count is compared in 64 bits before it is narrowed. When too few bytes are left the
    // result is null and the position does not move.
    const uint8_t* Take(uint64_t count) {
        if (count > Left()) return nullptr;
        const uint8_t* p = m_data + m_position;
        m_position += static_cast<size_t>(count);
        return p;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

const char* ReadHeader(ByteReader& in, Header& h) {
    const uint8_t* p = in.Take(kHeaderSize);
    if (!p) return "file shorter than its header";
    if (p[0] != 'T' || p[1] != 'Z' || p[2] != 'i' || p[3] != 'f') return "no TZif magic";
    // Version 1 is written as a zero byte, later versions as an ASCII digit. The bytes from 5 to
    // 19 are skipped without a check.
    if (p[4] == 0) {
        h.version = 1;
    } else if (p[4] >= '2' && p[4] <= '9') {
        h.version = p[4] - '0';
    } else {
        return "unknown version";
    }
    h.isUtcCount = ReadU32(p + 20);
    h.isStdCount = ReadU32(p + 24);
    h.leapCount = ReadU32(p + 28);
    h.timeCount = ReadU32(p + 32);
    h.typeCount = ReadU32(p + 36);
    h.charCount = ReadU32(p + 40);
    if (h.typeCount == 0 || h.charCount == 0) return "no local time type";
    // A transition names its type in one byte, so no more than 256 can be addressed.
    if (h.typeCount > 256) return "more than 256 local time types";
    if (h.isUtcCount != 0 && h.isUtcCount != h.typeCount) return "UT indicator count differs from type count";
    if (h.isStdCount != 0 && h.isStdCount != h.typeCount) return "standard indicator count differs from type count";
    return nullptr;
}

// The data block after a header; timeSize is 4 (version 1 block) or 8.
const char* ReadData(ByteReader& in, const Header& h, unsigned timeSize, bool keep,
                     std::vector<ZRN_TzifFile::Transition>& transitions,
                     std::vector<ZRN_TzifFile::LocalTimeType>& types) {
    // The sum is made in 64 bits so that large counts cannot wrap. With 2 transitions, 2 types, 8
    // characters and no other entries, a block of 8-byte times takes 16 + 2 + 12 + 8 = 38 bytes.
    // Checking it before anything else means that no Take below returns null for lack of bytes and
    // that the vectors are sized only by counts the data can back.
    const uint64_t size = uint64_t(h.timeCount) * timeSize + h.timeCount + uint64_t(h.typeCount) * 6 + h.charCount +
                          uint64_t(h.leapCount) * (timeSize + 4) + h.isStdCount + h.isUtcCount;
    if (size > in.Left()) return "counts run past the end of the file";
    const uint8_t* times = in.Take(uint64_t(h.timeCount) * timeSize);
    const uint8_t* indexes = in.Take(h.timeCount);
    const uint8_t* infos = in.Take(uint64_t(h.typeCount) * 6);
    const uint8_t* chars = in.Take(h.charCount);
    // Leap seconds and indicators are not used, but the cursor must pass them to reach the next
    // header or the footer.
    in.Take(uint64_t(h.leapCount) * (timeSize + 4) + h.isStdCount + h.isUtcCount);
    // This final zero ends each designation read below, wherever its index points. ReadHeader has
    // refused a count of 0, so the subtraction cannot wrap.
    if (chars[h.charCount - 1] != 0) return "designations not terminated";
    std::vector<ZRN_TzifFile::Transition> t(h.timeCount);
    for (uint32_t i = 0; i < h.timeCount; ++i) {
        // The 4-byte value goes through int32_t so that times before 1970 stay negative when
        // widened: 0x80000000 becomes -2147483648.
        t[i].m_time = timeSize == 8 ? ReadI64(times + 8 * i) : static_cast<int32_t>(ReadU32(times + 4 * i));
        t[i].m_type = indexes[i];
        if (t[i].m_type >= h.typeCount) return "transition names a missing type";
        // FindType searches by halving, which needs ascending times; equal times are refused too.
        if (i > 0 && t[i].m_time <= t[i - 1].m_time) return "transitions out of order";
    }
    std::vector<ZRN_TzifFile::LocalTimeType> y(h.typeCount);
    for (uint32_t i = 0; i < h.typeCount; ++i) {
        const uint8_t* info = infos + 6 * i;
        y[i].m_utcOffset = static_cast<int32_t>(ReadU32(info));
        if (y[i].m_utcOffset < -kMaxOffset || y[i].m_utcOffset > kMaxOffset) return "offset out of range";
        if (info[4] > 1) return "daylight flag not 0 or 1";
        y[i].m_isDst = info[4] == 1;
        if (info[5] >= h.charCount) return "designation index out of range";
        // The index may point into the middle of the characters: in "LMT", zero, "EST", zero,
        // index 4 gives "EST".
        y[i].m_abbreviation = reinterpret_cast<const char*>(chars + info[5]);
    }
    // The results are handed over only after each entry has passed, and a block that is not kept
    // is still checked in full.
    if (keep) {
        transitions = std::move(t);
        types = std::move(y);
    }
    return nullptr;
}

}  // namespace

void ZRN_TzifFile::Clear() {
    m_version = 0;
    m_transitions.clear();
    m_types.clear();
    m_footer.clear();
}

ZRN_Status ZRN_TzifFile::Parse(const uint8_t* data, size_t size) {
    Clear();
    if (!data && size > 0) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (size > ZRN_MAX_FILE_SIZE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"TZif - file of %u bytes is larger than %u", static_cast<unsigned>(size),
                static_cast<unsigned>(ZRN_MAX_FILE_SIZE));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    ByteReader in(data, size);
    Header first;
    const char* problem = ReadHeader(in, first);
    // From version 2 on, the first block repeats the data with 4-byte times for old readers; it is
    // checked and passed over, and the 8-byte block is kept instead.
    if (!problem) problem = ReadData(in, first, 4, first.version == 1, m_transitions, m_types);
    std::string footer;
    if (!problem && first.version >= 2) {
        Header second;
        problem = ReadHeader(in, second);
        if (!problem && second.version != first.version) problem = "second header of another version";
        if (!problem) problem = ReadData(in, second, 8, true, m_transitions, m_types);
        if (!problem) {
            // The footer: a line feed, the rule text, a line feed, and nothing after it.
            const uint8_t* lf = in.Take(1);
            if (!lf || *lf != '\n') problem = "footer does not start with a line feed";
            while (!problem) {
                const uint8_t* c = in.Take(1);
                if (!c) {
                    problem = "footer not ended by a line feed";
                } else if (*c == '\n') {
                    // The line feed is tested before the length, so a footer of exactly 256
                    // characters is still accepted.
                    break;
                } else if (*c < 0x20 || *c > 0x7E) {
                    problem = "footer holds a character that is not printable ASCII";
                } else if (footer.size() >= kMaxFooter) {
                    problem = "footer too long";
                } else {
                    footer.push_back(static_cast<char>(*c));
                }
            }
            if (!problem && in.Left() != 0) problem = "bytes after the footer";
        }
    }
    if (problem) {
        // The transitions and types may already be stored when the footer turns out to be bad, so
        // they are dropped again here.
        Clear();
        std::wstring reason = ZRN_Utf8ToWide(problem);
        ZRN_LOG(ZRN_LOG_ERROR, L"TZif - malformed file: %S", reason.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    m_version = first.version;
    m_footer = std::move(footer);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_TzifFile::Load(const std::string& path) {
    Clear();
    const std::wstring widePath = ZRN_Utf8ToWide(path);
    // O_NONBLOCK keeps the open from waiting when the path is a FIFO without a writer, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::wstring text;
        GetSystemErrorText(errno, text);
        ZRN_LOG(ZRN_LOG_ERROR, L"TZif - cannot open '%S': %S", widePath.c_str(), text.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    // Read at most one byte past the cap, so a larger file (or a device that never ends) is
    // recognised without reading it whole. The buffer grows with what was read: a table load reads
    // a few hundred files of a few kilobytes each.
    std::vector<uint8_t> bytes;
    uint8_t chunk[8192];
    int error = 0;
    while (bytes.size() <= ZRN_MAX_FILE_SIZE) {
        // With 262144 bytes held, one more is asked for. If it arrives, the size is 262145, the
        // loop ends and Parse refuses the data as too large.
        const size_t want = std::min(sizeof(chunk), ZRN_MAX_FILE_SIZE + 1 - bytes.size());
        const ssize_t n = read(fd, chunk, want);
        if (n > 0) {
            bytes.insert(bytes.end(), chunk, chunk + n);
        } else if (n == 0) {
            // An interrupted read falls through all branches and is tried again with the same
            // size.
            break;
        } else if (errno != EINTR) {
            // The code is saved because close may change errno before the text is made.
            error = errno;
            break;
        }
    }
    const size_t used = bytes.size();
    close(fd);
    if (error != 0) {
        std::wstring text;
        GetSystemErrorText(error, text);
        ZRN_LOG(ZRN_LOG_ERROR, L"TZif - cannot read '%S': %S", widePath.c_str(), text.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    ZRN_Status status = Parse(bytes.data(), used);
    if (status != ZRN_STATUS_OK) {
        // Parse knows only the bytes, so this second message adds which file they came from.
        ZRN_LOG(ZRN_LOG_ERROR, L"TZif - '%S' is not a zone file that can be used", widePath.c_str());
        return ZRN_FAIL(status);
    }
    return ZRN_STATUS_OK;
}

// The pointer refers into m_types and is valid only until the next Load, Parse or Clear.
const ZRN_TzifFile::LocalTimeType* ZRN_TzifFile::FindType(int64_t time) const {
    if (m_types.empty()) return nullptr;
    auto it = std::upper_bound(m_transitions.begin(), m_transitions.end(), time,
                               [](int64_t t, const Transition& tr) { return t < tr.m_time; });
    // The search gives the first transition after the time, so the one before it is in force. With
    // transitions at 100 and 200, a time of 200 uses the second, 199 the first, and 99 lands at
    // the beginning and takes type 0.
    if (it == m_transitions.begin()) return &m_types[0];
    return &m_types[std::prev(it)->m_type];
}
