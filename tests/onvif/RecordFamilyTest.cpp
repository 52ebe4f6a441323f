// Service families: rows also read in a second namespace and written in the first; kind tables
// with a second element name of a kind and kinds without a class.
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include "onvif/RecordDescriptor.h"
#include "onvif/TestRecords.h"
#include "onvif/TestRecordsTables.h"
#include "RecordTestSupport.h"
#include "support/LogCapture.h"

using recordtest::ReadRecord;
using recordtest::WriteRecord;

namespace {

// The first address is the one that written records must carry; the second is accepted on reading
// and must not appear in the output.
const std::string kPtz = "http://www.onvif.org/ver20/ptz/wsdl";
const std::string kPtz10 = "http://www.onvif.org/ver10/ptz/wsdl";

// Binds the prefix p to the given namespace while Root stays in the default schema namespace, so
// one argument moves all p: children between services. The unprefixed level attribute belongs to
// no namespace and has to read as 7 whichever one is chosen.
std::string Halt(const std::string& ns, const std::string& content) {
    return "<Root xmlns=\"http://www.onvif.org/ver10/schema\" xmlns:p=\"" + ns + "\" level=\"7\">" + content + "</Root>";
}

TEST(RecordFamily, ChildrenReadInEitherNamespaceAndWrittenInTheFirst) {
    struct Case {
        const char* name;
        std::string xml;
        ZRN_Status status;
    } cases[] = {
        {"current namespace", Halt(kPtz, "<p:Profile>a</p:Profile><p:Zoom>true</p:Zoom>"), ZRN_STATUS_OK},
        {"older namespace", Halt(kPtz10, "<p:Profile>a</p:Profile><p:Zoom>true</p:Zoom>"), ZRN_STATUS_OK},
        {"older name", Halt(kPtz, "<p:OldProfile>a</p:OldProfile><p:Zoom>true</p:Zoom>"), ZRN_STATUS_OK},
        {"older name in the older namespace", Halt(kPtz10, "<p:OldProfile>a</p:OldProfile><p:Zoom>true</p:Zoom>"),
         ZRN_STATUS_OK},
        {"any other namespace", Halt("http://www.onvif.org/ver20/media/wsdl", "<p:Profile>a</p:Profile>"),
         ZRN_STATUS_FILE_INVALID_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        ZRN_TestHalt halt;
        ASSERT_EQ(c.status, ReadRecord(c.xml, halt));
        // A refused document must leave a trace in the log; its half-read record is not looked at.
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_FALSE(log.Texts().empty());
            continue;
        }
        EXPECT_EQ(L"a", halt.m_Profile);
        EXPECT_TRUE(halt.m_Zoom && halt.m_ZoomPresent);
        EXPECT_EQ(7, halt.m_level);
        std::string xml;
        ASSERT_EQ(ZRN_STATUS_OK, WriteRecord(halt, xml));
        // Only the value of the namespace declaration is searched for, because the prefix is the
        // writer's choice.
        EXPECT_NE(std::string::npos, xml.find("=\"" + kPtz + "\"")) << xml;
        EXPECT_EQ(std::string::npos, xml.find(kPtz10)) << xml;
        // The colon directly before the name asks for a prefixed element, and xmlns right after it
        // for a declaration on that same element.
        EXPECT_NE(std::string::npos, xml.find(":Profile xmlns")) << xml;
        EXPECT_EQ(std::string::npos, xml.find("OldProfile")) << xml;
        EXPECT_TRUE(std::regex_search(xml, std::regex("level=\"7\"")));
    }
}

TEST(RecordFamily, KindTableNumbersKindsAndAliases) {
    ZRN_TokenTestService token;
    // The alias HaltRequest does not raise the count: it has the number of Halt, 0.
    EXPECT_EQ(3, ZRN_TokenTestService::kKindCount);
    EXPECT_EQ(0, ZRN_TokenTestService::kHalt);
    EXPECT_EQ(1, ZRN_TokenTestService::kOther);
    EXPECT_EQ(2, ZRN_TokenTestService::kHaltResponse);
    EXPECT_EQ(&ZRN_TestHalt::s_descriptor, ZRN_TokenTestService::GetKind(0));
    // Null has two causes: kind 1 is a valid number without a class, while 3 and -1 lie just
    // outside the range 0 to 2.
    EXPECT_EQ(nullptr, ZRN_TokenTestService::GetKind(1));
    EXPECT_EQ(&ZRN_TestHaltResponse::s_descriptor, ZRN_TokenTestService::GetKind(2));
    EXPECT_EQ(nullptr, ZRN_TokenTestService::GetKind(3));
    EXPECT_EQ(nullptr, ZRN_TokenTestService::GetKind(-1));
    // Each name is read in both namespaces; the alias shares its kind and is never written.
    int rows = 0;
    for (const TokenTableEntry* row = token.GetTokenTable(); row->m_name; ++row, ++rows) {
        if (std::wstring(row->m_name) == L"HaltRequest") {
            EXPECT_EQ(0, row->m_id);
        }
    }
    // Three kinds and one alias make four names, each in two namespaces: 4 * 2 = 8 rows, without
    // the closing row whose name is null.
    EXPECT_EQ(8, rows);
    EXPECT_STREQ(L"Halt", token.GetName(0));
}

}  // namespace
