/*
 * Keeps a text overlay showing the camera's pan position and carries it through XML. A tick
 * compares the camera's pan with the stored value and, when they differ, formats the new one and
 * passes it to the inherited text display. Read starts after the opening "textpan" tag has been
 * consumed, whereas Write emits both tags itself.
 */
#include "overlay/VideoOverlayObjectTextPan.h"
#include <charconv>
#include <new>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "xml/TokenVideoOverlayObjectTextPan.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "textpan" table.
enum : int32_t {
    ID_TEXTPAN = 0,
    ID_TEXT = 1,
};
}  // namespace

ZRN_VideoOverlayObjectTextPan::ZRN_VideoOverlayObjectTextPan() = default;

ZRN_VideoOverlayObjectTextPan::~ZRN_VideoOverlayObjectTextPan() = default;

ZRN_VideoOverlayObjectTextPan::ZRN_VideoOverlayObjectTextPan(const ZRN_VideoOverlayObjectTextPan& other)
    : ZRN_VideoOverlayObjectText(other) {
    m_panValue = other.GetPanValue();
}

ZRN_VideoOverlayObject* ZRN_VideoOverlayObjectTextPan::Clone() const {
    return new (std::nothrow) ZRN_VideoOverlayObjectTextPan(*this);
}

int32_t ZRN_VideoOverlayObjectTextPan::GetPanValue() const {
    ZRN_Lock lock(GetLock());
    return m_panValue;
}

void ZRN_VideoOverlayObjectTextPan::Update(ZRN_Camera* camera, const ZRN_TickTimer& now,
                                           const ZRN_Timestamp& localTime) {
    // SetPanValue takes this lock again while Update holds it, so the lock has to be re-entrant.
    ZRN_Lock lock(GetLock());
    ZRN_VideoOverlayObject::Update(camera, now, localTime);
    if (!camera) return;
    const int32_t pan = camera->GetPan();
    // The initial INT32_MIN makes the first tick with a camera show even a pan of 0.
    if (pan != m_panValue) SetPanValue(pan);
}

void ZRN_VideoOverlayObjectTextPan::SetPanValue(int32_t pan) {
    char text[64];
    // A pan of 7 gives "0.07". The longest int32 result needs 12 characters, so 64 is ample;
    // to_chars writes no terminator, which is why the string ends at result.ptr.
    const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(pan) / 100.0f, std::chars_format::fixed, 2);
    const std::wstring wide(text, result.ptr);
    ZRN_Lock lock(GetLock());
    m_panValue = pan;
    ShowText(wide);
}

ZRN_Status ZRN_VideoOverlayObjectTextPan::Read(ZRN_XmlReader& reader) {
    ZRN_Lock lock(GetLock());
    ZRN_TokenVideoOverlayObjectTextPan token;
    bool textRead = false;
    while (true) {
        ZRN_Status status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        // The end tag counts only once the text has been read; an empty "textpan" or a second
        // "text" is a format error.
        if (kind == ZRN_XmlElement::ZRN_KIND_END && id == ID_TEXTPAN && textRead) break;
        if (kind != ZRN_XmlElement::ZRN_KIND_START || id != ID_TEXT || textRead) {
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        status = ReadText(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        textRead = true;
    }
    // Freshly loaded content counts as unmodified; a failed read returns earlier and does not
    // reach this.
    SetModified(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoOverlayObjectTextPan::Write(ZRN_XmlWriter& writer) {
    ZRN_Lock lock(GetLock());
    ZRN_TokenVideoOverlayObjectTextPan token;
    ZRN_Status status = token.SetIdentifier(ID_TEXTPAN).WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = ZRN_VideoOverlayObjectText::Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}
