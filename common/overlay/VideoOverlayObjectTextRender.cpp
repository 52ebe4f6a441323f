// How a text overlay measures itself and draws itself into a texture: the image it selects, or
// its text glyph by glyph, redrawing only the characters after the first one that differs from
// what the texture already shows.
#include "core/LogSite.h"
#include "overlay/Font.h"
#include "overlay/Image.h"
#include "overlay/VideoOverlayObjectText.h"

ZRN_SOURCE_FILE();

void ZRN_VideoOverlayObjectText::GetNaturalSize(ZRN_Size& out, const ZRN_Size* display) {
    ZRN_Lock lock(GetLock());
    out = ZRN_Size();
    if (const ZRN_Image* image = ImageInUse()) {
        ScaleToDisplay(out, image->GetWidth(), image->GetHeight(), display);
        return;
    }
    const ZRN_Font* font = FontInUse();
    if (font && !m_text.empty()) {
        std::wstring wide;
        RenderToWide(wide);
        const ZRN_Size native = GetNativeResolution();
        font->MeasureText(out, wide.c_str(), &native, display);
        if (out.m_cx < 0) {
            out = ZRN_Size();
        } else {
            // Up to the next multiple of 8 above the width: 7 gives 8, 8 gives 16.
            out.m_cx = static_cast<int32_t>((int64_t(out.m_cx) + 8) & ~int64_t(7));
            if (int64_t(out.m_cx) > INT32_MAX - 7) out.m_cx = INT32_MAX & ~7;
        }
    }
    if (out.m_cx <= 0 || out.m_cy <= 0) out = ZRN_Size(32, 32);
}

ZRN_Status ZRN_VideoOverlayObjectText::Rasterize(ZRN_Image& target, const ZRN_Size* maxSize, const ZRN_Size* display,
                                                 bool force) {
    ZRN_Lock lock(GetLock());
    BeginRaster();
    m_rasterText.clear();
    const uint32_t alpha = GetAlphaMultiplier();
    if (const ZRN_Image* image = ImageInUse()) {
        ZRN_Image::ZRN_ScaledBlit blit;
        blit.dstW = target.GetWidth();
        blit.dstH = target.GetHeight();
        if (maxSize) {
            if (maxSize->m_cx < blit.dstW) blit.dstW = maxSize->m_cx;
            if (maxSize->m_cy < blit.dstH) blit.dstH = maxSize->m_cy;
        }
        blit.source = image;
        blit.srcW = image->GetWidth();
        blit.srcH = image->GetHeight();
        blit.opacity = static_cast<int32_t>(alpha > 255 ? 255 : alpha);
        if (blit.dstW > 0 && blit.dstH > 0 && blit.srcW > 0 && blit.srcH > 0) target.BlitScaled(blit);
        return ZRN_STATUS_OK;
    }
    const ZRN_Font* font = FontInUse();
    if (!font) {
        target.Fill(m_backColor);
        return ZRN_STATUS_OK;
    }
    std::string ascii;
    RenderToAscii(ascii);
    ZRN_Color fore = m_foreColor, back = m_backColor, border = m_borderColor;
    if (alpha != 255) {
        fore = m_foreColor.Scale(alpha, 255);
        back = m_backColor.Scale(alpha, 255);
        border = m_borderColor.Scale(alpha, 255);
    }
    if (force || IsRedrawPending()) {
        m_drawnText.clear();
        target.Fill(m_backColor);
    }
    const ZRN_Size native = GetNativeResolution();
    ZRN_Font::DrawRequest request;
    request.text = ascii.c_str();
    request.previousText = m_drawnText.c_str();
    request.sourceSize = &native;
    request.targetSize = display;
    request.foreColor = &fore;
    request.backColor = &back;
    request.borderColor = &border;
    const ZRN_Status status = font->DrawText(target, request);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    if (maxSize && request.x < maxSize->m_cx) {
        target.FillRect(ZRN_Rect(request.x, 0, maxSize->m_cx, maxSize->m_cy), m_backColor);
    }
    m_rasterText = std::move(ascii);
    return ZRN_STATUS_OK;
}

void ZRN_VideoOverlayObjectText::OnRendered() {
    ZRN_Lock lock(GetLock());
    // What the texture shows is what the last rasterisation drew, unless the object changed
    // after it: then the next rasterisation starts from a cleared texture anyway.
    if (EndRedraw()) m_drawnText = m_rasterText;
}
