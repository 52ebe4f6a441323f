/*
 * Exercises the token layer on top of the XML reader and writer, in both directions. For reading,
 * text goes into a memory buffer, a reader is started on it, and a token takes one node per Read,
 * after which its getters convert the node's value or attributes. For writing, setters put text
 * into the token and Write sends it through a writer into a buffer whose bytes are compared.
 * Setters that return the token keep their failure inside it, so it shows only in GetStatus or in
 * the write that follows. A small token table and a fake zone type stand in for real ones.
 * Identifier 4, "value", carries most conversions because its row asks for no namespace.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <deque>
#include <string>
#include "XmlTestSupport.h"
#include "core/BufferRam.h"
#include "core/Duration.h"
#include "core/Timestamp.h"
#include "support/LogCapture.h"
#include "xml/NamespaceUris.h"
#include "xml/Token.h"
#include "xml/TokenText.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Rows hold the addresses of these strings, and some checks compare GetNamespace() with &kM as a
// pointer, so an equal string elsewhere would not do.
const std::wstring kN = L"urn:n";
const std::wstring kM = L"urn:m";

// Rows of two namespaces, one identifier with an alias.
class TokenSample : public ZRN_Token {
public:
    // The table is static because callers get a bare pointer to it. The row with a null name ends
    // it. "item" gives 1 or 2 depending on its namespace, and identifier 3 has two names.
    const TokenTableEntry* GetTokenTable() const override {
        static const TokenTableEntry table[] = {
            {L"root", 0, nullptr}, {L"item", 1, &kN}, {L"item", 2, &kM}, {L"alias", 3, nullptr},
            {L"alias2", 3, nullptr}, {L"value", 4, nullptr}, {nullptr, -1, nullptr},
        };
        return table;
    }
};

// The identifier in the end row is what GetEnum returns when no name matches, here -1.
const TokenTableEntry kColours[] = {{L"Red", 1, nullptr}, {L"Green", 2, nullptr}, {nullptr, -1, nullptr}};
// The end row holds -7, so a lookup that fell back to a fixed -1 would be noticed. Only "Sender"
// asks for a namespace.
const TokenTableEntry kCodes[] = {{L"Sender", 10, &kN}, {L"Receiver", 11, nullptr}, {nullptr, -7, nullptr}};

// A zone type as the tokens see it: a POSIX string in, a POSIX string out.
struct FakeZone {
    // The mode is recorded before the text is checked, so it is kept even for a refused text,
    // while posix then keeps its old value.
    ZRN_Status SetPosixString(const std::wstring& text, int mode) {
        lastMode = mode;
        if (text == L"bad") return ZRN_STATUS_INVALID_PARAMETER;
        posix = text;
        return ZRN_STATUS_OK;
    }
    // An empty posix counts as a zone that was never set: the call fails and leaves text alone.
    // Any mode but 0 yields "?", which makes a wrongly passed mode visible in the value.
    ZRN_Status GetPosixString(std::wstring& text, int mode) const {
        if (posix.empty()) return ZRN_STATUS_OPERATION_FAILED;
        text = mode == 0 ? posix : L"?";
        return ZRN_STATUS_OK;
    }
    std::wstring posix;
    // -1 means that SetPosixString has not been called yet.
    int lastMode = -1;
};

// A writer over a memory buffer in format 4, and a reader of what it wrote.
struct Document {
    Document() { writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER); }
    // The writer has to end before the bytes are taken. EXPECT is used because the ASSERT macros
    // of GoogleTest cannot appear in a function that returns a value.
    std::string Finish() {
        EXPECT_EQ(writer.End(), ZRN_STATUS_OK);
        return BufferBytes(buffer);
    }
    // Call this after Finish, once the buffer holds the complete document.
    ZRN_XmlReader& Reader() {
        EXPECT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
        return reader;
    }
    // Declared first, so that it is constructed before, and destroyed after, the writer and reader
    // that are given its address.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_XmlReader reader;
};

// Reads a format-3 text into a token positioned on its first node.
struct Parsed {
    // The first node is already consumed when a test gets the object, so the test's own first Read
    // delivers the second node. A constructor cannot use the ASSERT macros either.
    explicit Parsed(const std::string& text) {
        FillBuffer(buffer, text);
        EXPECT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
        EXPECT_EQ(token.Read(reader), ZRN_STATUS_OK);
    }
    ZRN_BufferRam buffer;
    ZRN_XmlReader reader;
    TokenSample token;
};

}  // namespace

TEST(XmlToken, RowsDecideIdentifiersBothWays) {
    Parsed doc("<r xmlns:a='urn:n' xmlns:b='urn:m'><a:item/><b:item/><item/><alias/><alias2/><other/><!--c--></r>");
    ZRN_Token& token = doc.token;
    EXPECT_EQ(token.GetIdentifier(), -1);  // "r" is not in the table
    // An unprefixed "item" is in no namespace, and both "item" rows ask for one.
    const int expected[] = {1, 2, -1, 3, 3, -1, -1, -1};
    // Eight reads follow the root: six empty elements, which give one node each and no end tag,
    // then the comment and the end tag of "r".
    for (int id : expected) {
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.GetIdentifier(), id) << Narrow(DescribeNode(token.GetElement()));
    }
    // A token with a namespace matches every row in that namespace only.
    Parsed second("<a:item xmlns:a='urn:m'/>");
    EXPECT_EQ(second.token.GetIdentifier(), 2);
    Parsed third("<a:value xmlns:a='urn:n'/>");
    EXPECT_EQ(third.token.GetIdentifier(), -1);  // the row of "value" has no namespace
    TokenSample namespaced;
    // The token's namespace fills in for rows that have none, so "root" now asks for urn:n and
    // matches b:root below. A row with its own namespace is not affected.
    namespaced.SetNamespace(&kN);
    ZRN_BufferRam buffer;
    FillBuffer(buffer, "<a:item xmlns:a='urn:m'/><b:root xmlns:b='urn:n'/>");
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
    ASSERT_EQ(namespaced.Read(reader), ZRN_STATUS_OK);
    EXPECT_EQ(namespaced.GetIdentifier(), -1);  // its own row says urn:m, the token says urn:n
    ASSERT_EQ(namespaced.Read(reader), ZRN_STATUS_OK);
    EXPECT_EQ(namespaced.GetIdentifier(), 0);

    // Writing takes the first row of an identifier, and adopts a row's namespace.
    TokenSample writing;
    writing.SetIdentifier(3);
    EXPECT_EQ(writing.GetElement().GetName(), L"alias");
    EXPECT_EQ(writing.GetNamespace(), nullptr);
    // The adopted namespace stays on the token, so the order of SetIdentifier calls matters: 0
    // after 2 ends up in urn:m, while 0 on a new token would have no namespace.
    writing.SetIdentifier(2);
    EXPECT_EQ(writing.GetNamespace(), &kM);
    writing.SetIdentifier(0);  // a row without namespace keeps the token's
    EXPECT_EQ(writing.GetNamespace(), &kM);

    LogCapture log;
    // An unknown identifier gives a placeholder and one log line instead of a null pointer;
    // FindTableEntry is the call that answers null.
    EXPECT_STREQ(writing.GetName(9), L"???");
    EXPECT_EQ(log.Count(L"Token - Invalid token identifier specified: 9"), 1u);
    EXPECT_EQ(writing.FindTableEntry(9), nullptr);
    EXPECT_STREQ(writing.GetName(4), L"value");
}

// The signed and unsigned getters follow different rules. The signed one detects the base, so
// "010" is octal 8 and "0X1f" is 31. The unsigned one reads "010" as decimal 10 and knows only a
// lower-case "0x", so "0X1f" stops at the X and gives 0.
TEST(XmlToken, NumbersReadAsTheCLibraryWouldButWithoutTheLocale) {
    // Decimal overflow saturates, but hex keeps its bits: signed "4000000000" gives INT32_MAX
    // while "0xFFFFFFFF" gives -1. Hex stops after eight digits, so "0x123456789" loses its 9. For
    // unsigned, a minus sign negates modulo 2^32 after the clamp: "-99999999999" becomes
    // 0xFFFFFFFF, and negating that gives 1.
    struct Row {
        const wchar_t* text;
        int32_t asInt;
        uint32_t asUint;
    } rows[] = {
        {L"010", 8, 10},                {L"0x10", 16, 16},
        {L"abc", 0, 0},                 {L"-5", -5, 0xFFFFFFFBu},
        {L" 42 trailing", 42, 42},      {L"0X1f", 31, 0},
        {L"0xFFFFFFFF", -1, 0xFFFFFFFFu}, {L"0x123456789", 0x12345678, 0x12345678u},
        {L"99999999999", INT32_MAX, 0xFFFFFFFFu}, {L"-99999999999", INT32_MIN, 1u},
        {L"4000000000", INT32_MAX, 4000000000u}, {L"", 0, 0},
    };
    for (const Row& row : rows) {
        TokenSample token;
        token.SetValue(4, row.text);
        EXPECT_EQ(token.GetInt32(), row.asInt) << Narrow(row.text);
        EXPECT_EQ(token.GetUint32(), row.asUint) << Narrow(row.text);
    }
    // Leading blanks are skipped and reading stops at the first character that does not fit: "
    // -2.25e1x" is -2.25 times 10, with the x ignored.
    struct FloatRow {
        const wchar_t* text;
        float value;
    } floats[] = {{L"1.5", 1.5f}, {L" -2.25e1x", -22.5f}, {L"+3", 3.0f}, {L"abc", 0.0f}, {L"0.1", 0.1f}};
    for (const FloatRow& row : floats) {
        TokenSample token;
        token.SetValue(4, row.text);
        EXPECT_FLOAT_EQ(token.GetFloat(), row.value) << Narrow(row.text);
    }

    TokenSample token;
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so negating
    // that literal would not give an int expression.
    EXPECT_EQ(token.SetValueInt32(4, -2147483647 - 1).GetElement().GetValue(), L"-2147483648");
    // The last argument picks the form: 0 is decimal, 1 is "0x" with eight upper-case digits,
    // padded with zeros.
    EXPECT_EQ(token.SetValueUint32(4, 4294967295u, 0).GetElement().GetValue(), L"4294967295");
    EXPECT_EQ(token.SetValueUint32(4, 0xAB, 1).GetElement().GetValue(), L"0x000000AB");
    EXPECT_EQ(token.SetValueFloat(4, 1.5f).GetElement().GetValue(), L"1.500000");
    EXPECT_EQ(token.SetValueFloat(4, -0.1f).GetElement().GetValue(), L"-0.100000");
    EXPECT_EQ(token.SetValueBool(4, true).GetElement().GetValue(), L"true");
    EXPECT_EQ(token.SetValuePoint(4, -1, 2).GetElement().GetValue(), L"-1,2");
    int32_t x = 0, y = 0, l = 0, t = 0, r = 0, b = 0;
    // Reads back the "-1,2" that the previous call left as the token's value.
    EXPECT_EQ(token.GetPoint(x, y), ZRN_STATUS_OK);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(token.SetValueRect(4, 1, 2, 300, 400).GetElement().GetValue(), L"1,2,300,400");
    EXPECT_EQ(token.GetRect(l, t, r, b), ZRN_STATUS_OK);
    EXPECT_EQ(r, 300);
    EXPECT_EQ(token.GetSize(x, y), ZRN_STATUS_OK);  // the first two of them
    LogCapture log;
    // A rectangle needs all four numbers; extra ones are tolerated by GetSize above, missing ones
    // are refused here.
    token.SetValue(4, L"1,2,3");
    EXPECT_EQ(token.GetRect(l, t, r, b), ZRN_STATUS_INVALID_CALL);
    // Only a comma separates the numbers.
    token.SetValue(4, L"1;2");
    EXPECT_EQ(token.GetPoint(x, y), ZRN_STATUS_INVALID_CALL);
}

TEST(XmlToken, FlagsEnumerationsAndHexBytes) {
    Parsed doc("<value a='True' b='false' c='TRUE'>True</value>");
    ZRN_Token& token = doc.token;
    EXPECT_FALSE(token.GetBool());  // values compare exactly
    bool flag = false, present = false;
    // Attributes, unlike the element's value, are compared without regard to case, so "True" and
    // "TRUE" both count as true.
    token.GetAttributeBool(L"a", nullptr, flag, &present);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(present);
    token.GetAttributeBool(L"c", nullptr, flag);
    EXPECT_TRUE(flag);
    // The flag still holds true from attribute c, so this shows that a missing attribute resets it
    // to false. The last argument may be left out.
    token.GetAttributeBool(L"missing", nullptr, flag, &present);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(present);

    TokenSample writing;
    EXPECT_EQ(writing.SetValueEnum(4, 2, kColours).GetElement().GetValue(), L"Green");
    EXPECT_EQ(writing.SetValueEnum(4, 9, kColours).GetElement().GetValue(), L"???");
    EXPECT_EQ(writing.SetAttributeEnum(L"c", nullptr, 9, kColours), ZRN_STATUS_OK);
    EXPECT_TRUE(writing.GetElement().GetAttributes().empty());
    EXPECT_EQ(writing.SetAttributeEnum(L"c", nullptr, 1, kColours), ZRN_STATUS_OK);
    EXPECT_EQ(*writing.GetElement().FindAttribute(L"c"), L"Red");
    EXPECT_EQ(writing.GetStatus(), ZRN_STATUS_OK);

    Parsed green("<value>Green</value>");
    EXPECT_EQ(green.token.GetEnum(kColours), 2);
    Parsed other("<value>Blue</value>");
    EXPECT_EQ(other.token.GetEnum(kColours), -1);
    // A table with a namespace reads qualified values; the end row's value when nothing matches.
    Parsed code("<value xmlns:e='urn:n'>e:Sender</value>");
    EXPECT_EQ(code.token.GetEnum(kCodes), 10);
    // The default namespace does not apply to enumeration values: the unprefixed "Sender" counts
    // as having no namespace, misses its row and gets -7. GetQName treats an unprefixed value
    // differently.
    Parsed unprefixed("<value xmlns='urn:n'>Sender</value>");
    EXPECT_EQ(unprefixed.token.GetEnum(kCodes), -7);

    uint8_t bytes[4] = {0, 0, 0, 0};
    // Digits of either case are read, and the target may be larger than the two bytes needed.
    writing.SetValue(4, L"0A1b");
    EXPECT_EQ(writing.GetHexLength(), 2u);
    EXPECT_EQ(writing.GetHexBytes(bytes, 4), ZRN_STATUS_OK);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0x1B);
    EXPECT_EQ(bytes[2], 0x00);
    LogCapture log;
    writing.SetValue(4, L"0G");
    EXPECT_EQ(writing.GetHexBytes(bytes, 4), ZRN_STATUS_INVALID_CALL);
    const uint8_t out[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(writing.SetValueHex(4, out, 3).GetElement().GetValue(), L"00AB7F");
    // Five digits make two whole bytes; the odd last digit is not counted.
    writing.SetValue(4, L"ABCDE");
    EXPECT_EQ(writing.GetHexLength(), 2u);
}

TEST(XmlToken, ValueListsJoinAndSplit) {
    const std::deque<std::wstring> items = {L"plain", L"say \"hi\"", L"C:\\path", L""};
    std::wstring text;
    // Format 0 puts each item in quotes and escapes quotes and backslashes with a backslash, so
    // the empty item survives as "". Joining replaces the text, while splitting appends to the
    // list.
    JoinValueList(text, items, 0);
    EXPECT_EQ(text, L"\"plain\", \"say \\\"hi\\\"\", \"C:\\\\path\", \"\"");
    std::deque<std::wstring> back = {L"kept"};
    SplitValueList(text, back, 0);
    ASSERT_EQ(back.size(), 5u);  // appended
    EXPECT_EQ(std::deque<std::wstring>(back.begin() + 1, back.end()), items);

    const std::deque<std::wstring> words = {L"a", L"b:c", L"d"};
    JoinValueList(text, words, 1);
    EXPECT_EQ(text, L"a b:c d");
    back.clear();
    // In format 1 a run of blanks, tabs or line breaks is one separator, and blanks at the ends
    // make no empty items. Items that are empty or contain blanks therefore need format 0.
    SplitValueList(L"  a\tb:c\r\n d ", back, 1);
    EXPECT_EQ(back, words);
    // An unknown format leaves an empty text, not the previous one.
    JoinValueList(text, words, 2);
    EXPECT_TRUE(text.empty());
    back.clear();
    // A missing closing quote is tolerated, and the rest of the text becomes the item.
    SplitValueList(L"\"open", back, 0);
    EXPECT_EQ(back, std::deque<std::wstring>{L"open"});

    TokenSample token;
    token.SetValueList(4, items, 0);
    std::deque<std::wstring> read;
    EXPECT_EQ(token.GetValueList(read, 0), ZRN_STATUS_OK);
    EXPECT_EQ(read, items);
    EXPECT_EQ(token.SetAttributeList(L"l", nullptr, words, 1), ZRN_STATUS_OK);
    bool present = false;
    // The token's getter replaces the list, unlike SplitValueList, so the old entry must be gone.
    // An absent attribute gives OK and an empty list.
    read = {L"dropped"};
    EXPECT_EQ(token.GetAttributeList(L"l", nullptr, read, 1, &present), ZRN_STATUS_OK);
    EXPECT_TRUE(present);
    EXPECT_EQ(read, words);
    EXPECT_EQ(token.GetAttributeList(L"none", nullptr, read, 1, &present), ZRN_STATUS_OK);
    EXPECT_FALSE(present);
    EXPECT_TRUE(read.empty());
}

TEST(XmlToken, TimesDurationsAndZones) {
    LogCapture log;
    ZRN_Timestamp when;
    ASSERT_EQ(when.SetDate(2021, 3, 4), ZRN_STATUS_OK);
    when.m_hour = 5;
    when.m_minute = 6;
    when.m_second = 7;
    when.m_millisecond = 0;
    TokenSample token;
    EXPECT_EQ(token.SetValueTimestamp(4, when, 0).GetElement().GetValue(), L"2021/03/04 05:06:07");
    ZRN_Timestamp back;
    EXPECT_EQ(token.GetTimestamp(back, 0), ZRN_STATUS_OK);
    EXPECT_TRUE(back == when);
    EXPECT_EQ(token.SetValueTimestamp(4, when, 1).GetElement().GetValue(), L"2021-03-04T05:06:07Z");
    EXPECT_EQ(token.GetTimestamp(back, 1), ZRN_STATUS_OK);
    EXPECT_EQ(back.m_day, 4);
    // The seconds need two digits. Malformed text gives INVALID_CALL, whereas an unknown format,
    // as in the next check, gives INVALID_PARAMETER.
    token.SetValue(4, L"2021/03/04 05:06:7");
    EXPECT_EQ(token.GetTimestamp(back, 0), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(token.GetTimestamp(back, 2), ZRN_STATUS_INVALID_PARAMETER);

    ZRN_Duration duration;
    // The 5 is in milliseconds and comes out as ".005", padded to three digits.
    duration.Set(1, 2, 3, 5, 1);
    EXPECT_EQ(token.SetValueDuration(4, duration, false).GetElement().GetValue(), L"PT1H2M3.005S");
    ZRN_Duration parsed;
    EXPECT_EQ(token.GetDuration(parsed, false), ZRN_STATUS_OK);
    EXPECT_TRUE(parsed == duration);
    EXPECT_EQ(token.GetDuration(parsed, true), ZRN_STATUS_INVALID_PARAMETER);

    FakeZone zone;
    zone.posix = L"CET-1CEST,M3.5.0,M10.5.0/3";
    EXPECT_EQ(token.SetValueTimeZone(4, zone, false).GetElement().GetValue(), zone.posix);
    FakeZone read;
    EXPECT_EQ(token.GetTimeZone(read, false), ZRN_STATUS_OK);
    EXPECT_EQ(read.posix, zone.posix);
    // A flag of false reaches the zone type as mode 0. With true the token calls return
    // INVALID_PARAMETER.
    EXPECT_EQ(read.lastMode, 0);
    EXPECT_EQ(token.GetTimeZone(read, true), ZRN_STATUS_INVALID_PARAMETER);
    token.SetValue(4, L"bad");
    // This status comes from the zone type, which refuses "bad", and the token passes it on.
    EXPECT_EQ(token.GetTimeZone(read, false), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(token.GetStatus(), ZRN_STATUS_OK);  // getters leave the status alone

    // A value that cannot be formed stops the write that follows, and nothing is written.
    Document doc;
    // Each case takes a new token, because a failure stays on the token and would hide the next
    // one.
    TokenSample unsetDuration;
    EXPECT_EQ(unsetDuration.SetValueDuration(4, duration, true).Write(doc.writer), ZRN_STATUS_INVALID_PARAMETER);
    TokenSample noZone;
    // The default FakeZone has an empty posix, so its GetPosixString fails, and Write returns that
    // same status.
    EXPECT_EQ(noZone.SetValueTimeZone(4, FakeZone(), false).Write(doc.writer), ZRN_STATUS_OPERATION_FAILED);
    ZRN_Timestamp unset;
    TokenSample badTime;
    EXPECT_NE(badTime.SetValueTimestamp(4, unset, 0).Write(doc.writer), ZRN_STATUS_OK);
    EXPECT_EQ(doc.Finish(), "");
}

TEST(XmlToken, QualifiedNamesTakeTheWritersPrefixes) {
    Document doc;
    TokenSample token;
    // Prefixes are fetched while the value is being set, not at Write, so the writer must be known
    // before any qualified name is set.
    token.SetWriter(&doc.writer);
    // The "tt" is dropped: a name consists of its local part and its namespace, and the prefix is
    // chosen anew when it is written.
    ZRN_XsQName name(L"tt:Profile", kN);
    EXPECT_EQ(name.GetLocalName(), L"Profile");
    EXPECT_EQ(name.GetNamespace(), kN);
    token.SetValueQName(4, name);
    EXPECT_EQ(token.GetElement().GetValue(), L"ns0:Profile");
    // urn:n was asked for first and got ns0, so the namespace of this attribute gets ns1. The
    // value "Other" has no namespace and is written without a prefix.
    EXPECT_EQ(token.SetAttributeQName(L"ref", &kM, ZRN_XsQName(L"Other", L"")), ZRN_STATUS_OK);
    EXPECT_EQ(token.SetAttribute(L"plain", nullptr, L"p"), ZRN_STATUS_OK);
    ASSERT_EQ(token.Write(doc.writer), ZRN_STATUS_OK);
    std::deque<ZRN_XsQName> names = {ZRN_XsQName(L"A", kM), ZRN_XsQName(L"B", L""), ZRN_XsQName(L"C", kN)};
    // Setting a new value drops the attributes of the first write. The prefix numbers stay the
    // same across the document, but are declared again because the first element has closed.
    ASSERT_EQ(token.SetValueQNameList(4, names, 1).Write(doc.writer), ZRN_STATUS_OK);
    EXPECT_EQ(doc.Finish(),
              // Declarations in the order of their namespace URIs.
              "<value xmlns:ns1=\"urn:m\" xmlns:ns0=\"urn:n\" ns1:ref=\"Other\" plain=\"p\">ns0:Profile</value>\r\n"
              "<value xmlns:ns1=\"urn:m\" xmlns:ns0=\"urn:n\">ns1:A B ns0:C</value>\r\n");

    ZRN_XmlReader& reader = doc.Reader();
    TokenSample read;
    ASSERT_EQ(read.Read(reader), ZRN_STATUS_OK);
    ZRN_XsQName back;
    EXPECT_EQ(read.GetQName(back), ZRN_STATUS_OK);
    EXPECT_EQ(back, name);
    EXPECT_EQ(read.GetAttributeQName(L"ref", &kM, back), ZRN_STATUS_OK);
    EXPECT_TRUE(back.IsEqual(L"Other", nullptr));
    // Starts as true so that the check proves the call wrote false. The name is reset as well: it
    // held "Other" before and now equals the empty name.
    bool present = true;
    EXPECT_EQ(read.GetAttributeQName(L"absent", nullptr, back, &present), ZRN_STATUS_OK);
    EXPECT_FALSE(present);
    EXPECT_TRUE(back.IsEqual(nullptr, nullptr));
    ASSERT_EQ(read.Read(reader), ZRN_STATUS_OK);  // end tag
    ASSERT_EQ(read.Read(reader), ZRN_STATUS_OK);
    std::deque<ZRN_XsQName> list;
    EXPECT_EQ(read.GetValueQNameList(list, 1), ZRN_STATUS_OK);
    EXPECT_EQ(list, names);

    // An unprefixed value takes the default namespace in force; an unbound prefix none.
    Parsed defaulted("<value xmlns='urn:m'>Local</value>");
    defaulted.token.GetQName(back);
    EXPECT_EQ(back, ZRN_XsQName(L"Local", kM));
    // The local part is kept even though the prefix cannot be resolved.
    Parsed unbound("<value>x:Local</value>");
    unbound.token.GetQName(back);
    EXPECT_EQ(back, ZRN_XsQName(L"Local", L""));
}

TEST(XmlToken, TheFirstFailureOfThePreparingCallsStopsTheWrite) {
    LogCapture log;
    Document doc;
    TokenSample token;  // no writer: a namespaced attribute cannot get its prefix
    EXPECT_EQ(token.SetAttribute(L"a", &kN, L"1"), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(token.SetAttribute(L"b", nullptr, L"2"), ZRN_STATUS_OK);
    // The stored status is the first failure, so later calls that succeed neither clear nor
    // replace it, and all three write calls below return it without writing.
    token.SetValueEnum(4, 1, kColours);  // succeeds, and does not hide the failure before it
    EXPECT_EQ(token.GetStatus(), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(token.Write(doc.writer), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(token.WriteStart(doc.writer), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(token.WriteEnd(doc.writer), ZRN_STATUS_UNEXPECTED_NULL_POINTER);

    TokenSample enumToken;
    // The row of identifier 10 has a namespace, so its text needs a prefix, which a token without
    // a writer cannot get.
    EXPECT_EQ(enumToken.SetValueEnum(4, 10, kCodes).Write(doc.writer), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    TokenSample qname;
    EXPECT_EQ(qname.SetValueQName(4, ZRN_XsQName(L"x", kN)).Write(doc.writer), ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    TokenSample duplicate;
    duplicate.SetIdentifier(4);
    EXPECT_EQ(duplicate.AddAttribute(L"a", nullptr, L"1"), ZRN_STATUS_OK);
    // AddAttribute refuses a name that is already there, and the refusal also blocks the write.
    EXPECT_EQ(duplicate.AddAttribute(L"a", nullptr, L"2"), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(duplicate.Write(doc.writer), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(doc.Finish(), "");
}

TEST(XmlToken, ReadEndSkipAndEndOf) {
    LogCapture log;
    {
        // ReadEnd wants the end tag of the same identifier next.
        Parsed doc("<root><value>1</value><value>2<item/></value></root>");
        ZRN_Token& token = doc.token;
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.GetInt32(), 1);
        EXPECT_EQ(token.ReadEnd(doc.reader), ZRN_STATUS_OK);
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        // The next node is the start tag of "item", not the end tag of "value". Unlike the
        // getters, ReadEnd leaves its failure in the token's status.
        EXPECT_EQ(token.ReadEnd(doc.reader), ZRN_STATUS_FILE_INVALID_FORMAT);
        EXPECT_EQ(token.GetStatus(), ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    {
        Parsed doc("<root><value/><value></value></root>");
        ZRN_Token& token = doc.token;
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_TRUE(token.IsEmptyElement());
        // An element written as <value/> has no end tag node, so nothing is consumed here.
        // <value></value> does have one, and the second call consumes it.
        EXPECT_EQ(token.ReadEndIfNotEmpty(doc.reader), ZRN_STATUS_OK);
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.ReadEndIfNotEmpty(doc.reader), ZRN_STATUS_OK);
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.GetIdentifier(), 0);
        EXPECT_EQ(token.GetElement().GetKind(), ZRN_XmlElement::ZRN_KIND_END);
        // ReadEnd reports the end of the data as a format error, where a plain Read gives
        // END_OF_FILE.
        EXPECT_EQ(token.ReadEnd(doc.reader), ZRN_STATUS_FILE_INVALID_FORMAT);  // the data ended
    }
    {
        // An unknown element that holds a child of its own name is skipped whole.
        Parsed doc("<root><unknown><unknown>x</unknown><b/></unknown><value>after</value></root>");
        ZRN_Token& token = doc.token;
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.GetIdentifier(), -1);
        // Nesting has to be tracked: the first </unknown> closes only the inner element, and
        // stopping there would leave <b/> as the next node.
        EXPECT_EQ(token.SkipElement(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.GetStatus(), ZRN_STATUS_OK);
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(DescribeNode(token.GetElement()), L"S:value=after");
        EXPECT_EQ(token.SkipElement(doc.reader), ZRN_STATUS_OK);
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.GetIdentifier(), 0);
        // Nothing is consumed on an end tag, which is why the call succeeds although no node is
        // left to read.
        EXPECT_EQ(token.SkipElement(doc.reader), ZRN_STATUS_OK);  // an end tag: nothing to skip
    }
    {
        // IsEndOf compares through namespaces.
        Parsed doc("<a:root xmlns:a='urn:n' xmlns:b='urn:n'><x/></b:root>");
        ZRN_Token& token = doc.token;
        // A second token walks the children, so that the first stays on the start tag that IsEndOf
        // compares with.
        TokenSample child;
        ASSERT_EQ(child.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_FALSE(child.IsEndOf(token));
        ASSERT_EQ(child.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_TRUE(child.IsEndOf(token));
        EXPECT_EQ(child.Read(doc.reader), ZRN_STATUS_FILE_END_OF_FILE);
        EXPECT_EQ(child.GetStatus(), ZRN_STATUS_FILE_END_OF_FILE);
    }
    {
        // A skip that runs out of data fails.
        Parsed doc("<root><value><deeper>");
        ZRN_Token& token = doc.token;
        ASSERT_EQ(token.Read(doc.reader), ZRN_STATUS_OK);
        EXPECT_EQ(token.SkipElement(doc.reader), ZRN_STATUS_FILE_END_OF_FILE);
    }
}

TEST(XmlToken, TextHelpers) {
    EXPECT_EQ(CompareNoCase(L"True", L"tRUE"), 0);
    EXPECT_NE(CompareNoCase(L"true", L"truex"), 0);
    EXPECT_NE(CompareNoCase(L"\u00C9", L"\u00E9"), 0);  // only ASCII letters fold
    wchar_t buffer[32];
    EXPECT_EQ(FormatText32(buffer, 31, L"%d-%s", 42, L"x"), 4);
    EXPECT_STREQ(buffer, L"42-x");
    // Seven digits do not fit, so the result is -1 and the buffer is emptied instead of holding a
    // cut-off number.
    EXPECT_EQ(FormatText32(buffer, 5, L"%d", 1234567), -1);
    EXPECT_STREQ(buffer, L"");
}
