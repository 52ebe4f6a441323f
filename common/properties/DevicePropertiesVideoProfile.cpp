/*
 * Keeps the three ids of a stream profile and carries them to and from XML. The row numbers below
 * identify the child elements in both directions: Write picks a row for each id it emits, and Read
 * switches on the row that the token reports. The setters raise the modified flag, and Read and
 * Write lower it only after their last step, so a failed write does not pass for a saved one.
 */
#include "properties/DevicePropertiesVideoProfile.h"
#include <new>
#include "core/LogSite.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenVideoProfile.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "profile" table.
enum : int32_t {
    ID_PROFILE = 0,
    ID_SOURCE = 1,
    ID_ENCODER = 2,
    ID_PTZ = 3,
};
}  // namespace

ZRN_DevicePropertiesVideoProfile::~ZRN_DevicePropertiesVideoProfile() = default;

ZRN_DevicePropertiesBase* ZRN_DevicePropertiesVideoProfile::Clone() const {
    // A failed allocation of the object gives null after the log line, so the caller has to test
    // the result.
    auto* copy = new (std::nothrow) ZRN_DevicePropertiesVideoProfile(*this);
    if (!copy) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory copying a video profile");
    return copy;
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesVideoProfile::GetKeyAndCaption() const {
    return {ZRN_KEY_VIDEO_STREAM.m_key, ZRN_KEY_VIDEO_STREAM.m_caption};
}

void ZRN_DevicePropertiesVideoProfile::SetSource(const std::wstring& id) {
    m_source = id;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoProfile::SetEncoder(const std::wstring& id) {
    m_encoder = id;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoProfile::SetPtz(const std::wstring& id) {
    m_ptz = id;
    SetModified(true);
}

ZRN_Status ZRN_DevicePropertiesVideoProfile::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenVideoProfile token;
    ZRN_Status status = StartElement(token, ID_PROFILE, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValue(ID_SOURCE, m_source).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValue(ID_ENCODER, m_encoder).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValue(ID_PTZ, m_ptz).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesVideoProfile::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // Emptied first, so an id whose element is absent ends up empty instead of keeping its earlier
    // value. After a failure the ids read up to that point remain.
    m_source.clear();
    m_encoder.clear();
    m_ptz.clear();
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    ZRN_TokenVideoProfile token;
    // A self-closed element has no end tag of its own; entering the loop would consume what
    // follows it. Without a parent the loop runs.
    const bool empty = parent && parent->IsEmptyElement();
    while (!empty) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        if (id == ID_PROFILE && kind == ZRN_XmlElement::ZRN_KIND_END) break;
        // The end tags of the children are consumed at the bottom of the loop, so one that turns
        // up here does not belong.
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        switch (id) {
        case ID_SOURCE:
            m_source = token.GetElement().GetValue();
            break;
        case ID_ENCODER:
            m_encoder = token.GetElement().GetValue();
            break;
        case ID_PTZ:
            m_ptz = token.GetElement().GetValue();
            break;
        default:
            // A second "profile" or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    SetModified(false);
    return ZRN_STATUS_OK;
}
