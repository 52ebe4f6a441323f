/*
 * Shows the pictures of several video channels in the cells of one window. OnFrame keeps the
 * latest frame of a channel and asks for a redraw; Render lays out the grid, hands new pictures to
 * the device and draws cell by cell, with an error icon or a waiting animation where a channel has
 * no picture. One lock guards the maps, the grid and the flags, while redraw requests and the
 * drawing of channel pictures run outside it. SetGrid forgets the channels, so AddElement has to
 * come after it. Methods ending in Locked expect the caller to hold the lock.
 */
#include "scene/VideoSceneMultiChannel.h"
#include "core/Clock.h"
#include "core/LogSite.h"
#include "core/Rect.h"
#include "scene/VideoRenderContext.h"
#include "scene/VideoSceneWindowHost.h"
#include "video/Surface.h"
#include "video/Texture.h"
#include "video/VideoDevice.h"
#include "video/VideoFrame.h"

ZRN_SOURCE_FILE();

const ZRN_Color ZRN_VideoSceneMultiChannel::BORDER_NORMAL(64, 64, 64, 255);
const ZRN_Color ZRN_VideoSceneMultiChannel::BORDER_SELECTED(255, 128, 64, 255);

namespace {
constexpr int32_t kErrorIconSize = 16;
constexpr int32_t kErrorIconOffset = 4;

ZRN_Rect Scaled(int32_t left, int32_t top, int32_t right, int32_t bottom, double sx, double sy) {
    ZRN_Rect r(left, top, right, bottom);
    r.Scale(sx, sy);
    return r;
}

// A missing surface, or one whose format cannot be read, counts as 0 x 0.
ZRN_Size SurfaceSize(ZRN_Surface* surface) {
    ZRN_VideoFormatInfo f;
    if (!surface || surface->GetFormat(f) != ZRN_STATUS_OK) return ZRN_Size(0, 0);
    return ZRN_Size(f.m_width, f.m_height);
}
}  // namespace

ZRN_VideoSceneMultiChannel::ZRN_VideoSceneMultiChannel() = default;

// Freeing the surfaces still calls the device given to SetDevice, so that device has to outlive
// the scene or its surfaces must have been released before.
ZRN_VideoSceneMultiChannel::~ZRN_VideoSceneMultiChannel() {
    ZRN_Lock lock(m_lock);
    ForgetChannelsLocked();
    DeleteSurfacesLocked();
}

void ZRN_VideoSceneMultiChannel::SetResources(std::vector<Bitmap> animation, std::vector<uint8_t> errorIcon) {
    ZRN_Lock lock(m_lock);
    m_animation = std::move(animation);
    m_errorIcon = std::move(errorIcon);
    // The surfaces were made from the old bitmaps; with them gone, the next cell that needs one
    // builds it from the new data.
    DeleteSurfacesLocked();
}

void ZRN_VideoSceneMultiChannel::ForgetChannelsLocked() {
    // Each channel owns one reference to its frame, which has to be given back before the map
    // entry disappears.
    for (auto& [component, channel] : m_channels)
        if (channel.frame) channel.frame->Release();
    m_channels.clear();
    m_cells.clear();
}

void ZRN_VideoSceneMultiChannel::DeleteSurfacesLocked() {
    FreeSurface(m_animationSurface);
    FreeSurface(m_errorSurface);
}

// Call with the lock held. The device lets go of the surface before it is deleted, and the
// caller's pointer becomes null, which is the sign for RenderEmptyCellLocked to create the surface
// again.
void ZRN_VideoSceneMultiChannel::FreeSurface(ZRN_Surface*& surface) {
    if (!surface) return;
    if (m_device) m_device->ReleaseSurface(surface);
    delete surface;
    surface = nullptr;
}

bool ZRN_VideoSceneMultiChannel::AnyWaitingLocked() const {
    for (const auto& [component, channel] : m_channels)
        if (channel.waiting) return true;
    return false;
}

void ZRN_VideoSceneMultiChannel::SetGrid(int32_t columns, int32_t rows) {
    ZRN_Lock lock(m_lock);
    m_grid.SetGrid(columns, rows);
    // The cells refer to places in the old grid, so they go along with the channels and their
    // frames.
    ForgetChannelsLocked();
}

void ZRN_VideoSceneMultiChannel::AddElement(ZRN_VideoComponent* channel, int32_t column, int32_t row,
                                            int32_t columnSpan, int32_t rowSpan) {
    ZRN_Lock lock(m_lock);
    // A place that is already taken keeps its first channel. A channel put into several cells has
    // a single entry in m_channels, so those cells share one frame, one error and one waiting
    // flag.
    m_cells.emplace(std::make_pair(column, row), channel);
    m_channels.emplace(channel, Channel{});
    // A place outside the grid is reported as an invalid parameter, but its cell and channel stay
    // registered; only the span is left out. SetCellSpan takes the row before the column.
    if (column >= 0 && row >= 0 && column < m_grid.GetColumns() && row < m_grid.GetRows())
        m_grid.SetCellSpan(row, column, columnSpan, rowSpan);
    else
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

bool ZRN_VideoSceneMultiChannel::HitTest(int32_t x, int32_t y, int32_t& column, int32_t& row) {
    ZRN_Lock lock(m_lock);
    ZRN_MultiViewport::Viewport v;
    if (m_grid.HitTest(x, y, v) == ZRN_STATUS_OK) {
        column = v.column;
        row = v.row;
        return true;
    }
    // Outside every cell both results are -1, the same pair that ClearSelection uses for no
    // selection.
    column = row = -1;
    return false;
}

void ZRN_VideoSceneMultiChannel::SelectCell(int32_t column, int32_t row) {
    {
        ZRN_Lock lock(m_lock);
        m_selectedColumn = column;
        m_selectedRow = row;
    }
    // The lock is already released here, as it is at the other calls of Invalidate in this class.
    Invalidate(nullptr);
}

void ZRN_VideoSceneMultiChannel::GetSelectedCell(int32_t& column, int32_t& row) {
    ZRN_Lock lock(m_lock);
    column = m_selectedColumn;
    row = m_selectedRow;
}

void ZRN_VideoSceneMultiChannel::ClearSelection() { SelectCell(-1, -1); }

ZRN_Status ZRN_VideoSceneMultiChannel::GetCellRect(int32_t column, int32_t row, ZRN_MultiViewport::Viewport& viewport) {
    ZRN_Lock lock(m_lock);
    // A changed grid is laid out first, so that the caller does not get a viewport from before the
    // change.
    if (m_grid.m_dirty) m_grid.Layout();
    return m_grid.FindCellViewport(column, row, viewport);
}

void ZRN_VideoSceneMultiChannel::SetWaiting(bool waiting) {
    ZRN_Lock lock(m_lock);
    // Restarting the tick gives the current animation picture a full step before it changes.
    if (waiting) m_animationTick = ZRN_Clock::GetTickCount();
    // A channel that still has a frame goes on showing it, since RenderCell looks at the frame
    // before the waiting flag.
    for (auto& [component, channel] : m_channels) channel.waiting = waiting;
    FreeSurface(m_errorSurface);
}

// Stores the channel's error until a later call replaces it, for instance with ZRN_STATUS_OK; a
// new frame does not clear it. The places to log are collected under the lock and written after it
// is released.
void ZRN_VideoSceneMultiChannel::SetChannelError(ZRN_VideoComponent* component, ZRN_Status status) {
    std::vector<std::pair<int32_t, int32_t>> cells;
    bool dropped = false;
    {
        ZRN_Lock lock(m_lock);
        auto it = m_channels.find(component);
        if (it == m_channels.end()) return;
        Channel& channel = it->second;
        channel.error = status;
        if (status == ZRN_STATUS_OK) return;
        // The picture of a channel in error is no longer live: the error icon takes its place, and
        // once the error is gone the cell waits for the channel's next picture.
        if (channel.frame) {
            channel.frame->Release();
            channel.frame = nullptr;
            // TakeNewPicturesLocked uses the frame of a fresh channel without a null check, so the
            // flag must fall together with the frame.
            channel.fresh = false;
            channel.waiting = true;
            dropped = true;
        }
        // A status is logged once, not at every report. Two reports of the same error give one set
        // of lines; OnFrame resets the logged status, so the same error after a new picture is
        // logged again.
        if (status != channel.logged) {
            channel.logged = status;
            for (const auto& [place, cellChannel] : m_cells)
                if (cellChannel == component) cells.push_back(place);
        }
    }
    for (const auto& [column, row] : cells)
        ZRN_LOG(ZRN_LOG_ERROR, L"Display cell %d,%d - No video: %s", column, row, GetStatusName(status));
    if (dropped && IsHostVisible()) Invalidate(nullptr);
}

ZRN_Status ZRN_VideoSceneMultiChannel::GetChannelError(ZRN_VideoComponent* component) {
    ZRN_Lock lock(m_lock);
    auto it = m_channels.find(component);
    return it != m_channels.end() ? it->second.error : ZRN_STATUS_OK;
}

// Visible means here that there is a host and that it has a window. The method takes the lock
// itself, and its callers have released theirs by then.
bool ZRN_VideoSceneMultiChannel::IsHostVisible() {
    ZRN_Lock lock(m_lock);
    return m_host != nullptr && m_host->GetWindow() != nullptr;
}

// Only asks for a redraw once a step has passed; the change to the next animation picture happens
// in Render.
void ZRN_VideoSceneMultiChannel::AnimateWaiting() {
    bool waiting;
    uint32_t last;
    {
        ZRN_Lock lock(m_lock);
        waiting = AnyWaitingLocked();
        last = m_animationTick;
    }
    if (waiting && IsHostVisible() && ZRN_Clock::GetTickCount() - last > ANIMATION_STEP_MS - 1) Invalidate(nullptr);
}

ZRN_Status ZRN_VideoSceneMultiChannel::SetDevice(ZRN_VideoDevice* device) {
    ZRN_Lock lock(m_lock);
    m_device = device;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneMultiChannel::ReleaseDevice() {
    {
        ZRN_Lock lock(m_lock);
        // Frames and surfaces go first, while m_device can still release the surfaces; the base
        // class gives up the device after that. The cells are forgotten too and have to be added
        // again.
        ForgetChannelsLocked();
        DeleteSurfacesLocked();
    }
    return ZRN_VideoScene::ReleaseDevice();
}

void ZRN_VideoSceneMultiChannel::ClearChannels() {
    ZRN_Lock lock(m_lock);
    ForgetChannelsLocked();
    DeleteSurfacesLocked();
}

void ZRN_VideoSceneMultiChannel::OnResize(ZRN_VideoDevice*, int32_t, int32_t) {
    ZRN_Lock lock(m_lock);
    // Only a flag is set; the viewport and the projection are changed by the next Render.
    m_viewportReset = true;
}

// Takes a channel's next frame in place of the one it holds. Without a device, without a frame or
// for an unknown component nothing is kept, and the result is ZRN_STATUS_OK all the same.
ZRN_Status ZRN_VideoSceneMultiChannel::OnFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) {
    bool accepted = false;
    {
        ZRN_Lock lock(m_lock);
        if (m_device && frame) {
            auto it = m_channels.find(component);
            if (it != m_channels.end()) {
                if (it->second.frame) it->second.frame->Release();
                frame->AddRef();
                // A picture still fresh here was never taken by Render. If two frames arrive
                // between two renders, replaced and shown each go up by 1.
                if (it->second.fresh) ++m_pictures.replaced;
                it->second.frame = frame;
                it->second.waiting = false;
                it->second.logged = ZRN_STATUS_OK;
                it->second.fresh = true;
                accepted = true;
            }
        }
    }
    if (accepted && IsHostVisible()) Invalidate(nullptr);
    return ZRN_STATUS_OK;
}

// Lets the device prepare a picture for the size at which its channel was last drawn. That size is
// noted by RenderCell, so nothing happens before the channel's first picture has been drawn. The
// device is called without the lock.
void ZRN_VideoSceneMultiChannel::PrepareFrame(ZRN_VideoComponent* component, ZRN_VideoFrame* frame) {
    ZRN_VideoDevice* device;
    ZRN_Size size;
    {
        ZRN_Lock lock(m_lock);
        auto it = m_channels.find(component);
        if (it == m_channels.end()) return;
        device = m_device;
        size = it->second.drawn;
    }
    ZRN_Surface* picture = frame ? frame->GetSurface() : nullptr;
    if (device && picture && size.m_cx > 0 && size.m_cy > 0 && picture->IsValid())
        device->PrepareSurface(picture, size.m_cx, size.m_cy);
}

ZRN_Status ZRN_VideoSceneMultiChannel::Render(ZRN_VideoRenderContext& context) {
    ZRN_VideoDevice* device = context.m_device;
    if (!device) return ZRN_STATUS_OK;
    const ZRN_Size client = device->GetTargetSize();
    std::vector<ZRN_MultiViewport::Viewport> viewports;
    std::vector<ZRN_VideoFrame*> pictures;
    {
        ZRN_Lock lock(m_lock);
        // The grid follows the window's size, not the back buffer's; RenderCell scales to the back
        // buffer.
        if (client.m_cx != m_grid.m_width || client.m_cy != m_grid.m_height) {
            m_grid.m_width = client.m_cx;
            m_grid.m_height = client.m_cy;
            m_grid.m_dirty = true;
        }
        if (m_viewportReset) {
            // The whole window is the whole back buffer (of the window's size, or stretched into
            // it while a resize is on its way): the viewport covers all of it, so that the
            // window's clearing leaves nothing of an earlier picture, and the projection is in
            // the window's pixels.
            const ZRN_Size surface = device->GetBackBufferSize();
            device->SetViewport(0, 0, static_cast<uint32_t>(surface.m_cx), static_cast<uint32_t>(surface.m_cy), 0.0f,
                                1.0f);
            device->SetOrthoProjection(0.0f, 0.0f, float(client.m_cx), float(client.m_cy));
            m_viewportReset = false;
        }
        if (m_grid.m_dirty) m_grid.Layout();
        // Copies, because SetGrid or AddElement may change the grid while the cells are drawn
        // without the lock.
        viewports = m_grid.GetViewports();
        pictures = TakeNewPicturesLocked();
    }
    // The device works without the scene's lock, so that the channels' frames keep coming in (the
    // output's thread waits for that lock) while pictures are uploaded and drawn.
    PreloadPictures(device, pictures);
    for (const ZRN_MultiViewport::Viewport& v : viewports) RenderCell(device, v);
    ZRN_Lock lock(m_lock);
    if (AnyWaitingLocked()) {
        const uint32_t now = ZRN_Clock::GetTickCount();
        // The unsigned difference stays right when the tick counter wraps. Freeing the surface
        // makes the next waiting cell build the picture of the new index, which therefore appears
        // at the following render; after the last picture the index returns to 0.
        if (now - m_animationTick > ANIMATION_STEP_MS) {
            FreeSurface(m_animationSurface);
            m_animationIndex = (m_animationIndex + 1) % ANIMATION_FRAMES;
            m_animationTick = now;
        }
    }
    return ZRN_STATUS_OK;
}

// The pointer leads into m_channels and is good only while the lock is held. A cell without a
// channel and an empty place both give null.
ZRN_VideoSceneMultiChannel::Channel* ZRN_VideoSceneMultiChannel::FindCellChannelLocked(int32_t column, int32_t row) {
    auto cell = m_cells.find(std::make_pair(column, row));
    if (cell == m_cells.end() || !cell->second) return nullptr;
    auto it = m_channels.find(cell->second);
    return it != m_channels.end() ? &it->second : nullptr;
}

std::vector<ZRN_VideoFrame*> ZRN_VideoSceneMultiChannel::TakeNewPicturesLocked() {
    std::vector<ZRN_VideoFrame*> pictures;
    for (auto& [component, channel] : m_channels) {
        if (!channel.fresh) continue;
        channel.fresh = false;
        ++m_pictures.shown;
        // This reference keeps the picture alive after the lock is released, even if OnFrame
        // replaces it; PreloadPictures gives it back.
        channel.frame->AddRef();
        pictures.push_back(channel.frame);
    }
    return pictures;
}

void ZRN_VideoSceneMultiChannel::PreloadPictures(ZRN_VideoDevice* device, std::vector<ZRN_VideoFrame*>& pictures) {
    // Every new picture goes to the device before the first cell is drawn: a device that draws
    // later than it is called can then take all cells of the frame in one go, instead of
    // finishing the cells drawn so far before each upload.
    for (ZRN_VideoFrame* frame : pictures) {
        ZRN_Surface* picture = frame->GetSurface();
        if (picture && picture->IsValid()) device->PreloadSurface(picture);
        // Gives back the reference from TakeNewPicturesLocked, also when the picture was not valid
        // for preloading.
        frame->Release();
    }
    pictures.clear();
}

// Draws one cell: the channel's picture if it has one, otherwise the icon or animation with a
// border. The picture is drawn outside the lock, under a reference taken inside it.
ZRN_Status ZRN_VideoSceneMultiChannel::RenderCell(ZRN_VideoDevice* device, const ZRN_MultiViewport::Viewport& v) {
    const ZRN_Size surface = device->GetBackBufferSize();
    const ZRN_Size client = device->GetTargetSize();
    if (client.m_cx <= 0 || client.m_cy <= 0) return ZRN_STATUS_OK;
    const double sx = double(surface.m_cx) / client.m_cx;
    const double sy = double(surface.m_cy) / client.m_cy;
    // With a back buffer 1920 wide and a window 960 wide, sx is 2 and a cell from 480 to 960
    // covers 960 to 1920.
    const ZRN_Rect r = Scaled(v.x, v.y, v.x + v.width, v.y + v.height, sx, sy);
    ZRN_VideoFrame* frame = nullptr;
    bool selected;
    {
        ZRN_Lock lock(m_lock);
        Channel* channel = FindCellChannelLocked(v.column, v.row);
        selected = v.column == m_selectedColumn && v.row == m_selectedRow;
        if (channel && channel->frame) {
            frame = channel->frame;
            frame->AddRef();
            // PrepareFrame reads this size for the channel's next picture. If several cells show
            // the channel, the last one drawn counts.
            channel->drawn = ZRN_Size(r.m_right - r.m_left, r.m_bottom - r.m_top);
        } else {
            // Stays under the lock because it uses the shared icon and animation surfaces, which
            // SetWaiting or SetResources may free.
            RenderEmptyCellLocked(device, channel, v, sx, sy);
        }
    }
    const ZRN_Color color = selected ? BORDER_SELECTED : BORDER_NORMAL;
    const int32_t borderWidth = selected ? 2 : 1;
    if (!frame) return DrawCellBorder(device, client, color, borderWidth, v);
    // The frame's own reference keeps its picture while the channel's next frame replaces it.
    ZRN_Surface* picture = frame->GetSurface();
    ZRN_Texture* texture = frame->GetTexture();
    if (picture && picture->IsValid()) {
        device->StretchSurface(picture, r.m_left, r.m_top, r.m_right - r.m_left, r.m_bottom - r.m_top, 0, 0, 0, 0);
    } else if (texture && texture->IsValid()) {
        // The texture gets window pixels, unlike the stretched surface above, because the
        // projection set in Render is in window pixels.
        device->DrawTexture(texture, float(v.x), float(v.y), float(v.width), float(v.height));
    }
    frame->Release();
    // Over a picture only the selected cell gets a border; empty cells have theirs drawn above in
    // either case.
    if (selected) DrawCellBorder(device, client, color, borderWidth, v);
    return ZRN_STATUS_OK;
}

void ZRN_VideoSceneMultiChannel::RenderEmptyCellLocked(ZRN_VideoDevice* device, const Channel* channel,
                                                       const ZRN_MultiViewport::Viewport& v, double sx, double sy) {
    // An error goes before waiting, so a channel with both shows the icon. A cell without a
    // channel gets neither.
    if (channel && channel->error != ZRN_STATUS_OK) {
        // A surface that is no longer valid is thrown away and made again from the icon's data.
        if (m_errorSurface && !m_errorSurface->IsValid()) FreeSurface(m_errorSurface);
        if (!m_errorSurface && !m_errorIcon.empty())
            device->CreateResourceSurface(m_errorIcon.data(), m_errorIcon.size(), kErrorIconSize, kErrorIconSize,
                                          ZRN_Color(0, 0, 0, 255), m_errorSurface);
        if (m_errorSurface) {
            const ZRN_Size size = SurfaceSize(m_errorSurface);
            const int32_t left = v.x + kErrorIconOffset, top = v.y + kErrorIconOffset;
            const ZRN_Rect r = Scaled(left, top, left + size.m_cx, top + size.m_cy, sx, sy);
            device->StretchSurface(m_errorSurface, r.m_left, r.m_top, r.m_right - r.m_left, r.m_bottom - r.m_top, 0, 0,
                                   0, 0);
        }
    } else if (channel && channel->waiting) {
        // One surface serves all waiting cells. An index beyond the loaded pictures creates
        // nothing, and the cell then has only its border.
        if (!m_animationSurface && m_animationIndex < static_cast<int32_t>(m_animation.size())) {
            const Bitmap& b = m_animation[static_cast<size_t>(m_animationIndex)];
            // The pixel count must match the size, or the device would be given a buffer that does
            // not fit the stated rows of width * 4 bytes.
            if (b.width > 0 && b.height > 0 && b.pixels.size() == size_t(b.width) * size_t(b.height))
                device->CreateBitmapSurface(reinterpret_cast<const uint8_t*>(b.pixels.data()), b.width, b.height,
                                            b.width * 4, 0, 0, m_animationSurface);
        }
        if (m_animationSurface) {
            const ZRN_Size size = SurfaceSize(m_animationSurface);
            // Centred in the cell: a picture 32 wide in a cell 320 wide starts (320 - 32) / 2 =
            // 144 from its left side.
            const int32_t left = v.x + (v.width - size.m_cx) / 2, top = v.y + (v.height - size.m_cy) / 2;
            const ZRN_Rect r = Scaled(left, top, left + size.m_cx, top + size.m_cy, sx, sy);
            device->StretchSurface(m_animationSurface, r.m_left, r.m_top, r.m_right - r.m_left, r.m_bottom - r.m_top,
                                   0, 0, 0, 0);
        }
    }
}

// Fills a strip inside each side of the cell, except on sides that lie on the window's edge. For
// two cells of 400 in a window of 800 and w = 1, the left cell fills 399 to 400 and the right one
// 400 to 401, which makes a line of 2 window pixels between them.
ZRN_Status ZRN_VideoSceneMultiChannel::DrawCellBorder(ZRN_VideoDevice* device, const ZRN_Size& client,
                                                      const ZRN_Color& color, int32_t w,
                                                      const ZRN_MultiViewport::Viewport& v) {
    const ZRN_Size surface = device->GetBackBufferSize();
    if (client.m_cx <= 0 || client.m_cy <= 0) return ZRN_STATUS_OK;
    const double sx = double(surface.m_cx) / client.m_cx;
    const double sy = double(surface.m_cy) / client.m_cy;
    const int32_t x = v.x, y = v.y, cw = v.width, ch = v.height;
    if (x > 0) {
        const ZRN_Rect r = Scaled(x, y, x + w, y + ch, sx, sy);
        device->ColorFill(color, &r);
    }
    if (y > 0) {
        const ZRN_Rect r = Scaled(x, y, x + cw, y + w, sx, sy);
        device->ColorFill(color, &r);
    }
    if (x + cw < client.m_cx) {
        const ZRN_Rect r = Scaled(x + cw - w, y, x + cw, y + ch, sx, sy);
        device->ColorFill(color, &r);
    }
    if (y + ch < client.m_cy) {
        const ZRN_Rect r = Scaled(x, y + ch - w, x + cw, y + ch, sx, sy);
        device->ColorFill(color, &r);
    }
    return ZRN_STATUS_OK;
}

size_t ZRN_VideoSceneMultiChannel::GetChannelCount() {
    ZRN_Lock lock(m_lock);
    return m_channels.size();
}

size_t ZRN_VideoSceneMultiChannel::GetCellCount() {
    ZRN_Lock lock(m_lock);
    return m_cells.size();
}

bool ZRN_VideoSceneMultiChannel::IsChannelWaiting(ZRN_VideoComponent* component) {
    ZRN_Lock lock(m_lock);
    auto it = m_channels.find(component);
    return it != m_channels.end() && it->second.waiting;
}

// No reference is added for the caller; the frame is held by the channel alone and may be released
// as soon as another one replaces it.
ZRN_VideoFrame* ZRN_VideoSceneMultiChannel::PeekChannelFrame(ZRN_VideoComponent* component) {
    ZRN_Lock lock(m_lock);
    auto it = m_channels.find(component);
    return it != m_channels.end() ? it->second.frame : nullptr;
}

ZRN_VideoSceneMultiChannel::PictureCounts ZRN_VideoSceneMultiChannel::GetPictureCounts() {
    ZRN_Lock lock(m_lock);
    return m_pictures;
}

int32_t ZRN_VideoSceneMultiChannel::GetAnimationIndex() {
    ZRN_Lock lock(m_lock);
    return m_animationIndex;
}
