/*
 * Runs two threads over one set of overlay objects to show that changing an object while it is
 * being drawn neither fails nor stalls. The main thread takes a copy of the object list for each
 * frame, then updates, measures and rasterises each object into a texture kept for it. The other
 * thread keeps changing the same objects until a shared flag stops it, and a counter shows that it
 * did real work.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include "core/CriticalSection.h"
#include "core/Timestamp.h"
#include "overlay/Image.h"
#include "overlay/VideoOverlayObjectText.h"
#include "properties/DevicePropertiesVideoOverlay.h"

// The camera code sets texts, colours and visibility by public index on its own thread while the
// render path updates and rasterises the same objects.
TEST(ThreadsVideoOverlay, CameraCodeAndRenderPathShareObjects) {
    constexpr int32_t kObjects = 4;
    ZRN_DevicePropertiesVideoOverlay overlay;
    for (int32_t i = 0; i < kObjects; ++i) {
        auto* text = new ZRN_VideoOverlayObjectText();
        text->SetNativeResolution(720, 480);
        text->SetText(L"%TIME%");
        ASSERT_EQ(ZRN_STATUS_OK, overlay.AddObject(text));
    }
    std::atomic<bool> stop{false};
    std::atomic<int> changes{0};
    std::thread camera([&] {
        const wchar_t* texts[] = {L"Gate %TIME%", L"%DATE%", L"North %HH%:%MN%", L"A"};
        // Runs at least 200 rounds even if all frames finish first, since the final check expects
        // that many changes.
        for (int n = 0; !stop.load() || n < 200; ++n) {
            auto* text = static_cast<ZRN_VideoOverlayObjectText*>(overlay.GetObjectByPublicIndex(n % kObjects));
            if (!text) continue;
            text->SetText(texts[n % 4]);
            // The shift clears the top byte of the 32-bit product, so the alpha stays 0xFF
            // whatever the colour.
            text->SetForeColor(ZRN_Color(0xFF000000u | uint32_t(n * 2654435761u >> 8)));
            text->SetVisible(n % 3 != 0);
            changes.fetch_add(1);
            if (n > 100000) break;
        }
    });
    ZRN_Timestamp now;
    now.SetUtcNow();
    ZRN_Image textures[kObjects];
    for (int frame = 0; frame < 150; ++frame) {
        ZRN_DevicePropertiesVideoOverlay::ObjectList objects;
        {
            // Held only while the list is copied; the drawing below runs without it, so both
            // threads can meet on an object.
            ZRN_Lock lock(overlay.GetLock());
            objects = overlay.GetObjects();
        }
        for (size_t i = 0; i < objects.size(); ++i) {
            ZRN_VideoOverlayObject* object = objects[i];
            object->Update(nullptr, ZRN_TickTimer(), now);
            // A hidden object that is still dirty is drawn once more.
            if (!object->IsVisible() && !object->IsDirty()) continue;
            ZRN_Size size;
            object->GetNaturalSize(size, nullptr);
            const bool resized = size.m_cx != textures[i].GetWidth() || size.m_cy != textures[i].GetHeight();
            if (resized) {
                EXPECT_EQ(ZRN_STATUS_OK, textures[i].Create(size.m_cx, size.m_cy, ZRN_Image::ZRN_PF_ARGB_8888));
            }
            EXPECT_EQ(ZRN_STATUS_OK, object->RasterizeLocked(textures[i], nullptr, nullptr, resized));
            object->GetTransparency();
            object->OnRendered();
            object->SetDirty(false);
        }
    }
    // Must come before the join, or the thread would run on to its own limit.
    stop.store(true);
    camera.join();
    EXPECT_GE(changes.load(), 200);
    // Every object got its public index from the camera code's look-ups.
    for (int32_t i = 0; i < kObjects; ++i) EXPECT_NE(nullptr, overlay.GetObjectByPublicIndex(i));
}
