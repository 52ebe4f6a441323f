/*
 * Exercises the byte buffers: a growing and a fixed one in memory, a disk file, and an aligned
 * block that owns its memory or borrows the caller's. Lengths and seek offsets are passed by
 * reference, so the tests check what a call reports back as well as its status. Pattern supplies
 * recognisable bytes, WriteAll and ReadAll move them through a buffer, and TempFolder holds the
 * files. Reads start at the current read position, so many checks depend on the calls before them.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include "core/Buffer.h"
#include "core/BufferDiskFile.h"
#include "core/BufferFixed.h"
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"

namespace {

// The product repeats every 256 bytes, so i / 256 shifts each following block by one: index 0
// gives 0, index 256 gives 1793, which is 1 as a byte. Blocks lost or swapped by a copy therefore
// show up.
std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return v;
}

// Reads from the current position to the end and leaves it there, so a second call finds nothing
// unless the caller rewinds. A size of zero returns early because the memory buffers answer an
// empty read with end of file.
std::vector<uint8_t> ReadAll(ZRN_Buffer& buffer) {
    uint32_t size = 0;
    EXPECT_EQ(buffer.GetReadableSize(size), ZRN_STATUS_OK);
    std::vector<uint8_t> out(size);
    if (size == 0) return out;
    uint32_t length = size;
    EXPECT_EQ(buffer.Read(out.data(), length), ZRN_STATUS_OK);
    out.resize(length);
    return out;
}

// A failed ASSERT leaves only this helper; the calling test runs on.
void WriteAll(ZRN_Buffer& buffer, const std::vector<uint8_t>& bytes) {
    uint32_t length = static_cast<uint32_t>(bytes.size());
    ASSERT_EQ(buffer.Write(bytes.data(), length), ZRN_STATUS_OK);
    ASSERT_EQ(length, bytes.size());
}

// A folder of its own for the file cases, removed with everything in it.
class TempFolder {
public:
    // mkdtemp fills in the six X in place, so the pattern has to be a writable array. If it fails,
    // m_path stays empty and the destructor removes nothing.
    TempFolder() {
        char pattern[] = "/tmp/zrn_buffer_XXXXXX";
        const char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        if (made) m_path = made;
    }
    ~TempFolder() {
        if (m_path.empty()) return;
        CommandOutput rm;
        rm.Run({"rm", "-rf", m_path}, 20);
    }
    // The wide form goes to the buffers, the narrow one below to system calls and commands. An
    // empty name gives the folder itself.
    std::wstring File(const char* name) const { return ZRN_Utf8ToWide(m_path + "/" + name); }
    std::string Path(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

}  // namespace

TEST(CoreBuffer, RamGrowsInDoublingSteps) {
    ZRN_BufferRam buffer;
    const std::vector<uint8_t> block = Pattern(300);
    // The capacities equal the bytes already written plus a step: 0 + 512, 300 + 512, 600 + 512
    // and 900 + 1024. Every write forces a resize, as 600 > 512, 900 > 812 and 1200 > 1112.
    const uint32_t expected[] = {512, 812, 1112, 1924};
    for (uint32_t capacity : expected) {
        WriteAll(buffer, block);
        EXPECT_EQ(buffer.GetCapacity(), capacity);
    }
    // The contents survive every resize.
    std::vector<uint8_t> all;
    for (int i = 0; i < 4; ++i) all.insert(all.end(), block.begin(), block.end());
    EXPECT_EQ(ReadAll(buffer), all);

    // Bytes taken from the buffer itself survive the growth they cause.
    ZRN_BufferRam self;
    WriteAll(self, Pattern(512));
    uint32_t length = 512;
    // The source lies inside the block that this write may replace, so its bytes have to be copied
    // before the old block goes. GetData is asked again afterwards for the same reason.
    ASSERT_EQ(self.Write(self.GetData(), length), ZRN_STATUS_OK);
    EXPECT_EQ(std::memcmp(self.GetData(), self.GetData() + 512, 512), 0);
}

// Large buffers keep growing geometrically, so that writing n bytes in small pieces moves O(n)
// bytes in all, not O(n^2).
TEST(CoreBuffer, RamGrowthStaysGeometricPastOneMebibyte) {
    ZRN_BufferRam buffer;
    const std::vector<uint8_t> block(64 * 1024, 0x5A);
    uint32_t capacity = 0;
    uint64_t moved = 0;  // bytes a resize copies: the old capacity, at most
    for (int i = 0; i < 512; ++i) {  // 32 MiB
        WriteAll(buffer, block);
        if (buffer.GetCapacity() != capacity) {
            moved += capacity;
            capacity = buffer.GetCapacity();
        }
    }
    EXPECT_GE(capacity, 32u << 20);
    // Doubling keeps the sum of the old capacities below the final one. Growth by a fixed 1 MiB
    // would copy 1 + 2 + ... + 31 = 496 MiB on the way to 32 MiB, far over the 96 MiB allowed at
    // that capacity.
    EXPECT_LT(moved, 3 * uint64_t(capacity));
}

// A reader fills the room after the written data in place (a receive from a socket) and then
// has it taken as written; more than the room is refused and moves nothing.
TEST(CoreBuffer, RamTakesBytesFilledInPlace) {
    ZRN_BufferRam buffer;
    ASSERT_EQ(buffer.Resize(10), ZRN_STATUS_OK);
    WriteAll(buffer, {1, 2, 3});
    uint32_t room = 0;
    uint8_t* area = buffer.GetWriteArea(room);
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(room, 7u);
    const std::vector<uint8_t> filled = {4, 5, 6, 7};
    std::memcpy(area, filled.data(), filled.size());
    // One more than the room of 7. It is tried before the good commit, so the read below also
    // proves that the refusal moved nothing.
    EXPECT_NE(buffer.CommitWrite(8), ZRN_STATUS_OK);
    ASSERT_EQ(buffer.CommitWrite(4), ZRN_STATUS_OK);
    EXPECT_EQ(ReadAll(buffer), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(buffer.GetWriteArea(room), buffer.GetData() + 7);
    EXPECT_EQ(room, 3u);
    ASSERT_EQ(buffer.CommitWrite(3), ZRN_STATUS_OK);
    // A full buffer gives null and a room of 0 instead of growing, so the caller has to make room
    // first.
    EXPECT_EQ(buffer.GetWriteArea(room), nullptr);
    EXPECT_EQ(room, 0u);
}

// In memory, a read of zero bytes answers end of file even with bytes left: ram holds 4 when the
// first read asks for none. That status alone does not prove that the data is used up.
TEST(CoreBuffer, EmptyReadsEndTheData) {
    LogCapture log;
    ZRN_BufferRam ram;
    ZRN_BufferRamFixed fixed(16);
    WriteAll(ram, Pattern(4));
    ZRN_Buffer* buffers[] = {&ram, &fixed};
    for (ZRN_Buffer* buffer : buffers) {
        uint8_t byte = 0;
        uint32_t length = 0;
        EXPECT_EQ(buffer->Read(&byte, length), ZRN_STATUS_FILE_END_OF_FILE);
        int32_t end = 0;
        ASSERT_EQ(buffer->SeekRead(2, end), ZRN_STATUS_OK);
        length = 1;
        EXPECT_EQ(buffer->ReadByte(byte), ZRN_STATUS_FILE_END_OF_FILE);
        EXPECT_EQ(buffer->Read(&byte, length), ZRN_STATUS_FILE_END_OF_FILE);
        EXPECT_EQ(length, 0u);
    }
    // Reading reports the end through its status alone, unlike a write that does not fit, which is
    // logged.
    EXPECT_EQ(log.Texts().size(), 0u);
}

TEST(CoreBuffer, MemorySeeksAreBoundedByTheCapacity) {
    // Origin 0 counts from the beginning, 1 from the current position and 2 from the capacity of
    // 100, so (2, -10) lands on 90. Position 100 itself is allowed, while 40 + 61 = 101 is refused
    // and leaves the position at 40. Origin 3 does not exist.
    const struct {
        int origin;
        int32_t start;
        int32_t offset;
        ZRN_Status status;
        int32_t position;
    } cases[] = {
        {0, 5, 100, ZRN_STATUS_OK, 100},
        {0, 5, 101, ZRN_STATUS_INVALID_PARAMETER, 5},
        {0, 5, -1, ZRN_STATUS_INVALID_PARAMETER, 5},
        {1, 0, -1, ZRN_STATUS_INVALID_PARAMETER, 0},
        {1, 40, -40, ZRN_STATUS_OK, 0},
        {1, 40, 61, ZRN_STATUS_INVALID_PARAMETER, 40},
        {2, 5, -10, ZRN_STATUS_OK, 90},
        {2, 5, -100, ZRN_STATUS_OK, 0},
        {2, 5, -101, ZRN_STATUS_INVALID_PARAMETER, 5},
        {2, 5, 1, ZRN_STATUS_INVALID_PARAMETER, 5},
        {3, 5, 0, ZRN_STATUS_INVALID_PARAMETER, 5},
    };
    LogCapture log;
    ZRN_BufferRam ram;
    ASSERT_EQ(ram.Resize(100), ZRN_STATUS_OK);
    ZRN_BufferRamFixed fixed(100);
    ZRN_Buffer* buffers[] = {&ram, &fixed};
    for (ZRN_Buffer* buffer : buffers) {
        for (const auto& c : cases) {
            for (bool read : {true, false}) {
                // The seeks write the new position back into their argument, so each round needs
                // fresh copies of the table's values.
                int32_t start = c.start;
                ASSERT_EQ(read ? buffer->SeekRead(0, start) : buffer->SeekWrite(0, start), ZRN_STATUS_OK);
                int32_t offset = c.offset;
                log.Clear();
                const ZRN_Status status = read ? buffer->SeekRead(c.origin, offset) : buffer->SeekWrite(c.origin, offset);
                EXPECT_EQ(status, c.status) << c.origin << " " << c.offset;
                uint32_t position = 0;
                ASSERT_EQ(read ? buffer->TellRead(position) : buffer->TellWrite(position), ZRN_STATUS_OK);
                EXPECT_EQ(position, static_cast<uint32_t>(c.position)) << c.origin << " " << c.offset;
                if (status == ZRN_STATUS_OK) {
                    // On success the argument holds the absolute position, not the offset passed
                    // in: -10 from the end comes back as 90.
                    EXPECT_EQ(offset, c.position);
                }
                // The text stops before the file extension, so it matches lines from BufferRam and
                // BufferRamFixed alike.
                EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at BufferRam"), status == ZRN_STATUS_OK ? 0u : 1u);
            }
        }
    }
}

TEST(CoreBuffer, FixedRamHoldsItsWholeCapacity) {
    LogCapture log;
    ZRN_BufferRamFixed buffer(10);
    uint32_t size = 0;
    ASSERT_EQ(buffer.GetReadableSize(size), ZRN_STATUS_OK);
    // A fixed buffer counts its whole capacity as readable from the start, with unwritten bytes
    // reading as zero.
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(ReadAll(buffer), std::vector<uint8_t>(10, 0));

    WriteAll(buffer, Pattern(8));
    const std::vector<uint8_t> three = Pattern(3);
    uint32_t length = 3;
    // 8 + 3 exceeds 10, and the write is refused whole instead of storing the 2 bytes that would
    // fit: length drops to 0 and the room stays at 2.
    EXPECT_EQ(buffer.Write(three.data(), length), ZRN_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_FILE_END_OF_FILE at BufferRamFixed.cpp("), 1u);
    ASSERT_EQ(buffer.GetWritableSize(size), ZRN_STATUS_OK);
    EXPECT_EQ(size, 2u);

    // Fill stops at the first write that does not fit and says so.
    EXPECT_EQ(buffer.Fill(0xAB, 3), ZRN_STATUS_FILE_END_OF_FILE);
    // That 2 bytes still fit shows the refused fill used none of the room.
    EXPECT_EQ(buffer.Fill(0xAB, 2), ZRN_STATUS_OK);
    // The first ReadAll left the read position at 10, so nothing would be readable without this.
    ASSERT_EQ(buffer.RewindRead(), ZRN_STATUS_OK);
    std::vector<uint8_t> expected = Pattern(8);
    expected.push_back(0xAB);
    expected.push_back(0xAB);
    EXPECT_EQ(ReadAll(buffer), expected);
}

TEST(CoreBuffer, FillAndPositionedAccess) {
    ZRN_BufferRam buffer;
    ASSERT_EQ(buffer.Fill(0x5A, 2500), ZRN_STATUS_OK);
    const std::vector<uint8_t> data = ReadAll(buffer);
    EXPECT_EQ(data, std::vector<uint8_t>(2500, 0x5A));

    const uint8_t word[] = {1, 2, 3, 4};
    uint32_t length = 4;
    // Offset 10 plus 4 bytes puts the write position at 14, and the data now ends there although
    // 2500 bytes had been filled. The read below stops at 14 too.
    ASSERT_EQ(buffer.WriteFromStart(word, length, 10), ZRN_STATUS_OK);
    uint8_t back[4] = {};
    length = 4;
    ASSERT_EQ(buffer.ReadFromStart(back, length, 10), ZRN_STATUS_OK);
    EXPECT_EQ(std::memcmp(back, word, 4), 0);
    // The write position is now the end of the data.
    uint32_t readable = 0;
    ASSERT_EQ(buffer.GetReadableSize(readable), ZRN_STATUS_OK);
    EXPECT_EQ(readable, 0u);

    LogCapture log;
    length = 4;
    EXPECT_EQ(buffer.ReadFromStart(back, length, 20000), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at Buffer.cpp("), 1u);
}

TEST(CoreBuffer, CopyFromEachKind) {
    TempFolder folder;
    LogCapture log;

    // Empty sources.
    ZRN_BufferRam emptyRam;
    ZRN_BufferDiskFile emptyFile;
    ASSERT_EQ(emptyFile.Open(folder.File("empty").c_str(), 3, 1), ZRN_STATUS_OK);
    ZRN_BufferRamFixed fixed(8);
    ZRN_BufferDiskFile target;
    ASSERT_EQ(target.Open(folder.File("target").c_str(), 3, 3), ZRN_STATUS_OK);
    ZRN_BufferRam ram;
    EXPECT_EQ(fixed.CopyFrom(emptyRam), ZRN_STATUS_OK);
    EXPECT_EQ(target.CopyFrom(emptyRam), ZRN_STATUS_OK);
    EXPECT_EQ(ram.CopyFrom(emptyFile), ZRN_STATUS_OK);
    log.Clear();
    // Between two growing memory buffers an empty source is reported as end of file and logged,
    // while the three pairs above answer OK.
    EXPECT_EQ(ram.CopyFrom(emptyRam), ZRN_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_FILE_END_OF_FILE at BufferRam.cpp("), 1u);

    // A source of several 5120-byte pieces, RAM to file to RAM.
    const std::vector<uint8_t> data = Pattern(12345);
    ZRN_BufferRam source;
    WriteAll(source, data);
    // 12345 bytes take three pieces: 5120 + 5120 + 2105.
    ASSERT_EQ(target.CopyFrom(source), ZRN_STATUS_OK);
    // The file has one position for both directions, which the copy left at the end.
    ASSERT_EQ(target.RewindRead(), ZRN_STATUS_OK);
    ZRN_BufferRam back;
    WriteAll(back, Pattern(5));
    ASSERT_EQ(back.CopyFrom(target), ZRN_STATUS_OK);
    std::vector<uint8_t> expected = Pattern(5);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(ReadAll(back), expected);

    // A fixed buffer takes only what fits, and says so.
    ZRN_BufferRamFixed small(100);
    // The copy into target used up the source. Without the rewind it would count as empty, to
    // which a fixed buffer answers OK.
    ASSERT_EQ(source.RewindRead(), ZRN_STATUS_OK);
    EXPECT_EQ(small.CopyFrom(source), ZRN_STATUS_FILE_END_OF_FILE);
}

TEST(CoreBuffer, DiskFileStream) {
    TempFolder folder;
    LogCapture log;
    ZRN_BufferDiskFile file;
    const std::wstring path = folder.File("stream.bin");

    uint8_t byte = 0;
    uint32_t length = 1, size = 0;
    int32_t offset = 0;
    EXPECT_EQ(file.Read(&byte, length), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(file.Write(&byte, length), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(file.SeekRead(0, offset), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(file.GetReadableSize(size), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(file.Close(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL at BufferDiskFile.cpp("), 5u);

    ASSERT_EQ(file.Open(path.c_str(), 3, 2), ZRN_STATUS_OK);
    // The second open is refused and the first file stays open, as the writes that follow need.
    EXPECT_EQ(file.Open(path.c_str(), 1, 0), ZRN_STATUS_FILE_ALREADY_OPENED);
    const std::vector<uint8_t> data = Pattern(3000);
    WriteAll(file, data);
    ASSERT_EQ(file.GetWritableSize(size), ZRN_STATUS_OK);
    EXPECT_EQ(size, UINT32_MAX);

    // Reading and writing share one position.
    offset = -1000;
    // 3000 - 1000 = 2000 comes back in offset, and TellWrite below reports the same number
    // although only the read side was moved.
    ASSERT_EQ(file.SeekRead(2, offset), ZRN_STATUS_OK);
    EXPECT_EQ(offset, 2000);
    uint32_t position = 0;
    ASSERT_EQ(file.TellWrite(position), ZRN_STATUS_OK);
    EXPECT_EQ(position, 2000u);
    ASSERT_EQ(file.GetReadableSize(size), ZRN_STATUS_OK);
    EXPECT_EQ(size, 1000u);
    std::vector<uint8_t> tail(1500);
    length = 1500;
    // A short read is a success: 1500 bytes are asked for, 1000 are left and length says so. Only
    // the next read gives end of file.
    ASSERT_EQ(file.Read(tail.data(), length), ZRN_STATUS_OK);
    EXPECT_EQ(length, 1000u);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 1000, data.begin() + 2000));
    length = 1;
    EXPECT_EQ(file.Read(&byte, length), ZRN_STATUS_FILE_END_OF_FILE);
    EXPECT_EQ(length, 0u);
    length = 0;
    // A read of zero bytes succeeds here even at the end, where the memory buffers answer end of
    // file.
    EXPECT_EQ(file.Read(&byte, length), ZRN_STATUS_OK);

    offset = 5000;
    // A file may be positioned past its end. The readable size then has to stop at 0, since 3000 -
    // 5000 would wrap in unsigned arithmetic.
    ASSERT_EQ(file.SeekRead(0, offset), ZRN_STATUS_OK);
    ASSERT_EQ(file.GetReadableSize(size), ZRN_STATUS_OK);
    EXPECT_EQ(size, 0u);
    offset = -1;
    log.Clear();
    EXPECT_EQ(file.SeekRead(0, offset), ZRN_STATUS_OPERATION_FAILED);
    offset = 0;
    EXPECT_EQ(file.SeekWrite(5, offset), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(log.Texts(ZRN_LOG_ABORT).size(), 2u);
    ASSERT_EQ(file.Close(), ZRN_STATUS_OK);

    // Create always empties the file; open always keeps it; create new refuses an existing file.
    ASSERT_EQ(file.Open(path.c_str(), 1, 1), ZRN_STATUS_OK);
    ASSERT_EQ(file.GetReadableSize(size), ZRN_STATUS_OK);
    EXPECT_EQ(size, 3000u);
    ASSERT_EQ(file.Close(), ZRN_STATUS_OK);
    ASSERT_EQ(file.Open(path.c_str(), 2, 3), ZRN_STATUS_OK);
    ASSERT_EQ(file.Close(), ZRN_STATUS_OK);
    struct stat info;
    ASSERT_EQ(stat(folder.Path("stream.bin").c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
    EXPECT_EQ(file.Open(path.c_str(), 3, 2), ZRN_STATUS_FILE_OPEN_FAILED);

    // A file opened to read only refuses writes.
    ASSERT_EQ(file.Open(path.c_str(), 1, 0), ZRN_STATUS_OK);
    length = 1;
    EXPECT_EQ(file.Write(&byte, length), ZRN_STATUS_OPERATION_FAILED);
}

TEST(CoreBuffer, DiskFileOpenFailures) {
    TempFolder folder;
    LogCapture log;
    ZRN_BufferDiskFile file;
    const std::wstring missing = folder.File("missing.txt");
    EXPECT_EQ(file.Open(missing.c_str(), 1, 0), ZRN_STATUS_FILE_OPEN_FAILED);
    const std::wstring line = L"BufferDiskFile - Failed to open file '" + missing + L"' (No such file or directory)";
    const auto dev = log.Texts(ZRN_LOG_DEV);
    ASSERT_EQ(dev.size(), 1u);
    EXPECT_EQ(dev[0], line);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_FILE_OPEN_FAILED at BufferDiskFile.cpp("), 1u);

    // Each row has to fail without leaving the object open. The first two must be turned down
    // before a file is created, which the access call at the end checks.
    const struct {
        std::wstring path;
        uint32_t access, disposition;
    } refused[] = {
        {folder.File("x"), 3, 4},             // no such disposition
        {folder.File("x"), 0, 1},             // neither read nor write
        {folder.File(""), 1, 0},              // a folder is not a file
        {std::wstring(L"/tmp/\xD800x"), 3, 1},  // not a character: would name another file
        {L"", 1, 0},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(file.Open(c.path.c_str(), c.access, c.disposition), ZRN_STATUS_FILE_OPEN_FAILED);
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(file.Open(nullptr, 1, 0), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_NE(access(folder.Path("x").c_str(), F_OK), 0);
}

TEST(CoreBuffer, ReadWholeRefusesWhatIsTooLargeAtAnySizeAndGivesTheSystemsReason) {
    TempFolder folder;
    LogCapture log;
    const std::string small = folder.Path("small.txt");
    FILE* out = std::fopen(small.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fputs("twelve bytes", out);
    std::fclose(out);
    // Files with no bytes written, of these sizes: within 4 GiB and past it.
    const struct {
        const char* name;
        uint64_t size;
    } large[] = {{"big.bin", 2000}, {"past4GiB.bin", (5ull << 30) + 7}};
    // truncate sets the length without writing, so the 5 GiB file takes almost no space where
    // sparse files are supported.
    for (const auto& c : large) {
        FILE* f = std::fopen(folder.Path(c.name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        ASSERT_EQ(truncate(folder.Path(c.name).c_str(), static_cast<off_t>(c.size)), 0);
    }

    int error = -1;
    ZRN_BufferRam whole;
    EXPECT_EQ(ZRN_BufferDiskFile::ReadWhole(folder.File("small.txt").c_str(), 1000, whole, &error), ZRN_STATUS_OK);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(ReadAll(whole).size(), 12u);
    for (const auto& c : large) {
        SCOPED_TRACE(c.name);
        ZRN_BufferRam into;
        log.Clear();
        EXPECT_EQ(ZRN_BufferDiskFile::ReadWhole(folder.File(c.name).c_str(), 1000, into, &error),
                  ZRN_STATUS_FILE_INVALID_FORMAT);
        EXPECT_EQ(error, 0);
        // The full size has to reach the message. Cut to 32 bits, 5368709127 would appear as
        // 1073741831, which is still over the limit, so only the text gives it away.
        EXPECT_EQ(log.Count(L"holds " + std::to_wstring(c.size) + L" bytes, more than the 1000 it may hold"), 1u);
        uint32_t size = 1;
        into.GetReadableSize(size);
        EXPECT_EQ(size, 0u);
    }
    ZRN_BufferRam none;
    EXPECT_EQ(ZRN_BufferDiskFile::ReadWhole(folder.File("missing.txt").c_str(), 1000, none, &error),
              ZRN_STATUS_FILE_OPEN_FAILED);
    EXPECT_EQ(error, ENOENT);
}

TEST(CoreBuffer, APipeNamedAsAFileIsReadWithoutWaitingForItsOtherEnd) {
    TempFolder folder;
    const std::string pipe = folder.Path("pipe.bin");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::promise<ZRN_Status> read;
    std::future<ZRN_Status> done = read.get_future();
    ZRN_BufferRam into;
    // An open that waits would hang the whole run, so it happens on its own thread while the test
    // waits at most 20 seconds for the result.
    std::thread reader([&] { read.set_value(ZRN_BufferDiskFile::ReadWhole(folder.File("pipe.bin").c_str(), 1000, into)); });
    // Taken before the release below, after which the future becomes ready in either case.
    const bool prompt = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!prompt) {
        // A reader that waits for a writer is let go by one.
        const int fd = open(pipe.c_str(), O_WRONLY);
        if (fd >= 0) close(fd);
    }
    // Joined before into is read, so the two threads never use it at once.
    reader.join();
    EXPECT_TRUE(prompt) << "the open waited for a program at the pipe's other end";
    // A pipe is no file whose size can be taken: refused, with nothing read.
    EXPECT_EQ(done.get(), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(ReadAll(into).empty());
}

TEST(CoreBuffer, DiskFileSharing) {
    TempFolder folder;
    LogCapture log;
    const std::wstring path = folder.File("shared.bin");
    {
        // Leaving the inner block closes the file. If it stayed open for writing, the opens in the
        // next block would be refused.
        ZRN_BufferDiskFile create;
        ASSERT_EQ(create.Open(path.c_str(), 2, 2), ZRN_STATUS_OK);
        WriteAll(create, Pattern(64));
    }
    // Readers share; a writer comes in only when no one else has the file, and then keeps it.
    {
        ZRN_BufferDiskFile reader1, reader2, writer;
        ASSERT_EQ(reader1.Open(path.c_str(), 1, 0), ZRN_STATUS_OK);
        EXPECT_EQ(reader2.Open(path.c_str(), 1, 0), ZRN_STATUS_OK);
        EXPECT_EQ(writer.Open(path.c_str(), 3, 0), ZRN_STATUS_FILE_OPEN_FAILED);
        EXPECT_EQ(writer.Open(path.c_str(), 2, 3), ZRN_STATUS_FILE_OPEN_FAILED);
        // The refused create-always open did not empty the file under the readers.
        EXPECT_EQ(ReadAll(reader1), Pattern(64));
    }
    {
        ZRN_BufferDiskFile writer, other;
        ASSERT_EQ(writer.Open(path.c_str(), 3, 0), ZRN_STATUS_OK);
        EXPECT_EQ(other.Open(path.c_str(), 1, 0), ZRN_STATUS_FILE_OPEN_FAILED);
        EXPECT_EQ(other.Open(path.c_str(), 2, 1), ZRN_STATUS_FILE_OPEN_FAILED);

        // Another process that asks for the same lock is refused too.
        CommandOutput probe;
        // -n makes flock give up at once instead of waiting, and -s asks for a shared lock, as a
        // reader would. The refusal is expected in the exit code, not in the result of Run.
        ASSERT_TRUE(probe.Run({"flock", "-n", "-s", folder.Path("shared.bin"), "true"}, 20)) << probe.text;
        EXPECT_NE(probe.exitCode, 0);
        ASSERT_EQ(writer.Close(), ZRN_STATUS_OK);
        ASSERT_EQ(other.Open(path.c_str(), 1, 0), ZRN_STATUS_OK);
    }
    EXPECT_EQ(log.Count(L"BufferDiskFile - Failed to open file"), 4u);

    // A new file takes the mode asked for.
    ZRN_BufferDiskFile secret;
    ASSERT_EQ(secret.Open(folder.File("secret").c_str(), 2, 2, 0600), ZRN_STATUS_OK);
    struct stat info;
    ASSERT_EQ(stat(folder.Path("secret").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CoreBuffer, FixedBlock) {
    LogCapture log;
    ZRN_BufferFixed zero(0);
    EXPECT_EQ(zero.GetAlignment(), 1u);

    ZRN_BufferFixed aligned(64);
    ASSERT_EQ(aligned.Resize(10), ZRN_STATUS_OK);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.GetData()) % 64, 0u);
    EXPECT_EQ(aligned.GetCapacity(), 10u);
    const std::vector<uint8_t> data = Pattern(25);
    ASSERT_EQ(aligned.Append(data.data(), 6), ZRN_STATUS_OK);
    // An owning block grows to fit; its own bytes may be appended.
    ASSERT_EQ(aligned.Append(data.data() + 6, 19), ZRN_STATUS_OK);
    EXPECT_EQ(aligned.GetUsedSize(), 25u);
    // Source and target are the same block, which growth to 50 bytes may move while the bytes are
    // being appended.
    ASSERT_EQ(aligned.Append(aligned.GetData(), 25), ZRN_STATUS_OK);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned.GetData()) % 64, 0u);
    EXPECT_EQ(std::memcmp(aligned.GetData(), data.data(), 25), 0);
    EXPECT_EQ(std::memcmp(aligned.GetData() + 25, data.data(), 25), 0);
    // Shrinking keeps what fits.
    ASSERT_EQ(aligned.Resize(4), ZRN_STATUS_OK);
    EXPECT_EQ(aligned.GetUsedSize(), 4u);
    EXPECT_EQ(std::memcmp(aligned.GetData(), data.data(), 4), 0);
    aligned.Fill(0xEE);
    EXPECT_EQ(aligned.GetData()[3], 0xEE);
    // All 4 bytes are in use, so even one more is refused; Commit does not grow the block.
    EXPECT_EQ(aligned.Commit(1), ZRN_STATUS_OPERATION_FAILED);
    aligned.Free();
    EXPECT_EQ(aligned.GetCapacity(), 0u);
    EXPECT_EQ(aligned.GetData(), nullptr);
    EXPECT_EQ(aligned.GetAlignment(), 64u);

    // Caller memory: used as given, never grown.
    uint8_t memory[8] = {};
    // Attach replaces the requested alignment of 16 with 1, because the caller's memory is taken
    // as it comes.
    ZRN_BufferFixed attached(16);
    attached.Attach(memory, sizeof(memory));
    EXPECT_EQ(attached.GetAlignment(), 1u);
    EXPECT_FALSE(attached.IsOwner());
    EXPECT_EQ(attached.GetData(), memory);
    memory[0] = 1;
    ASSERT_EQ(attached.Commit(8), ZRN_STATUS_OK);
    log.Clear();
    EXPECT_EQ(attached.Append(data.data(), 1), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(attached.GetUsedSize(), 8u);
    EXPECT_EQ(attached.GetCapacity(), 8u);
    EXPECT_EQ(attached.GetData(), memory);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_OPERATION_FAILED at BufferFixed.cpp("), 1u);
    attached.Free();
    // Free only lets go of borrowed memory. The array is a local declared ahead of the block, so
    // it outlives it and must not be released by it.
    EXPECT_EQ(memory[0], 1);
}
