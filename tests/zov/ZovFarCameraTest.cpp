#include <gtest/gtest.h>
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>
#include "ZovTestSupport.h"
#include "camera/MessageIds.h"
#include "support/LogCapture.h"

using namespace zovtest;

namespace {

constexpr uint32_t kUserPasswordGet = 219;  // a user's stored password forms, by user number

// Runs one codec message on the camera's link outside the camera's scheduler and keeps what
// its caller would read before it goes.
class Exchange : public ZRN_MessageParent {
public:
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_status = child->GetStatus();
        uint32_t count = 0;
        if (child->GetResultCount(count) == ZRN_STATUS_OK) {
            for (uint32_t i = 0; i < count; ++i) {
                ZRN_Variant v;
                child->GetResult(i, v);
                m_results.push_back(v);
            }
        }
        RemoveChild(child);
        child->Release();
        m_done.Set();
        return ZRN_STATUS_OK;
    }
    ZRN_Status Run(ZRN_Camera& camera, uint32_t id, std::vector<uint32_t> args = {}) {
        ZRN_Message* m = nullptr;
        ZRN_Status st = CreateMessage(&camera, id, m);
        if (st != ZRN_STATUS_OK) return st;
        for (uint32_t a : args) m->AddArgUint(a);
        AddChild(m);
        m->Start(0);
        return m_done.Wait(60000) == ZRN_STATUS_OK ? m_status : ZRN_STATUS_INTERNAL_ERROR;
    }
    ZRN_Status m_status = ZRN_STATUS_INTERNAL_ERROR;
    std::vector<ZRN_Variant> m_results;
    ZRN_Condition m_done;
};

class OpenEvents : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t) override {}
    void OnPropertyChanged(ZRN_Camera*, void*, int32_t) override {}
    void OnOpenState(ZRN_Camera*, int32_t state, ZRN_Status) override {
        if (state == 3) m_open.Set();
    }
    // The reasons the camera gave for the commands that failed, as the user's box shows them.
    void OnCommandFailed(ZRN_Camera*, uint32_t, ZRN_Status, const std::wstring&, const std::wstring& reason) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reasons.push_back(reason);
    }
    std::vector<std::wstring> Reasons() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reasons;
    }
    ZRN_Condition m_open;

private:
    std::mutex m_mutex;
    std::vector<std::wstring> m_reasons;
};

// Opens the camera of protocol 0 on the far camera through its scheduler, the Worker and the UDP
// transport, and waits until it has read its state. The configuration counts as read: the
// properties get that reads it comes with the maker's camera line.
void OpenOnFarCamera(LinkedZovCamera& linked, FarZovCamera& far, OpenEvents& events) {
    ZovCamera& camera = linked.Camera();
    camera.AddFeatures({ZRN_Camera::ZRN_FEATURE_ZOOM, ZRN_Camera::ZRN_FEATURE_PAN, ZRN_Camera::ZRN_FEATURE_TILT,
                        ZRN_Camera::ZRN_FEATURE_PRESETS});
    camera.GetDeviceProperties()->SetLoaded(1);
    camera.SetCallback(&events);
    ASSERT_TRUE(linked.Link(far));
    ASSERT_EQ(ZRN_STATUS_OK, camera.ProcessPending());
    ASSERT_EQ(ZRN_STATUS_OK, events.m_open.Wait(60000));
    ASSERT_TRUE(linked.WaitIdle());
}

TEST(ZovFarCameraPeer, GetOfThePanPositionReturnsItsValue) {
    FarZovCamera far;
    ASSERT_TRUE(far.Start({"--item", "30=-1234"}));
    LinkedZovCamera linked;
    ASSERT_TRUE(linked.Link(far));
    Exchange exchange;
    ASSERT_EQ(ZRN_STATUS_OK, exchange.Run(linked.Camera(), ZRN_MESSID_PAN_GET));
    EXPECT_EQ(std::vector<ZRN_Variant>{ZRN_Variant(int32_t(-1234))}, exchange.m_results);
    const auto journal = far.Journal();
    ASSERT_EQ(1u, journal.size());
    EXPECT_NE(std::string::npos, journal[0].find(" 0 30|")) << journal[0];
}

TEST(ZovFarCameraPeer, SilentCameraTimesOutAfterThreeSends) {
    FarZovCamera far;
    ASSERT_TRUE(far.Start({"--silent"}));
    LinkedZovCamera linked;
    ASSERT_TRUE(linked.Link(far));
    linked.Camera().GetCommParams()->SetResponseTimeout(300);
    Exchange exchange;
    EXPECT_EQ(ZRN_STATUS_TIME_OUT, exchange.Run(linked.Camera(), ZRN_MESSID_TILT_GET));
    const auto journal = far.Journal();
    ASSERT_EQ(3u, journal.size());
    // Every send carries the same number.
    const std::string seq = journal[0].substr(0, journal[0].find(' '));
    for (const auto& line : journal) EXPECT_EQ(seq + " 0 38", line.substr(0, line.find('|')));
}

TEST(ZovFarCameraPeer, PasswordGetLeavesNoPasswordInTheLog) {
    const std::string password = "pw-S3cr3t!";
    FarZovCamera far;
    ASSERT_TRUE(far.Start({"--item", std::to_string(236 + 2 * 65536) + "=s:" + password}));
    LogCapture log;
    log.Log().SetCategoryMask(0x3FFFF);  // every category, dumps included
    LinkedZovCamera linked;
    ASSERT_TRUE(linked.Link(far));
    Exchange exchange;
    ASSERT_EQ(ZRN_STATUS_OK, exchange.Run(linked.Camera(), kUserPasswordGet, {2}));
    ZRN_Variant expected;
    expected.SetUnicode(std::wstring(password.begin(), password.end()));
    EXPECT_EQ(std::vector<ZRN_Variant>{expected}, exchange.m_results);  // the caller has it

    std::string hex;
    for (char c : password) {
        static const char digits[] = "0123456789ABCDEF";
        hex += digits[static_cast<uint8_t>(c) >> 4];
        hex += digits[static_cast<uint8_t>(c) & 15];
    }
    const std::wstring secret(password.begin(), password.end());
    const std::wstring secretHex(hex.begin(), hex.end());
    size_t dumps = 0;
    for (std::wstring line : log.Texts()) {
        EXPECT_EQ(std::wstring::npos, line.find(L"S3cr3t")) << line;
        if (line.find(L"<not shown>") != std::wstring::npos) ++dumps;
        line.erase(std::remove(line.begin(), line.end(), L' '), line.end());
        EXPECT_EQ(std::wstring::npos, line.find(secretHex.substr(4, 12))) << line;
    }
    EXPECT_EQ(2u, dumps);  // the request sent and the answer received
    EXPECT_EQ(1u, log.Count(L"<ZRN_ZMGID_USER_PASSWORD_INDEXED[2]==<redacted 10 bytes>>"));
}

// A camera object of protocol 0 opens through its scheduler, the Worker and the UDP transport,
// reads its state, moves and goes to a preset.
TEST(ZovFarCameraPeer, CameraOpensMovesAndGoesToAPreset) {
    FarZovCamera far;
    ASSERT_TRUE(far.Start({"--item", "30=1000", "--item", "38=-200"}));
    OpenEvents events;  // outlives the camera that reports to it
    LinkedZovCamera linked;
    ZovCamera& camera = linked.Camera();
    OpenOnFarCamera(linked, far, events);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(1000, camera.GetPan());
    EXPECT_EQ(-200, camera.GetTilt());
    int32_t low = 0, high = 0;
    camera.GetPanLimits(low, high);
    EXPECT_EQ(35999, high);

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 65535, 9000));
    ASSERT_TRUE(linked.WaitIdle());
    ASSERT_EQ(ZRN_STATUS_OK, camera.SavePreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 65535, 100));
    ASSERT_TRUE(linked.WaitIdle());
    for (int i = 0; i < 500 && camera.GetPan() != 100; ++i) usleep(10000);
    EXPECT_EQ(100, camera.GetPan());
    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    // The camera reads its position again once the preset is reached.
    for (int i = 0; i < 500 && camera.GetPan() != 9000; ++i) usleep(10000);
    EXPECT_EQ(9000, camera.GetPan());
    EXPECT_EQ(2, camera.GetLastGotoPreset());

    const auto journal = far.Journal();
    auto sent = [&](const std::string& items) {
        return std::count_if(journal.begin(), journal.end(), [&](const std::string& line) {
            return line.find(" " + items + "|") != std::string::npos;
        });
    };
    EXPECT_EQ(2, sent("2 29,30"));                       // two absolute moves at seek speed
    EXPECT_EQ(1, sent("2 " + std::to_string(90 + 2 * 65536)));  // save preset 2
    EXPECT_EQ(1, sent("2 " + std::to_string(91 + 2 * 65536)));  // go to preset 2
}

// A camera that refuses an absolute pan (its answer gives the pan where it stands, with an error
// status): the move is told as failed and leaves nothing pending, the pan shows where the camera
// stands, and the user's next command, a zoom, goes out alone. A preset recall it refuses leaves
// the camera at no preset.
TEST(ZovFarCameraPeer, AMoveTheCameraRefusedFailsAndIsNotSentWithTheNextCommand) {
    FarZovCamera far;
    ASSERT_TRUE(far.Start({"--item", "30=1000", "--refuse", "30=105", "--refuse", "91=105"}));
    LogCapture log;
    OpenEvents events;  // outlives the camera that reports to it
    LinkedZovCamera linked;
    ZovCamera& camera = linked.Camera();
    OpenOnFarCamera(linked, far, events);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(1000, camera.GetPan());

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(0, 3, 65535, 9000));
    ASSERT_TRUE(linked.WaitIdle());
    ZRN_CameraAxisState& pan = camera.GetCameraParameters()->GetAxis(0);
    EXPECT_EQ(0, pan.m_mode.load());
    EXPECT_EQ(ZRN_STATUS_COM_WRITE_STATUS_WRITE_ERROR, pan.m_writeState.load());
    EXPECT_EQ(1u, log.Count(L"The camera refused ZRN_ZMGID_PAN: ZRN_STATUS_OPERATION_FAILED"));
    // The user is told why, where the box shows it.
    EXPECT_EQ(std::vector<std::wstring>{L"The camera answered that it did not carry out ZRN_ZMGID_PAN "
                                        L"(ZRN_STATUS_OPERATION_FAILED)."},
              events.Reasons());
    for (int i = 0; i < 500 && pan.m_readState != ZRN_STATUS_OK; ++i) usleep(10000);
    EXPECT_EQ(1000, camera.GetPan());

    ASSERT_EQ(ZRN_STATUS_OK, camera.MoveAxis(2, 3, 65535, 10));
    ASSERT_TRUE(linked.WaitIdle());
    const auto journal = far.Journal();
    // Sets (kind 2) whose items hold the pan (30) or the zoom (44).
    auto sets = [&](const std::string& item) {
        return std::count_if(journal.begin(), journal.end(), [&](const std::string& line) {
            const size_t kind = line.find(" 2 ");
            const size_t bar = line.find('|');
            if (kind == std::string::npos || bar < kind) return false;
            const std::string items = "," + line.substr(kind + 3, bar - kind - 3) + ",";
            return items.find("," + item + ",") != std::string::npos;
        });
    };
    EXPECT_EQ(1, sets("30")) << "the refused pan went out again";
    EXPECT_EQ(1, sets("44"));

    ASSERT_EQ(ZRN_STATUS_OK, camera.GotoPreset(2));
    ASSERT_TRUE(linked.WaitIdle());
    EXPECT_EQ(1u, log.Count(L"The camera refused ZRN_ZMGID_PRESET_INDEX_GOTO[2]: ZRN_STATUS_OPERATION_FAILED"));
    int32_t current = -1;
    const ZRN_Status known = camera.GetCurrentPreset(current);
    EXPECT_FALSE(known == ZRN_STATUS_OK && current == 2) << "the camera is shown at the preset it refused";
}

}  // namespace
