/*
 * Fills a resource object by handing the text to a parser that writes straight into its
 * containers, and empties the object both before parsing and after a failed parse, so that a
 * caller finds a complete result or none.
 */
#include "core/ResourceScript.h"
#include "core/LogSite.h"
#include "core/ResourceScriptParser.h"
#include "core/TextUtf.h"

ZRN_SOURCE_FILE();

ZRN_Status ZRN_ResourceScript::Parse(const char* text, size_t size, std::string* error) {
    Clear();
    if (error) error->clear();
    // A null text of size zero counts as an empty text and parses to an empty result.
    if (!text && size > 0) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (size > ZRN_MAX_TEXT_SIZE) {
        if (error) *error = "resource text larger than 8 MiB";
        ZRN_LOG(ZRN_LOG_ERROR, L"Resource text - larger than 8 MiB (%u bytes)", static_cast<unsigned>(size));
        return ZRN_STATUS_INVALID_PARAMETER;
    }
    ZRN_ResourceScriptParser parser(text ? text : "", size, *this);
    if (!parser.Run()) {
        const std::string& reason = parser.GetError();
        if (error) *error = reason;
        ZRN_LOG(ZRN_LOG_ERROR, L"Resource text - %S", ZRN_Utf8ToWide(reason).c_str());
        Clear();
        return ZRN_STATUS_FILE_INVALID_FORMAT;
    }
    return ZRN_STATUS_OK;
}

void ZRN_ResourceScript::Clear() {
    m_strings.Clear();
    m_dialogs.clear();
    m_menus.clear();
    m_toolBars.clear();
    m_accelerators.clear();
    for (auto& images : m_images) images.clear();
}

const std::string* ZRN_ResourceScript::FindImage(ZRN_eImageKind kind, int32_t id) const {
    // The kind is used as an index into a three-element array, so it is checked first.
    if (kind < ZRN_IMAGE_BITMAP || kind > ZRN_IMAGE_RAW) return nullptr;
    return Find(m_images[kind], id);
}
