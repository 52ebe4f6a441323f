// Elements written with the prefixes of their namespaces instead of default declarations.
#include <gtest/gtest.h>
#include <string>
#include "XmlTestSupport.h"
#include "core/BufferRam.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

// A writer of prefixed elements begun on a memory buffer, without a header.
class XmlWriterPrefixes : public ::testing::Test {
protected:
    // Begin runs here so that each test finds the writer already open on the buffer. A failed
    // ASSERT in SetUp makes gtest skip the test body, so no test writes to a writer that never
    // began.
    void SetUp() override {
        writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS);
        ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER));
    }
    // Declared before the writer, which is given its address, so the writer is destroyed first.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
};

TEST_F(XmlWriterPrefixes, ElementsTakeTheirNamespacesPrefixDeclaredWhereItIsNotInScope) {
    const std::wstring n = L"urn:n", m = L"urn:m";
    ZRN_XmlElement e;
    e.Set(L"a", nullptr);
    // The element a stays open, so ns0 is still in scope for b, which is written without a
    // declaration of its own.
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteStartElementNamespaced(e, &n));
    e.Set(L"b", L"1");
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteElementNamespaced(e, &n));
    // An attribute of the element's own namespace takes the same prefix, declared once.
    std::wstring prefix;
    // The prefix is asked for before c is written because the attribute's name has to hold it. As
    // ns0 is taken by the open element a, urn:m gets ns1, and c then uses the same one.
    ASSERT_EQ(ZRN_STATUS_OK, writer.GetPrefix(m, prefix));
    e.Set(L"c", L"2");
    e.AddAttribute(prefix + L":id", L"7");
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteStartElementNamespaced(e, &m));
    e.Set(L"d", nullptr);
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteElementNamespaced(e, &m));
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteEndElement());
    // The earlier declaration of ns1 ended with the first c, so this sibling has to declare it
    // again. Set also dropped the id attribute of that c, which is why the element object can be
    // reused.
    e.Set(L"c", nullptr);
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteElementNamespaced(e, &m));
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteEndElement());
    ASSERT_EQ(ZRN_STATUS_OK, writer.End());
    EXPECT_EQ("<ns0:a xmlns:ns0=\"urn:n\">\r\n"
              "   <ns0:b>1</ns0:b>\r\n"
              "   <ns1:c xmlns:ns1=\"urn:m\" ns1:id=\"7\">2\r\n"
              "      <ns1:d></ns1:d>\r\n"
              "   </ns1:c>\r\n"
              "   <ns1:c xmlns:ns1=\"urn:m\"></ns1:c>\r\n"
              "</ns0:a>\r\n",
              BufferBytes(buffer));

    // What is written reads back in the same namespaces.
    buffer.RewindRead();
    ZRN_XmlReader reader;
    ASSERT_EQ(ZRN_STATUS_OK, reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML));
    ZRN_XmlElement read;
    ASSERT_EQ(ZRN_STATUS_OK, reader.ReadElement(read));
    EXPECT_TRUE(read.IsNamed(L"a", &n));
    ASSERT_EQ(ZRN_STATUS_OK, reader.ReadElement(read));
    EXPECT_TRUE(read.IsNamed(L"b", &n));
    // An element with a value gives a start node and an end node, so this read takes the end of b
    // and the next one the start of c.
    ASSERT_EQ(ZRN_STATUS_OK, reader.ReadElement(read));
    ASSERT_EQ(ZRN_STATUS_OK, reader.ReadElement(read));
    EXPECT_TRUE(read.IsNamed(L"c", &m));
    // Found by local name and namespace, whatever prefix the document used.
    EXPECT_NE(nullptr, read.FindAttribute(L"id", &m));
}

TEST_F(XmlWriterPrefixes, ANamespaceKeepsItsPrefixWhetherGivenAsTheConstantOrAsACopy) {
    // Equal text at another address: Body and Fault take ns0 without a new declaration only if the
    // writer compares namespaces by content.
    const std::wstring copy = ZRN_NAMESPACE_SOAP12;
    const std::wstring other = L"urn:o";
    ZRN_XmlElement e;
    e.Set(L"Envelope", nullptr);
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteStartElementNamespaced(e, &ZRN_NAMESPACE_SOAP12));
    e.Set(L"Body", nullptr);
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteStartElementNamespaced(e, &copy));
    // A prefix asked for a name in a value is declared on the next start tag, where the
    // element's own prefix comes first.
    std::wstring prefix;
    ASSERT_EQ(ZRN_STATUS_OK, writer.GetPrefix(other, prefix));
    EXPECT_EQ(prefix, L"ns1");
    // XML itself binds this prefix, so asking for it adds no declaration to the next start tag.
    ASSERT_EQ(ZRN_STATUS_OK, writer.GetPrefix(ZRN_NAMESPACE_XML, prefix));
    EXPECT_EQ(prefix, L"xml");
    // To the writer the value is plain text; ns1 in it resolves because the element that carries
    // it declares ns1.
    e.Set(L"a", L"ns1:v");
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteElementNamespaced(e, &other));
    e.Set(L"Fault", nullptr);
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteElementNamespaced(e, &copy));
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteEndElement());
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteEndElement());
    ASSERT_EQ(ZRN_STATUS_OK, writer.End());
    EXPECT_EQ("<ns0:Envelope xmlns:ns0=\"http://www.w3.org/2003/05/soap-envelope\">\r\n"
              "   <ns0:Body>\r\n"
              "      <ns1:a xmlns:ns1=\"urn:o\">ns1:v</ns1:a>\r\n"
              "      <ns0:Fault></ns0:Fault>\r\n"
              "   </ns0:Body>\r\n"
              "</ns0:Envelope>\r\n",
              BufferBytes(buffer));
}
