#pragma once
#include <cstdint>
#include <deque>
#include "core/Rect.h"
#include "core/Size.h"
#include "core/TickTimer.h"
#include "scene/VideoScene.h"
#include "VideoObjectLiveVideo.h"

class ZRN_Camera;
class ZRN_Timestamp;
class ZRN_VideoFrameAllocatorDevice;
class ZRN_VideoSceneDeviceOverlayText;
class ZRN_VideoSceneElementOverlay;

// One camera's live video in the controller: the decoded frames letterboxed in the window, the
// camera's overlay objects over them (dimmed outside edit mode) with their times in the camera's
// time zone, and an optional frame-rate line.
//
// Threads: frames and display formats arrive on the output's thread, rendering and editing run on
// the UI thread; all of them hold the scene's lock (before any element's lock).
class ZRN_VideoSceneSingleChannel : public ZRN_VideoScene {
public:
    static constexpr int32_t QUEUE_SAMPLES = 150;
    static constexpr uint32_t STATISTICS_PERIOD_MS = 2000;
    static constexpr int32_t OVERLAY_OPACITY = 96;

    ZRN_VideoSceneSingleChannel();
    ~ZRN_VideoSceneSingleChannel() override;

    ZRN_Status SetHost(ZRN_VideoSceneWindowHost* host) override;
    ZRN_Status SetDevice(ZRN_VideoDevice* device) override;
    ZRN_Status ReleaseDevice() override;
    void OnResize(ZRN_VideoDevice* device, int32_t width, int32_t height) override;
    ZRN_Status OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) override;
    ZRN_Status SetDisplayFormat(const ZRN_Size& displaySize, const ZRN_VideoFormatInfo& format,
                                ZRN_VideoFrameAllocator* allocator) override;
    ZRN_Status SetViewRect(const ZRN_Rect& rect) override;
    ZRN_Status Render(ZRN_VideoRenderContext& context) override;
    void SetShowStatistics(bool show) override;
    bool IsShowStatistics() override;
    ZRN_Status RenderVideo(ZRN_VideoRenderContext& context) override;
    ZRN_Status RenderVisibleElements(ZRN_VideoRenderContext& context) override;
    virtual ZRN_Status SetCamera(ZRN_Camera* camera);

    ZRN_Camera* GetCamera();
    ZRN_Size GetClientSize();
    ZRN_Rect GetVideoRect();
    ZRN_Rect GetCoveringRect();
    size_t GetOverlayElementCount();
    ZRN_VideoSceneElementOverlay* GetOverlayElement(size_t index);
    ZRN_VideoObjectLiveVideo& GetLiveVideo() { return m_liveVideo; }
    ZRN_VideoSceneDeviceOverlayText* GetFrameRateText() { return m_frameRateText; }

    // Window pixels to display units and back (integer results).
    void WindowToDisplay(int32_t x, int32_t y, int32_t& displayX, int32_t& displayY);
    ZRN_Rect WindowToDisplayRect(const ZRN_Rect& rect);
    ZRN_Rect DisplayToWindowRect(const ZRN_Rect& rect);

    // The local time the overlays show: the camera's zone when it has a valid one, else the PC's.
    void GetLocalTime(ZRN_Timestamp& time);

protected:
    void LayoutFrameRateText();

    ZRN_VideoFrameAllocatorDevice* m_frameAllocator = nullptr;
    ZRN_Camera* m_camera = nullptr;
    ZRN_Size m_clientSize;
    ZRN_Rect m_coveringRect;
    ZRN_Rect m_videoRect;
    ZRN_VideoObjectLiveVideo m_liveVideo;
    std::deque<ZRN_VideoSceneElementOverlay*> m_overlayElements;
    bool m_filtering = true;
    bool m_showStatistics = false;
    ZRN_VideoSceneDeviceOverlayText* m_frameRateText = nullptr;
    ZRN_TickTimer m_statisticsTimer;
    uint32_t m_queueSamples[QUEUE_SAMPLES] = {};
    float m_queueAverage = 0.0f;
    int32_t m_queueWrite = 0;
    int32_t m_queueCount = 0;
    bool m_queueStale = false;
};
