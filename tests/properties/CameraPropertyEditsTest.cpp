// The camera's local edits of its device properties: what each stores, the property id it fires
// with which object, the address rule, the time-zone group made on demand, the video outputs and
// the user-interface choice lists.
#include <gtest/gtest.h>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>
#include "PropertiesTestSupport.h"
#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "camera/IDeviceProperties.h"
#include "cameras/CameraParametersCorvane.h"
#include "comm/Address.h"
#include "properties/CameraPropertyEdits.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideoDisplay.h"
#include "properties/DevicePropertiesVideoProfile.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "properties/FrameRate.h"
#include "support/LogCapture.h"
#include "xml/TokenProperties.h"

namespace {

// Runs the edits of ZRN_CameraPropertyEdits on a camera and checks the result from two sides: the
// value read back from the property record, and the object and id that the callback heard. The
// fixture installs the record factory, builds the camera, hooks in the recorder and keeps a typed
// pointer to the camera's record. A test then makes an edit through a short-lived edits object and
// empties the recorder, so the next check sees just the events that came later. The plain tests at
// the end build their own cameras without fixture or callback.
class EditCamera : public ZRN_Camera {
public:
    // Passing false for withParameters leaves the camera without a parameters object, which is how
    // the last choice-list case gets its null-pointer status.
    explicit EditCamera(int32_t model = 6, bool withParameters = true) : ZRN_Camera(model, 0) {
        if (withParameters) SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// Keeps every property event: (object, id).
class Recorder : public ZRN_CameraCallback {
public:
    // Setting and open-state notifications are dropped, so they can't disturb the exact event
    // counts that the tests compare.
    void OnSettingChanged(ZRN_Camera*, int32_t) override {}
    void OnOpenState(ZRN_Camera*, int32_t, ZRN_Status) override {}
    void OnPropertyChanged(ZRN_Camera*, void* object, int32_t id) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.emplace_back(object, id);
    }
    // Swaps the collected events for an empty list under the lock, so an event is handed out by
    // one Take and never again by a later one.
    std::vector<std::pair<void*, int32_t>> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return std::exchange(m_events, {});
    }

private:
    std::mutex m_mutex;
    // The object is kept as a bare address, for comparison only; it is not dereferenced through
    // this list.
    std::vector<std::pair<void*, int32_t>> m_events;
};

class CameraPropertyEdits : public ::testing::Test {
protected:
    // The factory has to be installed before the camera is constructed: a camera built without it
    // holds no editable record, the cast below would give null, and the edits would answer with a
    // null-pointer status.
    void SetUp() override {
        ZRN_DeviceProperties::InstallFactory();
        m_camera = std::make_unique<EditCamera>();
        m_camera->SetCallback(&m_recorder);
        m_record = dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // m_record without checking it again.
        ASSERT_NE(nullptr, m_record);
        m_record->SetModified(false);
    }
    // The camera goes first, while the recorder still exists. The factory is process-wide state,
    // so it is cleared to keep later tests from getting this kind of record unasked.
    void TearDown() override {
        m_camera.reset();
        ZRN_IDeviceProperties::SetFactory(nullptr);
    }
    ZRN_DevicePropertiesVideo* Video() { return m_record->GetVideo(); }

    // Declared before m_camera so that it is destroyed after it; the camera holds its address as
    // callback.
    Recorder m_recorder;
    std::unique_ptr<EditCamera> m_camera;
    // Borrowed from the camera and not deleted here; it is dangling once m_camera is reset.
    ZRN_DeviceProperties* m_record = nullptr;
};

TEST_F(CameraPropertyEdits, EachDeviceEditStoresMarksAndFiresItsId) {
    using D = ZRN_DeviceProperties;
    // A row holds the edit, a predicate that reads the value back through the record's own getter,
    // and the property id the edit must fire. The name serves failure messages only. A new edit of
    // the device group needs one more row, with a value that differs from the record's default if
    // the predicate is to prove anything.
    const struct {
        const char* name;
        std::function<ZRN_Status(ZRN_Camera&)> edit;
        std::function<bool(const D&)> stored;
        int32_t id;
    } cases[] = {
        {"name", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetDeviceName(L"Gate 4"); },
         [](const D& d) { return d.GetDeviceName() == L"Gate 4"; }, 3},
        {"ip mode", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetIpConfigMode(1); },
         [](const D& d) { return const_cast<D&>(d).GetIpConfigMode() == 1; }, 4},
        {"mask", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetNetMask(L"255.255.0.0"); },
         [](const D& d) { return d.GetNetmask().GetText() == L"255.255.0.0"; }, 6},
        {"gateway", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetGateway(L"10.1.0.1"); },
         [](const D& d) { return d.GetGateway().GetText() == L"10.1.0.1"; }, 7},
        {"protocol", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetSerialProtocol(3); },
         [](const D& d) { return d.GetSerialProtocol() == 3; }, 8},
        {"baud", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetSerialBaudRate(9600); },
         [](const D& d) { return d.GetSerialBaudRate() == 9600u; }, 9},
        {"mode", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetSerialMode(1); }, [](const D& d) { return d.GetSerialMode() == 1; }, 10},
        {"rx", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetSerialRxTerm(false); }, [](const D& d) { return !d.GetSerialRxTerm(); }, 11},
        {"tx", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetSerialTxTerm(false); }, [](const D& d) { return !d.GetSerialTxTerm(); }, 12},
        {"expect", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetSerialExpectResponse(false); },
         [](const D& d) { return !d.GetSerialExpectResponse(); }, 13},
        {"mtu", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetEthernetMtu(1400); },
         [](const D& d) { return d.GetEthernetMtu() == 1400u; }, 46},
        {"host", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetDnsHostName(L"cam"); },
         [](const D& d) { return d.GetDnsHostName() == L"cam"; }, 49},
        {"domain", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetDnsDomain(L"example"); },
         [](const D& d) { return d.GetDnsDomain() == L"example"; }, 50},
        {"search", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetDnsSearchDomains({L"a", L"b"}); },
         [](const D& d) { return d.GetDnsSearchDomains().size() == 2; }, 51},
        {"dns dhcp", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetDnsFromDhcp(false); }, [](const D& d) { return !d.GetDnsFromDhcp(); }, 52},
        {"dns", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetDnsServers({L"10.0.0.1"}); },
         [](const D& d) { return d.GetDnsServers().size() == 1; }, 53},
        {"ntp", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetNtpEnabled(true); }, [](const D& d) { return d.GetNtpEnabled(); }, 54},
        {"ntp dhcp", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetNtpFromDhcp(false); }, [](const D& d) { return !d.GetNtpFromDhcp(); }, 55},
        {"ntp servers", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetNtpServers({L"ntp1", L"ntp2"}); },
         [](const D& d) { return d.GetNtpServers().size() == 2; }, 56},
        {"multidrop", [](ZRN_Camera& c) { return ZRN_CameraPropertyEdits(c).SetMultidropId(7); },
         [](const D& d) { return d.GetMultidropId() == 7u; }, 73},
    };
    for (const auto& c : cases) {
        // Cleared for each row, or the modified flag left by the previous edit would satisfy the
        // check for this one.
        m_record->SetModified(false);
        ASSERT_EQ(ZRN_STATUS_OK, c.edit(*m_camera)) << c.name;
        EXPECT_TRUE(c.stored(*m_record)) << c.name;
        EXPECT_TRUE(m_record->IsModified(false)) << c.name;
        const auto events = m_recorder.Take();
        // Exactly one event is allowed, and the assertion stops the test before an empty list
        // could be indexed below.
        ASSERT_EQ(1u, events.size()) << c.name;
        // Converting to void* keeps the address of the static type converted from, so the
        // expectation has to start from the same class as the pointer the camera passes.
        EXPECT_EQ(static_cast<void*>(m_record), events[0].first) << c.name;
        EXPECT_EQ(c.id, events[0].second) << c.name;
    }
}

TEST_F(CameraPropertyEdits, IpAddressKeepsPortAndKind) {
    ZRN_Address present;
    ASSERT_EQ(ZRN_STATUS_OK, present.Parse(L"10.0.0.5:8080"));
    // Set directly on the record, which fires nothing: the single event expected at the end
    // belongs to the edit.
    m_record->SetAddress(present);
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetIpAddress(L"192.168.1.20"));
    const ZRN_Address& now = m_record->GetAddress();
    EXPECT_EQ(ZRN_Address::ZRN_ADDRESS_TYPE_IPV4, now.GetType());
    EXPECT_EQ(8080, now.GetPort());
    // The first octet is the highest byte: 192 is C0, 168 is A8, 1 is 01 and 20 is 14 in
    // hexadecimal.
    EXPECT_EQ(0xC0A80114u, now.GetIPv4());
    EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{m_record, 5}}), m_recorder.Take());
}

TEST_F(CameraPropertyEdits, TimeZoneSettersCreateTheGroup) {
    // Pass 0 uses the zone setter and pass 1 the daylight-saving setter, since either must be able
    // to create the group by itself.
    for (int setter = 0; setter < 2; ++setter) {
        ZRN_DeviceProperties without;
        // An empty properties element yields a record without a time-zone group. Copying it over
        // the camera's record keeps m_record valid and also removes the group that the first pass
        // created.
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenProperties>(without, "<properties/>"));
        *m_record = without;
        ASSERT_EQ(nullptr, m_record->GetTimeZones());
        if (setter == 0) {
            ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetTimeZone(EasternZone()));
        } else {
            ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetTimeZoneAutoDst(true));
        }
        // Fetched after the edit because the group did not exist before it.
        ZRN_DevicePropertiesTimeZones* zones = m_record->GetTimeZones();
        ASSERT_NE(nullptr, zones);
        if (setter == 0) EXPECT_EQ(300, zones->GetTimeZone().m_bias);
        else EXPECT_TRUE(zones->GetAutoDst());
        // The event carries the new group rather than the record, and there is only one: creating
        // the group is not announced separately.
        EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{zones, setter == 0 ? 57 : 58}}), m_recorder.Take());
    }
}

TEST_F(CameraPropertyEdits, StreamAndOutputEditsFireWithTheirObject) {
    // Encoder 0 and output 0 are different objects, as output 0 is the display, so the events show
    // whether an edit reported the right one.
    ZRN_DevicePropertiesVideoStreaming* stream = Video()->GetEncoder(0);
    ZRN_DevicePropertiesVideoOutput* output = Video()->GetOutput(0);
    ASSERT_NE(nullptr, stream);
    ZRN_Address destination;
    destination.Parse(L"239.1.1.1:5000");
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoCodec(stream, 3));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoCodecProfile(stream, -1));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoBitRate(stream, 2000));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoBitRateMode(stream, 1));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoIdrInterval(stream, 15));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoTransmitMode(stream, 1));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoDestination(stream, destination));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoContainer(stream, 1));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoQuality(stream, 50));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoFrameRate(output, ZRN_FrameRate(15, 30)));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOverlayMode(output, 0));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoDisplayResolution(output, 2));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetSnapshotUploadEnabled(Video(), true));
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetSnapshotUploadUrl(Video(), L"ftp://u:p@host/x.jpg"));
    // The nine stream edits are expected to give ten events: around the bit rate and its mode, 18
    // appears both before and after 19.
    const std::vector<std::pair<void*, int32_t>> expected = {
        {stream, 28}, {stream, 29}, {stream, 18}, {stream, 19}, {stream, 18}, {stream, 20}, {stream, 21},
        {stream, 26}, {stream, 27}, {stream, 24}, {output, 17}, {output, 23}, {output, 16}, {Video(), 47},
        {Video(), 48}};
    // The whole list is compared in order, so a missing, extra or swapped event fails the test.
    EXPECT_EQ(expected, m_recorder.Take());
    EXPECT_EQ(3, stream->GetVideoCodec());
    EXPECT_EQ(1, stream->GetBitRateMode());
    EXPECT_EQ(L"239.1.1.1:5000", stream->GetDestination().GetText());
    EXPECT_EQ(ZRN_FrameRate(15, 30), output->GetFrameRate());
    EXPECT_EQ(2, output->GetResolution());
    EXPECT_TRUE(Video()->GetSnapshotUploadEnabled());
}

TEST_F(CameraPropertyEdits, VideoOutputsAreMadeClearedAndSwitched) {
    // Output 0 is the display, 1 and 2 the encoders; only the first encoder's profile has a source.
    ASSERT_EQ(3u, Video()->GetOutputCount());
    ZRN_DevicePropertiesVideoOutput* out = nullptr;
    // Remembered to prove that asking for the type an output already has keeps the same object. In
    // these calls the first argument is the type, 0 for an encoder and 1 for a display, and the
    // second is the output's index.
    ZRN_DevicePropertiesVideoOutput* kept = Video()->GetOutput(1);
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputType(0, 1, &out));
    EXPECT_EQ(kept, out);
    // Index 5 lies past the end of a list of three. The call is refused, and the pointer left from
    // the previous call is reset to null.
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputType(0, 5, &out));
    EXPECT_EQ(nullptr, out);
    // Index 3 equals the count, so a display is appended and the list grows to four.
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputType(1, 3, &out));
    EXPECT_EQ(4u, Video()->GetOutputCount());
    EXPECT_EQ(ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY, out->GetOutputType());
    // Three calls but two events: the refused one is silent, and the group itself is the object
    // because its list of outputs is what is reported.
    EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{Video(), 68}, {Video(), 68}}), m_recorder.Take());

    // The display takes its flag; encoders switch through their profiles.
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputEnabled(0, false));
    EXPECT_FALSE(m_camera->IsVideoOutputEnabled(0));
    EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{Video()->GetOutput(0), 22}}), m_recorder.Take());
    ZRN_DevicePropertiesVideoProfile* first = Video()->GetProfile(0);
    // Output 1 is the first encoder, so the event is 70 with its profile, where the display gave
    // 22 with the output.
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputEnabled(1, false));
    EXPECT_FALSE(m_camera->IsVideoOutputEnabled(1));
    EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{first, 70}}), m_recorder.Take());
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputEnabled(1, true));
    EXPECT_TRUE(m_camera->IsVideoOutputEnabled(1));
    EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{first, 70}}), m_recorder.Take());
    // An encoder without a profile gets one.
    const size_t profiles = Video()->GetProfileCount();
    // Index 4 is again the current count, so this appends an encoder for which no profile exists
    // yet.
    ASSERT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputType(0, 4, &out));
    // Drops the event of the append, leaving only what the switching fires.
    m_recorder.Take();
    EXPECT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).SetVideoOutputEnabled(4, true));
    EXPECT_EQ(profiles + 1, Video()->GetProfileCount());
    EXPECT_TRUE(m_camera->IsVideoOutputEnabled(4));
    // Adding a profile is reported as 69 on the video group, not as 70 on the profile.
    EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{Video(), 69}}), m_recorder.Take());

    EXPECT_EQ(ZRN_STATUS_OK, ZRN_CameraPropertyEdits(*m_camera).ClearVideoOutputs());
    EXPECT_EQ(0u, Video()->GetOutputCount());
    // One event stands for the whole list, however many outputs it held.
    EXPECT_EQ((std::vector<std::pair<void*, int32_t>>{{Video(), 68}}), m_recorder.Take());
}

TEST(CameraPropertyEditsPlain, WithoutTheRecordEditsAnswer102) {
    // Must come before the camera is built, which then has plain properties instead of the
    // editable record.
    ZRN_IDeviceProperties::SetFactory(nullptr);
    EditCamera camera;
    LogCapture log;
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, ZRN_CameraPropertyEdits(camera).SetDeviceName(L"x"));
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, ZRN_CameraPropertyEdits(camera).SetTimeZoneAutoDst(true));
    EXPECT_EQ(ZRN_STATUS_UNEXPECTED_NULL_POINTER, ZRN_CameraPropertyEdits(camera).ClearVideoOutputs());
    // The three edits reach for the device, time-zone and video groups, and each one that is
    // refused leaves one log line.
    EXPECT_EQ(3u, log.Count(L"The camera holds no editable device properties"));
}

TEST(CameraPropertyEditsPlain, ChoiceListsByModel) {
    const struct {
        int32_t model;
        bool parameters;
        ZRN_Status status;
        std::vector<int32_t> formats;
        std::vector<int32_t> stabilization;
    } cases[] = {
        {11, true, ZRN_STATUS_OK, {0, 1, 2, 8, 9, 10, 12, 13, 15, 16, 17, 18}, {0, 1, 2}},
        // The block camera type is not known yet: no format list.
        {9, true, ZRN_STATUS_OK, {}, {0, 1, 2}},
        {6, true, ZRN_STATUS_OK, {}, {0, 1, 2}},
        {6, false, ZRN_STATUS_UNEXPECTED_NULL_POINTER, {}, {}},
    };
    for (const auto& c : cases) {
        EditCamera camera(c.model, c.parameters);
        // 99 is in no expected list, so it would show up if a call appended to the caller's list
        // or left it untouched. That holds for the failing case too, where both lists must come
        // back empty.
        std::vector<int32_t> formats = {99};
        std::vector<int32_t> modes = {99};
        LogCapture log;
        // An unknown format list is not an error: models 9 and 6 answer OK with no formats, and
        // only the missing parameters object changes the status.
        EXPECT_EQ(c.status, camera.GetVideoOutputFormatList(formats)) << c.model;
        EXPECT_EQ(c.status, camera.GetImageStabilizationModeList(modes)) << c.model;
        EXPECT_EQ(c.formats, formats) << c.model;
        EXPECT_EQ(c.stabilization, modes) << c.model;
    }
}

}  // namespace
