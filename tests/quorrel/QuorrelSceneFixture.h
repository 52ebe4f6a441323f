/*
 * Builds a live editing scene for each test: a camera that records instead of sending, its overlay
 * group filled from XML, a shown Qt window and a scene tied to them. SetUp works in dependency
 * order: the properties factory is in place before the camera is made, and the overlays are read
 * before the scene receives the camera. Tests then drive the scene through the click and selection
 * helpers and read results from its elements or from m_group.
 */
#pragma once
#include <gtest/gtest.h>
#include <QWidget>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include "KeyboardState.h"
#include "QuorrelTestSupport.h"
#include "VideoSceneEdit.h"
#include "VideoSceneElementOverlay.h"
#include "overlay/VideoOverlayObjectText.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "platform/ui/Resources.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "properties/PropertiesTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "xml/TokenVideoOverlay.h"

// The modifiers the scenes see as held.
inline uint32_t& HeldModifiers() {
    // A static in an inline function is one object across all translation units, so the value a
    // test sets is the one the query returns.
    static uint32_t held = 0;
    return held;
}
inline uint32_t QueryHeldModifiers() { return HeldModifiers(); }

// An editing scene of a camera whose overlays come from tests/quorrel/fixtures/overlay.xml: texts
// "A" (display 1000..3000 x 1000..2000), "B" (2000..4000 x 1500..2500, over A), "C" (6000..7000 x
// 4000..4500) and a text showing the image "logo" (6000..7000 x 5500..6000). The display space
// is 10000 x 6667 in a window of 1000 x 667, so a window pixel is about ten display units.
class SceneFixture : public testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        // The tests read back what the devices presented.
        ZRN_VideoDeviceGL::SetKeepPresentedPictures(true);
        // The value outlives a single test, so a modifier left held by an earlier one must be
        // cleared here.
        HeldModifiers() = 0;
        ZRN_KeyboardState::SetQuery(&QueryHeldModifiers);
        ASSERT_EQ(ZRN_STATUS_OK, m_resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/quorrel/Quorrel.rc")));
        ZRN_Resources::Install(&m_resources);
        ZRN_DeviceProperties::InstallFactory();
        m_camera = std::make_unique<RecordingCamera>();
        // The factory stays registered only while the camera is constructed. The cast below then
        // checks which kind of properties the camera has.
        ZRN_IDeviceProperties::SetFactory(nullptr);
        auto* properties = dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties());
        ASSERT_NE(nullptr, properties);
        m_group = properties->GetVideo()->GetOverlay();
        ASSERT_NE(nullptr, m_group);
        std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/tests/quorrel/fixtures/overlay.xml");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenVideoOverlay>(*m_group, text));

        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 667);
        m_window->show();
        m_scenePtr = std::make_unique<ZRN_VideoSceneEdit>();
        Scene().SetEditMode(true);
        Scene().SetEditorParent(m_window.get());
        ASSERT_EQ(ZRN_STATUS_OK, Scene().SetCamera(m_camera.get()));
        ZRN_VideoFormatInfo format;
        format.m_width = 720;
        format.m_height = 480;
        format.m_pixelType = 8;
        format.m_pitch = 720 * 4;
        // 10000 x 6667 keeps the 3:2 shape of the 720 x 480 frame: 10000 * 480 / 720 is 6666.7,
        // rounded up.
        Scene().SetDisplayFormat(ZRN_Size(10000, 6667), format, nullptr);
        Scene().OnResize(nullptr, 1000, 667);
        ASSERT_EQ(4u, Scene().GetOverlayElementCount());
    }
    void TearDown() override {
        // A failed ASSERT ends SetUp early but gtest still runs TearDown, so the scene may not
        // exist. It lets go of the camera before it is destroyed.
        if (m_scenePtr) Scene().SetCamera(nullptr);
        m_scenePtr.reset();
        m_window.reset();
        ZRN_KeyboardState::SetQuery(nullptr);
        ZRN_Resources::Install(nullptr);
    }

    ZRN_VideoSceneEdit& Scene() { return *m_scenePtr; }
    ZRN_VideoSceneElementOverlay* Element(size_t index) { return Scene().GetOverlayElement(index); }
    ZRN_VideoOverlayObjectText* Text(size_t index) {
        // The cast is unchecked, so the index must name a text overlay. Indexes shift after a
        // deletion: with B gone, index 1 is C.
        return static_cast<ZRN_VideoOverlayObjectText*>(Element(index)->GetObject());
    }
    // The indexes of the selected elements in list order.
    std::vector<size_t> Selected() {
        std::vector<size_t> out;
        for (size_t i = 0; i < Scene().GetOverlayElementCount(); ++i)
            if (Element(i)->IsSelected()) out.push_back(i);
        return out;
    }
    void Select(std::initializer_list<size_t> indexes) {
        Scene().ClearSelection();
        for (size_t i : indexes) Scene().SetElementSelected(Element(i), true);
    }
    void Click(int32_t x, int32_t y, int32_t modifiers = 0) {
        // No move comes between press and release, so this is a click and not a drag.
        Scene().MouseDown(0, modifiers | ZRN_VideoSceneEdit::ZRN_MK_LBUTTON, x, y);
        Scene().MouseUp(0, modifiers, x, y);
    }

    // Window points over the fixture's overlays.
    static constexpr int32_t kOnlyAX = 120, kOnlyAY = 120;
    // About (2500, 1750) in display units, inside both A and B.
    static constexpr int32_t kOverlapX = 250, kOverlapY = 175;
    static constexpr int32_t kCX = 650, kCY = 420;
    static constexpr int32_t kImageX = 650, kImageY = 570;
    static constexpr int32_t kEmptyX = 50, kEmptyY = 50;

    ZRN_Resources m_resources;
    std::unique_ptr<RecordingCamera> m_camera;
    // Not owned; reached through the camera's properties, so it is valid only while m_camera
    // lives.
    ZRN_DevicePropertiesVideoOverlay* m_group = nullptr;
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<ZRN_VideoSceneEdit> m_scenePtr;
};
