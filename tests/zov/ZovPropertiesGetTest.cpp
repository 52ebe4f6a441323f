// The whole-configuration get of the maker's protocol and the camera's video-properties send,
// against the far camera tests/peers/zov_file_camera.py on loopback (written from the frame
// layout; it checks the order of the 177 items itself).
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include "camera/CameraCallback.h"
#include "comm/MessageFactory.h"
#include "core/BufferRam.h"
#include "http/Auth.h"
#include "http/User.h"
#include "properties/CameraPropertyEdits.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "properties/FrameRate.h"
#include "support/FarFileCamera.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"
#include "xml/XmlWriter.h"
#include "zov/MessageSequenceZovPropertiesGet.h"
#include "ZovTestSupport.h"

namespace {

using namespace zovtest;
using Events = std::vector<std::pair<void*, int32_t>>;

// Keeps the ids of property changes in arrival order so a test can compare the exact sequence.
// Settings and open-state callbacks are ignored. Both sides take the mutex because callbacks may
// arrive on a thread other than the test's.
class Recorder : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t) override {}
    void OnOpenState(ZRN_Camera*, int32_t, ZRN_Status) override {}
    void OnPropertyChanged(ZRN_Camera*, void* object, int32_t id) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.emplace_back(object, id);
    }
    // Returns a copy made under the lock, so the caller can compare or iterate it while further
    // changes are being recorded.
    std::vector<int32_t> Ids() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<int32_t> ids;
        for (const auto& e : m_events) ids.push_back(e.second);
        return ids;
    }

private:
    std::mutex m_mutex;
    Events m_events;
};

// Serializes the record to XML text, which lets two states of the whole configuration be compared
// as strings. The result is copied out because the buffer dies with this function.
std::string Written(ZRN_DeviceProperties& record) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    EXPECT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML));
    EXPECT_EQ(ZRN_STATUS_OK, record.Write(writer));
    EXPECT_EQ(ZRN_STATUS_OK, writer.End());
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size);
}

// The texts passed in are in the full form, number and letter followed by date and time, for
// example "2.6.0.r 2013/11/04 00:00:00".
ZRN_Version Version(const wchar_t* text) {
    ZRN_Version v;
    v.Parse(text, ZRN_Version::ZRN_FORM_FULL);
    return v;
}

// A camera of the maker's protocol whose properties are the configuration record, linked to a
// far camera started with the options.
class Harness {
public:
    explicit Harness(int32_t model = 6) {
        // The factory has to be in place before the camera is built, since the cast below expects
        // the camera's properties to be a ZRN_DeviceProperties. With another type m_record would
        // be null, which is why tests that depend on it assert it first.
        ZRN_DeviceProperties::InstallFactory();
        m_linked = std::make_unique<LinkedZovCamera>(model);
        Camera().SetCallback(&m_recorder);
        m_record = dynamic_cast<ZRN_DeviceProperties*>(Camera().GetDeviceProperties());
    }
    // The camera goes first, while the recorder it calls and the far camera it talks to still
    // exist. The factory is global state, so it is cleared to keep one test's setup from reaching
    // the next. m_record points into the camera's properties and must not be used past this point.
    ~Harness() {
        m_linked.reset();
        ZRN_IDeviceProperties::SetFactory(nullptr);
    }
    // The far camera must be started first, because its UDP port is read from m_far afterwards. If
    // the start fails, no link is tried and the result is false.
    bool Link(const std::vector<std::string>& options) { return m_far.Start(options) && m_linked->LinkPort(m_far.m_udpPort); }
    // Creates message 18 for this camera and returns the status of running it. A failure to create
    // the message is returned as is, so callers see a single status for both steps.
    ZRN_Status RunPropertiesGet() {
        ZRN_Message* m = nullptr;
        const ZRN_Status st = CreateMessage(&Camera(), 18, m);
        if (st != ZRN_STATUS_OK) return st;
        return m_linked->Run(m);
    }
    // Journal lines of user requests (items 235 and 236 of any index).
    std::vector<std::string> UserRequests() const {
        std::vector<std::string> lines;
        for (const auto& l : m_far.Journal()) {
            if (l.rfind("G ", 0) != 0) continue;
            // A request carries the item in its low 16 bits and the index above them. "G 65771" is
            // 235 + 1 * 65536, so the mask gives 235, the item for index 1.
            const uint32_t item = static_cast<uint32_t>(std::stoul(l.substr(2)));
            if ((item & 0xFFFF) == 235 || (item & 0xFFFF) == 236) lines.push_back(l);
        }
        return lines;
    }
    ZovCamera& Camera() { return m_linked->Camera(); }

    // Members are destroyed in reverse order, so the recorder, declared first, outlives the camera
    // that holds a pointer to it.
    Recorder m_recorder;
    FarFileCamera m_far;
    std::unique_ptr<LinkedZovCamera> m_linked;
    ZRN_DeviceProperties* m_record = nullptr;
};

// Builds the number as the far camera journals it: item 235 with index 2 is 235 + 131072 = 131307.
std::string IndexedItem(uint32_t item, uint32_t index) { return std::to_string(item + index * 65536); }

// Runs one read per table row against a fresh camera and far camera. The loop checks what holds
// for every row (item order, status, modified flag, TZ), and the row's own function checks the
// values that its options should have produced.
TEST(ZovPropertiesGetPeer, AnswersGoIntoTheCameraAndItsProperties) {
    // The prefix is 9 characters and 31 hex digits follow. Each user row appends one more digit,
    // which completes 32 digits and makes every user's hash different.
    const std::string md5 = "http-md5:0123456789abcdef0123456789abcde";
    struct Case {
        const char* name;
        std::vector<std::string> options;
        ZRN_Status status;
        std::function<void(Harness&, const std::string& before, LogCapture&)> check;
    };
    const Case cases[] = {
        {"all null", {"--null-default"}, ZRN_STATUS_OK,
         [](Harness& h, const std::string& before, LogCapture&) {
             // Null answers must leave known values alone: the XML after the read equals the XML
             // taken before it, including the frame rates and the DNS server set by the loop.
             EXPECT_EQ(before, Written(*h.m_record));
             EXPECT_TRUE(h.UserRequests().empty());
             size_t gets = 0;
             // Counts the journal lines that carry an order verdict; a single one means the whole
             // configuration was asked for in one get.
             for (const auto& line : h.m_far.Journal()) gets += line.find(" order=") != std::string::npos;
             EXPECT_EQ(1u, gets);
         }},
        {"two outputs of three",
         {"--null-default", "--item", "131=2", "--item", "133=0", "--item", "134=0", "--item", "135=1", "--item",
          "150=3", "--item", "151=5", "--item", "143=1"},
         ZRN_STATUS_OK,
         [](Harness& h, const std::string&, LogCapture&) {
             ZRN_DevicePropertiesVideo* video = h.m_record->GetVideo();
             ASSERT_EQ(2u, video->GetOutputCount());
             for (size_t i = 0; i < 2; ++i)
                 EXPECT_EQ(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_ENCODER, video->GetOutput(i)->GetOutputType());
             // Per-output items are a base plus the output index, so 150 is base 149 for output 1.
             // Item 151 would belong to output 2, which does not exist when item 131 gives a count
             // of two.
             EXPECT_EQ(3, video->GetOutput(1)->GetResolution());
             const std::vector<int32_t> ids = h.m_recorder.Ids();
             ASSERT_GE(ids.size(), 3u);
             // Only the first three notifications are pinned down; later ones may follow. The size
             // assertion above keeps begin() + 3 inside the vector.
             EXPECT_EQ((std::vector<int32_t>{68, 68, 68}), std::vector<int32_t>(ids.begin(), ids.begin() + 3));
         }},
        // The analog output and two encoders, the first one streaming: its stream profile names
        // the video source, which is the camera's own state, not a change of the user's.
        {"an encoder that streams",
         {"--null-default", "--item", "131=3", "--item", "133=1", "--item", "134=0", "--item", "135=0", "--item",
          "142=1"},
         ZRN_STATUS_OK,
         [](Harness& h, const std::string&, LogCapture&) {
             // Item 142 is base 141 plus index 1, so it switches on output 1 alone. Output 2 gets
             // a null answer for item 143 and stays off.
             EXPECT_TRUE(h.m_record->IsOutputEnabled(1));
             EXPECT_FALSE(h.m_record->IsOutputEnabled(2));
         }},
        {"invalid output type", {"--null-default", "--item", "131=1", "--item", "133=2"}, ZRN_STATUS_INVALID_PARAMETER,
         [](Harness& h, const std::string&, LogCapture& log) {
             EXPECT_EQ(1u, log.Count(L"Invalid output type: 2"));
             EXPECT_TRUE(h.m_record->IsModified(false));
             EXPECT_TRUE(h.UserRequests().empty());
         }},
        {"frame rates", {"--null-default", "--item", "157=65566", "--item", "158=1"}, ZRN_STATUS_OK,
         [](Harness& h, const std::string&, LogCapture&) {
             // A rate is packed as two 16-bit halves: 65566 = 1 * 65536 + 30 gives 1/30 and
             // replaces the known 2/30. Item 158 holds 1, whose upper half is 0, so output 1 keeps
             // its known 4/30.
             EXPECT_EQ(ZRN_FrameRate(1, 30), h.m_record->GetVideo()->GetOutput(0)->GetFrameRate());
             EXPECT_EQ(ZRN_FrameRate(4, 30), h.m_record->GetVideo()->GetOutput(1)->GetFrameRate());
         }},
        {"software version of 20 characters", {"--null-default", "--item", "104=s:2.7.0.r 2014/09/24X"}, ZRN_STATUS_OK,
         [](Harness& h, const std::string&, LogCapture&) {
             // The loop stored version 2.6.0 beforehand. An answer in this shape must clear it
             // rather than leave the old version standing.
             ZRN_Version cleared;
             cleared.Clear();
             EXPECT_EQ(cleared, h.Camera().GetVersion(ZRN_Camera::ZRN_VERSION_INDEX_CORVANE));
         }},
        {"dns servers", {"--null-default", "--item", "266=s:10.0.0.1, 10.0.0.2"}, ZRN_STATUS_OK,
         [](Harness& h, const std::string&, LogCapture&) {
             EXPECT_EQ((ZRN_DeviceProperties::TextList{L"10.0.0.1", L"10.0.0.2"}), h.m_record->GetDnsServers());
             EXPECT_EQ((std::vector<int32_t>{53}), h.m_recorder.Ids());
         }},
        {"time zone naming a file", {"--null-default", "--item", "270=s::/etc/shadow"}, ZRN_STATUS_INVALID_PARAMETER,
         nullptr},
        {"time zone as a path", {"--null-default", "--item", "270=s:/etc/passwd"}, ZRN_STATUS_OPERATION_FAILED, nullptr},
        // The camera's answer, not the user's input, is what cannot be used.
        {"network address that is none", {"--null-default", "--item", "11=s:camera-one"},
         ZRN_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE,
         [](Harness&, const std::string&, LogCapture& log) {
             // This answer has the right type, text, but no usable address in it. That gives a
             // different status from an answer of the wrong type, which fails as a bad message.
             EXPECT_EQ(1u, log.Count(L"RunPropertiesGet - Item 11 holds no IPv4 address"));
         }},
        {"three users and the events",
         {"--null-default", "--item", "16=s:Gate 4", "--item", "11=s:10.1.2.3", "--item", "266=s:10.0.0.1",
          "--item", "270=s:EST5EDT,M3.2.0,M11.1.0;Eastern", "--item", "271=1", "--user",
          "alice:" + md5 + "0,onvif-normal:QUJDalice", "--user", "bob:" + md5 + "1,onvif-normal:QUJDbob", "--user",
          "carol:" + md5 + "2,onvif-normal:QUJDcarol"},
         ZRN_STATUS_OK,
         [md5](Harness& h, const std::string&, LogCapture& log) {
             // Users are asked for one after another, item 235 and then 236 for the same index,
             // before moving to the next index. The comparison is exact, so an extra, repeated or
             // reordered request fails it.
             std::vector<std::string> expected;
             for (uint32_t i = 0; i < 3; ++i) {
                 expected.push_back("G " + IndexedItem(235, i));
                 expected.push_back("G " + IndexedItem(236, i));
             }
             EXPECT_EQ(expected, h.UserRequests());
             ZRN_DevicePropertiesUsers* users = h.m_record->GetAccessControl()->GetUsers();
             ASSERT_EQ(3u, users->GetUserCount());
             const char* names[] = {"alice", "bob", "carol"};
             for (uint32_t i = 0; i < 3; ++i) {
                 ZRN_User* user = nullptr;
                 ASSERT_EQ(ZRN_STATUS_OK, users->GetUser(i, &user));
                 EXPECT_EQ(names[i], user->GetName());
                 std::string stored;
                 EXPECT_EQ(ZRN_STATUS_OK, user->GetPasswordByType(ZRN_PASSWORD_TYPE_HTTP_MD5, stored));
                 // substr(9) drops the "http-md5:" prefix, leaving the digits plus the user's own
                 // final digit. This shows that each password landed with its own user.
                 EXPECT_EQ(md5.substr(9) + std::to_string(i), stored);
                 EXPECT_EQ(ZRN_STATUS_OK, user->GetPasswordByType(ZRN_PASSWORD_TYPE_ONVIF_NORMAL, stored));
                 EXPECT_EQ(std::string("QUJD") + names[i], stored);
             }
             // Neither credential may show up in the log, so both are searched for by the part all
             // three users share.
             EXPECT_EQ(0u, log.Count(L"0123456789abcde"));
             EXPECT_EQ(0u, log.Count(L"QUJD"));
             EXPECT_EQ(L"Gate 4", h.m_record->GetDeviceName());
             EXPECT_EQ(0x0A010203u, h.m_record->GetAddress().GetIPv4());
             // The bias is in minutes west of UTC: the 5 in EST5EDT is five hours, 300 minutes.
             EXPECT_EQ(300, h.m_record->GetTimeZones()->GetTimeZone().m_bias);
             EXPECT_TRUE(h.m_record->GetTimeZones()->GetAutoDst());
             // The whole list is compared, so each changed property must be reported once and in
             // this order.
             EXPECT_EQ((std::vector<int32_t>{3, 5, 53, 57, 58}), h.m_recorder.Ids());
             EXPECT_FALSE(h.m_record->IsModified(true));
             EXPECT_FALSE(users->IsModified(false));
             EXPECT_EQ(3, h.m_record->GetLoaded());
         }},
        {"a thousand users", {"--null-default", "--item", "234=1000"}, ZRN_STATUS_COM_MESSAGE_BAD,
         [](Harness& h, const std::string&, LogCapture&) { EXPECT_TRUE(h.UserRequests().empty()); }},
        {"unknown item in the answer", {"--null-default", "--answer-id", "16=999"}, ZRN_STATUS_COM_MESSAGE_BAD,
         [](Harness&, const std::string&, LogCapture& log) {
             // The log gives the unknown id twice, in decimal and then in hex: 999 is 3E7.
             EXPECT_EQ(1u, log.Count(L"ZRN_MESSID_PROPERTIES_GET returning unknown ZovGetID of 999 3E7"));
         }},
    };
    // TZ belongs to the whole process, so a read that handles a time zone must leave it untouched.
    // The value is copied into a string because the pointer from getenv may not survive a later
    // change of the environment.
    const char* tzBefore = std::getenv("TZ");
    const std::optional<std::string> tz = tzBefore ? std::optional<std::string>(tzBefore) : std::nullopt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;  // outlives the camera, whose link threads still log
        Harness h;
        ASSERT_NE(nullptr, h.m_record);
        // Known properties: the default record, two frame rates and a device software version.
        h.m_record->GetVideo()->GetOutput(0)->SetFrameRate(ZRN_FrameRate(2, 30));
        h.m_record->GetVideo()->GetOutput(1)->SetFrameRate(ZRN_FrameRate(4, 30));
        h.m_record->SetDnsServers({L"192.0.2.1"});
        h.Camera().SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_CORVANE, Version(L"2.6.0.r 2013/11/04 00:00:00"));
        // Taken after the known values are set and before the link exists, so it is the baseline
        // for what null answers must preserve.
        const std::string before = Written(*h.m_record);
        // Set on purpose before the read. Otherwise the check that a successful read leaves
        // nothing modified would pass without the read doing anything, and a failed read could not
        // be seen to keep the flag.
        h.m_record->SetModified(true);
        ASSERT_TRUE(h.Link(c.options));
        EXPECT_EQ(c.status, h.RunPropertiesGet());
        const auto journal = h.m_far.Journal();
        ASSERT_FALSE(journal.empty());
        // The far camera checks the item order itself and writes its verdict into the first
        // journal line, which is also shown when this fails.
        EXPECT_NE(std::string::npos, journal[0].find(" order=ok")) << journal[0];
        if (c.status != ZRN_STATUS_OK) {
            EXPECT_TRUE(h.m_record->IsModified(true));
        } else {
            EXPECT_EQ(3, h.m_record->GetLoaded());
            // What a read that went through took came from the camera: nothing is left to save.
            EXPECT_FALSE(h.m_record->IsModified(true));
        }
        // Rows that only check the status, such as the time zone ones, have no function here, and
        // calling an empty std::function would throw.
        if (c.check) c.check(h, before, log);
        const char* tzAfter = std::getenv("TZ");
        // An unset TZ and an empty one are different states, so presence is compared first and the
        // text only when both exist.
        EXPECT_EQ(tz.has_value(), tzAfter != nullptr);
        if (tz && tzAfter) {
            EXPECT_EQ(*tz, tzAfter);
        }
    }
}

// An answer of the wrong type fails the read, and the answers around it are taken: what came from
// the camera is no change of the user's, so a record that held none holds none after the failed
// read.
TEST(ZovPropertiesGetPeer, ABadAnswerLeavesAnUnchangedRecordUnchanged) {
    LogCapture log;
    Harness h;
    ASSERT_NE(nullptr, h.m_record);
    ZRN_DevicePropertiesVideo* video = h.m_record->GetVideo();
    // The flag is cleared on each output, then on the video part, then on the record. The
    // assertion that follows proves the starting point is clean at every level the recursive query
    // covers.
    for (size_t i = 0; video && i < video->GetOutputCount(); ++i) video->GetOutput(i)->SetModified(false);
    if (video) video->SetModified(false);
    h.m_record->SetModified(false);
    ASSERT_FALSE(h.m_record->IsModified(true));
    // Item 11 is answered with a number where text is expected, while item 16 is valid, so the
    // read has one answer to refuse and one to take.
    ASSERT_TRUE(h.Link({"--null-default", "--item", "16=s:Gate 4", "--item", "11=5"}));
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, h.RunPropertiesGet());
    EXPECT_EQ(L"Gate 4", h.m_record->GetDeviceName());
    EXPECT_FALSE(h.m_record->IsModified(true));
    EXPECT_EQ(1u, log.Count(L"Item 11 answered type"));
}

// A camera that answers an item of the list with the wrong type still gives the values after it:
// the ports (the RTSP port builds the stream URL) and the names, with one error line per answer
// that was not taken, and the read fails with the first one's status.
TEST(ZovPropertiesGetPeer, TheAnswersAfterABadOneAreTaken) {
    LogCapture log;
    Harness h;
    ASSERT_NE(nullptr, h.m_record);
    // Items 11 and 13 are numbers where another type is expected. The ports in 98 and 238 and the
    // host name in 262 come later in the options and must still reach the record.
    ASSERT_TRUE(h.Link({"--null-default", "--item", "11=0", "--item", "13=0", "--item", "98=53935", "--item",
                        "238=18725", "--item", "246=0", "--item", "262=s:gate-4"}));
    EXPECT_EQ(ZRN_STATUS_COM_MESSAGE_BAD, h.RunPropertiesGet());
    EXPECT_EQ(18725, h.m_record->GetRtspPort());
    EXPECT_FALSE(h.m_record->GetPortRtsp().enabled);
    EXPECT_EQ(53935, h.m_record->GetPortZov().port);
    EXPECT_EQ(L"gate-4", h.m_record->GetDnsHostName());
    EXPECT_EQ(1u, log.Count(L"Item 11 answered type"));
    EXPECT_EQ(1u, log.Count(L"Item 13 answered type"));
    EXPECT_TRUE(h.UserRequests().empty());
}

// The "S id=value,..." line of the journal split into ids and values.
std::vector<std::pair<uint32_t, std::string>> SetItems(const std::string& line) {
    std::vector<std::pair<uint32_t, std::string>> items;
    std::istringstream in(line.substr(2));
    for (std::string part; std::getline(in, part, ',');) {
        const size_t eq = part.find('=');
        if (eq == std::string::npos) continue;
        items.emplace_back(static_cast<uint32_t>(std::stoul(part.substr(0, eq))), part.substr(eq + 1));
    }
    return items;
}

TEST(ZovVideoPropertiesPeer, ItemsFollowTheSoftwareVersion) {
    const struct {
        const wchar_t* version;
        bool snapshot;
        bool profile;
    } cases[] = {
        {L"2.3.9.r 2012/01/01 00:00:00", false, false},
        {L"2.5.0.r 2013/01/01 00:00:00", true, false},
        {L"2.6.0.r 2013/11/04 00:00:00", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << (c.snapshot ? 1 : 0) << (c.profile ? 1 : 0));
        LogCapture log;
        Harness h;
        ASSERT_TRUE(h.Link({}));
        h.Camera().SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_MAIN, Version(c.version));
        // Output 0 is the display, 1 and 2 the encoders.
        h.m_record->GetVideo()->GetOutput(1)->SetFrameRate(ZRN_FrameRate(15, 30));
        // Drops what linking and setup logged, so the counts at the end cover the send alone.
        log.Clear();
        ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(h.Camera()).SendVideoProperties());
        std::string line;
        // The far camera may journal the set after the send has returned, so this polls for up to
        // about ten seconds, 1000 tries of 10 ms, and ends as soon as a line is found.
        for (int i = 0; i < 1000 && line.empty(); ++i) {
            for (const auto& l : h.m_far.Journal())
                if (l.rfind("S ", 0) == 0) line = l;
            if (line.empty()) usleep(10000);
        }
        ASSERT_FALSE(line.empty());
        EXPECT_TRUE(h.m_linked->WaitIdle());
        std::vector<uint32_t> expected;
        if (c.snapshot) expected = {260, 261};
        // The display output has index 0 and gets only these three items, at their base numbers.
        expected.insert(expected.end(), {141, 157, 149});
        // Each encoder gets every base plus its index, all of output 1 before any of output 2. For
        // k = 1 that is 142, 158, 150 and so on, with 291 last when the version has the profile.
        for (uint32_t k : {1u, 2u}) {
            for (uint32_t first : {141u, 157u, 149u, 189u, 222u, 173u, 181u, 197u, 165u, 205u, 213u})
                expected.push_back(first + k);
            if (c.profile) expected.push_back(290 + k);
        }
        const auto items = SetItems(line);
        std::vector<uint32_t> ids;
        for (const auto& item : items) ids.push_back(item.first);
        EXPECT_EQ(expected, ids);
        for (const auto& item : items) {
            // Item 158 is the frame rate of output 1, base 157 plus 1. The 15/30 set above packs
            // to 15 * 65536 + 30 = 983070.
            if (item.first == 158) {
                EXPECT_EQ(std::to_string(15 * 65536 + 30), item.second);
            }
        }
        EXPECT_EQ(c.snapshot ? 0u : 1u, log.Count(L"Cannot apply Snapshot Upload properties"));
        // The snapshot items are refused once per send, but the profile is a per-encoder item, so
        // an old version logs it twice.
        EXPECT_EQ(c.profile ? 0u : 2u, log.Count(L"Cannot apply Codec Profile property"));
    }
}

// No far camera is started, so the refusal depends on the model alone and not on a link.
TEST(ZovVideoProperties, ModelSevenIsRefused) {
    LogCapture log;
    Harness h(7);
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, ZRN_CameraPropertyEdits(h.Camera()).SendVideoProperties());
}

// A get that has no link to run on ends with that failure, not with the success line of its
// last step.
TEST(ZovPropertiesGet, WithoutALinkItEndsAsAFailure) {
    LogCapture log;
    auto* get = new ZRN_MessageSequenceZovPropertiesGet;
    get->Run();
    zrntest::DrainWorker();  // the ending's notification runs there and still reads the message
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, get->GetStatus());
    EXPECT_EQ(0u, log.Count(L"--- Success"));
    // Comes last because the status is read from the message above, and giving up this reference
    // may free it.
    get->Release();
}

}  // namespace
