/*
 * Checks the conversions between wide, ASCII and UTF-8 text, together with the helpers for
 * hexadecimal numbers, lists, short formatted texts and file names. Many expectations stand in
 * tables of rows, which a loop feeds to the function under test. Output variables often start with
 * a leftover value, so that a function which forgets to clear them is noticed. Tests that provoke
 * logged failures hold a LogCapture during those calls, and several count its lines, because
 * whether a failure is logged is part of the contract.
 */
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "core/BufferRam.h"
#include "core/Hex.h"
#include "core/StringConvert.h"
#include "core/StringHelpers.h"
#include "core/TextUtf.h"
#include "support/LogCapture.h"

namespace {

// The text stops at the parenthesis, so a count does not depend on the source line number that
// follows it in the log.
const wchar_t* kAbort = L"ZRN_STATUS_OPERATION_FAILED at StringConvert.cpp(";

// Taking int values lets a row write bytes such as 0xC3 in braces without a narrowing error where
// char is signed. A zero value is kept as a byte of the string.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

}  // namespace

// The four error modes on one text with a character the target cannot hold.
TEST(CoreText, ErrorModesDecideReplacementStatusAndLog) {
    // Mode 0 empties the output, fails and logs; mode 1 replaces, fails and logs; mode 2 replaces
    // and fails without a log line; mode 3 replaces and reports success. The logLines field is the
    // count for one call.
    struct Row { uint32_t mode; const wchar_t* wide; ZRN_Status status; size_t logLines; };
    const Row rows[] = {
        {0, L"", ZRN_STATUS_OPERATION_FAILED, 1},
        {1, L"A?B", ZRN_STATUS_OPERATION_FAILED, 1},
        {2, L"A?B", ZRN_STATUS_OPERATION_FAILED, 0},
        {3, L"A?B", ZRN_STATUS_OK, 0},
    };
    const std::string latin = Bytes({0x41, 0xE9, 0x42});
    const std::string twoBad = Bytes({0x41, 0xE9, 0xE8, 0x42});
    for (const auto& r : rows) {
        LogCapture log;
        std::wstring wide = L"old";
        EXPECT_EQ(AsciiToWide(latin.c_str(), wide, r.mode), r.status) << r.mode;
        EXPECT_EQ(wide, r.wide) << r.mode;
        std::string narrow = "old";
        EXPECT_EQ(WideToAscii(L"A\u00E9B", narrow, r.mode), r.status) << r.mode;
        // Copying the wide characters one by one into a narrow string is enough here, because the
        // expected texts are plain ASCII.
        EXPECT_EQ(narrow, std::string(r.wide, r.wide + std::wcslen(r.wide)));
        // Two bad characters still give one line: the log tells of the text, not each character.
        EXPECT_EQ(AsciiToWide(twoBad.c_str(), wide, r.mode), r.status);
        // Each row makes three failing conversions under one capture, so modes 0 and 1 give three
        // lines, and modes 2 and 3 give none.
        EXPECT_EQ(log.Count(kAbort), 3 * r.logLines) << r.mode;
    }
}

// A null source is an error even in mode 3, which forgives bad characters, and the output is
// emptied rather than left at its old text. An empty source is a normal success.
TEST(CoreText, NullEmptyAndUnknownMode) {
    LogCapture log;
    std::wstring wide = L"old";
    std::string narrow = "old";
    EXPECT_EQ(AsciiToWide(nullptr, wide, 3), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(wide, L"");
    EXPECT_EQ(WideToUtf8(nullptr, narrow, 3), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(narrow, "");
    EXPECT_EQ(Utf8ToWide(nullptr, wide, 3), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(NarrowTextToString(nullptr, narrow), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_UNEXPECTED_NULL_POINTER at StringConvert.cpp("), 4u);
    EXPECT_EQ(Utf8ToWide("", wide, 0), ZRN_STATUS_OK);
    EXPECT_EQ(wide, L"");
    // The modes end at 3. The text itself would convert, so the status can come only from the
    // mode.
    EXPECT_EQ(WideToAscii(L"x", narrow, 4), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NarrowTextToString("plain", narrow), ZRN_STATUS_OK);
    EXPECT_EQ(narrow, "plain");
}

TEST(CoreText, Utf8DecodingOfWellFormedAndMalformedSequences) {
    // The lead byte decides how many bytes belong together, and a bad group gives one question
    // mark for all of them. So C3 41 becomes a single mark and swallows the A, while FE announces
    // no group and is replaced alone, which keeps the A after it.
    struct Row { std::string bytes; std::wstring wide; ZRN_Status mode3Status; };
    const Row rows[] = {
        {Bytes({0xC3, 0xA9}), L"\u00E9", ZRN_STATUS_OK},
        {Bytes({0xE2, 0x82, 0xAC}), L"\u20AC", ZRN_STATUS_OK},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), L"\U0001F600", ZRN_STATUS_OK},
        // The older form: a surrogate pair as two 3-byte sequences.
        {Bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), L"\U0001F600", ZRN_STATUS_OK},
        {Bytes({0xC0, 0x80}), L"?", ZRN_STATUS_OK},                     // overlong zero
        {Bytes({0xE0, 0x80, 0xAF}), L"?", ZRN_STATUS_OK},               // overlong slash
        {Bytes({0xC3, 0x41}), L"?", ZRN_STATUS_OK},                     // the A goes with it
        {Bytes({0x80}), L"?", ZRN_STATUS_OK},
        {Bytes({0xFE, 0x41}), L"?A", ZRN_STATUS_OK},
        {Bytes({0x41, 0xE2, 0x82}), L"A?", ZRN_STATUS_OK},              // ends inside a sequence
        {Bytes({0xED, 0xA0, 0xBD, 0x41}), L"?A", ZRN_STATUS_OK},        // lone high surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), L"?", ZRN_STATUS_OK},         // above U+10FFFF
        {Bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), L"?", ZRN_STATUS_OK},   // five bytes, no character
    };
    for (const auto& r : rows) {
        std::wstring wide;
        EXPECT_EQ(Utf8ToWide(r.bytes.c_str(), wide, 3), r.mode3Status);
        EXPECT_EQ(wide, r.wide) << r.bytes;
    }
    LogCapture log;
    std::wstring wide = L"old";
    // Mode 0 drops even the good A in front of the broken sequence; mode 2 keeps it and puts one
    // mark for C3 and the byte taken along with it.
    EXPECT_EQ(Utf8ToWide(Bytes({0x41, 0xC3, 0x41}).c_str(), wide, 0), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(wide, L"");
    EXPECT_EQ(Utf8ToWide(Bytes({0x41, 0xC3, 0x41}).c_str(), wide, 2), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(wide, L"A?");
}

// The core's own decoding: every ill-formed sequence (overlong forms, surrogates, values above
// U+10FFFF, broken or cut-off sequences) becomes U+FFFD, one for each longest valid beginning.
TEST(CoreText, CoreUtf8DecodingReplacesEveryIllFormedSequence) {
    // These rows differ from the Utf8ToWide ones on the same bytes. E0 80 AF gives three marks
    // here and one there, because 80 cannot follow E0 and each byte then fails by itself. E2 82 41
    // gives one mark and keeps the A, since E2 82 is a valid beginning.
    struct Row { std::string bytes; std::wstring wide; };
    const Row rows[] = {
        {Bytes({0x41, 0xC3, 0xA9}), L"A\u00E9"},
        {Bytes({0xE2, 0x82, 0xAC}), L"\u20AC"},
        {Bytes({0xF0, 0x9F, 0x98, 0x80}), L"\U0001F600"},
        {Bytes({0xF4, 0x8F, 0xBF, 0xBF}), L"\U0010FFFF"},
        {Bytes({0xEF, 0xBF, 0xBD}), L"\uFFFD"},
        {Bytes({0xC0, 0x80}), L"\uFFFD\uFFFD"},                     // overlong zero
        {Bytes({0xE0, 0x80, 0xAF}), L"\uFFFD\uFFFD\uFFFD"},         // overlong slash
        {Bytes({0xF0, 0x8F, 0xBF, 0xBF}), L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {Bytes({0xED, 0xA0, 0x80}), L"\uFFFD\uFFFD\uFFFD"},         // a surrogate
        {Bytes({0xF4, 0x90, 0x80, 0x80}), L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
        {Bytes({0xF5, 0x80}), L"\uFFFD\uFFFD"},
        {Bytes({0xC3, 0x41}), L"\uFFFDA"},
        {Bytes({0xE2, 0x82, 0x41}), L"\uFFFDA"},
        {Bytes({0x41, 0xE2, 0x82}), L"A\uFFFD"},                       // ends inside a sequence
        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
    };
    for (const auto& r : rows) EXPECT_EQ(ZRN_Utf8ToWide(r.bytes), r.wide) << r.bytes;
    // No zero character comes out of anything but a zero byte.
    for (int lead = 0xC0; lead <= 0xFF; ++lead)
        for (const std::string& tail : {Bytes({0x80}), Bytes({0x80, 0x80}), Bytes({0x80, 0x80, 0x80})})
            EXPECT_EQ(ZRN_Utf8ToWide(Bytes({lead}) + tail).find(L'\0'), std::wstring::npos) << lead;
}

TEST(CoreText, Utf8EncodingIsRealUtf8) {
    struct Row { std::wstring wide; std::string bytes; };
    const Row rows[] = {
        {L"A\u00E9", Bytes({0x41, 0xC3, 0xA9})},
        {L"\u20AC", Bytes({0xE2, 0x82, 0xAC})},
        {L"\U0001F600", Bytes({0xF0, 0x9F, 0x98, 0x80})},
        // A UTF-16 pair held in two wide characters becomes one 4-byte sequence.
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, Bytes({0xF0, 0x9F, 0x98, 0x80})},
    };
    for (const auto& r : rows) {
        std::string bytes;
        EXPECT_EQ(WideToUtf8(r.wide.c_str(), bytes, 0), ZRN_STATUS_OK);
        EXPECT_EQ(bytes, r.bytes);
        std::wstring back;
        EXPECT_EQ(Utf8ToWide(bytes.c_str(), back, 0), ZRN_STATUS_OK);
        // The size is compared instead of the text, because the surrogate pair comes back as one
        // wide character and not as the two that went in. The row that starts with A returns two
        // characters, the others one.
        EXPECT_EQ(back.size(), 1u + (r.wide[0] == L'A'));
    }
    std::string bytes;
    // A surrogate cannot be written as a universal character name, so the value is cast. With no
    // high half before it, it counts as a bad character and follows the error modes.
    const std::wstring lone{L'a', wchar_t(0xDC00), L'b'};
    EXPECT_EQ(WideToUtf8(lone.c_str(), bytes, 3), ZRN_STATUS_OK);
    EXPECT_EQ(bytes, "a?b");
    LogCapture log;
    EXPECT_EQ(WideToUtf8(lone.c_str(), bytes, 0), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(bytes, "");
}

TEST(CoreText, BufferConversions) {
    ZRN_BufferRam utf8;
    const std::string text = Bytes({0x48, 0xC3, 0xA9, 0x21});
    uint32_t n = static_cast<uint32_t>(text.size());
    ASSERT_EQ(utf8.Write(text.data(), n), ZRN_STATUS_OK);
    std::wstring wide;
    EXPECT_EQ(Utf8BufferToWide(utf8, wide, 0), ZRN_STATUS_OK);
    EXPECT_EQ(wide, L"H\u00E9!");
    // Reading moves the buffer's position on, so a second conversion starts at the end and
    // succeeds with an empty text.
    EXPECT_EQ(Utf8BufferToWide(utf8, wide, 0), ZRN_STATUS_OK);  // nothing left to read
    EXPECT_EQ(wide, L"");

    ZRN_BufferRam utf16;
    // The buffer holds two-byte units, low byte first, whatever the size of wchar_t: AC 20 is
    // U+20AC. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, one 4-byte
    // sequence in the result.
    const uint8_t units[] = {0x48, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE};  // H, euro, U+1F600 as a pair
    n = sizeof units;
    ASSERT_EQ(utf16.Write(units, n), ZRN_STATUS_OK);
    std::string bytes;
    EXPECT_EQ(WideBufferToUtf8(utf16, bytes, 0), ZRN_STATUS_OK);
    EXPECT_EQ(bytes, Bytes({0x48, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}));
}

TEST(CoreText, Utf8HeldInWideCharacters) {
    // Each wide character carries one UTF-8 byte, and the text is converted in place.
    std::wstring text{wchar_t(0xC3), wchar_t(0xA9)};
    EXPECT_EQ(Utf8WideToWide(text, 0), ZRN_STATUS_OK);
    EXPECT_EQ(text, L"\u00E9");
    LogCapture log;
    // U+0100 does not fit in a byte, so it cannot be part of a UTF-8 sequence. The mode then
    // decides between an emptied text and a question mark.
    text = L"a\u0100b";
    EXPECT_EQ(Utf8WideToWide(text, 0), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text, L"");
    text = L"a\u0100b";
    EXPECT_EQ(Utf8WideToWide(text, 3), ZRN_STATUS_OK);
    EXPECT_EQ(text, L"a?b");
    text = std::wstring{L'a', wchar_t(0xC3)};
    EXPECT_EQ(Utf8WideToWide(text, 1), ZRN_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text, L"a?");
    EXPECT_EQ(log.Count(kAbort), 2u);  // mode 0 and mode 1
}

TEST(CoreText, HexToUint32) {
    LogCapture log;
    uint32_t value = 7;
    EXPECT_EQ(HexToUint32("1aF", 3, value), ZRN_STATUS_OK);
    // 1 * 256 + 10 * 16 + 15 = 431, with digits of either case.
    EXPECT_EQ(value, 431u);
    EXPECT_EQ(HexToUint32("FFFFFFFF", 8, value), ZRN_STATUS_OK);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    // With a length of zero the x is never judged as a digit, and the result is 0.
    EXPECT_EQ(HexToUint32("x", 0, value), ZRN_STATUS_OK);
    EXPECT_EQ(value, 0u);
    value = 7;
    // Nine digits cannot fit in 32 bits; the length is refused before the value is touched, so 7
    // stays. A bad digit further on instead leaves 0, not the part already read.
    EXPECT_EQ(HexToUint32("123456789", 9, value), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(HexToUint32("12G4", 4, value), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(HexToUint32(nullptr, 2, value), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(log.Count(L"at Hex.cpp("), 3u);
}

TEST(CoreText, SplitJoinTrimAndCompare) {
    std::vector<std::wstring> items{L"kept"};
    // The last argument is a set of separator characters, not one separator string: otherwise the
    // final piece would be "b,". Empty pieces are dropped, and the new ones are added behind what
    // the list already holds.
    SplitText(items, L", a, , b,", L", ");
    EXPECT_EQ(items, (std::vector<std::wstring>{L"kept", L"a", L"b"}));
    SplitText(items, std::wstring(L";;"), L";");
    EXPECT_EQ(items.size(), 3u);
    std::wstring joined = L"old";
    // The flag adds a space after each separator.
    JoinText(items, joined, L',', true);
    EXPECT_EQ(joined, L"kept, a, b");
    JoinText(items, joined, L'|', false);
    EXPECT_EQ(joined, L"kept|a|b");
    JoinText({}, joined, L',', true);
    EXPECT_EQ(joined, L"");

    std::wstring t = L"  x \t";
    // With false only the end is trimmed; true trims the beginning too.
    TrimWhitespace(t, false);
    EXPECT_EQ(t, L"  x");
    TrimWhitespace(t, true);
    EXPECT_EQ(t, L"x");
    t = L"\r\n\v\f\u00A0";
    TrimWhitespace(t, true);
    EXPECT_EQ(t, L"\u00A0");  // only the six ASCII blanks count

    EXPECT_TRUE(WStringEquals(L"abc", L"abc"));
    EXPECT_FALSE(WStringEquals(L"abc", L"abd"));
    // A null pointer does not equal an empty text.
    EXPECT_FALSE(WStringEquals(L"", nullptr));
    std::string narrow;
    EXPECT_EQ(WStringToAscii(L"ok", narrow, 0), ZRN_STATUS_OK);
    EXPECT_EQ(narrow, "ok");
}

TEST(CoreText, HexStreamShortTextAndFileNames) {
    std::wostringstream s;
    StreamHexWidth(s, 4) << 0xab;
    StreamHexWidth(s, 2) << 7;
    EXPECT_EQ(s.str(), L"00AB07");

    wchar_t buffer[32];
    EXPECT_EQ(FormatShortText(buffer, L"%s=%d", L"id", 42), ZRN_STATUS_OK);
    EXPECT_STREQ(buffer, L"id=42");
    LogCapture log;
    // The 34 characters and their ending zero exceed the 32 places. The buffer is emptied, so no
    // cut-off text can be taken for a whole one.
    EXPECT_EQ(FormatShortText(buffer, L"%s", L"0123456789012345678901234567890123"), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_STREQ(buffer, L"");
    // Both %s and %S take wide text here, whereas %s in a standard wide format expects narrow
    // text.
    EXPECT_EQ(FormatShortText(buffer, L"%S", L"0123456789012345678901234567890"), ZRN_STATUS_OK);  // 31 fit

    const std::wstring name = L"a\"b*c:d<e>f?g|h/i\\j";
    std::wstring out(name.size(), L' ');
    // One character is written for each one read, so the output must have room for the whole
    // input; the returned pointer is the end of what was written.
    wchar_t* end = ReplaceInvalidFileNameChars(name.data(), name.data() + name.size(), out.data(), L'_');
    EXPECT_EQ(end, out.data() + out.size());
    EXPECT_EQ(out, L"a_b_c_d_e_f_g_h_i_j");
    // The flag travels in the same argument as the replacement character. It spares the slash and
    // the backslash, but a colon is still replaced.
    ReplaceInvalidFileNameChars(name.data(), name.data() + name.size(), out.data(),
                                L'-' | ZRN_KEEP_PATH_SEPARATORS);
    EXPECT_EQ(out, L"a-b-c-d-e-f-g-h/i\\j");
}
