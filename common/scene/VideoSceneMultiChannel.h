#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>
#include "core/Color.h"
#include "core/Size.h"
#include "scene/VideoScene.h"
#include "video/MultiViewport.h"

class ZRN_Surface;

// Up to 16 video channels drawn into the cells of one video window. Each cell shows the newest
// frame of its channel component stretched to the cell, a waiting animation while the channel has
// no frame yet, or an error icon when the component reports an error (in place of its last frame,
// which is then let go). Every cell has a thin grey border; the selected cell a thicker orange one
// over its video.
//
// Frames arrive on the output's thread and only swap a reference; drawing runs on the window's
// thread. The scene lock guards the grid, the maps, the selection and the cached surfaces; no path
// takes a component's lock while holding it. A channel's picture is uploaded and drawn without
// the lock, under a reference of its own, so that new frames never wait for the drawing.
class ZRN_VideoSceneMultiChannel : public ZRN_VideoScene {
public:
    // A picture of the waiting animation: rows of ARGB 8888 words, top row first.
    struct Bitmap {
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint32_t> pixels;
    };
    static constexpr int32_t ANIMATION_FRAMES = 12;
    static constexpr uint32_t ANIMATION_STEP_MS = 100;

    ZRN_VideoSceneMultiChannel();
    ~ZRN_VideoSceneMultiChannel() override;

    // The program's pictures: the frames of the waiting animation in order and the error icon as
    // an image file in memory (16 x 16, opaque black is transparent).
    void SetResources(std::vector<Bitmap> animation, std::vector<uint8_t> errorIcon);

    void SetGrid(int32_t columns, int32_t rows);
    void AddElement(ZRN_VideoComponent* channel, int32_t column, int32_t row, int32_t columnSpan, int32_t rowSpan);
    bool HitTest(int32_t x, int32_t y, int32_t& column, int32_t& row);
    void SelectCell(int32_t column, int32_t row);
    void GetSelectedCell(int32_t& column, int32_t& row);
    void ClearSelection();
    ZRN_Status GetCellRect(int32_t column, int32_t row, ZRN_MultiViewport::Viewport& viewport);
    void SetWaiting(bool waiting);
    void AnimateWaiting();
    // The error status of a channel's component, as its owner read it (outside this lock): a
    // channel in error shows the error icon; a frame it held goes, and the channel waits for the
    // next one. Each cell that comes to show it logs one line with its place and the status, once
    // per status until its channel shows a frame.
    void SetChannelError(ZRN_VideoComponent* channel, ZRN_Status status);

    ZRN_Status SetDevice(ZRN_VideoDevice* device) override;
    ZRN_Status ReleaseDevice() override;
    void OnResize(ZRN_VideoDevice* device, int32_t width, int32_t height) override;
    ZRN_Status OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) override;
    // Readies a channel's frame for its cell on the calling thread (the thread that made it), at
    // the size its cell was drawn at last, before it comes in through OnFrame (see
    // ZRN_VideoDevice::PrepareSurface).
    void PrepareFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame);
    ZRN_Status Render(ZRN_VideoRenderContext& context) override;

    virtual void ClearChannels();
    virtual ZRN_Status RenderCell(ZRN_VideoDevice* device, const ZRN_MultiViewport::Viewport& viewport);
    virtual ZRN_Status DrawCellBorder(ZRN_VideoDevice* device, const ZRN_Size& clientSize, const ZRN_Color& color,
                                      int32_t width, const ZRN_MultiViewport::Viewport& viewport);

    // For tests and diagnostics.
    size_t GetChannelCount();
    size_t GetCellCount();
    bool IsChannelWaiting(ZRN_VideoComponent* channel);
    ZRN_Status GetChannelError(ZRN_VideoComponent* channel);
    ZRN_VideoFrame* PeekChannelFrame(ZRN_VideoComponent* channel);
    int32_t GetAnimationIndex();
    // Pictures of all channels drawn into their cells, and those that a newer picture of their
    // channel replaced before they were drawn, since the scene was made.
    struct PictureCounts {
        uint64_t shown = 0;
        uint64_t replaced = 0;
    };
    PictureCounts GetPictureCounts();

    static const ZRN_Color BORDER_NORMAL;
    static const ZRN_Color BORDER_SELECTED;

private:
    struct Channel {
        ZRN_VideoFrame* frame = nullptr;
        bool waiting = false;
        ZRN_Status error = ZRN_STATUS_OK;
        // The error last logged for the channel's cells since its last frame.
        ZRN_Status logged = ZRN_STATUS_OK;
        // The frame came since the channel's cell was drawn last.
        bool fresh = false;
        // The size in back-buffer pixels its picture was drawn at last.
        ZRN_Size drawn{0, 0};
    };
    // Under the lock.
    void ForgetChannelsLocked();
    void DeleteSurfacesLocked();
    void FreeSurface(ZRN_Surface*& surface);
    bool AnyWaitingLocked() const;
    Channel* FindCellChannelLocked(int32_t column, int32_t row);
    // The channels' pictures that came since the last drawing, each with a reference of its own.
    std::vector<ZRN_VideoFrame*> TakeNewPicturesLocked();
    // Uploads the pictures (without the lock) and drops their references.
    void PreloadPictures(ZRN_VideoDevice* device, std::vector<ZRN_VideoFrame*>& pictures);
    // The error icon or the waiting animation of a cell without a frame.
    void RenderEmptyCellLocked(ZRN_VideoDevice* device, const Channel* channel, const ZRN_MultiViewport::Viewport& v,
                               double sx, double sy);
    bool IsHostVisible();

    ZRN_MultiViewport m_grid;
    std::map<std::pair<int32_t, int32_t>, ZRN_VideoComponent*> m_cells;
    std::map<ZRN_VideoComponent*, Channel> m_channels;
    bool m_viewportReset = true;
    int32_t m_selectedColumn = -1;
    int32_t m_selectedRow = -1;
    int32_t m_animationIndex = 0;
    uint32_t m_animationTick = 0;
    ZRN_Surface* m_animationSurface = nullptr;
    ZRN_Surface* m_errorSurface = nullptr;
    std::vector<Bitmap> m_animation;
    std::vector<uint8_t> m_errorIcon;
    PictureCounts m_pictures;
};
