/*
 * Shows the live video of one camera with its overlay elements and an optional frame-rate text.
 * OnResize derives two rectangles from the window and display sizes: m_coveringRect, in display
 * units, becomes the projection in Render, and m_videoRect, in window pixels, serves the
 * conversions between window and display. OnFrame stores the new frame, asks for a repaint and
 * refreshes the statistics, while Render updates the overlay elements and draws them over the
 * video. Methods holding m_lock call others that take it again, as SetDisplayFormat does with
 * OnResize, so the lock must allow re-entry by the same thread.
 */
#include "VideoSceneSingleChannel.h"
#include <cmath>
#include <cstdio>
#include <cwchar>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesTimeZones.h"
#include "properties/TimeZone.h"
#include "overlay/VideoOverlayObject.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneDeviceOverlayText.h"
#include "scene/VideoSceneWindowHost.h"
#include "video/VideoComponent.h"
#include "video/VideoDevice.h"
#include "video/VideoFrameAllocatorDevice.h"
#include "video/VideoStatistics.h"
#include "VideoSceneElementOverlay.h"

ZRN_SOURCE_FILE();

namespace {
const wchar_t kFrameRateName[] = L"VideoScene.FPS";
// Named colour 7 at alpha 192.
const ZRN_Color kFrameRateColor(0xC0FFF8F8u);
constexpr int32_t kFrameRateFontHeight = 22;

// Away from zero: ceiling when positive, floor otherwise.
int32_t RoundAway(float value) { return int32_t(value > 0 ? std::ceil(value) : std::floor(value)); }
}  // namespace

// Started here so that OnFrame has a period to measure before the first statistics text.
ZRN_VideoSceneSingleChannel::ZRN_VideoSceneSingleChannel() { m_statisticsTimer.Start(); }

ZRN_VideoSceneSingleChannel::~ZRN_VideoSceneSingleChannel() {
    ZRN_Lock lock(m_lock);
    for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) delete element;
    m_overlayElements.clear();
    if (m_frameRateText) RemoveTextElement(nullptr, m_frameRateText);
    m_frameRateText = nullptr;
    // The live video is given m_frameAllocator in SetDisplayFormat, so its frame is released
    // before the allocator is deleted; SetDevice keeps the same order.
    m_liveVideo.ReleaseFrame();
    delete m_frameAllocator;
    m_frameAllocator = nullptr;
}

ZRN_Status ZRN_VideoSceneSingleChannel::SetHost(ZRN_VideoSceneWindowHost* host) {
    const ZRN_Status st = ZRN_VideoScene::SetHost(host);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The host window reports its client size through OnResize; without a host there is none.
    if (!host) {
        ZRN_Lock lock(m_lock);
        // With a size of zero, the OnResize call in SetDisplayFormat returns early and leaves the
        // rectangles as they were.
        m_clientSize = ZRN_Size();
    }
    return ZRN_STATUS_OK;
}

// Replaces the frame allocator and makes sure the frame-rate text exists, then hands the device to
// the base class after the lock's scope has ended. This block does not pass the new allocator on:
// the live video and the overlay elements receive it through SetDisplayFormat. A null device
// leaves no allocator.
ZRN_Status ZRN_VideoSceneSingleChannel::SetDevice(ZRN_VideoDevice* device) {
    {
        ZRN_Lock lock(m_lock);
        m_liveVideo.ReleaseFrame();
        delete m_frameAllocator;
        m_frameAllocator = nullptr;
        if (device) {
            // The nothrow form returns null when memory runs out, which the next line turns into a
            // status instead of an exception.
            m_frameAllocator = new (std::nothrow) ZRN_VideoFrameAllocatorDevice(device);
            if (!m_frameAllocator) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            m_frameAllocator->SetSurfaceMode(true);
            device->SetSurfaceFiltering(m_filtering);
        }
        ZRN_Status st = FindOrCreateTextElement(kFrameRateName, m_frameRateText);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        m_frameRateText->SetVisible(m_showStatistics);
    }
    return ZRN_VideoScene::SetDevice(device);
}

ZRN_Status ZRN_VideoSceneSingleChannel::ReleaseDevice() {
    {
        ZRN_Lock lock(m_lock);
        m_liveVideo.ReleaseFrame();
        if (m_frameRateText) RemoveTextElement(nullptr, m_frameRateText);
        // LayoutFrameRateText, SetShowStatistics and OnFrame test this pointer, so they skip the
        // text until SetDevice finds or creates it again.
        m_frameRateText = nullptr;
    }
    return ZRN_VideoScene::ReleaseDevice();
}

// Fits the picture into the window with its proportions kept. For a 640 by 480 display in a 1000
// by 600 window, A is 0.75 and W * A = 750 exceeds 600, so the height limits: the video is 800
// wide from x = 100 to 900, and the covering rectangle runs from -80 to 720 in display units. Both
// describe the same bars, a tenth of the window on each side.
void ZRN_VideoSceneSingleChannel::OnResize(ZRN_VideoDevice*, int32_t width, int32_t height) {
    ZRN_Lock lock(m_lock);
    // Stored before the early return, so SetDisplayFormat can repeat the calculation once the
    // display size is known.
    m_clientSize = ZRN_Size(width, height);
    const float W = float(width), H = float(height);
    // Pictures of 640 or 704 by 240 have half the lines for their width, so each line counts
    // twice: 240 * 2 / 640 gives the proportion 0.75.
    const float k = ((m_format.m_width == 640 || m_format.m_width == 704) && m_format.m_height == 240) ? 2.0f : 1.0f;
    const float dw = float(m_displaySize.m_cx), dh = float(m_displaySize.m_cy);
    if (dw <= 0 || dh <= 0 || width <= 0 || height <= 0) return;
    const float A = dh * k / dw;
    float Dw, Dh, vw, vh;
    if (W * A <= H) {
        Dw = dw;
        Dh = dw * H / (W * k);
        vw = W;
        vh = W * A;
    } else {
        Dw = dh * W * k / H;
        Dh = dh;
        vh = H;
        vw = H / A;
    }
    // Dw and Dh are at least the display size, so the offsets are zero or negative and rounding
    // away from zero moves the edge outwards: -26.7 becomes -27.
    const int32_t left = RoundAway((dw - Dw) / 2), top = RoundAway((dh - Dh) / 2);
    m_coveringRect = ZRN_Rect(left, top, int32_t(float(left) + Dw), int32_t(float(top) + Dh));
    const int32_t vl = int32_t((W - vw) / 2), vt = int32_t((H - vh) / 2);
    m_videoRect = ZRN_Rect(vl, vt, vl + int32_t(vw), vt + int32_t(vh));
    const ZRN_Rect display(0, 0, int32_t(dw), int32_t(dh));
    // Scene and live video fill the whole display rectangle; the bars come from the larger
    // covering rectangle used as the projection.
    ZRN_VideoSceneElement::SetRect(display);
    m_liveVideo.SetRect(display);
    SetViewRect(m_videoRect);
}

ZRN_Status ZRN_VideoSceneSingleChannel::SetViewRect(const ZRN_Rect& rect) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoScene::SetViewRect(rect);
    m_liveVideo.SetViewRect(rect);
    for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) element->SetViewRect(rect);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneSingleChannel::SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                                         ZRN_VideoFrameAllocator* allocator) {
    ZRN_Lock lock(m_lock);
    const ZRN_Status st = ZRN_VideoScene::SetDisplayFormat(displaySize, format, allocator);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_liveVideo.SetDisplayFormat(displaySize, format, m_frameAllocator);
    // Uses the display size and format just taken by the base class, with the last client size; a
    // resize that came before the format was known takes effect here.
    OnResize(nullptr, m_clientSize.m_cx, m_clientSize.m_cy);
    for (ZRN_VideoSceneElementOverlay* element : m_overlayElements)
        element->SetDisplayFormat(displaySize, format, m_frameAllocator);
    if (m_showStatistics) LayoutFrameRateText();
    return ZRN_STATUS_OK;
}

void ZRN_VideoSceneSingleChannel::LayoutFrameRateText() {
    ZRN_Lock lock(m_lock);
    if (!m_frameRateText) return;
    // An empty text would have no extent to lay out, so a first text stands there until OnFrame
    // writes the figures.
    if (m_frameRateText->GetText().empty()) m_frameRateText->SetText(L"Updating...");
    m_frameRateText->SetFontHeight(kFrameRateFontHeight);
    m_frameRateText->SetDisplayFormat(m_displaySize, m_format, m_allocator);
    m_frameRateText->Layout();
    m_frameRateText->SetColor(kFrameRateColor);
    // The line height is 22 for a display 480 high and scales with it. There e = 22 and top = 480
    // - 33 = 447, so the text ends at 469, half a line above the bottom, and starts half a line
    // from the left. The right edge is given as 0 and left to the Layout that follows.
    const int32_t H = m_displaySize.m_cy, e = H * 22 / 480;
    const int32_t top = H - (3 * e) / 2;
    m_frameRateText->SetRect(ZRN_Rect(e / 2, top, 0, top + e));
    m_frameRateText->Layout();
}

void ZRN_VideoSceneSingleChannel::SetShowStatistics(bool show) {
    {
        ZRN_Lock lock(m_lock);
        m_showStatistics = show;
        if (m_frameRateText) {
            if (show) LayoutFrameRateText();
            m_frameRateText->SetVisible(show);
        }
    }
    Invalidate(nullptr);
}

bool ZRN_VideoSceneSingleChannel::IsShowStatistics() {
    ZRN_Lock lock(m_lock);
    return m_showStatistics;
}

ZRN_Status ZRN_VideoSceneSingleChannel::SetCamera(ZRN_Camera* camera) {
    ZRN_Lock lock(m_lock);
    // The scene keeps the pointer without owning it. Null is allowed for GetLocalTime, which then
    // uses the computer's local time.
    m_camera = camera;
    return ZRN_STATUS_OK;
}

ZRN_Camera* ZRN_VideoSceneSingleChannel::GetCamera() {
    ZRN_Lock lock(m_lock);
    return m_camera;
}

ZRN_Size ZRN_VideoSceneSingleChannel::GetClientSize() {
    ZRN_Lock lock(m_lock);
    return m_clientSize;
}

ZRN_Rect ZRN_VideoSceneSingleChannel::GetVideoRect() {
    ZRN_Lock lock(m_lock);
    return m_videoRect;
}

ZRN_Rect ZRN_VideoSceneSingleChannel::GetCoveringRect() {
    ZRN_Lock lock(m_lock);
    return m_coveringRect;
}

size_t ZRN_VideoSceneSingleChannel::GetOverlayElementCount() {
    ZRN_Lock lock(m_lock);
    return m_overlayElements.size();
}

ZRN_VideoSceneElementOverlay* ZRN_VideoSceneSingleChannel::GetOverlayElement(size_t index) {
    ZRN_Lock lock(m_lock);
    // An index past the end gives null. The element stays owned by the scene, and the lock is no
    // longer held once the caller has the pointer.
    return index < m_overlayElements.size() ? m_overlayElements[index] : nullptr;
}

// Measures from the corner of the video, not of the window. With the video from 100 to 900 and a
// display 640 wide, x = 500 gives 320. Points on the bars are not clamped: x = 50 gives -40. A
// video rectangle without extent gives 0 instead of a division by zero.
void ZRN_VideoSceneSingleChannel::WindowToDisplay(int32_t x, int32_t y, int32_t& displayX, int32_t& displayY) {
    ZRN_Lock lock(m_lock);
    const int32_t vw = m_videoRect.Width(), vh = m_videoRect.Height();
    displayX = vw ? int32_t(double(m_displaySize.m_cx) / vw * (x - m_videoRect.m_left)) : 0;
    displayY = vh ? int32_t(double(m_displaySize.m_cy) / vh * (y - m_videoRect.m_top)) : 0;
}

ZRN_Rect ZRN_VideoSceneSingleChannel::WindowToDisplayRect(const ZRN_Rect& rect) {
    ZRN_Rect out;
    WindowToDisplay(rect.m_left, rect.m_top, out.m_left, out.m_top);
    WindowToDisplay(rect.m_right, rect.m_bottom, out.m_right, out.m_bottom);
    return out;
}

ZRN_Rect ZRN_VideoSceneSingleChannel::DisplayToWindowRect(const ZRN_Rect& rect) {
    ZRN_Lock lock(m_lock);
    const double sx = m_displaySize.m_cx ? double(m_videoRect.Width()) / m_displaySize.m_cx : 0.0;
    const double sy = m_displaySize.m_cy ? double(m_videoRect.Height()) / m_displaySize.m_cy : 0.0;
    // Adding 0.5 before the cut to an integer rounds positive values to the nearest pixel: at a
    // scale of 1.25, 101 gives 126.25 and becomes 126, before the video's offset is added.
    return ZRN_Rect(int32_t(sx * rect.m_left + 0.5) + m_videoRect.m_left, int32_t(sy * rect.m_top + 0.5) + m_videoRect.m_top,
                    int32_t(sx * rect.m_right + 0.5) + m_videoRect.m_left,
                    int32_t(sy * rect.m_bottom + 0.5) + m_videoRect.m_top);
}

ZRN_Status ZRN_VideoSceneSingleChannel::OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) {
    {
        ZRN_Lock lock(m_lock);
        if (m_liveVideo.NeedsRefresh()) m_liveVideo.RefreshFrame();
        m_liveVideo.TakeFrame(frame);
    }
    ZRN_VideoStatistics::CountRenderedFrame();
    // The repaint is requested between two lock scopes, with this method holding no lock, and
    // whether or not statistics are shown.
    Invalidate(nullptr);

    ZRN_Lock lock(m_lock);
    if (!m_showStatistics) return ZRN_STATUS_OK;
    const uint32_t sample = component ? uint32_t(component->GetChainInUseCount()) : 0;
    // The samples form a ring: the write index wraps to overwrite the oldest, while the count
    // stops at QUEUE_SAMPLES. The average below therefore covers only entries already written.
    if (m_queueWrite >= QUEUE_SAMPLES) m_queueWrite = 0;
    if (m_queueCount < QUEUE_SAMPLES) ++m_queueCount;
    m_queueSamples[m_queueWrite++] = sample;
    m_queueStale = true;

    // Samples are taken at every frame, but the text is renewed only after the period has passed;
    // the timer starts again once that is done.
    if (m_statisticsTimer.ElapsedMilliseconds32() <= STATISTICS_PERIOD_MS) return ZRN_STATUS_OK;
    uint32_t source = 0, decoded = 0, rendered = 0;
    ZRN_VideoStatistics::GetSourceFps(source);
    ZRN_VideoStatistics::GetDecodedFps(decoded);
    ZRN_VideoStatistics::GetRenderedFps(rendered);
    if (m_queueStale) {
        uint64_t sum = 0;
        for (int32_t i = 0; i < m_queueCount; ++i) sum += m_queueSamples[i];
        m_queueAverage = m_queueCount ? float(double(sum) / m_queueCount) : 0.0f;
        m_queueStale = false;
    }
    wchar_t text[256];
    // The rates are in hundredths of a frame per second: 2997 is written as 29.97, and 905 as
    // 09.05.
    std::swprintf(text, 256, L"S %02d.%02d / D %02d.%02d / R %02d.%02d FPS  QC %.2f", int(source / 100),
                  int(source % 100), int(decoded / 100), int(decoded % 100), int(rendered / 100), int(rendered % 100),
                  double(m_queueAverage));
    if (m_frameRateText && m_frameRateText->GetText() != text) {
        m_frameRateText->SetText(text);
        m_frameRateText->Layout();
    }
    m_statisticsTimer.Start();
    return ZRN_STATUS_OK;
}

void ZRN_VideoSceneSingleChannel::GetLocalTime(ZRN_Timestamp& time) {
    // The device's own time zone is used when the camera has valid zone settings. A missing
    // camera, other properties (the cast gives null) or an invalid zone all lead to the computer's
    // local time.
    ZRN_DeviceProperties* properties =
        m_camera ? dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties()) : nullptr;
    ZRN_DevicePropertiesTimeZones* zones = properties ? properties->GetTimeZones() : nullptr;
    if (zones && zones->GetTimeZone().IsValid()) {
        time.SetUtcNow();
        zones->GetTimeZone().UtcToLocal(time, zones->GetAutoDst());
    } else {
        time.SetLocalNow();
    }
}

ZRN_Status ZRN_VideoSceneSingleChannel::RenderVideo(ZRN_VideoRenderContext& context) {
    return m_liveVideo.Render(context);
}

ZRN_Status ZRN_VideoSceneSingleChannel::RenderVisibleElements(ZRN_VideoRenderContext& context) {
    return ZRN_VideoScene::RenderVisibleElements(context);
}

ZRN_Status ZRN_VideoSceneSingleChannel::Render(ZRN_VideoRenderContext& context) {
    ZRN_Lock lock(m_lock);
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    device->SetOrthoProjection(float(m_coveringRect.m_left), float(m_coveringRect.m_top), float(m_coveringRect.Width()),
                               float(m_coveringRect.Height()));
    RenderVideo(context);
    ZRN_TickTimer timer;
    ZRN_Timestamp local;
    // Read once, so that all overlay elements of this picture work with the same time.
    GetLocalTime(local);
    // Hidden elements are updated too, as the update can start the phase that shows them. Layout
    // follows before anything is drawn, so changed content gets its new size in the same picture.
    for (ZRN_VideoSceneElementOverlay* element : m_overlayElements)
        if (element->Update(m_camera, timer, local)) element->Layout();
    const int32_t opacity = context.m_opacity;
    // While editing, the overlays keep the opacity the caller set. The caller's value is put back
    // after the loop, so the elements drawn by the base class are not affected.
    if (!m_editMode) context.m_opacity = OVERLAY_OPACITY;
    for (ZRN_VideoSceneElementOverlay* element : m_overlayElements) {
        if (!element->IsVisible()) continue;
        element->Render(context);
        if (element->GetObject()) element->GetObject()->OnRendered();
    }
    context.m_opacity = opacity;
    return RenderVisibleElements(context);
}
