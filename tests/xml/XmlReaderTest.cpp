/*
 * Feeds literal documents to the reader and checks what Begin accepts as a header, which nodes
 * ReadElement then delivers and which status stops it. A table of cases goes through RunCase,
 * which joins the nodes into one short trace and compares that, so a new rule is one more row of
 * data. The other tests call the reader step by step for what a trace cannot show, such as header
 * values, peeking and where the buffer is left. The order of calls is Begin, then PeekElement or
 * ReadElement, then End, and a reader serves one document. End of data is a status other than
 * ZRN_STATUS_OK like any failure, so a reading loop has to be followed by a check of its last
 * status.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "XmlTestSupport.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/XmlReader.h"

namespace {

// With this header and a forced format of 0, Begin settles on format 1; the 1.1 header below gives
// format 2.
const char kHeader10[] = "<?ZOV internal XML format version 1.0?>\r\n";
const char kHeader11[] = "<?ZOV internal XML format version 1.1?>\r\n";
// Leaves "zov" open, so whoever appends a payload must also append the end tag. Begin consumes
// these elements itself: they do not show up as nodes, while the end tag of "zov" does, as
// "E:zov".
const char kRootStart[] =
    "<zov>\r\n   <softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\r\n"
    "   <filedate>2020/02/29 13:14:15</filedate>\r\n";

// Builds a complete format 1 document. The line break after the root's end tag is never read by
// the reader, which matters to tests that look at what is left in the buffer.
std::string Internal(const std::string& payload) {
    return std::string(kHeader10) + kRootStart + payload + "</zov>\r\n";
}

// One row of the table. When begin is not ZRN_STATUS_OK the last three fields are not looked at,
// and the rows fill them with 0, an empty text and OK.
struct Case {
    const char* what;
    // Built from literals, which convert only up to their first zero byte; an input holding such a
    // byte would need its length given.
    std::string input;
    // With 0 the header decides the format and a document without a usable one is refused. With 3
    // the input is taken as plain XML even if it starts directly with a tag.
    int32_t forced;
    ZRN_Status begin;     // result of Begin
    int32_t format;       // format after a successful Begin
    // Holds the nodes delivered before a failure as well: "<a><b/>tail</a>" gives "S:a | M:b" and
    // only then the error.
    const wchar_t* nodes; // every node read, " | " between them
    ZRN_Status last;      // the result that ended the reading
};

// Reads everything after Begin and describes it.
void RunCase(const Case& c) {
    // Adds the row's description to each failure message below, as all rows fail at the same
    // source lines.
    SCOPED_TRACE(c.what);
    LogCapture log;
    ZRN_BufferRam buffer;
    FillBuffer(buffer, c.input);
    ZRN_XmlReader reader;
    // A fatal failure returns from this function only, so the remaining rows of the table still
    // run.
    ASSERT_EQ(reader.Begin(&buffer, c.forced), c.begin);
    // A refused document has no format and no nodes to compare, so the case is complete here.
    if (c.begin != ZRN_STATUS_OK) return;
    EXPECT_EQ(reader.GetFormat(), c.format);
    std::wstring trace;
    ZRN_XmlElement e;
    ZRN_Status status;
    // The status is kept outside the loop because it is part of the result: a proper end and an
    // error both leave the loop, and only c.last tells them apart.
    while ((status = reader.ReadElement(e)) == ZRN_STATUS_OK) {
        if (!trace.empty()) trace += L" | ";
        trace += DescribeNode(e);
    }
    EXPECT_EQ(Narrow(trace), Narrow(c.nodes));
    EXPECT_EQ(status, c.last);
}

}  // namespace

// Rows are grouped by topic, and those on markup force format 3 so that the input can be just the
// few bytes in question.
TEST(XmlReader, DocumentFormatEdgeCases) {
    const ZRN_Status OK = ZRN_STATUS_OK;
    const ZRN_Status BAD = ZRN_STATUS_FILE_INVALID_FORMAT;
    const ZRN_Status END = ZRN_STATUS_FILE_END_OF_FILE;
    // The text behind a start tag is part of the start node. A bad text therefore loses the whole
    // node: "<a>&#x;</a>" has an empty trace. A bad tag after it does not: "<a><![CDATA[x]]></a>"
    // still delivers "S:a" before the error.
    const Case cases[] = {
        // Headers.
        {"1.0 header", Internal("<a>1</a>"), 0, OK, 1, L"S:a=1 | E:a | E:zov", END},
        {"1.1 header with its file name",
         std::string(kHeader11) + kRootStart + "   <filename>x.zovcfg</filename>\r\n<a/></zov>", 0, OK, 2,
         L"M:a | E:zov", END},
        {"byte-order mark after white space", " \xEF\xBB\xBF" + Internal("<a/>"), 0, OK, 1, L"M:a | E:zov", END},
        {"XML declaration, upper-case keywords, lower-case encoding",
         "<?XML VERSION=\"1.0\" ENCODING=\"utf-8\"?><a/>", 0, OK, 3, L"M:a", END},
        {"XML declaration in single quotes", "<?xml version='1.0' encoding='UTF-8'?>\n<a/>", 0, OK, 3, L"M:a", END},
        {"declaration without encoding, forced 0", "<?xml version=\"1.0\"?><a/>", 0, BAD, 0, L"", OK},
        {"declaration without encoding, forced 3", "<?xml version=\"1.0\"?><a/>", 3, OK, 3, L"M:a", END},
        {"document type declaration kept apart", "<?xml version='1.0' encoding='UTF-8'?><!DOCTYPE a><a/>", 0, OK, 3,
         L"M:a", END},
        {"SOAP body without header, forced 3", "<s:Envelope xmlns:s='urn:s'><s:Body/></s:Envelope>", 3, OK, 3,
         L"S:s:Envelope{xmlns:s=urn:s} | M:s:Body | E:s:Envelope", END},
        {"SOAP body without header, forced 0", "<s:Envelope xmlns:s='urn:s'/>", 0, BAD, 0, L"", OK},
        {"unknown header, forced 0", "<?ZOV internal XML format version 2.0?><zov/>", 0, BAD, 0, L"", OK},
        {"software version of 37 characters",
         std::string(kHeader10) + "<zov><softwareversion>2.7.0.r 2014/09/24 00:00:00          </softwareversion>"
                                  "<filedate>2020/02/29 13:14:15</filedate></zov>",
         0, OK, 1, L"E:zov", END},  // trailing blanks are dropped, so this fits again
        {"software version of 37 characters without blanks",
         std::string(kHeader10) + "<zov><softwareversion>2.7.0.r 2014/09/24 00:00:00xxxxxxxxxx</softwareversion>"
                                  "<filedate>2020/02/29 13:14:15</filedate></zov>",
         0, BAD, 0, L"", OK},
        {"software version of 20 characters",
         std::string(kHeader10) + "<zov><softwareversion>2.7.0.r 2014/09/24</softwareversion>"
                                  "<filedate>2020/02/29 13:14:15</filedate></zov>",
         0, ZRN_STATUS_INVALID_PARAMETER, 0, L"", OK},  // padded to 36; its date-time is incomplete
        {"file date of 18 characters",
         std::string(kHeader10) + "<zov><softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>"
                                  "<filedate>2020/02/29 13:14:1</filedate></zov>",
         0, BAD, 0, L"", OK},
        {"root of another name", std::string(kHeader10) + "<root/>", 0, BAD, 0, L"", OK},

        // Entities.
        {"entities in text and attributes", "<a v='&lt;&amp;&gt;&quot;&apos;'>&lt;b&gt; &amp; &quot;c&apos;</a>", 3, OK,
         3, L"S:a{v=<&>\"'}=<b> & \"c' | E:a", END},
        {"&nbsp; is the character 17", "<a>x&nbsp;y</a>", 3, OK, 3, L"S:a=x\x11y | E:a", END},
        {"character references are decoded", "<a t='&#65;'>&#x263A;&#233;</a>", 3, OK, 3,
         L"S:a{t=A}=\u263A\u00E9 | E:a", END},
        {"malformed character reference", "<a>&#x;</a>", 3, OK, 3, L"", BAD},
        {"&amx fails", "<a>&amx;</a>", 3, OK, 3, L"", BAD},
        {"a lone & stays a character", "<a>R&D &<b/></a>", 3, OK, 3, L"S:a=R&D & | M:b | E:a", END},
        {"& as the last byte of a text", "<a>x&", 3, OK, 3, L"S:a=x&", END},
        {"& as the last byte of an attribute value", "<a t='x&", 3, OK, 3, L"", BAD},
        {"entities in names", "<a&amp;b/>", 3, OK, 3, L"M:a&b", END},

        // Attributes.
        {"attributes without white space between them", "<a x='1'y=\"2\"/>", 3, OK, 3, L"M:a{x=1,y=2}", END},
        {"white space around the equals sign", "<a x = '1'\ty\n=\n\"2\"/>", 3, OK, 3, L"M:a{x=1,y=2}", END},
        {"attribute without value", "<a x y='1'/>", 3, OK, 3, L"", BAD},
        {"attribute value holding >", "<a x='1>2'/>", 3, OK, 3, L"", BAD},
        {"attribute name starting with a digit", "<a 1x='1'/>", 3, OK, 3, L"", BAD},
        {"unquoted attribute value", "<a x=1/>", 3, OK, 3, L"", BAD},
        {"quote of the other kind inside a value", "<a x='say \"hi\"' y=\"it's\"/>", 3, OK, 3,
         L"M:a{x=say \"hi\",y=it's}", END},
        {"empty namespace prefix", "<a xmlns:='urn:x'/>", 3, OK, 3, L"", BAD},

        // Text.
        {"trailing and leading blanks of a text", "<a>  \t text  with  inner  \r\n </a>", 3, OK, 3,
         L"S:a=text  with  inner | E:a", END},
        {"text after a child element", "<a><b/>tail</a>", 3, OK, 3, L"S:a | M:b", BAD},
        {"text of a parent is the text before its first child", "<a>head<b>x</b></a>", 3, OK, 3,
         L"S:a=head | S:b=x | E:b | E:a", END},
        {"end tag with blanks before >", "<a>1</a  >", 3, OK, 3, L"S:a=1 | E:a", END},
        {"end tag with an attribute", "<a>1</a x='1'>", 3, OK, 3, L"S:a=1", BAD},

        // Comments and other markup.
        {"comments", "<!-- one --><a><!--two--></a>", 3, OK, 3, L"C:= one  | S:a | C:=two | E:a", END},
        {"comment with two dashes inside", "<!-- a -- b --><a/>", 3, OK, 3, L"C:= a -- b  | M:a", END},
        {"three dashes do not end a comment", "<!-- a ---> b --><a/>", 3, OK, 3, L"C:= a ---> b  | M:a", END},
        {"comment that never ends", "<a/><!-- open", 3, OK, 3, L"M:a", BAD},
        {"CDATA section", "<a><![CDATA[x]]></a>", 3, OK, 3, L"S:a", BAD},
        {"processing instruction in the body", "<a><?pi x?></a>", 3, OK, 3, L"S:a", BAD},
        {"empty tag name", "<a></></a>", 3, OK, 3, L"S:a", BAD},

        // End of data and structure.
        {"empty document", "", 3, BAD, 0, L"", OK},
        {"white space after the last element", "<a/>  \r\n\t ", 3, OK, 3, L"M:a", END},
        {"one end tag too many", "<a/></a>", 3, OK, 3, L"M:a", ZRN_STATUS_INVALID_CALL},
        {"text outside any element", "<a/>junk", 3, OK, 3, L"M:a", BAD},
        {"tag cut short", "<a x='1'", 3, OK, 3, L"", BAD},

        // UTF-8.
        {"two-, three- and four-byte sequences", "<a t='\xC3\xA9'>\xE2\x82\xAC\xF0\x9F\x98\x80</a>", 3, OK, 3,
         L"S:a{t=\u00E9}=\u20AC\U0001F600 | E:a", END},
        {"a surrogate pair written as two three-byte sequences", "<a>\xED\xA0\xBD\xED\xB8\x80</a>", 3, OK, 3,
         L"S:a=\U0001F600 | E:a", END},
        {"malformed sequence", "<a>\xC3\x41</a>", 3, OK, 3, L"", ZRN_STATUS_OPERATION_FAILED},
        {"overlong sequence", "<a t='\xC0\x80'/>", 3, OK, 3, L"", ZRN_STATUS_OPERATION_FAILED},
        {"the byte FF inside a text is no end of data", "<a>x\xFFy</a><b/>", 3, OK, 3, L"",
         ZRN_STATUS_OPERATION_FAILED},
    };
    // RunCase makes a new buffer and reader for each row, so a row that ends in an error cannot
    // affect the next one.
    for (const Case& c : cases) RunCase(c);
}

// Documents nest at most MAX_DEPTH elements deep (the root included); a deeper start tag is
// refused as an invalid format where it is read.
TEST(XmlReader, NestingDeeperThanTheBoundIsRefused) {
    // Made signed so that it compares with the loop counters and node counts without mixing signs.
    const int bound = static_cast<int>(ZRN_XmlReader::MAX_DEPTH);
    // The bound itself has to pass and bound + 1 has to fail, which pins the limit to exactly one
    // element.
    for (int depth : {bound, bound + 1, 8000}) {
        SCOPED_TRACE(depth);
        std::string body;
        // All start tags come before the first end tag, so the number of elements is also the
        // depth reached.
        for (int i = 0; i < depth; ++i) body += "<e>";
        for (int i = 0; i < depth; ++i) body += "</e>";
        LogCapture log;
        ZRN_BufferRam buffer;
        FillBuffer(buffer, body);
        ZRN_XmlReader reader;
        // The body has no header, so the format has to be forced; Begin does not judge the
        // nesting, which shows up only while reading.
        ASSERT_EQ(reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML), ZRN_STATUS_OK);
        ZRN_XmlElement element;
        int nodes = 0;
        ZRN_Status st;
        while ((st = reader.ReadElement(element)) == ZRN_STATUS_OK) ++nodes;
        if (depth <= bound) {
            EXPECT_EQ(st, ZRN_STATUS_FILE_END_OF_FILE);
            // Each element gives a start and an end node: 3 nested elements would give 6.
            EXPECT_EQ(nodes, 2 * depth);
        } else {
            EXPECT_EQ(st, ZRN_STATUS_FILE_INVALID_FORMAT);
            // The first bound start tags are delivered, the next one is refused, and no end tag is
            // ever reached.
            EXPECT_EQ(nodes, bound);
        }
    }
    // Depth is what is open at once: siblings and empty elements do not add to it.
    std::string wide;
    // Leaves room for exactly one more level, which the siblings below take in turn.
    for (int i = 0; i < bound - 1; ++i) wide += "<e>";
    // If closed siblings were still counted, the first would reach the bound and the second would
    // already be refused.
    for (int i = 0; i < 100; ++i) wide += "<s/><t></t>";
    for (int i = 0; i < bound - 1; ++i) wide += "</e>";
    ZRN_BufferRam buffer;
    FillBuffer(buffer, wide);
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML), ZRN_STATUS_OK);
    ZRN_XmlElement element;
    ZRN_Status st;
    // The nodes themselves do not matter here, only that nothing stops the reading before the end
    // of the data.
    while ((st = reader.ReadElement(element)) == ZRN_STATUS_OK) {
    }
    EXPECT_EQ(st, ZRN_STATUS_FILE_END_OF_FILE);
}

// An attribute named twice in one tag (a namespace declared twice included) is no well-formed
// document: refused where it is read, as the writer never writes one.
TEST(XmlReader, AnAttributeNamedTwiceIsRefused) {
    // Covers a plain attribute, the default namespace and a prefix. In the last document another
    // attribute stands between the two declarations, so comparing neighbours alone would not find
    // the repetition.
    for (const char* text : {"<r a=\"1\" a=\"2\"></r>", "<r xmlns=\"u1\" xmlns=\"u2\"/>",
                             "<r xmlns:p=\"u1\" p:b=\"x\" xmlns:p=\"u2\"></r>"}) {
        LogCapture log;
        ZRN_BufferRam buffer;
        FillBuffer(buffer, text);
        ZRN_XmlReader reader;
        // Begin has to succeed, because the repeated name is inside the first tag and is met only
        // by ReadElement.
        ASSERT_EQ(reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML), ZRN_STATUS_OK);
        ZRN_XmlElement element;
        EXPECT_EQ(reader.ReadElement(element), ZRN_STATUS_FILE_INVALID_FORMAT) << text;
    }
}

TEST(XmlReader, HeaderValuesAreKept) {
    ZRN_BufferRam buffer;
    // The file name element goes with the 1.1 header. Its "&amp;" shows that entities are decoded
    // in header values too.
    FillBuffer(buffer, std::string(kHeader11) + kRootStart + "<filename>cam &amp; co.zovcfg</filename></zov>");
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, 0), ZRN_STATUS_OK);
    EXPECT_EQ(reader.GetFileName(), L"cam & co.zovcfg");
    const ZRN_Version& version = reader.GetSoftwareVersion();
    EXPECT_EQ(version.m_major, 2);
    EXPECT_EQ(version.m_minor, 7);
    EXPECT_EQ(version.m_build, 0);
    // Only the low byte is compared with the letter that ends "2.7.0.r"; the other bits are left
    // open.
    EXPECT_EQ(version.m_suffix & 0xFF, 'r');
    EXPECT_EQ(version.m_dateTime.m_year, 2014);
    const ZRN_Timestamp& date = reader.GetFileDate();
    // The date is a leap day, which exists in 2020 but not in the years around it, so a date check
    // that ignores leap years would fail here.
    EXPECT_EQ(date.m_year, 2020);
    EXPECT_EQ(date.m_month, 2);
    EXPECT_EQ(date.m_day, 29);
    EXPECT_EQ(date.m_hour, 13);
    EXPECT_EQ(date.m_second, 15);
    // No node was read before this call, so End itself has to consume the end tag of "zov" and
    // find it in place.
    EXPECT_EQ(reader.End(), ZRN_STATUS_OK);

    // A plain XML document keeps its document type declaration as text.
    ZRN_BufferRam plain;
    FillBuffer(plain, "<?xml version='1.0' encoding='UTF-8'?>\n<!DOCTYPE zov SYSTEM \"x.dtd\">\n<a/>");
    ZRN_XmlReader second;
    ASSERT_EQ(second.Begin(&plain, 0), ZRN_STATUS_OK);
    // The declaration is available right after Begin and is not delivered as a node; the first
    // node would be "a".
    EXPECT_EQ(second.GetDeclaration(), L"<!DOCTYPE zov SYSTEM \"x.dtd\">");
    // Accepted with "a" still unread: a plain XML document has no "zov" root whose end tag could
    // be asked for.
    EXPECT_EQ(second.End(), ZRN_STATUS_OK);
}

TEST(XmlReader, EndWantsTheRootsEndTagAndLeavesTheBufferAfterTheDocument) {
    LogCapture log;
    {
        // Anything after the end tag of "zov" is not looked at, and stays in the buffer.
        ZRN_BufferRam buffer;
        // The bytes after the root's end tag are the line break from Internal followed by
        // "TRAILER".
        FillBuffer(buffer, Internal("<a>1</a>") + "TRAILER");
        ZRN_XmlReader reader;
        ASSERT_EQ(reader.Begin(&buffer, 0), ZRN_STATUS_OK);
        ZRN_XmlElement e;
        // This read delivers the start of "a" with its text and the next one its end, which leaves
        // the end tag of "zov" for End.
        ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
        ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
        EXPECT_EQ(reader.End(), ZRN_STATUS_OK);
        // The reader works through a window, yet the buffer's read position has to end up exactly
        // behind "</zov>", so that the caller can go on with the line break and the trailer.
        EXPECT_EQ(BufferBytes(buffer), "\r\nTRAILER");
        EXPECT_EQ(reader.ReadElement(e), ZRN_STATUS_INVALID_CALL);  // the buffer was given back
    }
    {
        // The last node is not the end tag of "zov".
        ZRN_BufferRam buffer;
        // The root is never closed here. After two reads the next node is "b", which is what End
        // finds instead of the expected end tag.
        FillBuffer(buffer, std::string(kHeader10) + kRootStart + "<a>1</a><b/>");
        ZRN_XmlReader reader;
        ASSERT_EQ(reader.Begin(&buffer, 0), ZRN_STATUS_OK);
        ZRN_XmlElement e;
        ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
        ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
        EXPECT_EQ(reader.End(), ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    {
        // One reader reads one document.
        ZRN_BufferRam buffer;
        FillBuffer(buffer, "<a/>");
        ZRN_XmlReader reader;
        // A refused null buffer does not use the reader up: the very next Begin on the same reader
        // succeeds.
        EXPECT_EQ(reader.Begin(nullptr, 3), ZRN_STATUS_INVALID_PARAMETER);
        ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
        EXPECT_EQ(reader.End(), ZRN_STATUS_OK);
        // Makes the same bytes readable again, so that the refusal below comes from the reader's
        // state and not from an empty buffer.
        buffer.RewindRead();
        EXPECT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_INVALID_CALL);
    }
}

TEST(XmlReader, PeekDeliversTheNextNodeAgainWithTheSameScope) {
    LogCapture log;
    ZRN_BufferRam buffer;
    // The prefix is used by the very tag that declares it, and the child relies on the same
    // declaration.
    FillBuffer(buffer, "<!--c--><p:a xmlns:p='urn:p'><p:b/></p:a>");
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
    ZRN_XmlElement peeked, read;

    // A comment: read again, and the element after it gets its own namespace handling.
    ASSERT_EQ(reader.PeekElement(peeked), ZRN_STATUS_OK);
    EXPECT_EQ(peeked.GetKind(), ZRN_XmlElement::ZRN_KIND_COMMENT);
    ASSERT_EQ(reader.ReadElement(read), ZRN_STATUS_OK);
    EXPECT_EQ(DescribeNode(read), L"C:=c");

    // A start tag that declares a prefix, peeked twice, then read.
    ASSERT_EQ(reader.PeekElement(peeked), ZRN_STATUS_OK);
    // A second peek must hand out the waiting node again. Parsing on would skip a node, and
    // entering the declaration again would show up in the count below.
    ASSERT_EQ(reader.PeekElement(peeked), ZRN_STATUS_OK);
    ASSERT_EQ(reader.ReadElement(read), ZRN_STATUS_OK);
    EXPECT_EQ(DescribeNode(read), DescribeNode(peeked));
    ASSERT_NE(read.GetNamespaceScope(), nullptr);
    // Compares pointers: both elements must refer to the one scope object, not to two scopes with
    // equal content.
    EXPECT_EQ(read.GetNamespaceScope(), peeked.GetNamespaceScope());
    EXPECT_EQ(read.GetNamespaceScope()->GetDeclarations().size(), 1u);  // declared once
    EXPECT_EQ(log.Count(L"ZRN_STATUS_INVALID_CALL"), 0u);

    // The child and both end tags balance the namespace slots.
    ASSERT_EQ(reader.PeekElement(peeked), ZRN_STATUS_OK);
    // The child declares nothing, so its namespace can only come from the scope its parent opened.
    ASSERT_EQ(reader.ReadElement(read), ZRN_STATUS_OK);
    std::wstring uri;
    ASSERT_EQ(read.GetNamespaceUri(uri), ZRN_STATUS_OK);
    EXPECT_EQ(uri, L"urn:p");
    // The child was an empty-element tag and has no end node, so the next node is already the
    // parent's end.
    ASSERT_EQ(reader.ReadElement(read), ZRN_STATUS_OK);
    EXPECT_EQ(DescribeNode(read), L"E:p:a");
    EXPECT_EQ(reader.ReadElement(read), ZRN_STATUS_FILE_END_OF_FILE);

    ZRN_XmlReader unused;
    EXPECT_EQ(unused.PeekElement(peeked), ZRN_STATUS_INVALID_CALL);
}

TEST(XmlReader, LargeDocumentsReadThroughTheWindowAndFromFiles) {
    // Texts and a peek far larger than the reader's window; the same bytes from a file.
    std::string big(200000, 'x');
    // These two bytes are one character in UTF-8, so the 200000 bytes become 199999 characters.
    big[100000] = '\xC3';
    big[100001] = '\xA9';
    std::string document = "<a>" + big + "</a>";
    for (int i = 0; i < 3000; ++i) document += "<b n='" + std::to_string(i) + "'/>";
    // Widens byte by byte, which is right for the plain "x" bytes; the two bytes of the accented
    // letter are then replaced by the single character.
    std::wstring expectedText(big.begin(), big.end());
    expectedText.replace(100000, 2, L"\u00E9");

    // Shared steps for any buffer type. A fatal failure inside leaves only this lambda, not the
    // test.
    auto check = [&](ZRN_Buffer& buffer) {
        ZRN_XmlReader reader;
        ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
        ZRN_XmlElement peeked, read;
        // The peeked node has to be held in full until it is read, even though its text is far
        // larger than the window.
        ASSERT_EQ(reader.PeekElement(peeked), ZRN_STATUS_OK);
        EXPECT_EQ(peeked.GetValue(), expectedText);
        ASSERT_EQ(reader.ReadElement(read), ZRN_STATUS_OK);
        EXPECT_EQ(read.GetValue(), expectedText);
        // Takes the end tag of "a", so that the loop below starts at the first "b".
        ASSERT_EQ(reader.ReadElement(read), ZRN_STATUS_OK);
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(reader.ReadElement(read), ZRN_STATUS_OK);
            ASSERT_EQ(*read.FindAttribute(L"n"), std::to_wstring(i));
        }
        EXPECT_EQ(reader.ReadElement(read), ZRN_STATUS_FILE_END_OF_FILE);
        EXPECT_EQ(reader.End(), ZRN_STATUS_OK);
    };
    ZRN_BufferRam memory;
    FillBuffer(memory, document);
    check(memory);

    TempFolder folder;
    std::wstring path = folder.File("big.xml");
    // The 8 extra bytes of "<after/>" count as unread data in the size check at the end.
    TempFolder::WriteAll(path, document + "<after/>");
    ZRN_BufferDiskFile file;
    ASSERT_EQ(file.Open(path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ, ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING),
              ZRN_STATUS_OK);
    {
        ZRN_XmlReader reader;
        ASSERT_EQ(reader.Begin(&file, 3), ZRN_STATUS_OK);
        ZRN_XmlElement e;
        // Only the first node is read, so that End is called with most of the file still ahead.
        ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
        EXPECT_EQ(e.GetValue(), expectedText);
        ASSERT_EQ(reader.End(), ZRN_STATUS_OK);
        // The file stands right after what the reader consumed.
        uint32_t left = 0;
        ASSERT_EQ(file.GetReadableSize(left), ZRN_STATUS_OK);
        // Consumed are the 3 bytes of "<a>" and the 200000 of its text. What must remain is
        // "</a>", the 3000 "b" elements and the 8 bytes of "<after/>", although the window may
        // have read further.
        EXPECT_EQ(left, document.size() + 8 - (3 + big.size()));
    }
}
