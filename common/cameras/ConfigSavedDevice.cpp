/*
 * Reads and writes saved device or overlay settings as XML, and reads the configuration a camera
 * reports. Loading brings the document into memory, copies the present settings, then parses
 * through ReadDocument, Read and, for a camera's element, ReadDevice or ReadCorvane; the copy is
 * what makes a failed load reversible. Saving builds the complete document through Write before
 * the file is touched. The kind and the camera and overlay pointers steer all of this, and the
 * objects pointed to are not deleted here.
 */
#include "cameras/ConfigSavedDevice.h"
#include <memory>
#include <new>
#include "camera/Camera.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "platform/os/AtomicFile.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "xml/TokenConfig.h"
#include "xml/TokenDevice.h"
#include "xml/XmlElement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

// Identifiers the token classes report for known elements, matched in the switch statements below;
// other values go to a default branch that skips the element.
enum : int32_t { CFG_ZOVCONFIGURATION = 0, CFG_DEVICE = 2, CFG_OVERLAY = 3, CFG_CORVANE = 4 };
enum : int32_t { DEV_DEVICE = 0, DEV_SIMULATOR = 2, DEV_CORVANE = 3 };

// Model 11 falls in the gap between the two ranges: 10 and 12 pass, 11 does not.
bool IsLineModel(int32_t model) { return (model >= 6 && model <= 10) || (model >= 12 && model <= 15); }

}  // namespace

ZRN_ConfigSavedDevice::ZRN_ConfigSavedDevice(ZRN_Camera* camera, int32_t kind) : m_camera(camera), m_kind(kind) {}

ZRN_ConfigSavedDevice::~ZRN_ConfigSavedDevice() {
    m_camera = nullptr;
    m_overlay = nullptr;
}

void ZRN_ConfigSavedDevice::Init(ZRN_Camera* camera, int32_t kind) {
    m_camera = camera;
    m_kind = kind;
    m_overlay = nullptr;
}

ZRN_Status ZRN_ConfigSavedDevice::InitOverlay(ZRN_DevicePropertiesVideoOverlay* overlay) {
    m_overlay = overlay;
    m_camera = nullptr;
    m_kind = KIND_OVERLAY;
    return ZRN_STATUS_OK;
}

ZRN_DevicePropertiesVideoOverlay* ZRN_ConfigSavedDevice::GetOverlay() {
    // The explicit overlay must win over the camera's: LoadDocument points m_overlay at a copy to
    // divert the parsing away from the live settings.
    if (m_overlay) return m_overlay;
    if (!m_camera) return nullptr;
    // A camera whose properties are of another class gives null here, and so has no overlay.
    auto* properties = dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties());
    ZRN_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    return video ? video->GetOverlay() : nullptr;
}

bool ZRN_ConfigSavedDevice::IsOverlayConfigFile(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    // Case counts, and everything after the last dot is compared: "a.b.zovoverlay" matches,
    // "a.ZOVOVERLAY" and "a.zovoverlay.bak" do not.
    return path.compare(dot + 1, std::wstring::npos, L"zovoverlay") == 0;
}

// ================================================================================== reading

ZRN_Status ZRN_ConfigSavedDevice::Read(ZRN_XmlReader& reader) {
    ZRN_TokenConfig token;
    // For kind 2 corvane is the outermost element read here, so its identifier ends the loop; the
    // other kinds end at zovconfiguration.
    const int32_t endId = m_kind == KIND_CORVANE ? CFG_CORVANE : CFG_ZOVCONFIGURATION;
    for (;;) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const bool end = kind == ZRN_XmlElement::ZRN_KIND_END;
        const bool start = kind == ZRN_XmlElement::ZRN_KIND_START;
        switch (token.GetIdentifier()) {
            case CFG_ZOVCONFIGURATION:
                // For kinds 0 and 1 the start tag is already consumed, so a second one would be a
                // nested root and is refused.
                if (!end) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                break;
            case CFG_DEVICE:
                // ReadDevice consumes the end tag of device, so one seen here is out of place. An
                // empty element is accepted and changes nothing.
                if (m_kind != KIND_DEVICE || end) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                if (start) {
                    st = ReadDevice(reader);
                    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                }
                break;
            case CFG_OVERLAY: {
                if (m_kind != KIND_OVERLAY || end) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                ZRN_DevicePropertiesVideoOverlay* overlay = GetOverlay();
                if (!overlay) return ZRN_FAIL(ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL);
                st = overlay->Read(reader, &token);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                break;
            }
            case CFG_CORVANE:
                if (end) break;
                if (m_kind != KIND_CORVANE) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                st = ReadCorvane(reader, !start);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                return ZRN_STATUS_OK;
            default:
                // "version", elements of no row and their content are passed over.
                st = token.SkipElement(reader);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                // Goes straight to the next token, bypassing the end test, so the identifier left
                // in the token after skipping cannot end the body.
                continue;
        }
        if (token.GetIdentifier() == endId) return ZRN_STATUS_OK;
    }
}

ZRN_Status ZRN_ConfigSavedDevice::ReadDevice(ZRN_XmlReader& reader) {
    ZRN_TokenDevice token;
    for (;;) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const bool start = kind == ZRN_XmlElement::ZRN_KIND_START;
        switch (token.GetIdentifier()) {
            case DEV_DEVICE:
                if (kind != ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                return ZRN_STATUS_OK;
            case DEV_SIMULATOR:
                if (!m_camera) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                // Only a camera of model 0 takes a simulator element; for another the whole load
                // fails instead of the element being skipped.
                if (m_camera->GetModelType() != 0) return ZRN_FAIL(ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL);
                if (start) {
                    st = m_camera->ReadXml(reader);
                    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                }
                break;
            case DEV_CORVANE:
                // ReadXml has to consume the closing tag of corvane, because an end tag that
                // reaches this loop is refused.
                if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                st = ReadCorvane(reader, !start);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                break;
            default:
                // The element of a camera outside the maker's line, and anything else, is passed
                // over whole.
                st = token.SkipElement(reader);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
                break;
        }
    }
}

ZRN_Status ZRN_ConfigSavedDevice::ReadCorvane(ZRN_XmlReader& reader, bool empty) {
    if (!m_camera) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    // The model is checked before the empty case, so even an empty corvane element is refused for
    // a camera outside the line.
    const int32_t model = m_camera->GetModelType();
    if (!IsLineModel(model) || model == 11) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Configuration - Camera model %d cannot take a corvane configuration", model);
        return ZRN_FAIL(ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL);
    }
    if (empty) return ZRN_STATUS_OK;
    ZRN_Status st = m_camera->ReadXml(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// ================================================================================== writing

ZRN_Status ZRN_ConfigSavedDevice::Write(ZRN_XmlWriter& writer) {
    // A failure part way returns at once and leaves the document unclosed, so the output counts
    // only when the status is OK, as Save and WriteDocument treat it.
    ZRN_TokenConfig token;
    token.SetWriter(&writer);
    ZRN_Status st = token.SetIdentifier(CFG_ZOVCONFIGURATION).WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (m_kind == KIND_DEVICE) {
        if (!m_camera) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        ZRN_TokenDevice device;
        device.SetWriter(&writer);
        st = device.SetIdentifier(DEV_DEVICE).WriteStart(writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        st = m_camera->WriteXml(writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        st = device.WriteEnd(writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    } else if (m_kind == KIND_OVERLAY) {
        ZRN_DevicePropertiesVideoOverlay* overlay = GetOverlay();
        if (!overlay) return ZRN_FAIL(ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL);
        st = overlay->Write(writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// ================================================================================ the files

ZRN_Status ZRN_ConfigSavedDevice::Save(const std::wstring& path) {
    ZRN_BufferRam document;
    {
        // The writer lives in its own block, so it is gone before the buffer is read. End runs
        // only after a successful Write, and the first failing status is the one returned.
        ZRN_XmlWriter writer;
        ZRN_Status st = writer.Begin(&document, 0);
        if (st == ZRN_STATUS_OK) st = Write(writer);
        if (st == ZRN_STATUS_OK) st = writer.End();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    uint32_t size = 0;
    document.RewindRead();
    document.GetReadableSize(size);
    // Only a whole document replaces the file, and the file is the owner's alone.
    ZRN_Status st = OsWriteFileAtomic(path, document.GetData(), size, 0600, false);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ConfigSavedDevice::Load(const std::wstring& path) {
    ZRN_BufferRam document;
    ZRN_Status st = ZRN_BufferDiskFile::ReadWhole(path.c_str(), MAX_FILE_SIZE, document);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = LoadDocument(document);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ConfigSavedDevice::LoadDocument(ZRN_BufferRam& document) {
    if (m_kind == KIND_OVERLAY) {
        // The overlay is read into a copy and taken only when the whole document was read.
        ZRN_DevicePropertiesVideoOverlay* target = GetOverlay();
        if (!target) return ZRN_FAIL(ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL);
        std::unique_ptr<ZRN_DevicePropertiesVideoOverlay> fresh(new (std::nothrow)
                                                                    ZRN_DevicePropertiesVideoOverlay(*target));
        if (!fresh) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        ZRN_Camera* camera = m_camera;
        ZRN_DevicePropertiesVideoOverlay* explicitOverlay = m_overlay;
        // While this is set, GetOverlay hands the copy to Read, even when the target came from the
        // camera. It is put back before the status is looked at, since the copy dies on return and
        // m_overlay must not be left pointing at it.
        m_overlay = fresh.get();
        ZRN_Status st = ReadDocument(document);
        m_overlay = explicitOverlay;
        m_camera = camera;
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        *target = *fresh;
        return ZRN_STATUS_OK;
    }
    // The camera reads its element itself; a copy of its properties taken first is put back
    // when any part of the document fails.
    auto* properties = m_camera ? dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties()) : nullptr;
    std::unique_ptr<ZRN_DeviceProperties> backup;
    if (properties) {
        backup.reset(new (std::nothrow) ZRN_DeviceProperties(*properties));
        if (!backup) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ZRN_Status st = ReadDocument(document);
    if (st != ZRN_STATUS_OK) {
        // Assigning into the existing object keeps its address, so pointers to the properties stay
        // valid.
        if (properties) *properties = *backup;
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ConfigSavedDevice::ReadDocument(ZRN_BufferRam& document) {
    ZRN_Status st = document.RewindRead();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_XmlReader reader;
    st = reader.Begin(&document, ZRN_XmlReader::ZRN_FORMAT_NONE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Read expects this start tag to be consumed for kinds 0 and 1. An empty root is refused too,
    // as its kind is not START; for kind 2 the first token is left to Read.
    if (m_kind != KIND_CORVANE) {
        ZRN_TokenConfig token;
        st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (token.GetIdentifier() != CFG_ZOVCONFIGURATION || token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_START)
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    st = Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A failure here fails the load as well, so LoadDocument discards or undoes what was already
    // read.
    st = reader.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// ===================================================== documents without the access-control group

ZRN_Status ZRN_ConfigSavedDevice::WriteDocument(ZRN_BufferRam& document, bool withAccessControl) {
    // Built apart from the caller's buffer, which stays untouched until writing and filtering have
    // both succeeded.
    ZRN_BufferRam whole;
    {
        ZRN_XmlWriter writer;
        ZRN_Status st = writer.Begin(&whole, 0);
        if (st == ZRN_STATUS_OK) st = Write(writer);
        if (st == ZRN_STATUS_OK) st = writer.End();
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    uint32_t size = 0;
    whole.RewindRead();
    whole.GetReadableSize(size);
    std::string text(reinterpret_cast<const char*>(whole.GetData()), size);
    if (!withAccessControl) {
        // The writer escapes "<" in every text and value, so the group's tags are the only
        // places where these names follow a "<".
        for (size_t start = text.find("<accesscontrol"); start != std::string::npos;
             start = text.find("<accesscontrol", start)) {
            // The 14 characters searched for may be the beginning of a longer name: if the next
            // one is 'x', this is another element and the search moves past it.
            const char next = start + 14 < text.size() ? text[start + 14] : '\0';
            if (next != '>' && next != '/' && next != ' ' && next != '\t' && next != '\r' && next != '\n') {
                start += 14;
                continue;
            }
            const size_t close = text.find('>', start);
            // A group whose end cannot be found is an error, so no document goes out with part of
            // it left in.
            if (close == std::string::npos) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
            size_t end;
            if (text[close - 1] == '/') {
                end = close + 1;
            } else {
                const size_t endTag = text.find("</accesscontrol>", close);
                if (endTag == std::string::npos) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
                // The closing tag is 16 characters long: 13 for the name and 3 for its brackets
                // and slash.
                end = endTag + 16;
            }
            // The line the element stood on goes with it when nothing else is on it.
            size_t from = start;
            while (from > 0 && (text[from - 1] == ' ' || text[from - 1] == '\t')) --from;
            size_t to = end;
            if (to < text.size() && text[to] == '\r') ++to;
            if (to < text.size() && text[to] == '\n') ++to;
            // Other content before the element keeps its line, and only the element is cut.
            // Otherwise the indentation and line break go too: two blanks, the 16-character empty
            // form and CR LF make 20 characters.
            if (from > 0 && text[from - 1] != '\n') {
                from = start;
                to = end;
            }
            text.erase(from, to - from);
        }
    }
    document.RewindRead();
    ZRN_Status st = document.RewindWrite();
    // The size came from a 32-bit count and can only have shrunk, so the cast loses nothing.
    uint32_t length = static_cast<uint32_t>(text.size());
    if (st == ZRN_STATUS_OK) st = document.Write(text.data(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    document.RewindRead();
    return ZRN_STATUS_OK;
}
