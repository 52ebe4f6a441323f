/*
 * Checks how a version becomes text and is read back: free-length and filled text, packing into a
 * wchar_t field, parsing, and comparison. Most tests start from a default-constructed ZRN_Version,
 * which holds the program's own 2.7.0.r of 2014/09/24, so the expected literals have to change
 * together with that version. Suffix builds the integer that a suffix text is stored as, so that
 * it can be set or compared directly. Tests of failing calls create a LogCapture before the calls,
 * because they also count the logged lines.
 */
#include <gtest/gtest.h>
#include <string>
#include "core/Version.h"
#include "support/LogCapture.h"

namespace {

// Packs up to four characters with the first in the lowest byte: "b2" gives 0x3262. Unused bytes
// stay zero, so "r" (0x72) and "r   " (0x20202072) are different suffixes. The cast through
// uint8_t keeps a negative char from setting the higher bytes.
int32_t Suffix(const char* text) {
    uint32_t word = 0;
    for (int k = 0; k < 4 && text[k]; ++k) word |= static_cast<uint32_t>(static_cast<uint8_t>(text[k])) << (8 * k);
    return static_cast<int32_t>(word);
}

}  // namespace

TEST(CoreVersion, ProgramVersionInEveryForm) {
    const ZRN_Version v;
    EXPECT_TRUE(v.IsValid());
    EXPECT_EQ(v.m_suffix, Suffix("r   "));
    // 24 September 2014 was a Wednesday, which is 3 when Sunday counts as 0.
    EXPECT_EQ(v.m_dateTime.m_dayOfWeek, 3);
    std::wstring text;
    EXPECT_EQ(v.ToString(text), ZRN_STATUS_OK);
    // The suffix holds three blanks after the r, but only the single separating blank is written
    // before the date.
    EXPECT_EQ(text, L"2.7.0.r 2014/09/24 00:00:00");
    struct Row { int32_t form; const wchar_t* text; };
    const Row rows[] = {
        {11, L"2.7.0.r         "},
        {16, L"2.7.0.r         "},
        {28, L"20140924 - v2.7.0.r         "},
        {36, L"2.7.0.r 2014/09/24 00:00:00         "},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(v.Format(text, r.form), ZRN_STATUS_OK);
        EXPECT_EQ(text, r.text) << r.form;
        // The form number is the width of the text, except that form 11 also fills to 16 here.
        EXPECT_EQ(text.size(), r.form == 11 ? 16u : static_cast<size_t>(r.form));
    }
}

TEST(CoreVersion, SuffixAndFillRules) {
    ZRN_Version v;
    v.m_suffix = 0;
    std::wstring text;
    v.Format(text, 11);
    EXPECT_EQ(text, L"2.7.0           ");  // form 11 drops a zero suffix
    v.Format(text, 16);
    EXPECT_EQ(text, L"2.7.0.          ");  // with fill the dot stays
    v.ToString(text);
    EXPECT_EQ(text, L"2.7.0 2014/09/24 00:00:00");  // without fill nothing is written for it
    // A leading blank in the suffix is not written either.
    v.m_suffix = Suffix(" b");
    v.ToString(text);
    EXPECT_EQ(text, L"2.7.0.b 2014/09/24 00:00:00");
    v.m_major = 123;
    v.m_minor = 456;
    v.m_build = 789;
    // 16 characters of version, one blank and 19 of date and time make the 36.
    v.m_suffix = Suffix("beta");
    v.Format(text, 36);
    EXPECT_EQ(text, L"123.456.789.beta 2014/09/24 00:00:00");  // exactly 36: no fill
}

TEST(CoreVersion, NothingIsWrittenForAnInvalidVersion) {
    LogCapture log;
    ZRN_Version v;
    v.m_major = 0;
    std::wstring text = L"old";
    for (int32_t form : {11, 16, 28, 36}) {
        // Set again in each round, so an empty result proves that Format cleared the text although
        // it returned OK.
        text = L"old";
        EXPECT_EQ(v.Format(text, form), ZRN_STATUS_OK);
        EXPECT_EQ(text, L"");
    }
    EXPECT_EQ(v.ToString(text), ZRN_STATUS_OK);
    EXPECT_EQ(text, L"");
    // A missing date empties form 36, which needs one, while ToString just leaves the date out.
    ZRN_Version dateless;
    dateless.m_dateTime.Clear();
    EXPECT_EQ(dateless.Format(text, 36), ZRN_STATUS_OK);
    EXPECT_EQ(text, L"");
    dateless.ToString(text);
    EXPECT_EQ(text, L"2.7.0.r");
    EXPECT_EQ(v.Format(text, 12), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_PARAMETER at Version.cpp("), 1u);
}

TEST(CoreVersion, PackIntoFixedFields) {
    LogCapture log;
    const ZRN_Version v;
    wchar_t field[40];
    // The size counts the closing zero: 17 cells hold the 16 characters of form 16, and 16 cells
    // are refused below.
    EXPECT_EQ(v.PackVersion(field, 17, 16), ZRN_STATUS_OK);
    EXPECT_EQ(std::wstring(field), L"2.7.0.r         ");
    EXPECT_EQ(v.PackVersion(field, 13, 11), ZRN_STATUS_OK);
    EXPECT_EQ(std::wstring(field), L"2.7.0.r     ");  // filled while room is left
    EXPECT_EQ(v.PackVersion(field, 16, 16), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(v.PackVersion(field, 40, 17), ZRN_STATUS_INVALID_PARAMETER);
    ZRN_Version big;
    // The numbers alone take 10+1+10+1+1 = 23 characters, so the 20 for blank, date and time no
    // longer fit in 36.
    big.m_major = big.m_minor = 2147483647;  // the date then finds too little room
    EXPECT_EQ(big.PackVersion(field, 37, 36), ZRN_STATUS_OPERATION_FAILED);  // runs out of room
    EXPECT_EQ(field[0], 0);
}

TEST(CoreVersion, ParseForms) {
    ZRN_Version v;
    ASSERT_EQ(v.Parse(L"2.7.0.r 2014/09/24 00:00:00", 36), ZRN_STATUS_OK);
    EXPECT_EQ(v.m_major * 10000 + v.m_minor * 100 + v.m_build, 20700);
    EXPECT_EQ(v.m_suffix, Suffix("r"));
    EXPECT_EQ(v.m_dateTime.m_year, 2014);
    EXPECT_EQ(v.m_dateTime.m_dayOfWeek, 3);
    EXPECT_NE(v, ZRN_Version());  // the program's suffix holds three blanks more

    // Parsing into the same object must not keep the earlier date: the numbers are valid, the
    // version as a whole is not.
    ASSERT_EQ(v.Parse(L"2.7", 11), ZRN_STATUS_OK);
    EXPECT_EQ(v.m_build, 0);
    EXPECT_EQ(v.m_suffix, 0);
    EXPECT_TRUE(v.IsNumberValid());
    EXPECT_FALSE(v.IsValid());
    std::wstring text;
    v.ToString(text);
    EXPECT_EQ(text, L"2.7.0");

    // The suffix may follow a dash, or the last number directly, even when the build is left out.
    ASSERT_EQ(v.Parse(L"2.7.0-beta", 16), ZRN_STATUS_OK);
    EXPECT_EQ(v.m_suffix, Suffix("beta"));
    ASSERT_EQ(v.Parse(L"3.1rc", 16), ZRN_STATUS_OK);
    EXPECT_EQ(v.m_minor, 1);
    EXPECT_EQ(v.m_suffix, Suffix("rc"));

    ASSERT_EQ(v.Parse(L"20140924 - v2.7.0.r         ", 28), ZRN_STATUS_OK);
    EXPECT_EQ(v.m_suffix, Suffix("r"));
    EXPECT_EQ(v.m_dateTime.m_day, 24);
    EXPECT_EQ(v.m_dateTime.m_hour, 0);

    // Every text this class writes reads back.
    ZRN_Version written;
    // A zero suffix leaves no trace in the text, so the whole version compares equal after
    // reading; one with trailing blanks would come back without them.
    written.m_suffix = 0;
    written.ToString(text);
    ASSERT_EQ(v.Parse(text, 36), ZRN_STATUS_OK) << text;
    EXPECT_EQ(v, written);
    written.m_suffix = Suffix("b2");
    for (int32_t form : {16, 28, 36}) {
        written.Format(text, form);
        ASSERT_EQ(v.Parse(text, form), ZRN_STATUS_OK) << text;
        // Only the suffix is compared, because form 16 carries no date.
        EXPECT_EQ(v.m_suffix, written.m_suffix);
    }
}

TEST(CoreVersion, ParseFailuresClearTheVersion) {
    LogCapture log;
    struct Row { const wchar_t* text; int32_t form; ZRN_Status status; };
    // Among the broken rules: 12 is no form, form 28 wants " - v" between date and number,
    // 12345678901 exceeds an int32_t, and \x263A does not fit in one suffix byte.
    const Row rows[] = {
        {L"2.7;0", 16, ZRN_STATUS_INVALID_PARAMETER},
        {L"2.7.0", 12, ZRN_STATUS_INVALID_PARAMETER},
        {L"2.7.0.r", 36, ZRN_STATUS_INVALID_PARAMETER},  // no date
        {L"2.7.0.r 2014/13/24 00:00:00", 36, ZRN_STATUS_INVALID_PARAMETER},
        {L"20140924 v2.7.0", 28, ZRN_STATUS_INVALID_PARAMETER},
        {L"2014092x - v2.7.0", 28, ZRN_STATUS_INVALID_PARAMETER},
        {L"12345678901.0.0", 16, ZRN_STATUS_INVALID_PARAMETER},
        {L"2.7.0.\x263A", 16, ZRN_STATUS_INVALID_PARAMETER},
    };
    for (const auto& r : rows) {
        // A new version starts out valid, so the -1 values below can only come from the failed
        // Parse.
        ZRN_Version v;
        log.Clear();
        EXPECT_EQ(v.Parse(r.text, r.form), r.status) << r.text;
        EXPECT_EQ(v.m_major, -1);
        EXPECT_EQ(v.m_suffix, -1);
        EXPECT_EQ(v.m_dateTime.m_year, -1);
        EXPECT_GE(log.Count(L"at Version.cpp("), 1u) << r.text;
    }
}

TEST(CoreVersion, OrderAndEquality) {
    ZRN_Version a, b;
    // 7 against 10 tells a comparison of numbers from one of texts, where "10" would come first.
    a.m_minor = 7;
    b.m_minor = 10;
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b > a);
    EXPECT_FALSE(a >= b);
    b = a;
    b.m_dateTime.m_dayOfWeek = 6;
    EXPECT_EQ(a, b);  // the day of week does not count
    b.m_dateTime.m_second = 1;
    EXPECT_NE(a, b);
    EXPECT_FALSE(a < b);  // nor do date and suffix in the order
    EXPECT_TRUE(a.IsDateBefore(b.m_dateTime));
    b = a;
    b.m_suffix = Suffix("s");
    // Suffixes compare as integers, so the last character weighs most: "r   " is 0x20202072 and
    // greater than "s", 0x73. The expected answer here is false.
    EXPECT_TRUE(a.IsAtMostWithSuffix(b) == (a.m_suffix <= b.m_suffix));
    EXPECT_TRUE(a.IsAtMostWithSuffix(a));
    // A higher build decides before the suffix is looked at, even against a suffix of 0.
    b.m_build = 1;
    b.m_suffix = 0;
    EXPECT_TRUE(a.IsAtMostWithSuffix(b));
    EXPECT_FALSE(b.IsAtMostWithSuffix(a));
    ZRN_Version c;
    c.Clear();
    EXPECT_FALSE(c.IsNumberValid());
    EXPECT_EQ(c.CopyFrom(a), ZRN_STATUS_OK);
    EXPECT_EQ(c, a);
}
