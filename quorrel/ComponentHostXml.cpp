/*
 * Saves a host's arrangement as XML and restores it, from a reader or through the clipboard. Write
 * nests WriteComponents and WriteComponent, while Read and PasteFromClipboard first fill a
 * ZRN_ComponentHostLayout and then hand it to ApplyLayout, the step that replaces the components.
 * Parsing comes before any change to the host, and that order has to stay, because ApplyLayout
 * removes the old components and cannot bring them back. In the writers the first failed status
 * suppresses the remaining output steps.
 */
#include "Component.h"
#include "ComponentHost.h"
#include "ComponentHostLayout.h"
#include "core/BufferRam.h"
#include "core/Clipboard.h"
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "xml/TokenComponent.h"
#include "xml/TokenComponentHost.h"
#include "xml/TokenComponents.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

using HostRow = ZRN_TokenComponentHost;
using ListRow = ZRN_TokenComponents;
using ComponentRow = ZRN_TokenComponent;

bool IsStart(const ZRN_Token& token) {
    return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_START;
}

}  // namespace

void ZRN_ComponentHost::ApplyLayout(const ZRN_ComponentHostLayout& record) {
    m_params.columns = 0;
    m_params.rows = 0;
    RemoveAllComponents();
    // A record without an identity or a name leaves the host's present one in place.
    if (record.hasUniqueId) m_uniqueId = record.uniqueId;
    if (record.hasName) SetName(record.name);
    // The status of each add is not looked at, so one refused component does not keep the others
    // from being added.
    for (const ZRN_ComponentHostLayout::Component& component : record.components)
        AddComponent(component.id, component.column, component.row, component.widthPct, component.heightPct,
                     component.state);
    // A lone contracted component would leave the host with nothing but a caption bar. The test
    // counts the components actually added, so it also applies when a record lists two and one was
    // refused.
    if (m_components.size() == 1) m_components.front()->SetState(ZRN_Component::ZRN_STATE_EXPANDED);
}

ZRN_Status ZRN_ComponentHost::Read(ZRN_XmlReader& reader) {
    ZRN_ComponentHostLayout record;
    const ZRN_Status st = record.Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ApplyLayout(record);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentHost::WriteComponent(ZRN_Component* component, ZRN_XmlWriter& writer) {
    ZRN_TokenComponent token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(ComponentRow::ID_COMPONENT).WriteStart(writer);
    if (st == ZRN_STATUS_OK) st = token.SetValue(ComponentRow::ID_ID, component->GetName()).Write(writer);
    // Position and size go out as plain numbers, the size in the percentage form only;
    // ReadComponent also takes the whole-column form.
    if (st == ZRN_STATUS_OK) st = token.SetValueInt32(ComponentRow::ID_COLUMN, component->GetColumn()).Write(writer);
    if (st == ZRN_STATUS_OK) st = token.SetValueInt32(ComponentRow::ID_ROW, component->GetRow()).Write(writer);
    if (st == ZRN_STATUS_OK) st = token.SetValueInt32(ComponentRow::ID_WIDTHPCT, component->GetWidthPct()).Write(writer);
    if (st == ZRN_STATUS_OK) st = token.SetValueInt32(ComponentRow::ID_HEIGHTPCT, component->GetHeightPct()).Write(writer);
    if (st == ZRN_STATUS_OK) {
        // The reader compares with "contracted" exactly and takes any other text as expanded, so
        // this spelling must match the one in ReadComponent.
        const wchar_t* state =
            component->GetState() == ZRN_Component::ZRN_STATE_CONTRACTED ? L"contracted" : L"expanded";
        st = token.SetValue(ComponentRow::ID_STATE, state).Write(writer);
    }
    if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentHost::WriteComponents(ZRN_XmlWriter& writer) {
    ZRN_TokenComponents token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(ListRow::ID_COMPONENTS_SELF).WriteStart(writer);
    // Components go out in list order, and ApplyLayout adds them back in that same order. A host
    // without components still writes the start and end tags.
    for (ZRN_Component* component : m_components) {
        if (st != ZRN_STATUS_OK) break;
        st = WriteComponent(component, writer);
    }
    if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentHost::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenComponentHost token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(HostRow::ID_HOST).WriteStart(writer);
    // m_name comes first because it still has its '&' marks, which the window title lacks; the
    // title only stands in when no name was set.
    const std::wstring name = m_name.empty() ? windowTitle().toStdWString() : m_name;
    if (st == ZRN_STATUS_OK && !name.empty()) st = token.SetValue(HostRow::ID_NAME, name).Write(writer);
    // An empty identity is left out, since an empty element would make the reader set hasUniqueId
    // and clear the identity of the host that loads it.
    if (st == ZRN_STATUS_OK && !m_uniqueId.empty()) st = token.SetValue(HostRow::ID_UNIQUEID, m_uniqueId).Write(writer);
    if (st == ZRN_STATUS_OK) st = WriteComponents(writer);
    if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentHost::CopyToClipboard() {
    ZRN_BufferRam document;
    ZRN_XmlWriter writer;
    ZRN_Status st = writer.Begin(&document, ZRN_XmlWriter::ZRN_FORMAT_INTERNAL);
    if (st == ZRN_STATUS_OK) st = Write(writer);
    // The document is finished before the clipboard is opened, so a failed write leaves the
    // clipboard contents alone.
    if (st == ZRN_STATUS_OK) st = writer.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    uint32_t size = 0;
    document.RewindRead();
    document.GetReadableSize(size);
    const std::wstring text =
        ZRN_Utf8ToWide(std::string(reinterpret_cast<const char*>(document.GetData()), size));
    ZRN_Clipboard clipboard;
    st = clipboard.Open(this);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = clipboard.SetText(ZRN_Clipboard::ZRN_FORMAT_UNICODE_TEXT, text);
    // Closed before the status is tested, so the clipboard is released when SetText fails too.
    clipboard.Close();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentHost::PasteFromClipboard() {
    ZRN_BufferRam data;
    {
        // The inner scope limits the clipboard to the copy into data; decoding and parsing run
        // after it is closed.
        ZRN_Clipboard clipboard;
        ZRN_Status st = clipboard.Open(this);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        st = clipboard.GetData(ZRN_Clipboard::ZRN_FORMAT_UNICODE_TEXT, data);
        clipboard.Close();
        // No text on the clipboard: it holds no panel layout.
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // UTF-16LE up to the first zero character; surrogate pairs joined.
    uint32_t size = 0;
    data.RewindRead();
    data.GetReadableSize(size);
    const uint8_t* bytes = data.GetData();
    std::wstring text;
    // Two bytes make one unit, and the bound i + 1 < size drops an odd last byte.
    for (uint32_t i = 0; i + 1 < size; i += 2) {
        uint32_t unit = bytes[i] | (bytes[i + 1] << 8);
        if (unit == 0) break;
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < size) {
            const uint32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
                // extra step then passes over the low half; a half without its partner is kept as
                // it is.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        text.push_back(static_cast<wchar_t>(unit));
    }
    const std::string utf8 = ZRN_WideToUtf8(text);
    ZRN_BufferRam document;
    uint32_t length = static_cast<uint32_t>(utf8.size());
    ZRN_Status st = document.Write(utf8.data(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    document.RewindRead();

    // The whole text is read before anything changes: a text that breaks off leaves the host as it was.
    ZRN_XmlReader reader;
    // A text that is not a panel layout (another program's text) answers ZRN_STATUS_FILE_INVALID_FORMAT.
    st = reader.Begin(&document, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    ZRN_TokenComponentHost token;
    st = token.Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    // The start tag is consumed here because the layout's Read expects to begin inside the
    // element. An empty host element is refused, as it has no content or end tag for that Read to
    // find.
    if (token.GetIdentifier() != HostRow::ID_HOST || !IsStart(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    ZRN_ComponentHostLayout record;
    st = record.Read(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    // Ending the reader is the last step that can fail, and it still comes before ApplyLayout, so
    // an error here changes nothing.
    st = reader.End();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);

    // A pasted layout never changes the identity of this panel, nor a title it already has.
    const std::wstring uniqueId = m_uniqueId;
    const std::wstring name = m_name;
    // Overwrites the identity and the name when the record has them, hence the copies above. A
    // host that had no name keeps the pasted one.
    ApplyLayout(record);
    m_uniqueId = uniqueId;
    if (!name.empty()) SetName(name);
    // These run once, after all components are in and the name is settled, so tab order and cells
    // are worked out for the final arrangement.
    UpdateTabOrder();
    Relayout();
    ShowComponents(true);
    update();
    return ZRN_STATUS_OK;
}
