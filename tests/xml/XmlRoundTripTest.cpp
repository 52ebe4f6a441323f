/*
 * Writes generated trees with the writer and checks the result in two ways: read back with the
 * reader and compared node by node, and passed to xmllint as an independent judge of
 * well-formedness. Generator builds a tree from a seed, WriteNode sends it through a token to the
 * writer, and ExpectNode walks the same tree while reading, so the tree is both the input and the
 * expected result. Equal seeds give equal trees as long as the order of the generator's draws
 * stays the same. A last document is written by hand to cover options, comments and prefixes
 * inside values.
 */
#include <gtest/gtest.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "XmlTestSupport.h"
#include "core/BufferRam.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"
#include "xml/NamespaceUris.h"
#include "xml/Token.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Nodes and tokens hold the addresses of these strings, so they have to outlive every tree; at
// namespace scope they do.
const std::wstring kOne = L"urn:example:one";
const std::wstring kTwo = L"urn:example:two";

// A tree as the tokens see it: a local name in a namespace, namespaced attributes, a text.
struct Node {
    std::wstring name;
    // Not owned; null means the element is written without a namespace.
    const std::wstring* ns = nullptr;
    std::vector<std::pair<std::wstring, std::wstring>> plainAttributes;
    std::vector<std::pair<std::wstring, std::wstring>> qualifiedAttributes;  // in kTwo
    // Stands before the first child in the document, the one place where the reader accepts text
    // in an element with children.
    std::wstring text;
    std::vector<std::unique_ptr<Node>> children;
};

// A small deterministic generator, so that every run checks the same trees.
class Generator {
public:
    explicit Generator(uint32_t seed) : m_state(seed) {}
    // Returns a value from 0 to n - 1; n must not be 0. The state wraps at 32 bits, and its low 8
    // bits are dropped because they repeat after short periods. Seed 1 gives the state 1015568748,
    // shifted 3967065, so Next(5) is 0 and the root is named "n0".
    uint32_t Next(uint32_t n) {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % n;
    }
    std::wstring Text() {
        // Pieces that need escaping or more than one byte in UTF-8. The literal "&amp;" has to
        // come back as these five characters, not as "&".
        static const std::wstring pieces[] = {L"plain", L"a<b", L"x & y", L"\"quoted\"", L"it's", L"gt>",
                                              L"\u00E9t\u00E9", L"\u20AC 5", L"\U0001F600", L"tab\there",
                                              std::wstring(1, L'\x11'), L"&amp;", L"]]>", L"--"};
        std::wstring text;
        // From 0 to 3 pieces, so empty texts and empty attribute values occur too.
        uint32_t parts = Next(4);
        for (uint32_t i = 0; i < parts; ++i) {
            if (i) text += L" ";
            text += pieces[Next(sizeof(pieces) / sizeof(pieces[0]))];
        }
        return text;
    }
    // Depth 0 gives a leaf; otherwise up to three children are built with depth - 1, which ends
    // the recursion.
    std::unique_ptr<Node> Tree(int depth) {
        auto node = std::make_unique<Node>();
        node->name = L"n" + std::to_wstring(Next(5));
        uint32_t which = Next(3);
        node->ns = which == 0 ? nullptr : which == 1 ? &kOne : &kTwo;
        // The index in the name keeps attributes of one element distinct, as the reader refuses a
        // repeated name. The count is drawn once, before the loop.
        for (uint32_t i = 0, n = Next(3); i < n; ++i) node->plainAttributes.emplace_back(L"a" + std::to_wstring(i), Text());
        for (uint32_t i = 0, n = Next(2); i < n; ++i) node->qualifiedAttributes.emplace_back(L"q" + std::to_wstring(i), Text());
        if (depth > 0) {
            for (uint32_t i = 0, n = Next(4); i < n; ++i) node->children.push_back(Tree(depth - 1));
        }
        // Drawn after the children; moving this line would change the tree that each seed stands
        // for.
        node->text = Text();
        return node;
    }

private:
    uint32_t m_state;
};

// Tokens that name elements freely.
class TokenFree : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override {
        // The table consists of one entry without a name, so it ties the token to no fixed set of
        // names.
        static const TokenTableEntry table[] = {{nullptr, -1, nullptr}};
        return table;
    }
};

// Writes a subtree depth first. Each call has its own token, so the name is still there for the
// end tag after the children were written.
ZRN_Status WriteNode(ZRN_XmlWriter& writer, const Node& node) {
    TokenFree token;
    token.SetWriter(&writer);
    token.SetName(node.name.c_str());
    token.SetNamespace(node.ns);
    token.GetElement().SetValue(node.text);
    for (const auto& a : node.plainAttributes) token.SetAttribute(a.first.c_str(), nullptr, a.second);
    for (const auto& a : node.qualifiedAttributes) token.SetAttribute(a.first.c_str(), &kTwo, a.second);
    if (node.children.empty()) return token.Write(writer);
    ZRN_Status status = token.WriteStart(writer);
    for (const auto& child : node.children) {
        // After the first failure the remaining children and the end tag are left out, and that
        // first status is returned.
        if (status == ZRN_STATUS_OK) status = WriteNode(writer, *child);
    }
    if (status == ZRN_STATUS_OK) status = token.WriteEnd(writer);
    return status;
}

// Reads one node's subtree and compares it with the tree it was written from.
void ExpectNode(ZRN_XmlReader& reader, const Node& node) {
    ZRN_XmlElement e;
    ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
    ASSERT_EQ(e.GetKind(), ZRN_XmlElement::ZRN_KIND_START);
    // An element written without a namespace is matched by its local name alone.
    ASSERT_TRUE(e.IsNamed(node.name.c_str(), node.ns)) << Narrow(DescribeNode(e));
    // Leading and trailing white space of a text is not kept by the document format.
    std::wstring text = node.text;
    // For an empty or blank text the search returns npos and everything is erased; in the next
    // line npos + 1 wraps to 0, which is harmless on an empty string.
    text.erase(0, text.find_first_not_of(L" \t\r\n"));
    text.erase(text.find_last_not_of(L" \t\r\n") + 1);
    EXPECT_EQ(e.GetValue(), text);
    for (const auto& a : node.plainAttributes) {
        const std::wstring* value = e.FindAttribute(a.first.c_str());
        ASSERT_NE(value, nullptr);
        // Unlike the element's text, attribute values are compared without trimming.
        EXPECT_EQ(*value, a.second);
    }
    for (const auto& a : node.qualifiedAttributes) {
        // Looked up by namespace and local name, because the prefix is the writer's choice.
        const std::wstring* value = e.FindAttribute(a.first.c_str(), &kTwo);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, a.second);
    }
    for (const auto& child : node.children) ExpectNode(reader, *child);
    ASSERT_EQ(reader.ReadElement(e), ZRN_STATUS_OK);
    EXPECT_EQ(e.GetKind(), ZRN_XmlElement::ZRN_KIND_END);
}

void WriteTree(ZRN_BufferRam& buffer, int32_t format, const Node& tree) {
    ZRN_XmlWriter writer;
    ASSERT_EQ(writer.Begin(&buffer, format), ZRN_STATUS_OK);
    ASSERT_EQ(WriteNode(writer, tree), ZRN_STATUS_OK);
    ASSERT_EQ(writer.End(), ZRN_STATUS_OK);
}

}  // namespace

TEST(XmlRoundTrip, WriterToReaderReproducesTheTree) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        Generator generator(seed);
        std::unique_ptr<Node> tree = generator.Tree(4);
        for (int32_t format : {0, 4}) {
            ZRN_BufferRam buffer;
            WriteTree(buffer, format, *tree);
            ZRN_XmlReader reader;
            // Format 0 is recognised by its header, while what the writer makes with 4 is read as
            // plain XML by forcing 3.
            ASSERT_EQ(reader.Begin(&buffer, format == 0 ? 0 : 3), ZRN_STATUS_OK);
            ExpectNode(reader, *tree);
            EXPECT_EQ(reader.End(), ZRN_STATUS_OK);
        }
    }
}

// xmllint, an independent parser, accepts every document the writer produces. The one text the
// internal format cannot carry in XML, the character 17 (written "&nbsp;"), is left out here.
TEST(XmlWellFormedPeer, XmllintAcceptsWhatTheWriterProduces) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    int files = 0;
    auto check = [&](ZRN_BufferRam& buffer) {
        // The running number gives each document its own file.
        std::wstring path = folder.File(("doc" + std::to_string(files++) + ".xml").c_str());
        TempFolder::WriteAll(path, BufferBytes(buffer));
        CommandOutput lint;
        ASSERT_TRUE(lint.Run({"xmllint", "--noout", ZRN_WideToUtf8(path)}, 20));
        EXPECT_EQ(lint.exitCode, 0) << lint.text << "\n" << BufferBytes(buffer);
        // A warning can come with exit code 0, so the output has to be empty as well; "--noout"
        // keeps xmllint from printing the document itself.
        EXPECT_EQ(lint.text, "");
    };
    for (uint32_t seed = 100; seed < 115; ++seed) {
        Generator generator(seed);
        std::unique_ptr<Node> tree = generator.Tree(3);
        // Keep the character 17 out.
        std::vector<Node*> pending = {tree.get()};
        while (!pending.empty()) {
            Node* node = pending.back();
            pending.pop_back();
            auto scrub = [](std::wstring& s) { for (wchar_t& c : s) if (c == L'\x11') c = L'_'; };
            scrub(node->text);
            for (auto& a : node->plainAttributes) scrub(a.second);
            for (auto& a : node->qualifiedAttributes) scrub(a.second);
            for (auto& child : node->children) pending.push_back(child.get());
        }
        for (int32_t format : {0, 3, 4}) {
            ZRN_BufferRam buffer;
            WriteTree(buffer, format, *tree);
            check(buffer);
        }
    }

    // A message of the shape the SOAP layer writes: namespaced elements, prefixed attributes and
    // qualified-name values, xml:lang, self-closed empty elements and a comment.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    // Set before Begin; it makes an element without content, such as "Header" below, a single tag.
    writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_SELF_CLOSE_EMPTY);
    ASSERT_EQ(writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    TokenFree token;
    token.SetWriter(&writer);
    token.SetName(L"Envelope");
    token.SetNamespace(&ZRN_NAMESPACE_SOAP12);
    ASSERT_EQ(token.WriteStart(writer), ZRN_STATUS_OK);
    // Only the name changes; the namespace set for "Envelope" stays in the token.
    token.SetName(L"Header");
    ASSERT_EQ(token.Write(writer), ZRN_STATUS_OK);
    token.SetName(L"Body");
    ASSERT_EQ(token.WriteStart(writer), ZRN_STATUS_OK);
    token.SetName(L"Text");
    token.GetElement().SetValue(L"hello");
    ASSERT_EQ(token.SetAttribute(L"lang", &ZRN_NAMESPACE_XML, L"en"), ZRN_STATUS_OK);
    ASSERT_EQ(token.SetAttribute(L"mustUnderstand", &ZRN_NAMESPACE_WSA200508, L"true"), ZRN_STATUS_OK);
    ASSERT_EQ(token.Write(writer), ZRN_STATUS_OK);
    std::wstring prefix;
    // The prefix is chosen by the writer and has to be asked for while "Envelope" is open, since a
    // prefix inside a text is not a name the writer could fill in.
    ASSERT_EQ(writer.GetPrefix(ZRN_NAMESPACE_SOAP12, prefix), ZRN_STATUS_OK);
    token.SetName(L"Value");
    token.GetElement().SetValue(prefix + L":Sender");
    ASSERT_EQ(token.Write(writer), ZRN_STATUS_OK);
    ZRN_XmlElement comment;
    comment.SetKind(ZRN_XmlElement::ZRN_KIND_COMMENT);
    comment.SetValue(L" end of body ");
    ASSERT_EQ(writer.WriteElement(comment), ZRN_STATUS_OK);
    // The token is still named "Value" here, so these two calls have to close the innermost open
    // elements, "Body" and then "Envelope", for xmllint to accept the result.
    ASSERT_EQ(token.WriteEnd(writer), ZRN_STATUS_OK);
    ASSERT_EQ(token.WriteEnd(writer), ZRN_STATUS_OK);
    ASSERT_EQ(writer.End(), ZRN_STATUS_OK);
    check(buffer);
}
