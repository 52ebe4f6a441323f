// The property group base: default ids and names, the attributes, and the modified flag.
#include <gtest/gtest.h>
#include <new>
#include "properties/DevicePropertiesBase.h"
#include "properties/DevicePropertiesKeys.h"
#include "properties/PropertiesTestSupport.h"
#include "xml/TokenTimeZones.h"

namespace {

// A group of a given key and caption whose element ("timezones" of its table) has no children.
class TestGroup : public ZRN_DevicePropertiesBase {
public:
    explicit TestGroup(ZRN_DevicePropertiesKey key) : m_key(key) {}
    ZRN_DevicePropertiesBase* Clone() const override { return new (std::nothrow) TestGroup(*this); }
    // The parent token holds the start tag, so its attributes are taken before the reader moves
    // on. The next token must be the end tag of the same element; a child element gives an
    // invalid-format status. The modified flag is cleared only after all of this succeeds.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override {
        ZRN_Status st = ReadAttributes(parent);
        if (st != ZRN_STATUS_OK) return st;
        ZRN_TokenTimeZones token;
        st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return st;
        if (token.GetIdentifier() != 0 || token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_END)
            return ZRN_STATUS_FILE_INVALID_FORMAT;
        SetModified(false);
        return ZRN_STATUS_OK;
    }
    // Start tag and end tag are written with nothing between them. Each step runs only if the one
    // before succeeded, so a failed write leaves the modified flag as it was.
    ZRN_Status Write(ZRN_XmlWriter& writer) override {
        ZRN_TokenTimeZones token;
        ZRN_Status st = StartElement(token, 0, writer);
        if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
        if (st == ZRN_STATUS_OK) SetModified(false);
        return st;
    }
    // Both pointers may be null, as in the case without key and caption; the default texts then
    // stay empty.
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override {
        return {m_key.m_key, m_key.m_caption};
    }

private:
    ZRN_DevicePropertiesKey m_key;
};

}  // namespace

TEST(DevicePropertiesBase, DefaultIdsAndNames) {
    struct Case {
        const char* what;
        ZRN_DevicePropertiesKey key;
        const char* document;  // read after a document that set the id and the name "old"
        int32_t index;         // for SetDefaultIdName, when not negative
        const wchar_t* id;
        const wchar_t* name;
    } cases[] = {
        {"defaults of an empty group", ZRN_KEY_VIDEO_ENCODER, "<timezones></timezones>", 2, L"VideoEncoder_2",
         L"Video Encoder 3"},
        {"an id is kept, the name made", ZRN_KEY_VIDEO_ENCODER, R"(<timezones id="VideoEncoder_7"></timezones>)", 2,
         L"VideoEncoder_7", L"Video Encoder 3"},
        {"reading without attributes empties them", ZRN_KEY_ACCESS_CONTROL, "<timezones></timezones>", -1, L"", L""},
        {"and the defaults come back", ZRN_KEY_ACCESS_CONTROL, "<timezones></timezones>", 0, L"AccessControl_0",
         L"Access Control 1"},
        {"texts that are set stay", ZRN_KEY_ACCESS_CONTROL, nullptr, 0, L"old", L"old"},
        {"no key and no caption", ZRN_DevicePropertiesKey{nullptr, nullptr}, "<timezones></timezones>", 0, L"", L""},
    };
    // Each case runs up to three steps on one group: a document sets both texts to "old", a second
    // document may replace them, and SetDefaultIdName fills those that are empty. Index 2 gives
    // the id "VideoEncoder_2" but the name "Video Encoder 3", since ids count from 0 and names
    // from 1.
    for (const Case& c : cases) {
        TestGroup group(c.key);
        ASSERT_EQ(ReadDocument<ZRN_TokenTimeZones>(group, R"(<timezones id="old" name="old"></timezones>)"),
                  ZRN_STATUS_OK);
        // A null document skips the second read, so the texts "old" are still set and the defaults
        // must not replace them.
        if (c.document) {
            ASSERT_EQ(ReadDocument<ZRN_TokenTimeZones>(group, c.document), ZRN_STATUS_OK) << c.what;
        }
        // A negative index leaves the defaults out, which shows the empty texts that a read
        // without attributes leaves behind.
        if (c.index >= 0) group.SetDefaultIdName(c.index);
        EXPECT_EQ(group.GetId(), c.id) << c.what;
        EXPECT_EQ(group.GetName(), c.name) << c.what;
    }
}

TEST(DevicePropertiesBase, AssignmentCopiesTheBaseFields) {
    TestGroup a(ZRN_KEY_VIDEO), b(ZRN_KEY_USERS);
    a.SetDefaultIdName(3);
    a.SetModelType(9);
    a.SetModified(true);
    // Going through a base reference copies the base fields and leaves m_key of b alone. The id
    // "Video_3" therefore arrives as text from a and is not made again from b's own key.
    ZRN_DevicePropertiesBase& base = b;
    base = a;
    EXPECT_EQ(b.GetId(), L"Video_3");
    EXPECT_EQ(b.GetName(), L"Video 4");
    EXPECT_EQ(b.GetModelType(), 9);
    EXPECT_TRUE(b.IsModified(false));
    base = b;  // itself: nothing changes
    EXPECT_EQ(b.GetId(), L"Video_3");
}

TEST(DevicePropertiesBase, MarkModified) {
    struct Case {
        bool before, mark, result;
    } cases[] = {{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}};
    // Marking works as a logical or: a true argument sets the flag, a false one leaves an earlier
    // mark in place. The result is also the return value.
    for (const Case& c : cases) {
        TestGroup group(ZRN_KEY_VIDEO);
        group.SetModified(c.before);
        EXPECT_EQ(group.MarkModified(c.mark), c.result);
        EXPECT_EQ(group.IsModified(false), c.result);
        // This group holds no other groups, so asking with or without them gives the same answer.
        EXPECT_EQ(group.IsModified(true), group.IsModified(false));
    }
}

TEST(DevicePropertiesBase, StartTagCarriesOnlyTheTextsThatAreSet) {
    TestGroup group(ZRN_KEY_TIME_ZONES);
    EXPECT_EQ(group.GetModelType(), 6);
    group.SetModified(true);
    std::string text;
    ASSERT_EQ(WriteDocument(group, text), ZRN_STATUS_OK);
    // With id and name still empty, the start tag has no attributes at all, not empty ones.
    EXPECT_NE(text.find("<timezones>"), std::string::npos) << text;
    EXPECT_FALSE(group.IsModified(false));
    group.SetDefaultIdName(0);
    ASSERT_EQ(WriteDocument(group, text), ZRN_STATUS_OK);
    EXPECT_NE(text.find(R"(<timezones id="TimeZones_0" name="Time Zones 1">)"), std::string::npos) << text;

    std::wstring id;
    // One string serves both calls: the second result is "PtzConfiguration_12" alone, so the text
    // is replaced and not appended to.
    MakeGroupId(id, ZRN_KEY_VIDEO_SOURCE.m_key, 0);
    EXPECT_EQ(id, L"VideoSource_0");
    MakeGroupId(id, ZRN_KEY_PTZ_CONFIGURATION.m_key, 12);
    EXPECT_EQ(id, L"PtzConfiguration_12");
}
