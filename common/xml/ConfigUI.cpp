/*
 * Loads and saves the user interface layout as one XML document, with a root element around the
 * dock state, the default panel, the panel manager and the main view. Read and Write handle the
 * file and the reader or writer, while ReadXml and WriteXml handle the content and pass each
 * section to the part that owns it. The main view has to be set before a document that holds its
 * section is read. UpdateDefaultPanel has to run before Write if the saved default panel is to
 * follow the current focus.
 */
#include "xml/ConfigUI.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "platform/os/AtomicFile.h"
#include "xml/LayoutPartXml.h"
#include "xml/TokenDefaultPanel.h"
#include "xml/TokenUI.h"
#include "xml/UIState.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// Identifiers of the UI token table.
enum : int32_t {
    ID_USERINTERFACE = 0,
    ID_PANELMANAGER = 1,
    ID_DOCKSTATE = 2,
    ID_MAINVIEW = 3,
    ID_DEFAULTPANEL = 4,
};
// Rows of the default-panel token table.
enum : int32_t {
    ID_UNIQUEID = 1,
    ID_COMPONENT = 2,
};
}  // namespace

ZRN_ConfigUI::ZRN_ConfigUI()
    : m_panelManager(new ZRN_LayoutPartXml(L"panelmanager")), m_dockState(new ZRN_UIState()) {}

// Takes ownership of both parts, which the destructor deletes, so they must come from new. A null
// argument is replaced by the default part, so neither pointer is null later on.
ZRN_ConfigUI::ZRN_ConfigUI(ZRN_LayoutPart* panelManager, ZRN_LayoutPart* dockState)
    : m_panelManager(panelManager ? panelManager : new ZRN_LayoutPartXml(L"panelmanager")),
      m_dockState(dockState ? dockState : new ZRN_UIState()) {}

// The main view is not deleted, as it is only borrowed.
ZRN_ConfigUI::~ZRN_ConfigUI() {
    delete m_panelManager;
    delete m_dockState;
    m_defaultPanelUniqueId.clear();
    m_defaultPanelComponent.clear();
}

// The new view is stored in either case; the error reports that another registration was still in
// place. The view must be cleared here before it is destroyed.
ZRN_Status ZRN_ConfigUI::SetMainView(ZRN_LayoutPart* view) {
    const bool replaced = m_mainView != nullptr;
    m_mainView = view;
    if (replaced) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    return ZRN_STATUS_OK;
}

// The registration is dropped even when a different view is passed, and the status reports the
// mismatch.
ZRN_Status ZRN_ConfigUI::ClearMainView(ZRN_LayoutPart* view) {
    const bool same = m_mainView == view;
    m_mainView = nullptr;
    if (!same) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ConfigUI::UpdateDefaultPanel() {
    m_defaultPanelUniqueId.clear();
    m_defaultPanelComponent.clear();
    std::wstring uniqueId, component;
    // The panel manager is asked first, and the main view only if the former names no focused
    // component. If neither does, both names stay empty and there is no default panel.
    if (m_panelManager->GetFocusedComponent(uniqueId, component) ||
        (m_mainView && m_mainView->GetFocusedComponent(uniqueId, component))) {
        m_defaultPanelUniqueId = uniqueId;
        m_defaultPanelComponent = component;
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ConfigUI::Read(const std::wstring& path) {
    ZRN_BufferRam document;
    ZRN_Status st = ZRN_BufferDiskFile::ReadWhole(path.c_str(), ZRN_MAX_FILE_SIZE, document);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = document.RewindRead();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_XmlReader reader;
    st = reader.Begin(&document, ZRN_XmlReader::ZRN_FORMAT_NONE);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_TokenUI token;
    st = token.Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The root must be a start tag. An empty root element is refused too, since ReadXml would wait
    // for an end tag that never comes.
    if (token.GetIdentifier() != ID_USERINTERFACE || token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_START)
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    // ReadXml starts behind the root's start tag and consumes its end tag, so the reader can be
    // closed right after it.
    st = ReadXml(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = reader.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ConfigUI::Write(const std::wstring& path, int* systemError) {
    // Set to 0 first, so a failure while building the document is not taken for a system error.
    if (systemError) *systemError = 0;
    ZRN_BufferRam document;
    ZRN_XmlWriter writer;
    ZRN_Status st = writer.Begin(&document, 0);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = WriteXml(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = writer.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t size = 0;
    document.RewindRead();
    document.GetReadableSize(size);
    // Only a complete document replaces the file.
    st = OsWriteFileAtomic(path, document.GetData(), size, 0600, true, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ConfigUI::ReadXml(ZRN_XmlReader& reader) {
    // Emptied before reading, so a document without a dock state section does not leave the former
    // one in place.
    m_dockState->Clear();
    ZRN_TokenUI token;
    // Sections are accepted in any order, and the loop ends only at the root's end tag or at the
    // first error. Sections read before an error keep what they have taken in.
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t kind = token.GetElement().GetKind();
        const bool start = kind == ZRN_XmlElement::ZRN_KIND_START;
        switch (token.GetIdentifier()) {
        case ID_USERINTERFACE:
            if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_STATUS_OK;
            // A second root element inside the first is a format error.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        case ID_PANELMANAGER:
            // An empty-element tag holds nothing to read.
            if (start) st = m_panelManager->ReadXml(reader);
            break;
        case ID_DOCKSTATE:
            if (start) st = m_dockState->ReadXml(reader);
            break;
        case ID_MAINVIEW:
            // A main view section with content fails the whole read when no view is registered; an
            // empty tag passes.
            if (start) st = m_mainView ? m_mainView->ReadXml(reader) : ZRN_STATUS_INTERNAL_ERROR;
            break;
        case ID_DEFAULTPANEL:
            if (start || kind == ZRN_XmlElement::ZRN_KIND_EMPTY) {
                ZRN_TokenDefaultPanel names;
                token.GetPlainAttribute(names.GetName(ID_UNIQUEID), m_defaultPanelUniqueId);
                token.GetPlainAttribute(names.GetName(ID_COMPONENT), m_defaultPanelComponent);
                // The start form has an end tag of its own, which must be consumed here; the empty
                // form has none.
                if (start) st = token.ReadEnd(reader);
            }
            break;
        default:
            // Any other element is passed over whole, children of known names included.
            st = token.SkipElement(reader);
            break;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
}

// Mirrors ReadXml, except that the root's start tag is written here while Read consumes it on
// loading. The first failure stops the writing, and Write then leaves the file on disk alone.
ZRN_Status ZRN_ConfigUI::WriteXml(ZRN_XmlWriter& writer) {
    ZRN_TokenUI token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = token.SetIdentifier(ID_USERINTERFACE).WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = m_dockState->WriteXml(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // Without a default panel the element is left out altogether.
    if (HasDefaultPanel()) {
        ZRN_TokenDefaultPanel names;
        token.SetIdentifier(ID_DEFAULTPANEL);
        token.SetPlainAttribute(names.GetName(ID_UNIQUEID), m_defaultPanelUniqueId);
        token.SetPlainAttribute(names.GetName(ID_COMPONENT), m_defaultPanelComponent);
        st = token.Write(writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = m_panelManager->WriteXml(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // With no view registered the section is missing, so the document can be read again without
    // one.
    if (m_mainView) {
        st = m_mainView->WriteXml(writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}
