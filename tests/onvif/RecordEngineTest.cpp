// The record engine on the test description: reading and writing every value kind, present flags,
// unknown children, bases, nesting.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include "onvif/RecordCatalogue.h"
#include "onvif/RecordDescriptor.h"
#include "onvif/RecordEngine.h"
#include "onvif/TestRecords.h"
#include "onvif/TestRecordsTables.h"
#include "RecordTestSupport.h"
#include "support/LogCapture.h"
#include "xml/XmlBinaryInclude.h"

using recordtest::Doc;
using recordtest::ReadRecord;
using recordtest::WriteRecord;

namespace {

// The written text with the element prefixes the writer chose ("ns0:" ...) taken out.
std::string Plain(const std::string& text) {
    // Group 1 keeps the "<" or "</", so "</ns0:Text>" becomes "</Text>". Prefixes of attributes
    // and of xmlns declarations follow no "<" and therefore stay in the text.
    static const std::regex prefix("(</?)ns[0-9]+:");
    return std::regex_replace(text, prefix, "$1");
}

// Searches the text after Plain, so an expected part must name its elements without a prefix.
bool Has(const std::string& text, const std::string& part) {
    return Plain(text).find(part) != std::string::npos;
}

// One engine case: a record, what is read into it (after an optional set-up), the status, and
// what the record and its written form then hold.
struct EngineCase {
    // Goes into the trace, so a failed expectation inside a shared helper such as Written still
    // tells which row it belongs to.
    const char* name;
    // Gives a new record at each call, owned by the caller. The table is static and must not hold
    // records itself, or one run would see what another left.
    std::function<ZRN_Record*()> create;
    // May be null. Runs before the read, which lets a row show what reading resets, keeps or
    // appends to.
    std::function<void(ZRN_Record&)> setUp;
    // Empty means that nothing is read; the status is then not compared and the check works on the
    // record as set up.
    std::string xml;
    // Concerns the read only. The status expected of a write is passed to Written by the check.
    ZRN_Status status;
    // May be null. It also runs after a refused read, to look at what was stored before the
    // refusal.
    std::function<void(ZRN_Record&)> check;
};

template <class T>
std::function<ZRN_Record*()> Make() {
    return [] { return new T; };
}

// The cast is not checked at run time, so T must be the class given to Make in the same row. T has
// to be spelled out because it cannot be deduced from a lambda.
template <class T>
std::function<void(ZRN_Record&)> Check(std::function<void(T&)> check) {
    return [check](ZRN_Record& record) { check(static_cast<T&>(record)); };
}

// Hands back the text even when the write fails, so a check can look at what was written up to the
// failure.
std::string Written(ZRN_Record& record, ZRN_Status expected = ZRN_STATUS_OK) {
    std::string xml;
    EXPECT_EQ(expected, WriteRecord(record, xml));
    return xml;
}

// Builds a chain, not siblings: Nested(2) gives Node 0 holding its Depth and then Node 1. The root
// that Doc puts around it is one more level, so Nested(63) makes 64 records.
std::string Nested(int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<Node><Depth>" + std::to_string(i) + "</Depth>";
        // End tags are gathered apart and appended after all the start tags, which keeps every
        // Node open around the next one.
        close += "</Node>";
    }
    return Doc(open + close);
}

const std::vector<EngineCase>& Cases() {
    static const std::vector<EngineCase> cases = {
        {"present flags are cleared by Read and obeyed by Write", Make<ZRN_TestValues>(), nullptr,
         Doc("<Text>a</Text><Count>1</Count><Ratio>2.5</Ratio><Flag>true</Flag><Span>PT1S</Span>"), ZRN_STATUS_OK,
         Check<ZRN_TestValues>([](ZRN_TestValues& v) {
             // The document has no Number. The flag is set in a new record, as the next case
             // shows, so it is the read that cleared it.
             EXPECT_FALSE(v.m_NumberPresent);
             EXPECT_TRUE(v.m_RatioPresent);
             EXPECT_FALSE(v.m_ModePresent);
             EXPECT_FALSE(v.m_WhenPresent);
             EXPECT_FALSE(v.m_KindPresent);
             EXPECT_FALSE(v.m_labelPresent);
             const std::string xml = Written(v);
             EXPECT_TRUE(Has(xml, "<Ratio>2.500000</Ratio>")) << xml;
             // The bare word would also match "Numbers", so this shows as well that an empty list
             // writes no element.
             EXPECT_FALSE(Has(xml, "Number")) << xml;
             EXPECT_FALSE(Has(xml, "Mode")) << xml;
             EXPECT_FALSE(Has(xml, "label=")) << xml;
             // Members that are not optional are written although the document lacked them.
             EXPECT_TRUE(Has(xml, "<Key></Key>")) << xml;
             EXPECT_TRUE(Has(xml, " id=\"0\"")) << xml;
         })},
        {"a new record writes its optional members while their flags are set", Make<ZRN_TestValues>(),
         [](ZRN_Record& r) { static_cast<ZRN_TestValues&>(r).m_When.SetDate(2024, 2, 29); }, "", ZRN_STATUS_OK,
         Check<ZRN_TestValues>([](ZRN_TestValues& v) {
             // The set-up gave only the date. The flag of m_When is still set, so the member will
             // be written and needs its value by now.
             v.m_When.SetTime(12, 30, 0, 0);
             const std::string xml = Written(v);
             EXPECT_TRUE(Has(xml, "<Number>0</Number>")) << xml;
             EXPECT_TRUE(Has(xml, "<Mode>?\?\?</Mode>")) << xml;
             EXPECT_TRUE(Has(xml, "<When>2024-02-29T12:30:00Z</When>")) << xml;
             EXPECT_TRUE(Has(xml, "<Span>PT0S</Span>")) << xml;
             EXPECT_TRUE(Has(xml, " label=\"\"")) << xml;
             EXPECT_FALSE(Has(xml, "Words")) << xml;
         })},
        {"values of every kind", Make<ZRN_TestValues>(), nullptr,
         Doc("<Text>x &amp; y</Text><Count>0x1F</Count><Number>4000000000</Number><Flag>1</Flag>"
             "<Mode>ON</Mode><Span>PT1M30S</Span><When>2021-05-06T07:08:09.250Z</When><Kind>x:Thing</Kind>"
             "<Words>a</Words><Words>b</Words><Numbers>010</Numbers><Numbers>seven</Numbers>"
             "<Modes>OFF</Modes><Modes>off</Modes><Tags> one  two </Tags><Types>x:A y:B</Types>"
             "<Note xml:lang=\"en\" level=\"3\">hello</Note><Key>s3cret</Key>",
             "xmlns:x=\"urn:x\" xmlns:y=\"urn:y\" id=\"-12\" label=\"L\" on=\"TRUE\" scale=\"1.5\" ref=\"x:R\" "
             "items=\"p  q\" serial=\"0x10\" xmime:contentType=\"image/jpeg\" "
             "xmlns:xmime=\"http://www.w3.org/2005/05/xmlmime\""),
         ZRN_STATUS_OK, Check<ZRN_TestValues>([](ZRN_TestValues& v) {
             EXPECT_EQ(L"x & y", v.m_Text);
             // The 0x prefix selects base 16: 1 * 16 + 15 = 31. The write below gives it back in
             // decimal.
             EXPECT_EQ(31, v.m_Count);
             // Above 2147483647, the largest signed 32-bit value, so it shows that this member is
             // read as unsigned.
             EXPECT_EQ(4000000000u, v.m_Number);
             EXPECT_TRUE(v.m_Flag);
             EXPECT_EQ(1, v.m_Mode);
             EXPECT_EQ(1, v.m_Span.m_minutes);
             EXPECT_EQ(30, v.m_Span.m_seconds);
             EXPECT_EQ(250, v.m_When.m_millisecond);
             EXPECT_EQ(L"Thing", v.m_Kind.GetLocalName());
             // The prefix x is resolved through the declaration on the root element; the record
             // keeps the namespace, not the prefix.
             EXPECT_EQ(L"urn:x", v.m_Kind.GetNamespace());
             EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), v.m_Words);
             // A leading zero does not mean octal, so "010" is 10. "seven" is no number but still
             // takes its place in the list as 0.
             EXPECT_EQ((std::vector<int32_t>{10, 0}), v.m_Numbers);
             // Names are matched with their case: "off" is not "OFF" and is stored as -1, which
             // the write below turns into question marks.
             EXPECT_EQ((std::vector<int32_t>{1, -1}), v.m_Modes);
             // Runs of blanks separate the items, and blanks at either end add no empty item.
             EXPECT_EQ((std::deque<std::wstring>{L"one", L"two"}), v.m_Tags);
             // Stops this check if the size is wrong, because the lines below index the second
             // item.
             ASSERT_EQ(2u, v.m_Types.size());
             EXPECT_EQ(L"urn:y", v.m_Types[1].GetNamespace());
             EXPECT_EQ(L"B", v.m_Types[1].GetLocalName());
             EXPECT_EQ(L"hello", v.m_Note);
             EXPECT_EQ(L"en", v.m_NoteLang);
             EXPECT_EQ(3, v.m_NoteLevel);
             EXPECT_EQ(-12, v.m_id);
             // An attribute accepts "TRUE" as true, while the next case shows that an element's
             // text "TRUE" reads as false.
             EXPECT_TRUE(v.m_on && v.m_onPresent);
             EXPECT_FLOAT_EQ(1.5f, v.m_scale);
             EXPECT_EQ(L"urn:x", v.m_ref.GetNamespace());
             EXPECT_EQ((std::deque<std::wstring>{L"p", L"q"}), v.m_items);
             EXPECT_EQ(16u, v.m_serial);
             EXPECT_EQ(L"image/jpeg", v.m_contentType);
             const std::string xml = Written(v);
             EXPECT_TRUE(Has(xml, "<Count>31</Count>")) << xml;
             EXPECT_TRUE(Has(xml, "<Flag>true</Flag>")) << xml;
             EXPECT_TRUE(Has(xml, "<Modes>?\?\?</Modes>")) << xml;
             EXPECT_TRUE(Has(xml, "<Tags>one two</Tags>")) << xml;
             EXPECT_TRUE(Has(xml, "xml:lang=\"en\" level=\"3\">hello</Note>")) << xml;
             EXPECT_TRUE(Has(xml, " on=\"true\"")) << xml;
             EXPECT_TRUE(Has(xml, " items=\"p q\"")) << xml;
             // Starts at the colon because the writer chooses the prefix, and Plain leaves
             // attribute prefixes in place.
             EXPECT_TRUE(Has(xml, ":contentType=\"image/jpeg\"")) << xml;
             EXPECT_TRUE(Has(xml, "<When>2021-05-06T07:08:09.250Z</When>")) << xml;
         })},
        {"texts that are no number or no true read as 0 and false", Make<ZRN_TestValues>(), nullptr,
         Doc("<Count>seven</Count><Flag>TRUE</Flag><Mode>on</Mode>", "id=\"010\" on=\"1\""), ZRN_STATUS_OK,
         Check<ZRN_TestValues>([](ZRN_TestValues& v) {
             EXPECT_EQ(0, v.m_Count);
             EXPECT_FALSE(v.m_Flag);
             EXPECT_EQ(-1, v.m_Mode);
             EXPECT_EQ(10, v.m_id);
             EXPECT_TRUE(v.m_on);
         })},
        {"an empty tag reads its attributes; a missing attribute resets its member", Make<ZRN_TestValues>(),
         [](ZRN_Record& r) {
             auto& v = static_cast<ZRN_TestValues&>(r);
             v.m_id = 3;
             v.m_label = L"old";
             v.m_items = {L"a"};
             // Set to show the difference between the two kinds: a missing element leaves its
             // member alone, a missing attribute resets it.
             v.m_Text = L"kept";
         },
         Doc("", "scale=\"2\""), ZRN_STATUS_OK, Check<ZRN_TestValues>([](ZRN_TestValues& v) {
             EXPECT_EQ(0, v.m_id);
             EXPECT_TRUE(v.m_label.empty());
             EXPECT_FALSE(v.m_labelPresent);
             EXPECT_TRUE(v.m_items.empty());
             EXPECT_FLOAT_EQ(2.0f, v.m_scale);
             EXPECT_EQ(L"kept", v.m_Text);
         })},
        {"a required number that is missing or no number reads as no number", Make<ZRN_TestPoint>(), nullptr,
         Doc("", "x=\"1.5e1x\""), ZRN_STATUS_OK, Check<ZRN_TestPoint>([](ZRN_TestPoint& p) {
             // The trailing "x" spoils the whole text, so the valid start 1.5e1 is not used.
             // Integers differ: "12abc" reads as 12.
             EXPECT_TRUE(std::isnan(p.m_x));
             EXPECT_TRUE(std::isnan(p.m_y));
         })},
        {"a number with blanks around it, a sign and an exponent, and the schema's words", Make<ZRN_TestPoint>(),
         nullptr, Doc("", "x=\" +1.5e1 \" y=\"-INF\""), ZRN_STATUS_OK, Check<ZRN_TestPoint>([](ZRN_TestPoint& p) {
             EXPECT_FLOAT_EQ(15.0f, p.m_x);
             EXPECT_TRUE(std::isinf(p.m_y) && p.m_y < 0);
         })},
        {"a refusing class refuses an unknown child, also an empty one", Make<ZRN_TestHolder>(), nullptr,
         Doc("<Tag Name=\"a\"/><Stray/>"), ZRN_STATUS_FILE_INVALID_FORMAT,
         Check<ZRN_TestHolder>([](ZRN_TestHolder& h) { EXPECT_TRUE(h.m_Tag); })},
        {"the right name in another namespace is unknown", Make<ZRN_TestHolder>(), nullptr,
         Doc("<o:Tag xmlns:o=\"urn:other\"/>"), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a row without a member is unknown", Make<ZRN_TestHolder>(), nullptr, Doc("<Reserved/>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a child bearing an attribute's name is unknown", Make<ZRN_TestValues>(), nullptr, Doc("<id>5</id>"),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"an attributes-only class refuses any child", Make<ZRN_TestPoint>(), nullptr, Doc("<x>1</x>", "x=\"1\""),
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a skipping class passes over an unknown child whatever it holds", Make<ZRN_TestPtz>(), nullptr,
         Doc("<Vendor><Vendor><Deep a=\"1\">t</Deep></Vendor><Moving>true</Moving></Vendor><!-- note -->"
             "<Moving>true</Moving><Other/>"),
         ZRN_STATUS_OK, Check<ZRN_TestPtz>([](ZRN_TestPtz& p) { EXPECT_TRUE(p.m_Moving); })},
        {"an extension class skips every child and writes one empty element", Make<ZRN_TestExtension>(), nullptr,
         Doc("<Any><More/></Any><Other/>"), ZRN_STATUS_OK, Check<ZRN_TestExtension>([](ZRN_TestExtension& e) {
             const std::string xml = Written(e);
             EXPECT_FALSE(Has(xml, "Any")) << xml;
             // The quote closes the last attribute or declaration of the start tag, and the end
             // tag follows at once, so nothing stands between them.
             EXPECT_TRUE(Has(xml, "\"></Root>")) << xml;
         })},
        {"a second record replaces the first, lists append", Make<ZRN_TestHolder>(),
         [](ZRN_Record& r) { static_cast<ZRN_TestHolder&>(r).m_Points.Add()->m_x = 9.0f; },
         Doc("<Point x=\"1\" y=\"1\"/><Points x=\"1\"/><Point x=\"2\" y=\"2\" space=\"s\"/><Points x=\"2\"/>"
             "<Include href=\"cid:part\" xmlns=\"http://www.w3.org/2004/08/xop/include\"/>"),
         ZRN_STATUS_OK, Check<ZRN_TestHolder>([](ZRN_TestHolder& h) {
             ASSERT_TRUE(h.m_Point);
             // 2 comes from the second Point element; the value 1 of the first is gone.
             EXPECT_FLOAT_EQ(2.0f, h.m_Point->m_x);
             EXPECT_TRUE(h.m_Point->m_spacePresent);
             // One item from the set-up and two from the document: reading does not clear a list,
             // so the old item keeps index 0.
             ASSERT_EQ(3u, h.m_Points.size());
             EXPECT_FLOAT_EQ(9.0f, h.m_Points[0]->m_x);
             EXPECT_FLOAT_EQ(2.0f, h.m_Points[2]->m_x);
             EXPECT_FALSE(h.m_Points[2]->m_spacePresent);
             ASSERT_TRUE(h.m_Include);
             EXPECT_EQ(L"cid:part", h.m_Include->GetHref());
             const std::string xml = Written(h);
             EXPECT_TRUE(Has(xml, "<Point x=\"2.000000\" y=\"2.000000\" space=\"s\"")) << xml;
             // The ns1 in the declaration is not stripped by Plain, so this also fixes the prefix
             // the writer picks for the namespace of Include.
             EXPECT_TRUE(Has(xml, "<Include xmlns:ns1=\"http://www.w3.org/2004/08/xop/include\" href=\"cid:part\"")) << xml;
             EXPECT_FALSE(Has(xml, "Tag")) << xml;
         })},
        {"a base and a derived class: the base's rows handled by the derived one", Make<ZRN_TestDerived>(), nullptr,
         Doc("<Name>n</Name><UseCount>2</UseCount><Source>s</Source><Bounds x=\"1\" y=\"2\"/>",
             "token=\"t1\" fixed=\"true\""),
         ZRN_STATUS_OK, Check<ZRN_TestDerived>([](ZRN_TestDerived& d) {
             EXPECT_EQ(L"t1", d.m_token);
             EXPECT_EQ(L"n", d.m_Name);
             EXPECT_EQ(2, d.m_UseCount);
             EXPECT_EQ(L"s", d.m_Source);
             EXPECT_TRUE(d.m_fixed);
             const std::string xml = Written(d);
             EXPECT_TRUE(Has(xml, " token=\"t1\" fixed=\"true\">")) << xml;
             // The positions must rise in the order Name, UseCount, Source, Bounds, since the
             // place of each element in the written form matters.
             EXPECT_LT(xml.find("Name"), xml.find("UseCount"));
             EXPECT_LT(xml.find("UseCount"), xml.find("Source"));
             EXPECT_LT(xml.find("Source"), xml.find("Bounds"));
         })},
        {"an unset date-time fails the write with 201 after the elements before it", Make<ZRN_TestRange>(),
         [](ZRN_Record& r) { static_cast<ZRN_TestRange&>(r).m_Label = L"cert"; }, "", ZRN_STATUS_OK,
         Check<ZRN_TestRange>([](ZRN_TestRange& range) {
             // m_From was never given a value, so the write stops there; Label comes earlier and
             // is already in the text.
             const std::string xml = Written(range, ZRN_STATUS_INVALID_CALL);
             EXPECT_TRUE(Has(xml, "<Label>cert</Label>")) << xml;
             EXPECT_FALSE(Has(xml, "From")) << xml;
         })},
        {"a date-time that does not parse fails the read", Make<ZRN_TestRange>(), nullptr,
         Doc("<From>yesterday</From>"), ZRN_STATUS_INVALID_PARAMETER, nullptr},
        {"64 nested levels are read", Make<ZRN_TestNode>(), nullptr, Nested(63), ZRN_STATUS_OK,
         Check<ZRN_TestNode>([](ZRN_TestNode& n) {
             // Counting starts at 1 for the root record, which is itself a level; the 63 Node
             // elements bring it to 64.
             int depth = 1;
             for (ZRN_TestNode* p = n.m_Node.get(); p; p = p->m_Node.get()) ++depth;
             EXPECT_EQ(64, depth);
         })},
        {"65 nested levels are refused", Make<ZRN_TestNode>(), nullptr, Nested(64), ZRN_STATUS_FILE_INVALID_FORMAT,
         nullptr},
        {"a simple child holding an element is refused", Make<ZRN_TestValues>(), nullptr,
         Doc("<Text><b/></Text>"), ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a child closed by another element's end tag is refused", Make<ZRN_TestPtz>(), nullptr,
         "<Root xmlns=\"http://www.onvif.org/ver10/schema\"><Speed x=\"1\" y=\"2\"></Position></Root>",
         ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        {"a document that ends inside the record", Make<ZRN_TestPtz>(), nullptr,
         "<Root xmlns=\"http://www.onvif.org/ver10/schema\"><Moving>true</Moving>", ZRN_STATUS_FILE_END_OF_FILE,
         nullptr},
        {"the element's own text with an attribute", Make<ZRN_TestText>(), nullptr,
         "<Root xmlns=\"http://www.onvif.org/ver10/schema\" xml:lang=\"de\">Hallo</Root>", ZRN_STATUS_OK,
         Check<ZRN_TestText>([](ZRN_TestText& t) {
             EXPECT_EQ(L"Hallo", t.m_Text);
             EXPECT_EQ(L"de", t.m_lang);
             EXPECT_TRUE(Has(Written(t), "\" xml:lang=\"de\">Hallo</Root>"));
         })},
    };
    return cases;
}

}  // namespace

TEST(RecordEngine, Cases) {
    for (const EngineCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<ZRN_Record> record(c.create());
        // An empty std::function throws when called, hence the test here and before the check.
        if (c.setUp) c.setUp(*record);
        // Made anew in each round, after the set-up, so a status logged by an earlier case cannot
        // satisfy the count below.
        LogCapture log;
        if (!c.xml.empty()) {
            EXPECT_EQ(c.status, ReadRecord(c.xml, *record));
            if (c.status != ZRN_STATUS_OK) {
                // At least one entry is asked for, not exactly one, so the same status may be
                // logged more than once.
                EXPECT_GE(log.Count(GetStatusName(c.status)), 1u) << "the failure is logged";
            }
        }
        if (c.check) c.check(*record);
    }
}

TEST(RecordEngine, TablesNameRowsInTableOrderWithTheBaseRowsWhereTheyBelong) {
    ZRN_TokenTestDerived derived;
    // Element rows come first, then the attribute rows. The position in this list is the row
    // number asked for below.
    const wchar_t* names[] = {L"Name", L"UseCount", L"Source", L"Bounds", L"token", L"fixed"};
    int32_t row = 0;
    for (const wchar_t* name : names) {
        // Must stop the test on null, because the entry is dereferenced two lines further down.
        ASSERT_NE(nullptr, derived.FindTableEntry(row));
        EXPECT_STREQ(name, derived.GetName(row));
        // Compares addresses: the row has to point at the shared namespace object itself, not at
        // an equal text.
        EXPECT_EQ(&ZRN_NAMESPACE_ONVIF_SCHEMA, derived.FindTableEntry(row)->m_namespace);
        ++row;
    }
    // Here row is 6, one past the last; null is how the table tells that there are no more rows.
    EXPECT_EQ(nullptr, derived.FindTableEntry(row));
    EXPECT_EQ(&ZRN_TestEntity::s_descriptor, ZRN_TestDerived::s_descriptor.m_base);

    const ZRN_RecordCatalogue& catalogue = GetRecordCatalogueTestRecords();
    // Changes whenever a class is added to or taken from this catalogue.
    EXPECT_EQ(17u, catalogue.m_classCount);
    // Asked by the name used in the document, "Key", not by the member's name m_Key.
    EXPECT_TRUE(ZRN_TestValues::s_descriptor.IsSecret(L"Key"));
    EXPECT_FALSE(ZRN_TestValues::s_descriptor.IsSecret(L"Text"));
    EXPECT_TRUE(ZRN_TestPtz::s_descriptor.IsSkipping());
    EXPECT_FALSE(ZRN_TestHolder::s_descriptor.IsSkipping());
}

TEST(RecordEngine, WrittenRecordsReadBackUnchanged) {
    ZRN_TestCamera camera;
    // Holds characters that mean something in XML, so the round trip depends on escaping when
    // written and unescaping when read.
    camera.m_Name = L"Gate <1> & \"ramp\"";
    camera.m_token = L"cam";
    ZRN_TestProfile* profile = camera.m_Profile.Add();
    profile->m_Name = L"main";
    profile->m_token = L"p1";
    profile->m_Scopes = {L"onvif://www.onvif.org/a", L"b"};
    // Leaves the optional attribute out of the text; the record read back must then have the flag
    // cleared too.
    profile->m_fixedPresent = false;
    // The nested record does not exist until it is created, so a failure must end the test before
    // the pointer is used.
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(profile->m_Encoder));
    profile->m_Encoder->m_Encoding = 2;
    profile->m_Encoder->m_Quality = 4.25f;
    profile->m_Encoder->m_Timeout.Set(0, 1, 0, 0, 1);
    ASSERT_EQ(ZRN_STATUS_OK, CreateObject(profile->m_Ptz));
    profile->m_Ptz->m_UtcTime.SetDate(2020, 1, 2);
    profile->m_Ptz->m_UtcTime.SetTime(3, 4, 5, 0);
    // The empty second item must come back as an item of its own and not be dropped.
    profile->m_Ptz->m_Presets = {L"home", L""};

    std::string first;
    ASSERT_EQ(ZRN_STATUS_OK, WriteRecord(camera, first));
    ZRN_TestCamera back;
    ASSERT_EQ(ZRN_STATUS_OK, ReadRecord(first, back));
    std::string second;
    ASSERT_EQ(ZRN_STATUS_OK, WriteRecord(back, second));
    // Equal texts cover every written member at once. The checks below catch a value that both
    // writes would lose in the same way.
    EXPECT_EQ(first, second);
    ASSERT_EQ(1u, back.m_Profile.size());
    EXPECT_EQ(L"Gate <1> & \"ramp\"", back.m_Name);
    EXPECT_FALSE(back.m_Profile[0]->m_fixedPresent);
    EXPECT_EQ(2, back.m_Profile[0]->m_Encoder->m_Encoding);
    EXPECT_EQ((std::vector<std::wstring>{L"home", L""}), back.m_Profile[0]->m_Ptz->m_Presets);
}

// Parsing takes the longest number at the start and gives 0 if there is none, as for "0x". Decimal
// values out of range stop at the limits, so "99999999999" gives 2147483647, while the hexadecimal
// "0xFFFFFFFF" keeps its 32 bits and becomes -1.
TEST(RecordEngine, IntegerTexts) {
    const struct {
        const wchar_t* text;
        // The smallest value is written in the table as -2147483647 - 1 because 2147483648 alone
        // does not fit a 32-bit int.
        int32_t value;
    } cases[] = {
        {L"0x1F", 31},      {L"010", 10},   {L"-7", -7},  {L"+8", 8},   {L"  12", 12},
        {L"12abc", 12},     {L"abc", 0},    {L"", 0},     {L"0x", 0},   {L"0xFFFFFFFF", -1},
        {L"99999999999", 2147483647},       {L"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.value, ZRN_RecordEngine::ParseInt32(c.text)) << c.text;
}
