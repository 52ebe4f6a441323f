/*
 * Checks the tables through which tokens turn XML element names into identifiers and back, then
 * uses tokens with a real reader and writer. The first test walks each configuration table against
 * a hand-kept row count and first name; the next ones cover aliases, qualified names and the XOP
 * include. A token's Read takes the next node from the reader and looks its name up in the token's
 * own table, so different tokens can take turns on one reader. Values that consume content, such
 * as ZRN_XmlBinaryInclude, get the token placed on their start element.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "XmlTestSupport.h"
#include "core/BufferRam.h"
#include "support/LogCapture.h"
#include "xml/NamespaceUris.h"
#include "xml/TokenAccessControl.h"
#include "xml/TokenCamera.h"
#include "xml/TokenCommunications.h"
#include "xml/TokenComponent.h"
#include "xml/TokenComponentHost.h"
#include "xml/TokenComponents.h"
#include "xml/TokenConfig.h"
#include "xml/TokenCorvane.h"
#include "xml/TokenDefaultPanel.h"
#include "xml/TokenDevice.h"
#include "xml/TokenDockBarState.h"
#include "xml/TokenDockState.h"
#include "xml/TokenFont.h"
#include "xml/TokenFontCharacter.h"
#include "xml/TokenFontCharacterCompressed.h"
#include "xml/TokenImage.h"
#include "xml/TokenImageBitmap.h"
#include "xml/TokenImageList.h"
#include "xml/TokenMainView.h"
#include "xml/TokenPanel.h"
#include "xml/TokenPanelManager.h"
#include "xml/TokenProperties.h"
#include "xml/TokenPropertiesBase.h"
#include "xml/TokenTimeZone.h"
#include "xml/TokenTimeZoneTable.h"
#include "xml/TokenTimeZones.h"
#include "xml/TokenUI.h"
#include "xml/TokenUser.h"
#include "xml/TokenUserPassword.h"
#include "xml/TokenUsers.h"
#include "xml/TokenVideo.h"
#include "xml/TokenVideoDisplay.h"
#include "xml/TokenVideoOverlay.h"
#include "xml/TokenVideoOverlayObject.h"
#include "xml/TokenVideoOverlayObjectImage.h"
#include "xml/TokenVideoOverlayObjectText.h"
#include "xml/TokenVideoOverlayObjectTextPan.h"
#include "xml/TokenVideoProfile.h"
#include "xml/TokenVideoStreaming.h"
#include "xml/TokenXmlBinaryInclude.h"
#include "xml/XmlBinaryInclude.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"
#include "xml/XsQName.h"

namespace {

// Holding the token through its base class lets tokens of many types share one vector. The
// unique_ptr makes a Table movable but not copyable.
struct Table {
    const char* name;
    std::unique_ptr<ZRN_Token> token;
    size_t rows;             // rows before the end row
    const wchar_t* first;    // name of the first row
};

template <class T>
Table Make(const char* name, size_t rows, const wchar_t* first) {
    // The row count and first name are typed in by hand and not taken from the token, so a change
    // to a table must be repeated in the list below.
    return Table{name, std::make_unique<T>(), rows, first};
}

// A token of the tables of the camera's configuration, for reading a sample.
class TokenInclude : public ZRN_Token {
public:
    const TokenTableEntry* GetTokenTable() const override {
        // Static, because the caller keeps using the returned pointer after the call. The row with
        // a null name and identifier -1 ends the table, and the name matches only in the XOP
        // namespace.
        static const TokenTableEntry table[] = {{L"Include", 0, &ZRN_NAMESPACE_XOP}, {nullptr, -1, nullptr}};
        return table;
    }
};

}  // namespace

TEST(XmlTokenTables, EveryConfigurationTableHasItsRowsAndTheEndRow) {
    std::vector<Table> tables;
    tables.push_back(Make<ZRN_TokenConfig>("Config", 5, L"zovconfiguration"));
    tables.push_back(Make<ZRN_TokenDevice>("Device", 4, L"device"));
    tables.push_back(Make<ZRN_TokenCorvane>("Corvane", 2, L"corvane"));
    tables.push_back(Make<ZRN_TokenCamera>("Camera", 2, L"camera"));
    tables.push_back(Make<ZRN_TokenPropertiesBase>("PropertiesBase", 2, L"id"));
    tables.push_back(Make<ZRN_TokenProperties>("Properties", 21, L"properties"));
    tables.push_back(Make<ZRN_TokenCommunications>("Communications", 38, L"communications"));
    tables.push_back(Make<ZRN_TokenVideo>("Video", 11, L"video"));
    tables.push_back(Make<ZRN_TokenVideoStreaming>("VideoStreaming", 15, L"encoder"));
    tables.push_back(Make<ZRN_TokenVideoProfile>("VideoProfile", 4, L"profile"));
    tables.push_back(Make<ZRN_TokenVideoDisplay>("VideoDisplay", 6, L"display"));
    tables.push_back(Make<ZRN_TokenVideoOverlay>("VideoOverlay", 6, L"overlay"));
    tables.push_back(Make<ZRN_TokenFont>("Font", 9, L"font"));
    tables.push_back(Make<ZRN_TokenFontCharacter>("FontCharacter", 8, L"character"));
    tables.push_back(Make<ZRN_TokenFontCharacterCompressed>("FontCharacterCompressed", 8, L"chr"));
    tables.push_back(Make<ZRN_TokenVideoOverlayObject>("VideoOverlayObject", 11, L"object"));
    tables.push_back(Make<ZRN_TokenVideoOverlayObjectText>("VideoOverlayObjectText", 8, L"text"));
    tables.push_back(Make<ZRN_TokenVideoOverlayObjectTextPan>("VideoOverlayObjectTextPan", 2, L"textpan"));
    tables.push_back(Make<ZRN_TokenVideoOverlayObjectImage>("VideoOverlayObjectImage", 4, L"image"));
    tables.push_back(Make<ZRN_TokenImageBitmap>("ImageBitmap", 2, L"bitmap"));
    tables.push_back(Make<ZRN_TokenImageList>("ImageList", 4, L"imagelist"));
    tables.push_back(Make<ZRN_TokenImage>("Image", 7, L"image"));
    tables.push_back(Make<ZRN_TokenAccessControl>("AccessControl", 5, L"accesscontrol"));
    tables.push_back(Make<ZRN_TokenUsers>("Users", 2, L"users"));
    tables.push_back(Make<ZRN_TokenUser>("User", 5, L"user"));
    tables.push_back(Make<ZRN_TokenUserPassword>("UserPassword", 3, L"password"));
    tables.push_back(Make<ZRN_TokenTimeZones>("TimeZones", 5, L"timezones"));
    tables.push_back(Make<ZRN_TokenTimeZoneTable>("TimeZoneTable", 2, L"tztable"));
    tables.push_back(Make<ZRN_TokenTimeZone>("TimeZone", 8, L"tz"));
    tables.push_back(Make<ZRN_TokenUI>("UI", 5, L"userinterface"));
    tables.push_back(Make<ZRN_TokenMainView>("MainView", 2, L"mainview"));
    tables.push_back(Make<ZRN_TokenPanelManager>("PanelManager", 2, L"panelmanager"));
    tables.push_back(Make<ZRN_TokenPanel>("Panel", 2, L"panel"));
    tables.push_back(Make<ZRN_TokenDefaultPanel>("DefaultPanel", 3, L"defaultpanel"));
    tables.push_back(Make<ZRN_TokenComponentHost>("ComponentHost", 5, L"componenthost"));
    tables.push_back(Make<ZRN_TokenComponents>("Components", 2, L"components"));
    tables.push_back(Make<ZRN_TokenComponent>("Component", 9, L"component"));
    tables.push_back(Make<ZRN_TokenDockState>("DockState", 4, L"dockstate"));
    tables.push_back(Make<ZRN_TokenDockBarState>("DockBarState", 16, L"dockbar"));
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        const TokenTableEntry* rows = t.token->GetTokenTable();
        size_t count = 0;
        // The null name is the sole stop for this loop, and count ends as the index of the end
        // row, which is checked afterwards.
        for (; rows[count].m_name; ++count) {
            EXPECT_EQ(rows[count].m_namespace, nullptr);  // elements in no namespace
            // Names are limited to the letters a to z: an upper-case letter, digit or hyphen in a
            // table fails here.
            for (const wchar_t* c = rows[count].m_name; *c; ++c) EXPECT_TRUE(*c >= L'a' && *c <= L'z');
        }
        EXPECT_EQ(count, t.rows);
        EXPECT_EQ(rows[count].m_id, -1);
        EXPECT_EQ(rows[count].m_namespace, nullptr);
        EXPECT_STREQ(rows[0].m_name, t.first);
        // Identifier 0 belongs to the first row. Later identifiers need not follow the order of
        // the rows, so no check here expects it.
        EXPECT_EQ(rows[0].m_id, 0);
        // Every identifier writes under its first row's name.
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(t.token->FindTableEntry(rows[i].m_id)->m_name, t.token->GetName(rows[i].m_id));
        }
    }
}

TEST(XmlTokenTables, AliasesAndIdentifiersOutOfRowOrder) {
    ZRN_TokenDockBarState bar;
    // Two spellings, "sizeohorz" and "sizehorz", read as identifier 12, but the token writes this
    // one.
    EXPECT_EQ(bar.SetIdentifier(12).GetElement().GetName(), L"sizehorz");
    ZRN_TokenConfig config;
    // These pairs pin identifiers to names directly, since a swap of two identifiers would pass
    // the count and first-row checks above.
    EXPECT_EQ(config.SetIdentifier(4).GetElement().GetName(), L"corvane");
    EXPECT_EQ(config.SetIdentifier(3).GetElement().GetName(), L"overlay");
    ZRN_TokenProperties properties;
    EXPECT_EQ(properties.SetIdentifier(8).GetElement().GetName(), L"communications");

    ZRN_BufferRam buffer;
    FillBuffer(buffer, "<dockbar><sizeohorz>1,2</sizeohorz><sizehorz/></dockbar><camera><lens/><properties/></camera>");
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
    ZRN_TokenDockBarState read;
    // The nodes are the dockbar start, the start and end of "sizeohorz", the empty "sizehorz"
    // once, and the dockbar end. The text 1,2 makes no step of its own.
    const int expectedBar[] = {0, 12, 12, 12, 0};
    for (int id : expectedBar) {
        ASSERT_EQ(read.Read(reader), ZRN_STATUS_OK);
        EXPECT_EQ(read.GetIdentifier(), id);
    }
    // A new token carries on at the point where the other left the reader, so the camera elements
    // are looked up in the camera's table.
    ZRN_TokenCamera camera;
    // An unknown name gives -1 while the read itself still succeeds, so callers must look at the
    // identifier as well as the status.
    const int expectedCamera[] = {0, -1, 1, 0};  // "lens" is not a camera element
    for (int id : expectedCamera) {
        ASSERT_EQ(camera.Read(reader), ZRN_STATUS_OK);
        EXPECT_EQ(camera.GetIdentifier(), id);
    }
}

TEST(XmlTokenTables, QualifiedNameValues) {
    const std::wstring n = L"urn:n";
    // The prefix is cut off on construction; the namespace comes from the second argument and not
    // from the prefix.
    ZRN_XsQName name(L"tt:Profile", n);
    EXPECT_EQ(name.GetLocalName(), L"Profile");
    EXPECT_EQ(name.GetNamespace(), n);
    ZRN_XsQName plain(L"Profile", L"");
    EXPECT_EQ(plain.GetLocalName(), L"Profile");
    EXPECT_FALSE(plain.HasNamespace());
    std::wstring text;
    // The prefix written is the one passed here. The "tt" the name was built from is not kept.
    name.Format(text, L"ns3");
    EXPECT_EQ(text, L"ns3:Profile");
    // Null and empty count as equal for a name without parts. Two checks further on, a null
    // namespace does not match a name that has one, so null is no wildcard.
    EXPECT_TRUE(ZRN_XsQName().IsEqual(nullptr, nullptr));
    EXPECT_TRUE(name.IsEqual(L"Profile", L"urn:n"));
    EXPECT_FALSE(name.IsEqual(L"Profile", nullptr));
    // The cut is made at the first colon only, so "a:b:c" leaves "b:c".
    name.SetLocalName(L"a:b:c");
    EXPECT_EQ(name.GetLocalName(), L"b:c");
    // Clears the namespace along with the local name, as the comparison with two empty texts
    // shows.
    name.Clear();
    EXPECT_TRUE(name.IsEqual(L"", L""));
}

TEST(XmlTokenTables, XopIncludeReadsItsReferenceAndConsumesItsContent) {
    LogCapture log;
    ZRN_BufferRam buffer;
    // The first include contains another element of its own name, so its end can't be found by
    // taking the next matching end tag; the nesting has to be followed.
    FillBuffer(buffer,
               "<r xmlns:x='http://www.w3.org/2004/08/xop/include'>"
               "<x:Include href='cid:part1'><x:Include>nested</x:Include><extra a='1'/></x:Include>"
               "<x:Include href='cid:part2'/><after/></r>");
    ZRN_XmlReader reader;
    ASSERT_EQ(reader.Begin(&buffer, 3), ZRN_STATUS_OK);
    TokenInclude token;
    ASSERT_EQ(token.Read(reader), ZRN_STATUS_OK);  // r
    ASSERT_EQ(token.Read(reader), ZRN_STATUS_OK);
    ASSERT_EQ(token.GetIdentifier(), 0);
    ZRN_XmlBinaryInclude first;
    // Called with the token on the start element. It takes everything up to the matching end, so
    // the next read of the token lands on the second include and not on "nested" or "extra".
    EXPECT_EQ(first.Read(reader, token), ZRN_STATUS_OK);
    EXPECT_EQ(first.GetHref(), L"cid:part1");
    ASSERT_EQ(token.Read(reader), ZRN_STATUS_OK);
    // An empty element has no end node to consume. If the read below looked for one, it would
    // swallow "after", which the last check on this reader expects to find.
    ASSERT_TRUE(token.IsEmptyElement());
    ZRN_XmlBinaryInclude second;
    EXPECT_EQ(second.Read(reader, token), ZRN_STATUS_OK);
    EXPECT_EQ(second.GetHref(), L"cid:part2");
    ASSERT_EQ(token.Read(reader), ZRN_STATUS_OK);
    EXPECT_EQ(DescribeNode(token.GetElement()), L"M:after");

    // Written for an empty reference it still carries "href".
    ZRN_BufferRam out;
    ZRN_XmlWriter writer;
    // Without the header the output is just the element, so the whole buffer can be compared with
    // one literal.
    ASSERT_EQ(writer.Begin(&out, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER), ZRN_STATUS_OK);
    TokenInclude include;
    // The include is written through this token, so it needs the writer and the identifier of its
    // start element before Write is called.
    include.SetWriter(&writer);
    include.SetIdentifier(0);
    ZRN_XmlBinaryInclude empty;
    EXPECT_EQ(empty.Write(writer, include), ZRN_STATUS_OK);
    ASSERT_EQ(writer.End(), ZRN_STATUS_OK);
    // The namespace declaration comes from the table row of identifier 0, which points to the XOP
    // namespace. The element is closed with an end tag although it has no content.
    EXPECT_EQ(BufferBytes(out), "<Include xmlns=\"http://www.w3.org/2004/08/xop/include\" href=\"\"></Include>\r\n");

    // The include token's own table names "href" in the include namespace.
    ZRN_TokenXmlBinaryInclude own;
    // Fatal, because the next check dereferences the entry.
    ASSERT_NE(own.FindTableEntry(0), nullptr);
    EXPECT_EQ(own.FindTableEntry(0)->m_namespace, &ZRN_NAMESPACE_XOP);
    EXPECT_STREQ(own.GetName(0), L"href");
}
