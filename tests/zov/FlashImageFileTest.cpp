/*
 * Checks the flash image file: its CRC, the bytes it writes, what it reads back and what it
 * refuses. Images are built in memory from generated files and header items, then read again,
 * compared with those of a separate Python implementation, or changed at known offsets to see that
 * the read fails for the intended reason. The layout the tests rely on is a header padded to 16
 * bytes, a payload header of 16 bytes, then chunks, each with 20 bytes in front of its data. A
 * header CRC covers the bytes from offset 12 to the end of the payload header, so a test that
 * changes a covered field must repair it before it can reach later checks.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include "core/BufferRam.h"
#include "core/Timestamp.h"
#include "support/CommandOutput.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "zov/Crc32TiRbl.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"
#include "zov/MessageEnumZov.h"

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>
// The AddressSanitizer runtime's allocation hooks (its header is not installed with g++).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace {

using Bytes = std::vector<uint8_t>;

// The pattern depends only on length and seed, so a test can build the expected bytes again
// without keeping the original. Seed 1 gives 1, 8, 15 and so on, repeating after 256 bytes.
Bytes SampleFile(size_t length, int seed) {
    Bytes b(length);
    for (size_t i = 0; i < length; ++i) b[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    return b;
}

// The caller gets a heap object. ReadImage holds it in a unique_ptr, while the tests that pass it
// to AddFile do not delete it themselves.
ZRN_BufferRam* NewBuffer(const Bytes& bytes) {
    auto* buffer = new ZRN_BufferRam;
    uint32_t length = static_cast<uint32_t>(bytes.size());
    if (length) buffer->Write(bytes.data(), length);
    return buffer;
}

// Sizes the result by what the buffer still has to read. An empty buffer gives an empty vector
// without a call to Read.
Bytes Contents(ZRN_Buffer* buffer) {
    uint32_t size = 0;
    buffer->GetReadableSize(size);
    Bytes b(size);
    uint32_t length = size;
    if (size) buffer->Read(b.data(), length);
    return b;
}

// Big-endian, the order of the image's words: 00 00 00 50 gives 80. The casts come before the
// shifts because a byte of 0x80 or more, promoted to int, would not fit when shifted by 24. The
// caller must make sure that four bytes exist at the offset.
uint32_t Word(const Bytes& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 | static_cast<uint32_t>(b[at + 2]) << 8 |
           b[at + 3];
}

// The reverse of Word: the shifts run 24, 16, 8, 0, so the highest byte goes first.
void PutWord(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The header CRC made right again after a test changed covered bytes.
void FixHeaderCrc(Bytes& image) {
    // Word 4 holds the number of covered bytes, which begin at offset 12; word 8 holds their CRC.
    // Call this after the last change to a covered byte. The three words in front of offset 12 are
    // not covered themselves.
    ZRN_Crc32TiRbl crc;
    crc.Update(image.data() + 12, Word(image, 4));
    PutWord(image, 8, crc.GetValue());
}

// The image of the python sample: a configuration and a kernel of 600000 bytes, six items.
Bytes WriteSample() {
    // The order of the files and items, and their values, decide the bytes of the image. The
    // Python script builds the same parts, so a change here needs the same change there.
    ZRN_FlashImageFile image;
    EXPECT_EQ(ZRN_STATUS_OK, image.AddFile(NewBuffer(SampleFile(1000, 1)), ZRN_ZMFTID_CONFIGURATION, "CvConfig"));
    EXPECT_EQ(ZRN_STATUS_OK, image.AddFile(NewBuffer(SampleFile(600000, 2)), ZRN_ZMFTID_UIMAGE, "KernelImage16chr"));
    ZRN_FileBaseHeader& h = image.GetHeader();
    ZRN_Timestamp time;
    time.SetDate(2024, 1, 2);
    time.SetTime(3, 4, 5, 0);
    // A date item is stored as text, here "2024/01/02 03:04:05", with a type number of its own.
    EXPECT_EQ(ZRN_STATUS_OK, h.AddDateItem(1, time));
    h.AddItem(2, ZRN_Variant(int32_t(-7)));
    ZRN_Variant f;
    f.SetFloat(1.5f);
    h.AddItem(3, f);
    ZRN_Variant u;
    u.SetUnicode(L"\u00C4b\u20AC");
    h.AddItem(4, u);
    h.AddItem(5, ZRN_Variant(0xDEADBEEFu));
    ZRN_Variant o;
    o.SetOctetString(std::string("ab"));
    h.AddItem(6, o);
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    EXPECT_EQ(ZRN_STATUS_OK, image.Write(out, encoding));
    return Contents(&out);
}

ZRN_Status ReadImage(const Bytes& bytes, ZRN_FlashImageFile& image) {
    // The input buffer is gone when this returns, yet the tests go on to take files from the
    // image, so the image must not depend on it.
    std::unique_ptr<ZRN_BufferRam> in(NewBuffer(bytes));
    ZRN_DataEncodingBinaryDefault encoding;
    return image.Read(*in, encoding);
}

std::string Python(const std::vector<std::string>& args) {
    CommandOutput out;
    std::vector<std::string> command = {"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/zov/flash_image.py"};
    command.insert(command.end(), args.begin(), args.end());
    EXPECT_TRUE(out.Run(command, 120));
    // A script that exits with an error fails the test and shows its output, but the text is still
    // returned to the caller.
    EXPECT_EQ(0, out.exitCode) << out.text;
    return out.text;
}

TEST(ZovCrc32, KnownValuesAndTable) {
    LogCapture log;
    ZRN_Crc32TiRbl crc;
    ASSERT_EQ(ZRN_STATUS_OK, crc.Update("123456789", 9));
    // The usual CRC-32 check value for these nine digits is 0xCBF43926. This class leaves out the
    // final inversion, which gives the complement, 0x340BC6D9.
    EXPECT_EQ(0x340BC6D9u, crc.GetValue());
    EXPECT_EQ(0x77073096u, crc.GetTableEntry(1));
    EXPECT_EQ(0xEDB88320u, crc.GetTableEntry(128));
    // The table ends at index 255; an index past it gives 0.
    EXPECT_EQ(0u, crc.GetTableEntry(256));
    // A null pointer is an error only when there are bytes to read from it.
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, crc.Update(nullptr, 3));
    EXPECT_EQ(ZRN_STATUS_OK, crc.Update(nullptr, 0));

    // Whole ranges against one byte at a time through the table, for lengths around the
    // 16-byte steps and odd start addresses.
    std::mt19937 random(7);
    Bytes data(300);
    for (auto& b : data) b = static_cast<uint8_t>(random());
    // The largest case reads bytes 3 to 257, within the 300 available.
    for (size_t start : {0u, 1u, 3u}) {
        for (size_t length : {1u, 15u, 16u, 17u, 33u, 255u}) {
            // The reference starts from all ones and takes the low byte first, one table lookup
            // per byte, so it does not share the faster path of Update.
            uint32_t expected = 0xFFFFFFFFu;
            for (size_t i = 0; i < length; ++i)
                expected = (expected >> 8) ^ crc.GetTableEntry((data[start + i] ^ expected) & 0xFFu);
            // Update continues from the current value, so without this reset each case would start
            // from the result of the one before.
            crc.SetValue(ZRN_Crc32TiRbl::INITIAL_VALUE);
            crc.Update(data.data() + start, length);
            EXPECT_EQ(expected, crc.GetValue()) << start << " " << length;
        }
    }
}

TEST(ZovFlashImage, PythonReaderReadsOurImage) {
    TempFolder folder;
    const Bytes image = WriteSample();
    const std::string path = folder.Path() + "/ours.img";
    // The stream is a temporary: it is closed at the end of this statement, so the file is
    // complete before Python opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // Three chunks for 601000 bytes: a file starts a chunk of its own, so the 1000 bytes take one,
    // and the 600000 take two of at most 524288. The payload size adds 20 bytes for each chunk:
    // 601000 + 60 = 601060.
    const std::string json = Python({"read", path});
    for (const char* expected :
         {"\"chunkCount\": 3", "\"dataSize\": 601000", "\"payloadSize\": 601060", "\"end\": true",
          "\"filesMatch\": [true, true]", "\"names\": [\"CvConfig\", \"KernelImage16chr\"]", "\"ids\": [72, 66]",
          "\"version\": \"2.7.0.r 2014/09/24 00:00:00         \"", "[1, 67, \"2024/01/02 03:04:05\"]", "[2, 2, -7]",
          "[3, 66, 1.5]", "[4, 68, \"\\u00c4b\\u20ac\"]", "[5, 65, 3735928559]", "[6, 4, \"ab\"]"})
        EXPECT_NE(std::string::npos, json.find(expected)) << expected << "\n" << json;
    // The python writer makes the same image from the same parts, byte for byte.
    const std::string theirs = folder.Path() + "/theirs.img";
    Python({"write", theirs});
    std::ifstream in(theirs, std::ios::binary);
    const Bytes written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(image, written);
}

TEST(ZovFlashImage, WeReadThePythonImage) {
    TempFolder folder;
    const std::string path = folder.Path() + "/theirs.img";
    // Starting from the script's image shows that the reader does not merely agree with our own
    // writer.
    Python({"write", path});
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ZRN_FlashImageFile image;
    ASSERT_EQ(ZRN_STATUS_OK, ReadImage(bytes, image));
    ZRN_Buffer* config = nullptr;
    ZRN_Buffer* kernel = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, image.GetFile(ZRN_ZMFTID_CONFIGURATION, config));
    ASSERT_EQ(ZRN_STATUS_OK, image.GetFile(ZRN_ZMFTID_UIMAGE, kernel));
    EXPECT_EQ(SampleFile(1000, 1), Contents(config));
    EXPECT_EQ(SampleFile(600000, 2), Contents(kernel));
    // In an image that has files, a type it lacks is NOT_FOUND. An image without files answers OK
    // with a null pointer instead.
    ZRN_Buffer* none = nullptr;
    EXPECT_EQ(ZRN_STATUS_NOT_FOUND, image.GetFile(ZRN_ZMFTID_RAM_DISK, none));
    const ZRN_FileBaseHeader& h = image.GetHeader();
    // The name fills all 16 characters of its field, yet in memory it is terminated and can be
    // compared as a C string.
    EXPECT_STREQ("KernelImage16chr", h.m_fileTypeNames[1]);
    ZRN_Variant f;
    f.SetFloat(1.5f);
    ZRN_Variant u;
    u.SetUnicode(L"\u00C4b\u20AC");
    ZRN_Variant date;
    date.SetAscii("2024/01/02 03:04:05");
    EXPECT_TRUE(h.ItemEquals(3, f));
    EXPECT_TRUE(h.ItemEquals(4, u));
    EXPECT_TRUE(h.ItemEquals(1, date));
    EXPECT_TRUE(h.ItemEquals(2, ZRN_Variant(int32_t(-7))));
    EXPECT_FALSE(h.ItemEquals(2, ZRN_Variant(int32_t(7))));
    EXPECT_FALSE(h.HasItem(9));
    EXPECT_EQ(1, h.FileTypeIndex(ZRN_ZMFTID_UIMAGE));
    EXPECT_EQ(0, h.m_headerSize % 16);
}

TEST(ZovFlashImage, LargeFileTakesThreeChunks) {
    // Two full chunks of 524288 bytes and one byte more, so the last chunk holds a single byte.
    // The payload size is 1048577 + 3 * 20 = 1048637.
    const Bytes data = SampleFile(1048577, 3);
    ZRN_FlashImageFile image;
    ASSERT_EQ(ZRN_STATUS_OK, image.AddFile(NewBuffer(data), ZRN_ZMFTID_RAM_DISK, "RamDisk"));
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(ZRN_STATUS_OK, image.Write(out, encoding));
    EXPECT_EQ(3u, image.GetPayloadHeader().m_chunkCount);
    EXPECT_EQ(1048577u, image.GetPayloadHeader().m_dataSize);
    EXPECT_EQ(1048637u, image.GetPayloadHeader().m_payloadSize);
    // The CRC skips the first 12 bytes of the header and takes in the 16 of the payload header:
    // headerSize - 12 + 16.
    EXPECT_EQ(image.GetHeader().m_headerSize + 4, image.GetHeader().m_crcDataSize);

    ZRN_FlashImageFile back;
    ASSERT_EQ(ZRN_STATUS_OK, ReadImage(Contents(&out), back));
    ZRN_Buffer* file = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, back.GetFile(ZRN_ZMFTID_RAM_DISK, file));
    EXPECT_EQ(data, Contents(file));
}

TEST(ZovFlashImage, AnyFlippedCoveredBitFailsTheRead) {
    LogCapture log;
    ZRN_FlashImageFile source;
    ASSERT_EQ(ZRN_STATUS_OK, source.AddFile(NewBuffer(SampleFile(100, 4)), ZRN_ZMFTID_CONFIGURATION, "CvConfig"));
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(ZRN_STATUS_OK, source.Write(out, encoding));
    const Bytes image = Contents(&out);
    // The end of the payload header, which is the end of what the header CRC covers. The first
    // chunk begins here.
    const size_t payloadEnd = source.GetHeader().m_headerSize + 16;
    // One bit is flipped in each covered byte in turn. The log count after the loop shows that the
    // CRC check stopped every one of these reads, and not a later check on some field.
    for (size_t at = 12; at < payloadEnd; ++at) {
        Bytes damaged = image;
        damaged[at] ^= 0x10;
        ZRN_FlashImageFile read;
        EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT, ReadImage(damaged, read)) << at;
    }
    EXPECT_EQ(payloadEnd - 12, log.Count(L"FlashImage - Expected header CRC"));
    Bytes damaged = image;
    // Skips the 20 bytes in front of the chunk's data and changes byte 50 of the 100. The header
    // CRC still matches, so the chunk's own CRC has to find it.
    damaged[payloadEnd + 20 + 50] ^= 0x01;
    ZRN_FlashImageFile read;
    EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT, ReadImage(damaged, read));
    EXPECT_EQ(1u, log.Count(L"FlashImage - Expected chunk CRC"));

    // The offset word is not covered: a wrong one is taken.
    Bytes offset = image;
    PutWord(offset, payloadEnd + 16, 12345);
    ZRN_FlashImageFile shifted;
    EXPECT_EQ(ZRN_STATUS_OK, ReadImage(offset, shifted));
}

TEST(ZovFlashImage, HeaderLimitsOnWriteAndRead) {
    LogCapture log;
    ZRN_DataEncodingBinaryDefault encoding;
    ZRN_FileBaseHeader h;
    EXPECT_EQ(ZRN_STATUS_OK, h.AddFileType(ZRN_ZMFTID_UBOOT, "0123456789ABCDEF"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, h.AddFileType(ZRN_ZMFTID_UBOOT, "0123456789ABCDEFG"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, h.AddFileType(ZRN_ZMFTID_OPERATIONS_LOG, "Log"));
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, h.AddFileType(ZRN_ZMFTID_UBOOT, nullptr));
    // One type was added above, and the refused calls took no place, so these fifteen fill the
    // table of sixteen and the next one fails.
    for (int i = 1; i < 16; ++i) EXPECT_EQ(ZRN_STATUS_OK, h.AddFileType(ZRN_ZMFTID_UBOOT, "x"));
    EXPECT_EQ(ZRN_STATUS_NO_MORE_ITEMS, h.AddFileType(ZRN_ZMFTID_UBOOT, "x"));
    EXPECT_EQ(1u, log.Count(L"FlashImage -- Invalid file type id '73'"));
    EXPECT_EQ(1u, log.Count(L"FlashImage -- Invalid file type string NULL"));

    // The 16-character name stands in the file without a terminator.
    ZRN_FlashImageFile named;
    ASSERT_EQ(ZRN_STATUS_OK, named.AddFile(NewBuffer({1}), ZRN_ZMFTID_UBOOT, "0123456789ABCDEF"));
    ZRN_BufferRam namedOut;
    ASSERT_EQ(ZRN_STATUS_OK, named.Write(namedOut, encoding));
    const Bytes namedImage = Contents(&namedOut);
    // With one file the type id stands at 52, its name at 56 to 71 and the item count at 72.
    EXPECT_EQ(0, std::memcmp(namedImage.data() + 56, "0123456789ABCDEF", 16));
    EXPECT_EQ(0u, Word(namedImage, 72));  // the item count follows at once

    // A header whose CRC data would pass 2048 bytes is refused before anything is written.
    ZRN_FlashImageFile large;
    ASSERT_EQ(ZRN_STATUS_OK, large.AddFile(NewBuffer({1}), ZRN_ZMFTID_UBOOT, "u"));
    ZRN_Variant text;
    // One such item would fit. Two take 2 * (12 + 1000) = 2024 bytes, and with the 64 covered
    // bytes in front of the items they pass 2048.
    text.SetAscii(std::string(1000, 'a').c_str());
    large.GetHeader().AddItem(7, text);
    large.GetHeader().AddItem(8, text);
    ZRN_BufferRam largeOut;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, large.Write(largeOut, encoding));
    EXPECT_TRUE(Contents(&largeOut).empty());
    // One item past 1024 bytes, which no reader takes, likewise.
    ZRN_FlashImageFile item;
    ZRN_Variant longer;
    // This header stays well below 2048 bytes, so only the limit on a single item can refuse it.
    longer.SetAscii(std::string(1025, 'a').c_str());
    item.GetHeader().AddItem(7, longer);
    ZRN_BufferRam itemOut;
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, item.Write(itemOut, encoding));
    // An object cannot be stored.
    ZRN_FlashImageFile object;
    ZRN_Variant pointer;
    pointer.SetObject(&object);
    object.GetHeader().AddItem(7, pointer);
    ZRN_BufferRam objectOut;
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, object.Write(objectOut, encoding));
}

TEST(ZovFlashImage, ImageWithoutFilesEndsAfterItsHeader) {
    LogCapture log;
    ZRN_FlashImageFile empty;
    ZRN_Variant octets;
    // The length is given because the literal holds a zero byte, at which a string built from a
    // plain pointer would stop.
    octets.SetOctetString(std::string("a\0b", 3));
    empty.GetHeader().AddItem(9, octets);
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(ZRN_STATUS_OK, empty.Write(out, encoding));
    const Bytes image = Contents(&out);
    // Without files there is no payload header either, so the image and the CRC data both end with
    // the header.
    EXPECT_EQ(empty.GetHeader().m_headerSize, image.size());
    EXPECT_EQ(image.size() - 12, Word(image, 4));
    ZRN_FlashImageFile back;
    // The read reports the end of the file where the payload would start, but the header was taken
    // before that and its items can be used.
    EXPECT_EQ(ZRN_STATUS_FILE_END_OF_FILE, ReadImage(image, back));
    ZRN_Variant cut;
    cut.SetOctetString(std::string("a"));
    EXPECT_TRUE(back.GetHeader().ItemEquals(9, cut));  // a zero byte ends an octet item
    ZRN_BufferRam dummy;
    // Points at a real buffer first, so the null afterwards proves that GetFile set it.
    ZRN_Buffer* none = &dummy;
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_FlashImageFile().GetFile(ZRN_ZMFTID_UBOOT, none));
    EXPECT_EQ(nullptr, none);
}

TEST(ZovFlashImage, FloatItemIsLittleEndian) {
    ZRN_FlashImageFile image;
    ZRN_Variant f;
    f.SetFloat(1.0f);  // 0x3F800000
    image.GetHeader().AddItem(3, f);
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(ZRN_STATUS_OK, image.Write(out, encoding));
    const Bytes bytes = Contents(&out);
    // Id 3, type 66 and length 4 are big-endian words, while the float's four bytes stand lowest
    // first. Without files the items begin at offset 56.
    const Bytes expected = {0, 0, 0, 3, 0, 0, 0, 66, 0, 0, 0, 4, 0x00, 0x00, 0x80, 0x3F};
    EXPECT_EQ(expected, Bytes(bytes.begin() + 56, bytes.begin() + 72));
}

#if defined(__SANITIZE_ADDRESS__)
// Atomic because the hook runs on whatever thread allocates.
std::atomic<size_t> g_largestAllocation{0};
// Keeps the largest size seen. When another thread changes the value first, the exchange fails and
// loads the new one into seen, so the loop ends as soon as a size at least as large is stored. It
// runs inside the allocator and so must not allocate anything itself.
void NoteAllocation(const volatile void*, size_t size) {
    size_t seen = g_largestAllocation.load();
    while (size > seen && !g_largestAllocation.compare_exchange_weak(seen, size)) {
    }
}
// The runtime takes the two hooks as a pair, so this one exists although frees are of no interest
// here.
void NoteFree(const volatile void*) {}
#endif

TEST(ZovFlashImage, CraftedChunkLengthsAreRefusedBeforeAllocating) {
    LogCapture log;
    ZRN_FlashImageFile source;
    ASSERT_EQ(ZRN_STATUS_OK, source.AddFile(NewBuffer(SampleFile(100, 5)), ZRN_ZMFTID_CONFIGURATION, "CvConfig"));
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(ZRN_STATUS_OK, source.Write(out, encoding));
    const Bytes image = Contents(&out);
    const size_t payload = source.GetHeader().m_headerSize;
#if defined(__SANITIZE_ADDRESS__)
    // Static, so the hooks are installed once even if the test is repeated in the same process.
    static bool hooked = __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    ASSERT_TRUE(hooked);
#endif
    const struct {
        uint32_t dataSize;
        uint32_t chunkLength;
    } cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFF0u},  // as long as the payload claims
        {0xFFFFFFFFu, 0x80001u},     // one byte past the chunk size
        {100, 101},                  // past the data still to come
        {0xFFFFFFFFu, 100},          // a good chunk, then the image ends
        {99, 100},
    };
    for (const auto& c : cases) {
        Bytes crafted = image;
        // The data size is the third word of the payload header; the chunk length at offset 16 is
        // the first word of the first chunk.
        PutWord(crafted, payload + 8, c.dataSize);
        PutWord(crafted, payload + 16, c.chunkLength);
        // The data size is covered by the header CRC. Without the repair each case would fail
        // there, and the chunk checks would never run.
        FixHeaderCrc(crafted);
#if defined(__SANITIZE_ADDRESS__)
        // Reset before each read, so that the limit below applies to the allocations of this case.
        g_largestAllocation = 0;
#endif
        ZRN_FlashImageFile read;
        const ZRN_Status st = ReadImage(crafted, read);
        EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT, st) << c.chunkLength;
#if defined(__SANITIZE_ADDRESS__)
        // A whole chunk is 512 KiB, so 1 MiB leaves room for a normal read, while a buffer sized
        // by the first two cases' claim of almost 4 GiB would exceed it.
        EXPECT_LT(g_largestAllocation.load(), size_t(1) << 20) << c.chunkLength;
#endif
    }
    // Four of the five cases fail on the length itself, the last because 100 is more than the 99
    // bytes claimed. The fourth passes that check and fails because its chunks hold less than the
    // payload header claims.
    EXPECT_EQ(4u, log.Count(L"FlashImage - Chunk length"));
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_GT(g_largestAllocation.load(), 0u);  // the hook sees the reads' allocations
#endif

    EXPECT_EQ(1u, log.Count(L"FlashImage - The chunks hold"));
}

TEST(ZovFlashImage, HeaderItemsEndWithinTheHeaderSize) {
    LogCapture log;
    ZRN_FlashImageFile source;
    ZRN_Variant null;
    null.SetNull();
    // An item without data is just its id, type and length: 56 + 12 = 68, which is padded to 80,
    // the next multiple of 16.
    source.GetHeader().AddItem(9, null);  // the item ends at 68, the header at 80
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(ZRN_STATUS_OK, source.Write(out, encoding));
    Bytes image = Contents(&out);
    ASSERT_EQ(80u, Word(image, 0));
    // 64 is a multiple of 16 as well but lies below 68, so only the check of the item's end
    // against the header size can notice it. The CRC needs no repair.
    PutWord(image, 0, 64);  // HeaderSize is not covered by the CRC
    ZRN_FlashImageFile read;
    EXPECT_EQ(ZRN_STATUS_FILE_INVALID_FORMAT, ReadImage(image, read));
    EXPECT_EQ(1u, log.Count(L"FlashImage - A header item ends past the header size 0x00000040"));
}

}  // namespace
