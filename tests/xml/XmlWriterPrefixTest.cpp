// Elements written with the prefixes of their namespaces instead of default declarations.
#include <gtest/gtest.h>
#include <string>
#include "XmlTestSupport.h"
#include "core/BufferRam.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

TEST(XmlWriterPrefixes, ElementsTakeTheirNamespacesPrefixDeclaredWhereItIsNotInScope) {
    const std::wstring n = L"urn:n", m = L"urn:m";
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS);
    ASSERT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER));
    ZRN_XmlElement e;
    e.Set(L"a", nullptr);
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteStartElementNamespaced(e, &n));
    e.Set(L"b", L"1");
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteElementNamespaced(e, &n));
    // An attribute of the element's own namespace takes the same prefix, declared once.
    std::wstring prefix;
    ASSERT_EQ(ZRN_STATUS_OK, writer.GetPrefix(m, prefix));
    e.Set(L"c", L"2");
    e.AddAttribute(prefix + L":id", L"7");
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteStartElementNamespaced(e, &m));
    e.Set(L"d", nullptr);
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteElementNamespaced(e, &m));
    ASSERT_EQ(ZRN_STATUS_OK, writer.WriteEndElement());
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
    ASSERT_EQ(ZRN_STATUS_OK, reader.ReadElement(read));
    ASSERT_EQ(ZRN_STATUS_OK, reader.ReadElement(read));
    EXPECT_TRUE(read.IsNamed(L"c", &m));
    EXPECT_NE(nullptr, read.FindAttribute(L"id", &m));
}
