/*
 * Keeps the on/off state of a camera's analog display and moves the whole display between memory
 * and XML. Write opens the element, writes one child per setting and closes it; Read walks the
 * children up to the matching end tag and stores resolution, rate and overlay mode through the
 * inherited setters. Both use the same lookup tables of the base class, so texts and codes match
 * in both directions.
 */
#include "properties/DevicePropertiesVideoDisplay.h"
#include <cwchar>
#include <new>
#include "core/LogSite.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenVideoDisplay.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "display" table.
enum : int32_t {
    // GetIdentifier returns these numbers and the token's setters take them, so they must keep
    // step with the token's table.
    ID_DISPLAY = 0,
    ID_ENABLED = 1,
    ID_RESOLUTION = 2,
    ID_FRAMERATE = 3,
    ID_FRAMERATENOFM = 4,
    ID_OVERLAYMODE = 5,
};
}  // namespace

ZRN_DevicePropertiesVideoDisplay::~ZRN_DevicePropertiesVideoDisplay() = default;

ZRN_DevicePropertiesBase* ZRN_DevicePropertiesVideoDisplay::Clone() const {
    // Null is returned when memory runs out, so callers must test the result.
    auto* copy = new (std::nothrow) ZRN_DevicePropertiesVideoDisplay(*this);
    if (!copy) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory copying a video display");
    return copy;
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesVideoDisplay::GetKeyAndCaption() const {
    return {ZRN_KEY_VIDEO_DISPLAY.m_key, ZRN_KEY_VIDEO_DISPLAY.m_caption};
}

void ZRN_DevicePropertiesVideoDisplay::SetEnabled(bool enabled) {
    m_enabled = enabled;
    SetModified(true);
}

ZRN_Status ZRN_DevicePropertiesVideoDisplay::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenVideoDisplay token;
    ZRN_Status status = StartElement(token, ID_DISPLAY, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValue(ID_ENABLED, m_enabled ? L"true" : L"false").Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValueEnum(ID_RESOLUTION, GetResolution(), ResolutionTable()).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // The counts are joined by a bare comma because Read scans them as two integers; 15/30 is
    // written as 15,30.
    const std::wstring rate =
        std::to_wstring(GetFrameRate().GetNumerator()) + L"," + std::to_wstring(GetFrameRate().GetDenominator());
    status = token.SetValue(ID_FRAMERATENOFM, rate).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValueEnum(ID_OVERLAYMODE, GetOverlayMode(), OverlayModeTable()).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoDisplay::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    ZRN_TokenVideoDisplay token;
    // An empty element has no end tag to wait for; entering the loop would consume what follows
    // it.
    const bool empty = parent && parent->IsEmptyElement();
    while (!empty) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_DISPLAY && kind == ZRN_XmlElement::ZRN_KIND_END) break;
        // The end tags of children are taken at the bottom of the loop, so one that turns up here
        // is out of place.
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        switch (id) {
        case ID_ENABLED:
            // The comparison is exact: 1 or TRUE reads as false.
            m_enabled = token.GetElement().GetValue() == L"true";
            break;
        case ID_RESOLUTION:
            SetResolution(token.GetEnum(ResolutionTable()));
            break;
        case ID_FRAMERATE:
            // Goes from text to index to rate: "8" is index 3, which becomes 8/30.
            SetFrameRate(FrameRateFromLegacyIndex(token.GetEnum(LegacyFrameRateTable())));
            break;
        case ID_FRAMERATENOFM: {
            int numerator = 0;
            int denominator = 0;
            if (std::swscanf(token.GetElement().GetValue().c_str(), L"%d,%d", &numerator, &denominator) < 2) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Display frame rate is not n,m");
                return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            }
            // Starts at 1/1, so that is the rate passed on when Set refuses the pair.
            ZRN_FrameRate rate(1, 1);
            rate.Set(numerator, denominator);
            SetFrameRate(rate);
            break;
        }
        case ID_OVERLAYMODE:
            SetOverlayMode(token.GetEnum(OverlayModeTable()));
            break;
        default:
            // A second "display" or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // The setters above raised the flag, though nothing has changed since the read.
    SetModified(false);
    return ZRN_STATUS_OK;
}
