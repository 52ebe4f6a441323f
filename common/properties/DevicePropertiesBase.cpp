/*
 * Holds the state that property groups share and the steps that move it to and from XML. On the
 * write path StartElement names the token, lets WriteAttributes add the id and name, and writes
 * the start tag, so that a derived Write is left with the children and the end tag. ReadAttributes
 * is the counterpart for a start tag that has already been read.
 */
#include "properties/DevicePropertiesBase.h"
#include "core/LogSite.h"
#include "xml/Token.h"
#include "xml/TokenPropertiesBase.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the attribute table.
enum : int32_t {
    // These index the names of ZRN_TokenPropertiesBase through GetName, so they must keep the
    // order of its table.
    ID_ID = 0,
    ID_NAME = 1,
};
}  // namespace

void MakeGroupId(std::wstring& out, const wchar_t* key, int32_t index) {
    out = key ? key : L"";
    out += L'_';
    out += std::to_wstring(index);
}

ZRN_DevicePropertiesBase::~ZRN_DevicePropertiesBase() = default;

ZRN_DevicePropertiesBase& ZRN_DevicePropertiesBase::operator=(const ZRN_DevicePropertiesBase& other) {
    if (this == &other) return *this;
    m_modified = other.m_modified;
    m_modelType = other.m_modelType;
    m_id = other.m_id;
    m_name = other.m_name;
    return *this;
}

ZRN_Status ZRN_DevicePropertiesBase::WriteAttributes(ZRN_Token& token) {
    ZRN_TokenPropertiesBase names;
    if (!m_id.empty()) token.SetPlainAttribute(names.GetName(ID_ID), m_id);
    if (!m_name.empty()) token.SetPlainAttribute(names.GetName(ID_NAME), m_name);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesBase::ReadAttributes(const ZRN_Token* token) {
    if (!token) return ZRN_STATUS_OK;
    ZRN_TokenPropertiesBase names;
    token->GetPlainAttribute(names.GetName(ID_ID), m_id);
    token->GetPlainAttribute(names.GetName(ID_NAME), m_name);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DevicePropertiesBase::StartElement(ZRN_Token& token, int32_t identifier, ZRN_XmlWriter& writer) {
    token.SetIdentifier(identifier);
    // A virtual call, so an override's attributes are included. It must come before WriteStart,
    // because attributes belong to the start tag.
    ZRN_Status status = WriteAttributes(token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

bool ZRN_DevicePropertiesBase::IsModified(bool) const { return m_modified; }

void ZRN_DevicePropertiesBase::SetModified(bool modified) { m_modified = modified; }

bool ZRN_DevicePropertiesBase::MarkModified(bool mark) {
    // A false mark leaves a set flag set; clearing it takes SetModified(false).
    m_modified = m_modified || mark;
    return m_modified;
}

void ZRN_DevicePropertiesBase::SetModelType(int32_t modelType) { m_modelType = modelType; }

void ZRN_DevicePropertiesBase::SetDefaultIdName(int32_t index) {
    const auto [key, caption] = GetKeyAndCaption();
    if (m_id.empty() && key) MakeGroupId(m_id, key, index);
    // Widened before the addition, so the largest int32_t index does not overflow. Index 0 of
    // "Video Encoder" gives the name "Video Encoder 1" beside the id "VideoEncoder_0".
    if (m_name.empty() && caption) m_name = std::wstring(caption) + L" " + std::to_wstring(int64_t(index) + 1);
}
