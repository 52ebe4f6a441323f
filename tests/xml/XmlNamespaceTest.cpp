#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "XmlTestSupport.h"
#include "core/BufferRam.h"
#include "support/LogCapture.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlElement.h"
#include "xml/XmlNamespace.h"
#include "xml/XmlPrefixHandler.h"
#include "xml/XmlReader.h"

namespace {

const std::wstring kN = L"urn:n";
const std::wstring kM = L"urn:m";
const std::wstring kEmptyUri;

// Reads a plain document (format 3) and keeps every node; the reader stays alive with the test so
// that the nodes' scopes stay valid.
struct ReadDocument {
    explicit ReadDocument(const std::string& text) {
        FillBuffer(buffer, text);
        status = reader.Begin(&buffer, 3);
        while (status == ZRN_STATUS_OK) {
            ZRN_XmlElement e;
            status = reader.ReadElement(e);
            if (status == ZRN_STATUS_OK) nodes.push_back(e);
        }
    }
    ZRN_BufferRam buffer;
    ZRN_XmlReader reader;
    std::vector<ZRN_XmlElement> nodes;
    ZRN_Status status;
};

}  // namespace

TEST(XmlNamespace, QualifiedNameSplitsAtTheFirstColon) {
    std::wstring local;
    XmlLocalPart(L"a:b:c", local);
    EXPECT_EQ(local, L"b:c");
    XmlLocalPart(L"plain", local);
    EXPECT_EQ(local, L"plain");

    ReadDocument doc("<a:b:c xmlns:a='urn:n'/>");
    ASSERT_EQ(doc.nodes.size(), 1u);
    std::wstring uri;
    EXPECT_EQ(doc.nodes[0].GetNamespaceUri(uri), ZRN_STATUS_OK);
    EXPECT_EQ(uri, kN);
    EXPECT_TRUE(doc.nodes[0].IsNamed(L"b:c", &kN));
}

TEST(XmlNamespace, DefaultNamespacesInheritAndAnEmptyDeclarationLeavesThem) {
    // The inner element declares an empty default: it and its content are in no namespace, as
    // the Namespaces in XML recommendation has it; its sibling stays in the inherited one.
    ReadDocument doc("<a xmlns='urn:n'><b xmlns=''><c/></b><d/></a>");
    ASSERT_EQ(doc.nodes.size(), 6u);
    const ZRN_XmlElement& a = doc.nodes[0];
    const ZRN_XmlElement& b = doc.nodes[1];
    const ZRN_XmlElement& c = doc.nodes[2];
    const ZRN_XmlElement& d = doc.nodes[4];
    EXPECT_TRUE(a.IsNamed(L"a", &kN));
    EXPECT_TRUE(b.IsNamed(L"b", &kEmptyUri));
    EXPECT_FALSE(b.IsNamed(L"b", &kN));
    EXPECT_TRUE(c.IsNamed(L"c", nullptr));
    EXPECT_FALSE(c.IsNamed(L"c", &kN));
    EXPECT_TRUE(d.IsNamed(L"d", &kN));
}

TEST(XmlNamespace, DeclarationsGoToTheNewestElementAndFailuresKeepTheFirst) {
    ZRN_XmlNamespace ns;
    ZRN_XmlNamespaceScope* scope = nullptr;
    LogCapture log;
    EXPECT_EQ(ns.GetOrCreateElementScope(scope), ZRN_STATUS_INVALID_CALL);  // nothing started
    EXPECT_EQ(ns.PopElement(), ZRN_STATUS_INVALID_CALL);
    ASSERT_EQ(ns.Reset(), ZRN_STATUS_OK);
    EXPECT_EQ(ns.Reset(), ZRN_STATUS_INVALID_CALL);  // one document per object
    EXPECT_EQ(ns.PopElement(), ZRN_STATUS_INVALID_CALL);  // no element open
    const ZRN_XmlNamespaceScope* root = ns.GetCurrentScope();
    ASSERT_NE(root, nullptr);

    ASSERT_EQ(ns.PushElement(), ZRN_STATUS_OK);
    EXPECT_EQ(ns.DeclareDefaultNamespace(kN), ZRN_STATUS_OK);
    EXPECT_EQ(ns.DeclareDefaultNamespace(kM), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(ns.DeclarePrefix(L"p", kN), ZRN_STATUS_OK);
    EXPECT_EQ(ns.DeclarePrefix(L"p", kM), ZRN_STATUS_INVALID_CALL);
    const ZRN_XmlNamespaceScope* outer = ns.GetElementScope();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetParent(), root);
    std::wstring uri;
    EXPECT_EQ(outer->GetUri(L"p", uri), ZRN_STATUS_OK);
    EXPECT_EQ(uri, kN);
    EXPECT_EQ(outer->GetDefaultNamespace(uri), ZRN_STATUS_OK);
    EXPECT_EQ(uri, kN);

    // The same default as the inherited one makes no scope: the element resolves in its parent's.
    ASSERT_EQ(ns.PushElement(), ZRN_STATUS_OK);
    EXPECT_EQ(ns.DeclareDefaultNamespace(kN), ZRN_STATUS_OK);
    EXPECT_EQ(ns.GetElementScope(), nullptr);
    EXPECT_EQ(ns.GetCurrentScope(), outer);
    EXPECT_EQ(ns.PopElement(), ZRN_STATUS_OK);
    EXPECT_EQ(ns.GetCurrentScope(), outer);
    EXPECT_EQ(ns.PopElement(), ZRN_STATUS_OK);
    EXPECT_EQ(ns.GetCurrentScope(), root);
    EXPECT_EQ(ns.PopElement(), ZRN_STATUS_INVALID_CALL);

    uri = L"unchanged";
    EXPECT_EQ(root->GetUri(L"p", uri), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(uri, L"unchanged");
    // Every refused call left its error line.
    EXPECT_GE(log.Count(L"ZRN_STATUS_INVALID_CALL at XmlNamespace"), 5u);
}

TEST(XmlNamespace, AttributesMatchByPrefixOrByTheirElementsNamespace) {
    ReadDocument doc("<e xmlns='urn:n' xmlns:q='urn:m' id='1' q:ref='2' xml:lang='en'/>");
    ASSERT_EQ(doc.nodes.size(), 1u);
    const ZRN_XmlElement& e = doc.nodes[0];
    struct Row {
        const wchar_t* local;
        const std::wstring* ns;
        const wchar_t* expected;  // null: not found
    } rows[] = {
        {L"id", &kN, L"1"},        // unprefixed: counts as the element's namespace
        {L"id", nullptr, L"1"},    // no namespace asked
        {L"id", &kM, nullptr},     // another namespace
        {L"ref", &kM, L"2"},
        {L"ref", &kN, nullptr},
        {L"lang", &ZRN_NAMESPACE_XML, L"en"},  // "xml" is bound without a declaration
        {L"missing", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        const std::wstring* value = e.FindAttribute(row.local, row.ns);
        if (row.expected) {
            ASSERT_NE(value, nullptr) << Narrow(row.local);
            EXPECT_EQ(*value, row.expected);
        } else {
            EXPECT_EQ(value, nullptr) << Narrow(row.local);
        }
    }
    ASSERT_NE(e.FindAttribute(L"q:ref"), nullptr);
    EXPECT_EQ(e.FindAttribute(L"ref"), nullptr);  // the exact-name form
}

TEST(XmlNamespace, ValuesAndUnboundPrefixes) {
    ReadDocument doc("<a xmlns='urn:n' xmlns:p='urn:n'><v>Foo</v><w>p:Foo</w><x:y>z:Foo</x:y></a>");
    ASSERT_EQ(doc.nodes.size(), 8u);
    const ZRN_XmlElement& v = doc.nodes[1];
    const ZRN_XmlElement& w = doc.nodes[3];
    const ZRN_XmlElement& unbound = doc.nodes[5];
    // The default namespace never applies to values.
    EXPECT_FALSE(v.IsValueNamed(L"Foo", &kN));
    EXPECT_TRUE(v.IsValueNamed(L"Foo", nullptr));
    EXPECT_TRUE(w.IsValueNamed(L"Foo", &kN));
    EXPECT_FALSE(w.IsValueNamed(L"Foo", &kM));
    // A name with an unbound prefix matches only a request without namespace.
    EXPECT_TRUE(unbound.IsNamed(L"y", nullptr));
    EXPECT_FALSE(unbound.IsNamed(L"y", &kN));
    EXPECT_TRUE(unbound.IsValueNamed(L"Foo", nullptr));
    std::wstring uri = L"unchanged";
    LogCapture log;
    EXPECT_EQ(unbound.GetNamespaceUri(uri), ZRN_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(uri, L"unchanged");
    std::wstring local;
    w.GetValueLocalName(local);
    EXPECT_EQ(local, L"Foo");
    EXPECT_EQ(w.GetValueNamespaceUri(uri), ZRN_STATUS_OK);
    EXPECT_EQ(uri, kN);
}

TEST(XmlNamespace, EndTagsMatchTheirStartTagsThroughTheirNamespaces) {
    // Two prefixes for one namespace: the end tag names the same element as the start tag.
    ReadDocument doc("<p:a xmlns:p='urn:n' xmlns:q='urn:n'><q:b/></q:a><r:a xmlns:r='urn:m'/>");
    ASSERT_EQ(doc.nodes.size(), 4u);
    EXPECT_TRUE(doc.nodes[2].IsSameName(doc.nodes[0]));
    EXPECT_FALSE(doc.nodes[3].IsSameName(doc.nodes[0]));
    // Scopes outlive their elements: the start tag still resolves after its element closed.
    EXPECT_TRUE(doc.nodes[0].IsNamed(L"a", &kN));
}

TEST(XmlNamespace, ElementEditing) {
    ZRN_XmlElement e;
    EXPECT_EQ(e.GetKind(), ZRN_XmlElement::ZRN_KIND_NONE);
    e.SetKind(ZRN_XmlElement::ZRN_KIND_START);
    e.Set(L"name", nullptr);
    EXPECT_EQ(e.GetKind(), ZRN_XmlElement::ZRN_KIND_START);  // Set keeps the kind
    EXPECT_TRUE(e.IsName(L"name"));
    EXPECT_TRUE(e.GetValue().empty());
    EXPECT_EQ(e.AddAttribute(L"a", L"1"), ZRN_STATUS_OK);
    LogCapture log;
    EXPECT_EQ(e.AddAttribute(L"a", L"2"), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(*e.FindAttribute(L"a"), L"1");
    EXPECT_EQ(e.SetAttribute(L"a", L"3"), ZRN_STATUS_OK);
    EXPECT_EQ(e.SetAttribute(L"b", L"4"), ZRN_STATUS_OK);
    ASSERT_EQ(e.GetAttributes().size(), 2u);
    EXPECT_EQ(e.GetAttributes()[0].second, L"3");
    EXPECT_EQ(e.GetAttributes()[1].first, L"b");

    e.SetAscii(L"ascii", "A\xE9" "B");
    EXPECT_EQ(e.GetValue(), L"A?B");
    EXPECT_TRUE(e.GetAttributes().empty());
    e.SetValue(L"x\u00E9");
    std::string narrow;
    e.GetValueAscii(narrow);
    EXPECT_EQ(narrow, "x?");
    EXPECT_TRUE(e.IsValue(L"x\u00E9"));

    e.Clear();
    EXPECT_EQ(e.GetKind(), ZRN_XmlElement::ZRN_KIND_NONE);
    EXPECT_TRUE(e.GetName().empty());
    // Without a scope every name resolves to no namespace.
    e.Set(L"p:x", nullptr);
    std::wstring uri = L"unchanged";
    EXPECT_EQ(e.GetNamespaceUri(uri), ZRN_STATUS_OK);
    EXPECT_TRUE(uri.empty());
}

TEST(XmlNamespace, PrefixHandlerNumbersNamespacesInOrderOfFirstUse) {
    ZRN_XmlPrefixHandler handler;
    std::wstring prefix;
    const wchar_t* uris[] = {L"urn:a", L"urn:b", L"urn:c"};
    const wchar_t* expected[] = {L"ns0", L"ns1", L"ns2"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(handler.GetPrefix(uris[i], prefix), ZRN_STATUS_OK);
        EXPECT_EQ(prefix, expected[i]);
    }
    ASSERT_EQ(handler.GetPrefix(L"urn:a", prefix), ZRN_STATUS_OK);
    EXPECT_EQ(prefix, L"ns0");
    ASSERT_EQ(handler.GetPrefix(ZRN_NAMESPACE_XML, prefix), ZRN_STATUS_OK);
    EXPECT_EQ(prefix, L"xml");
    ASSERT_EQ(handler.GetPrefix(L"urn:d", prefix), ZRN_STATUS_OK);
    EXPECT_EQ(prefix, L"ns3");
}
