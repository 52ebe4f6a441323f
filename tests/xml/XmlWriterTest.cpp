/*
 * Checks the XML writer by comparing its output byte for byte with literal documents, and in
 * several tests by reading that output back with the XML reader. The usual path is SetOptions,
 * Begin on a buffer, the element calls, then End; WriteBare wraps it for documents without a
 * header and takes the steps as a callable. Refused input is checked by status, by log lines and
 * by the buffer staying as it was. End matters as much as the writes: it fails while an element is
 * open, and in whole-document mode it is the call that fills the buffer.
 */
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include "XmlTestSupport.h"
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "support/LogCapture.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// The namespaced calls take a pointer to a std::wstring, so the tests need named objects here and
// not literals.
const std::wstring kN = L"urn:n";
const std::wstring kM = L"urn:m";

// A null value gives an element without text, which is written as a start and an end tag with
// nothing between them unless an option or the kind says otherwise.
ZRN_XmlElement Element(const wchar_t* name, const wchar_t* value = nullptr) {
    ZRN_XmlElement e;
    e.Set(name, value);
    return e;
}

// Writes a format-4 document with the given steps and gives its bytes.
template <class Steps>
std::string WriteBare(Steps steps, uint32_t options = 0) {
    // The checks in this function are EXPECT and not ASSERT because gtest's ASSERT returns without
    // a value, which a function returning a string cannot do. A failed step therefore still gives
    // whatever bytes were written.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.SetOptions(options);
    EXPECT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    steps(writer);
    // The steps must close what they open, or this check fails.
    EXPECT_EQ(writer.End(), ZRN_STATUS_OK);
    return BufferBytes(buffer);
}

}  // namespace

TEST(XmlWriter, ConfigurationHeaderAndIndentationAreByteExact) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    // Format 0 leaves the choice to the writer, which settles on the internal format with its
    // "zov" root and header elements.
    ASSERT_EQ(writer.Begin(&buffer, 0), ZRN_STATUS_OK);
    EXPECT_EQ(writer.GetFormat(), ZRN_XmlWriter::ZRN_FORMAT_INTERNAL);
    // The text of a start element goes directly after its tag, before the children, so "head"
    // shares the line with the outer tag.
    ASSERT_EQ(writer.WriteStartElement(Element(L"outer", L"head")), ZRN_STATUS_OK);
    ASSERT_EQ(writer.WriteElement(Element(L"inner", L"v")), ZRN_STATUS_OK);
    ASSERT_EQ(writer.WriteElement(Element(L"empty")), ZRN_STATUS_OK);
    ASSERT_EQ(writer.WriteEndElement(), ZRN_STATUS_OK);
    ASSERT_EQ(writer.End(), ZRN_STATUS_OK);

    const std::string bytes = BufferBytes(buffer);
    std::smatch date;
    // The file date is the one part of the output that changes from run to run. It is checked for
    // its shape here and then copied into the expected text, so that all the other bytes can be
    // compared exactly.
    ASSERT_TRUE(std::regex_search(bytes, date, std::regex("<filedate>([0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2})</filedate>")));
    const std::string expected =
        "<?ZOV internal XML format version 1.0?>\r\n"
        "<zov>\r\n"
        "   <softwareversion>2.7.0.r 2014/09/24 00:00:00         </softwareversion>\r\n"
        "   <filedate>" + date[1].str() + "</filedate>\r\n"
        "   <outer>head\r\n"
        "      <inner>v</inner>\r\n"
        "      <empty></empty>\r\n"
        "   </outer>\r\n"
        "</zov>\r\n";
    EXPECT_EQ(bytes, expected);

    // The reader takes the header back.
    ZRN_XmlReader reader;
    // Begun with 0, the reader finds the format from the document's header. The version comes back
    // without the trailing spaces that pad it in the file.
    ASSERT_EQ(reader.Begin(&buffer, 0), ZRN_STATUS_OK);
    EXPECT_EQ(reader.GetFormat(), 1);
    std::wstring version;
    ASSERT_EQ(reader.GetSoftwareVersion().ToString(version), ZRN_STATUS_OK);
    EXPECT_EQ(version, L"2.7.0.r 2014/09/24 00:00:00");
    EXPECT_TRUE(reader.GetFileDate().IsValid());
}

TEST(XmlWriter, EmptyValuesCloseAsEmptyTagsOnlyWithTheOption) {
    // The steps ignore the statuses: a write that fails shows up in the compared bytes.
    auto steps = [](ZRN_XmlWriter& w) {
        w.WriteStartElement(Element(L"a"));
        w.WriteElement(Element(L"e"));
        // The empty kind closes as one tag with or without the option, and its value is dropped.
        // The option changes only e, which is an ordinary element that has no value.
        ZRN_XmlElement kind2 = Element(L"k", L"ignored");
        kind2.SetKind(ZRN_XmlElement::ZRN_KIND_EMPTY);
        w.WriteElement(kind2);
        w.WriteEndElement();
    };
    EXPECT_EQ(WriteBare(steps), "<a>\r\n   <e></e>\r\n   <k />\r\n</a>\r\n");
    EXPECT_EQ(WriteBare(steps, ZRN_XmlWriter::ZRN_OPTION_SELF_CLOSE_EMPTY),
              "<a>\r\n   <e />\r\n   <k />\r\n</a>\r\n");
}

TEST(XmlWriter, TextIsEscapedAndEncoded) {
    // Each value is written both as text and as an attribute, and must give the same bytes in both
    // places. That is why quotes and apostrophes are escaped in text too, where XML would allow
    // them as they are.
    struct Row {
        std::wstring value;
        std::string bytes;
    } rows[] = {
        {L"<a & \"b\" 'c'>", "&lt;a &amp; &quot;b&quot; &apos;c&apos;&gt;"},
        {std::wstring(L"x") + L'\x11' + L"y", "x&nbsp;y"},
        {L"\u00E9", "\xC3\xA9"},
        {L"\u20AC", "\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring{L'\xD83D', L'\xDE00'}, "\xF0\x9F\x98\x80"},  // a UTF-16 pair is one character
        {L"tab\tline\r\nend", "tab\tline\r\nend"},
    };
    for (const Row& row : rows) {
        ZRN_XmlElement e = Element(L"v", row.value.c_str());
        e.SetAttribute(L"a", row.value);
        std::string bytes = WriteBare([&](ZRN_XmlWriter& w) { EXPECT_EQ(w.WriteElement(e), ZRN_STATUS_OK); });
        EXPECT_EQ(bytes, "<v a=\"" + row.bytes + "\">" + row.bytes + "</v>\r\n");

        ZRN_BufferRam buffer;
        FillBuffer(buffer, bytes);
        ZRN_XmlReader reader;
        // These bytes have no header to tell the format from, so it is given: 3 is also what the
        // reader reports for a document with an XML declaration.
        ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
        ZRN_XmlElement back;
        ASSERT_EQ(reader.ReadElement(back), ZRN_STATUS_OK);
        // The row of two surrogates is the only one that reads back differently: 0xD83D and 0xDE00
        // combine to 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, which the reader returns as one
        // character.
        std::wstring expected = row.value.size() == 2 && row.value[0] == L'\xD83D' ? L"\U0001F600" : row.value;
        EXPECT_EQ(back.GetValue(), expected);
        EXPECT_EQ(*back.FindAttribute(L"a"), expected);
    }
}

TEST(XmlWriter, CharactersXmlCannotCarryAreRefusedAndNothingIsWritten) {
    LogCapture log;
    // Two control characters, a noncharacter, a low surrogate without its partner, and the first
    // number past the last code point 0x10FFFF. XML 1.0 allows none of them, not even as a
    // character reference.
    const std::wstring bad[] = {std::wstring(1, L'\x01'), std::wstring(1, L'\x1F'), std::wstring(1, L'\xFFFE'),
                                std::wstring(1, L'\xDC00'), std::wstring(1, static_cast<wchar_t>(0x110000))};
    for (const std::wstring& value : bad) {
        ZRN_BufferRam buffer;
        ZRN_XmlWriter writer;
        ASSERT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
        ASSERT_EQ(writer.WriteStartElement(Element(L"root")), ZRN_STATUS_OK);
        // Taken after the start of root, so the comparison below covers just the two refused
        // elements.
        size_t before = BufferBytes(buffer).size();
        // The bad character comes after "ok", so the whole value has to be checked before the
        // first byte of the element goes out.
        EXPECT_EQ(writer.WriteElement(Element(L"v", (L"ok" + value).c_str())), ZRN_STATUS_INVALID_PARAMETER);
        ZRN_XmlElement attribute = Element(L"w");
        attribute.SetAttribute(L"a", value);
        EXPECT_EQ(writer.WriteElement(attribute), ZRN_STATUS_INVALID_PARAMETER);
        EXPECT_EQ(BufferBytes(buffer).size(), before);
        EXPECT_EQ(writer.WriteEndElement(), ZRN_STATUS_OK);  // the document itself goes on
        EXPECT_EQ(writer.End(), ZRN_STATUS_OK);
    }
    // Five values, each refused once as text and once in an attribute, make ten messages.
    EXPECT_GE(log.Count(L"XML writer - the character"), 10u);

    // Names must be XML names, comments must not hold "--".
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ASSERT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    EXPECT_EQ(writer.WriteElement(Element(L"a b")), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(writer.WriteElement(Element(L"")), ZRN_STATUS_INVALID_PARAMETER);
    ZRN_XmlElement attribute = Element(L"e");
    // Written as it stands, this name would turn one attribute into two: x="1" y="2".
    attribute.SetAttribute(L"x=\"1\" y", L"2");
    EXPECT_EQ(writer.WriteElement(attribute), ZRN_STATUS_INVALID_PARAMETER);
    ZRN_XmlElement comment;
    comment.SetKind(ZRN_XmlElement::ZRN_KIND_COMMENT);
    // The "-->" would end the comment early and leave b standing as an element.
    comment.SetValue(L" a --> <b/> ");
    EXPECT_EQ(writer.WriteElement(comment), ZRN_STATUS_INVALID_PARAMETER);
    // A final hyphen would run into the closing "-->" and form the forbidden "--".
    comment.SetValue(L"ends with -");
    EXPECT_EQ(writer.WriteElement(comment), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BufferBytes(buffer), "");
    // None of the five refused elements counts as open, so End still succeeds on the empty
    // document.
    EXPECT_EQ(writer.End(), ZRN_STATUS_OK);
}

TEST(XmlWriter, NamespacesAreDeclaredWhereTheyAreNeeded) {
    // Nested elements of one namespace: one default declaration on the outermost. Prefixes handed
    // out go on the next start tag, on every sibling that uses them.
    std::string bytes = WriteBare([](ZRN_XmlWriter& w) {
        ASSERT_EQ(w.WriteStartElementNamespaced(Element(L"a"), &kN), ZRN_STATUS_OK);
        ASSERT_EQ(w.WriteStartElementNamespaced(Element(L"b"), &kN), ZRN_STATUS_OK);
        for (int i = 0; i < 2; ++i) {
            std::wstring prefix;
            ASSERT_EQ(w.GetPrefix(kM, prefix), ZRN_STATUS_OK);
            // Both rounds get ns0, because the declaration on the first c ended with that element
            // and the prefix is free again.
            EXPECT_EQ(prefix, L"ns0");
            ZRN_XmlElement e = Element(L"c", L"1");
            // A default declaration does not apply to attributes, so an attribute can be in a
            // namespace only through a prefix.
            e.SetAttribute(prefix + L":id", L"7");
            ASSERT_EQ(w.WriteElementNamespaced(e, &kN), ZRN_STATUS_OK);
        }
        std::wstring prefix;
        ASSERT_EQ(w.GetPrefix(ZRN_NAMESPACE_XML, prefix), ZRN_STATUS_OK);
        EXPECT_EQ(prefix, L"xml");
        ZRN_XmlElement lang = Element(L"d", L"text");
        lang.SetAttribute(L"xml:lang", L"en");
        // Without the prefix option an element in another namespace redeclares the default one, so
        // d takes xmlns="urn:m" and no ns0.
        ASSERT_EQ(w.WriteElementNamespaced(lang, &kM), ZRN_STATUS_OK);
        ASSERT_EQ(w.WriteEndElement(), ZRN_STATUS_OK);
        ASSERT_EQ(w.WriteEndElement(), ZRN_STATUS_OK);
    });
    EXPECT_EQ(bytes,
              "<a xmlns=\"urn:n\">\r\n"
              "   <b>\r\n"
              "      <c xmlns:ns0=\"urn:m\" ns0:id=\"7\">1</c>\r\n"
              "      <c xmlns:ns0=\"urn:m\" ns0:id=\"7\">1</c>\r\n"
              "      <d xmlns=\"urn:m\" xml:lang=\"en\">text</d>\r\n"
              "   </b>\r\n"
              "</a>\r\n");

    // Read back, every name resolves to what was written.
    ZRN_BufferRam buffer;
    FillBuffer(buffer, bytes);
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
    ZRN_XmlElement e;
    // The elements a, b and c are nested, so their start tags follow one another with no end tag
    // between them. The loop leaves e on the first c.
    for (const wchar_t* name : {L"a", L"b", L"c"}) {
        ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
        EXPECT_TRUE(e.IsNamed(name, &kN));
    }
    ASSERT_NE(e.FindAttribute(L"id", &kM), nullptr);
    // Four reads lead from the first c to d: the end of c, the start and the end of the second c,
    // and then d.
    ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
    ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
    ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
    ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
    EXPECT_TRUE(e.IsNamed(L"d", &kM));
    EXPECT_EQ(*e.FindAttribute(L"lang", &ZRN_NAMESPACE_XML), L"en");
}

TEST(XmlWriter, CommentsAndMisuse) {
    LogCapture log;
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    EXPECT_EQ(writer.WriteEndElement(), ZRN_STATUS_INVALID_CALL);
    // A refused Begin leaves the writer as it was, so the valid call after these two still
    // succeeds. A Begin on a writer already begun is refused as a wrong call, not as a wrong
    // parameter.
    EXPECT_EQ(writer.Begin(nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(writer.Begin(&buffer, 5), ZRN_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    EXPECT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(writer.WriteEndElement(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(BufferBytes(buffer), "");

    ASSERT_EQ(writer.WriteStartElement(Element(L"a")), ZRN_STATUS_OK);
    ZRN_XmlElement comment;
    comment.SetKind(ZRN_XmlElement::ZRN_KIND_COMMENT);
    comment.SetValue(L" note ");
    ASSERT_EQ(writer.WriteElement(comment), ZRN_STATUS_OK);
    // An element left open makes End fail rather than leave a broken document.
    EXPECT_EQ(writer.End(), ZRN_STATUS_INVALID_CALL);
    // A comment goes out without indentation and without a line break after it, unlike the
    // elements.
    EXPECT_EQ(BufferBytes(buffer), "<a>\r\n<!-- note -->");
    EXPECT_EQ(log.Count(L"still open"), 1u);

    // A second writer for the configuration header: End closes "zov" only when nothing else is open.
    ZRN_BufferRam second;
    ZRN_XmlWriter config;
    ASSERT_EQ(config.Begin(&second, 1), ZRN_STATUS_OK);
    ASSERT_EQ(config.WriteStartElement(Element(L"x")), ZRN_STATUS_OK);
    EXPECT_EQ(config.End(), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(BufferBytes(second).find("</zov>"), std::string::npos);

    // A fixed buffer that runs out of room fails the write.
    ZRN_BufferRamFixed small(8);
    ZRN_XmlWriter tight;
    ASSERT_EQ(tight.Begin(&small, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    EXPECT_EQ(tight.WriteElement(Element(L"element", L"too long")), ZRN_STATUS_FILE_END_OF_FILE);
}

TEST(XmlWriter, PlainXmlDeclarationAndLeadingText) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    // The third argument goes out unchanged between the declaration and the first element, so the
    // caller supplies its line break.
    ASSERT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML, L"<!-- made here -->\r\n"), ZRN_STATUS_OK);
    ASSERT_EQ(writer.WriteElement(Element(L"a", L"1")), ZRN_STATUS_OK);
    ASSERT_EQ(writer.End(), ZRN_STATUS_OK);
    EXPECT_EQ(BufferBytes(buffer), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<!-- made here -->\r\n<a>1</a>\r\n");
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, 0), ZRN_STATUS_OK);
    EXPECT_EQ(reader.GetFormat(), 3);
    ZRN_XmlElement e;
    // The leading comment is the first node read; its value keeps the spaces inside the
    // delimiters.
    ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
    EXPECT_EQ(DescribeNode(e), L"C:= made here ");
}

TEST(XmlWriter, WholeDocumentGoesToTheBufferAtEndWithTheSameBytes) {
    // The same steps, a failed element among them, element by element and as a whole document.
    auto steps = [](ZRN_XmlWriter& w) {
        ZRN_XmlElement e = Element(L"a", L"x & y");
        EXPECT_EQ(w.WriteStartElementNamespaced(e, &kN), ZRN_STATUS_OK);
        // Refused in the middle of the document. In whole-document mode too it must leave no trace
        // in the text collected so far.
        EXPECT_EQ(w.WriteElement(Element(L"bad name")), ZRN_STATUS_INVALID_PARAMETER);
        e = Element(L"b", L"\u00e9");
        e.AddAttribute(L"id", L"<1>");
        EXPECT_EQ(w.WriteElementNamespaced(e, &kM), ZRN_STATUS_OK);
        EXPECT_EQ(w.WriteEndElement(), ZRN_STATUS_OK);
    };
    const uint32_t prefixed = ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS;
    const std::string each = WriteBare(steps, prefixed);
    EXPECT_EQ(each, "<ns0:a xmlns:ns0=\"urn:n\">x &amp; y\r\n"
                    "   <ns1:b xmlns:ns1=\"urn:m\" id=\"&lt;1&gt;\">\xC3\xA9</ns1:b>\r\n"
                    "</ns0:a>\r\n");
    EXPECT_EQ(WriteBare(steps, prefixed | ZRN_XmlWriter::ZRN_OPTION_WHOLE_DOCUMENT), each);

    // Nothing reaches the buffer before End.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_WHOLE_DOCUMENT);
    ASSERT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML), ZRN_STATUS_OK);
    ASSERT_EQ(writer.WriteElement(Element(L"a", L"1")), ZRN_STATUS_OK);
    EXPECT_EQ(BufferBytes(buffer), "");
    ASSERT_EQ(writer.End(), ZRN_STATUS_OK);
    EXPECT_EQ(BufferBytes(buffer), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a>1</a>\r\n");

    // A buffer too small for the document fails End.
    ZRN_BufferRamFixed small(8);
    ZRN_XmlWriter tight;
    tight.SetOptions(ZRN_XmlWriter::ZRN_OPTION_WHOLE_DOCUMENT);
    ASSERT_EQ(tight.Begin(&small, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    // In this mode the write succeeds although the buffer could never hold the element. The lack
    // of room shows only at End, so a caller has to check that status.
    EXPECT_EQ(tight.WriteElement(Element(L"element", L"too long")), ZRN_STATUS_OK);
    EXPECT_EQ(tight.End(), ZRN_STATUS_FILE_END_OF_FILE);
}
