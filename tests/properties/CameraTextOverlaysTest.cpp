// The camera's text-overlay operations on the overlay of its device-properties record.
#include <gtest/gtest.h>
#include <utility>
#include <vector>
#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "overlay/VideoOverlayObjectImage.h"
#include "overlay/VideoOverlayObjectText.h"
#include "properties/DeviceProperties.h"

namespace {

// Checks the camera's text-overlay calls from three sides: the values handed back to the caller,
// the objects held by the record's overlay, and the events fired. Made builds a camera with the
// full property record and withdraws the factory straight away, so a camera built on its own gets
// plain properties and no overlay. The last test needs no camera and reads a record through the
// interface that cameras use.
class OverlayCamera : public ZRN_Camera {
public:
    explicit OverlayCamera(int32_t modelType) : ZRN_Camera(modelType, 0) {}
    // Closes while the object is still an OverlayCamera: once the base destructor runs, virtual
    // calls no longer reach the override below.
    ~OverlayCamera() override { Close(); }
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

class Events : public ZRN_CameraCallback {
public:
    void OnSettingChanged(ZRN_Camera*, int32_t) override {}
    void OnOpenState(ZRN_Camera*, int32_t, ZRN_Status) override {}
    void OnPropertyChanged(ZRN_Camera*, void* object, int32_t id) override { fired.emplace_back(object, id); }
    // Never emptied, so an expectation covers everything fired since the callback was set.
    std::vector<std::pair<void*, int32_t>> fired;
};

struct Made {
    // The factory is needed only while the camera is constructed. The callback is set last, so
    // events from construction are not recorded.
    explicit Made(int32_t modelType) {
        ZRN_DeviceProperties::InstallFactory();
        camera = std::make_unique<OverlayCamera>(modelType);
        ZRN_IDeviceProperties::SetFactory(nullptr);
        record = dynamic_cast<ZRN_DeviceProperties*>(camera->GetDeviceProperties());
        camera->SetCallback(&events);
    }
    ZRN_DevicePropertiesVideoOverlay* Overlay() { return record->GetVideo()->GetOverlay(); }
    // Declared before the camera and therefore destroyed after it, as the camera keeps a pointer
    // to it.
    Events events;
    std::unique_ptr<OverlayCamera> camera;
    ZRN_DeviceProperties* record = nullptr;
};

}  // namespace

TEST(CameraTextOverlays, ARectangleNotifiesInOrderAndIsClippedToTheFrame) {
    // Rectangles are left, top, right, bottom. The given and returned ones are in display
    // coordinates, the stored one in frame coordinates.
    struct Case {
        int32_t modelType;
        ZRN_Size display;
        ZRN_Rect given, stored, returned;
    };
    // In the first case 720/360 and 480/240 give a factor of 2: {-10, 100, 400, 300} becomes {-20,
    // 200, 800, 600}, is clipped to {0, 200, 720, 480} and returns halved as {0, 100, 360, 240}.
    // The third lies inside the frame and passes unchanged.
    const Case cases[] = {
        // 720 x 480 frame, display of half its size: scaled by two, clipped, scaled back.
        {6, {360, 240}, {-10, 100, 400, 300}, {0, 200, 720, 480}, {0, 100, 360, 240}},
        // 1920 x 1080 frame, display of the same size: only clipped.
        {9, {1920, 1080}, {100, 1000, 2000, 1200}, {100, 1000, 1920, 1080}, {100, 1000, 1920, 1080}},
        {12, {720, 480}, {10, 20, 30, 40}, {10, 20, 30, 40}, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        // A new camera for each case, so index 3 is free and the event list starts empty.
        Made made(c.modelType);
        ASSERT_NE(nullptr, made.record);
        ZRN_Rect rect = c.given;
        // The rectangle is both input and output: the call overwrites it with the part that was
        // kept.
        ASSERT_EQ(ZRN_STATUS_OK, made.camera->SetTextOverlayRect(3, c.display, rect, true));
        EXPECT_EQ(c.returned, rect) << c.modelType;
        ZRN_ITextOverlays::Handle object = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, made.camera->GetTextOverlay(3, object));
        auto* text = static_cast<ZRN_VideoOverlayObjectText*>(object);
        EXPECT_EQ(c.stored, text->GetRect()) << c.modelType;
        EXPECT_EQ(3, text->GetPublicIndex());
        // Cast to the interface first, so that the address compared is that of the base class the
        // camera reports.
        void* device = static_cast<ZRN_IDeviceProperties*>(made.record);
        // Event 62 on the overlay announces the added object; the other three come from the edit
        // with notification on.
        const std::vector<std::pair<void*, int32_t>> expected = {
            {made.Overlay(), 62}, {device, 0}, {object, 60}, {device, 2}};
        EXPECT_EQ(expected, made.events.fired) << c.modelType;
        ZRN_Rect back;
        ASSERT_EQ(ZRN_STATUS_OK, made.camera->GetTextOverlayRect(3, c.display, back));
        EXPECT_EQ(c.returned, back);
    }
}

TEST(CameraTextOverlays, OneObjectPerIndexAndOnlyTextObjectsAnswer) {
    Made made(6);
    // An image object holding index 0 gives it up to a new text object.
    auto* image = new ZRN_VideoOverlayObjectImage();
    image->SetPublicIndex(0);
    // The overlay takes the raw pointer, and the image stays readable below because it remains in
    // the overlay.
    ASSERT_EQ(ZRN_STATUS_OK, made.Overlay()->AddObject(image));
    ASSERT_EQ(ZRN_STATUS_OK, made.camera->SetTextOverlayText(0, L"North", false));
    // The index moves to the new text object; the image is not removed, only left without a public
    // index.
    EXPECT_EQ(-1, image->GetPublicIndex());
    ASSERT_EQ(ZRN_STATUS_OK, made.camera->SetTextOverlayColor(0, ZRN_Color(ZRN_Color::ZRN_COLOR_RED), false));
    ASSERT_EQ(ZRN_STATUS_OK, made.camera->SetTextOverlayShown(0, false, false));
    // The image and one text object: the colour and visibility edits found the text object made by
    // the first edit.
    EXPECT_EQ(2u, made.Overlay()->GetObjects().size());
    std::wstring text;
    ZRN_Color color;
    // Both start at the opposite of the expected value, so a call that wrote nothing would be
    // noticed.
    int32_t has = 0, shown = 1;
    made.camera->GetTextOverlayText(0, text);
    made.camera->GetTextOverlayColor(0, color);
    made.camera->HasTextOverlayText(0, has);
    made.camera->IsTextOverlayShown(0, shown);
    EXPECT_EQ(L"North", text);
    EXPECT_EQ(ZRN_Color(ZRN_Color::ZRN_COLOR_RED), color);
    EXPECT_EQ(1, has);
    EXPECT_EQ(0, shown);
    EXPECT_EQ(255, made.camera->GetMaxTextOverlayCount());
    // Without notify only the addition was heard.
    ASSERT_EQ(1u, made.events.fired.size());
    EXPECT_EQ(62, made.events.fired[0].second);
}

TEST(CameraTextOverlays, ACameraWithoutAnOverlayChangesNothing) {
    OverlayCamera camera(6);  // plain device properties: no video group
    ZRN_Rect rect(1, 2, 3, 4);
    std::wstring text;
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, camera.SetTextOverlayText(1, L"x", true));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, camera.SetTextOverlayRect(1, ZRN_Size(10, 10), rect, true));
    EXPECT_EQ(ZRN_STATUS_OPERATION_FAILED, camera.GetTextOverlayText(1, text));
    // A refused call must leave the caller's rectangle as it was.
    EXPECT_EQ(ZRN_Rect(1, 2, 3, 4), rect);
}

TEST(CameraTextOverlays, TheRecordAnswersTheSetIdentifierValuesThroughTheCameraInterface) {
    ZRN_DeviceProperties record;
    record.EditUbootCommand(true) = L"bootm";
    record.EditUbootArgsConsole(true) = L"console=ttyS0";
    ZRN_Address netmask;
    ASSERT_EQ(ZRN_STATUS_OK, netmask.Parse(L"255.255.255.0"));
    record.SetNetmask(netmask);
    // Reading through the interface reference shows that the values set on the record arrive by
    // the route a camera takes.
    ZRN_IDeviceProperties& camera = record;
    EXPECT_EQ(L"bootm", camera.GetUbootCommand());
    EXPECT_EQ(L"console=ttyS0", camera.GetUbootArgsConsole());
    EXPECT_EQ(L"", camera.GetUbootArgsNoConsole());
    EXPECT_EQ(netmask.GetText(), camera.GetNetmask().GetText());
    ZRN_IDeviceProperties::ZRN_stEncoderSummary summary;
    const ZRN_DevicePropertiesVideoStreaming* encoder = record.GetVideo()->GetEncoder(0);
    // The returned flag must agree with whether an encoder exists; the summary is compared only
    // when there is one to fill it.
    ASSERT_EQ(encoder != nullptr, camera.GetFirstEncoderSummary(summary));
    if (encoder) {
        EXPECT_EQ(encoder->GetResolution(), summary.resolution);
        EXPECT_EQ(encoder->GetFrameRate().GetDenominator(), summary.frameRateDenominator);
        EXPECT_EQ(encoder->GetBitRate(), summary.bitRate);
        EXPECT_EQ(encoder->GetIdrInterval(), summary.idrInterval);
    }
    EXPECT_NE(nullptr, camera.GetTextOverlays());
}
