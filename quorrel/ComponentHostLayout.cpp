/*
 * Turns the tokens of a "componenthost" element into a plain record of names, cells, sizes and
 * states, without touching a widget. Read handles the outer element and hands a component list to
 * ReadComponents, which fills a record for each entry through ReadComponent and has CheckComponent
 * judge it before keeping it. The three loops pull from one reader, so each has to stop exactly at
 * its own end tag, or the level above would misread what follows. A failure at one level ends the
 * whole read and can leave the record partly filled, so its contents count only after
 * ZRN_STATUS_OK.
 */
#include "ComponentHostLayout.h"
#include <charconv>
#include "core/LogSite.h"
#include "xml/TokenComponent.h"
#include "xml/TokenComponentHost.h"
#include "xml/TokenComponents.h"
#include "xml/XmlReader.h"

ZRN_SOURCE_FILE();

namespace {

using HostRow = ZRN_TokenComponentHost;
using ListRow = ZRN_TokenComponents;
using ComponentRow = ZRN_TokenComponent;

bool IsStart(const ZRN_Token& token) {
    return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_START;
}
bool IsEnd(const ZRN_Token& token) {
    return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END;
}

// A decimal number, or a hexadecimal one after "0x"; false for anything else.
bool ParseNumber(const std::wstring& text, int32_t& value) {
    std::string ascii;
    for (wchar_t c : text) {
        if (c > 127) return false;
        // Blanks are dropped before parsing, so a number set on a line of its own with indentation
        // still reads: "\n  40\n" gives 40.
        if (c != L' ' && c != L'\t' && c != L'\r' && c != L'\n') ascii.push_back(static_cast<char>(c));
    }
    int base = 10;
    size_t at = 0;
    bool negative = false;
    if (!ascii.empty() && ascii[0] == '-') {
        negative = true;
        at = 1;
    }
    // std::from_chars does not accept a "0x" prefix, so it is stepped over here together with the
    // sign: "-0x10" is parsed from "10" in base 16 and gives -16.
    if (ascii.compare(at, 2, "0x") == 0 || ascii.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    int64_t parsed = 0;
    const char* begin = ascii.data() + at;
    const char* end = ascii.data() + ascii.size();
    // An empty text, a lone "-" and a bare "0x" end here.
    if (begin == end) return false;
    auto [ptr, ec] = std::from_chars(begin, end, parsed, base);
    // Stopping short of the end means trailing characters, so "12px" is refused instead of being
    // read as 12.
    if (ec != std::errc() || ptr != end) return false;
    if (negative) parsed = -parsed;
    // The upper bound is that of an unsigned 32-bit number, so a full bit pattern is accepted:
    // "0xFFFFFFFF" parses as 4294967295 and is stored as -1.
    if (parsed < INT32_MIN || parsed > 0xFFFFFFFFLL) return false;
    value = static_cast<int32_t>(static_cast<uint32_t>(parsed));
    return true;
}

// A count of whole columns or rows as a percentage of one; past the range of int32_t the
// percentage is out of every bound anyway.
int32_t ColumnsToPercent(int32_t columns) {
    // Multiplied in 64 bits because the product can leave int32_t: 3 columns give 300, while
    // 30000000 give 3000000000, which becomes INT32_MAX and is then refused by CheckComponent.
    const int64_t percent = int64_t{columns} * 100;
    if (percent > INT32_MAX) return INT32_MAX;
    if (percent < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(percent);
}

bool IsListed(const std::vector<ZRN_ComponentHostLayout::Component>& components, const std::wstring& id) {
    for (const ZRN_ComponentHostLayout::Component& component : components)
        if (component.id == id) return true;
    return false;
}

// The text of an element whose start tag was just read, and its end tag.
ZRN_Status ReadText(ZRN_Token& token, ZRN_XmlReader& reader, std::wstring& text) {
    text.clear();
    // An empty-element tag has no end tag of its own; reading one here would swallow a token that
    // belongs to the caller's loop.
    if (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_EMPTY) return ZRN_STATUS_OK;
    text = token.GetElement().GetValue();
    const ZRN_Status st = token.ReadEnd(reader);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_Status ZRN_ComponentHostLayout::ReadComponent(ZRN_XmlReader& reader, Component& record) {
    ZRN_TokenComponent token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t id = token.GetIdentifier();
        // ReadText and SkipElement consume the end tags of the children, so an end tag seen here
        // closes this component. A start tag would be a nested component.
        if (id == ComponentRow::ID_COMPONENT) {
            if (IsEnd(token)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // Unknown elements are skipped whole, which lets a layout with additional elements still
        // load. A stray end tag is an error, since there is no element to skip.
        if (id < 0 || (!IsStart(token) && token.GetElement().GetKind() != ZRN_XmlElement::ZRN_KIND_EMPTY)) {
            if (IsEnd(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            st = token.SkipElement(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            continue;
        }
        std::wstring text;
        st = ReadText(token, reader, text);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if (id == ComponentRow::ID_ID) {
            record.id = text;
            continue;
        }
        if (id == ComponentRow::ID_STATE) {
            // Only the two names of the state table mean anything; any other text keeps expanded.
            record.state = text == L"contracted" ? 2
                                                 : 1;
            continue;
        }
        int32_t value = 0;
        // A text that is no number leaves the field at its default or earlier value and the read
        // goes on; only a number beyond the limits fails the layout, in CheckComponent.
        if (!ParseNumber(text, value)) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Component - invalid number '%s'", text.c_str());
            continue;
        }
        switch (id) {
        case ComponentRow::ID_ROW: record.row = value; break;
        case ComponentRow::ID_COLUMN: record.column = value; break;
        // Whole columns (rows) of the older form; a count past the grid is refused as a percentage.
        case ComponentRow::ID_WIDTHCOLUMNS: record.widthPct = ColumnsToPercent(value); break;
        case ComponentRow::ID_HEIGHTROWS: record.heightPct = ColumnsToPercent(value); break;
        // The percentage and the whole-column form fill the same field, so if an element holds
        // both, the later one counts.
        case ComponentRow::ID_WIDTHPCT: record.widthPct = value; break;
        case ComponentRow::ID_HEIGHTPCT: record.heightPct = value; break;
        default: break;
        }
    }
}

ZRN_Status ZRN_ComponentHostLayout::CheckComponent(const Component& record) {
    // Cells count from 0, so with a grid of 32 column 31 passes and column 32 is refused.
    if (record.column >= ZRN_MAX_GRID || record.row >= ZRN_MAX_GRID) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Component - '%s' at (%d, %d) lies outside the %d x %d cells of a layout",
                record.id.c_str(), record.column, record.row, ZRN_MAX_GRID, ZRN_MAX_GRID);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    // Both ends are allowed: 0 and 3200 pass, 3201 does not.
    if (record.widthPct < 0 || record.widthPct > ZRN_MAX_PERCENT || record.heightPct < 0 ||
        record.heightPct > ZRN_MAX_PERCENT) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Component - '%s' size %d%% x %d%% lies outside 0 to %d%%", record.id.c_str(),
                record.widthPct, record.heightPct, ZRN_MAX_PERCENT);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ComponentHostLayout::ReadComponents(ZRN_XmlReader& reader) {
    ZRN_TokenComponents token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t id = token.GetIdentifier();
        if (id == ListRow::ID_COMPONENTS_SELF) {
            if (IsEnd(token)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // Only a start tag has content to read. An empty component element falls through to
        // SkipElement below and adds nothing.
        if (id == ListRow::ID_COMPONENTS_COMPONENT && IsStart(token)) {
            Component component;
            st = ReadComponent(reader, component);
            // The limits are checked before the name is looked up, so a repeated component with a
            // bad cell or size still fails the read instead of being skipped.
            if (st == ZRN_STATUS_OK) st = CheckComponent(component);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (IsListed(components, component.id)) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Component - '%s' is listed twice; the second is skipped", component.id.c_str());
                continue;
            }
            // Tested after the duplicate check, so repeated names do not use up the limit; the
            // 65th distinct name fails the read.
            if (components.size() >= static_cast<size_t>(ZRN_MAX_COMPONENTS)) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Component - more than %d components in one panel", ZRN_MAX_COMPONENTS);
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
            components.push_back(component);
            continue;
        }
        if (IsEnd(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        st = token.SkipElement(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
}

ZRN_Status ZRN_ComponentHostLayout::Read(ZRN_XmlReader& reader) {
    ZRN_TokenComponentHost token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t id = token.GetIdentifier();
        switch (id) {
        case HostRow::ID_HOST:
        case HostRow::ID_PANEL:
            // The end of a "panel" ends the host too.
            if (IsEnd(token)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        case HostRow::ID_UNIQUEID:
        case HostRow::ID_NAME: {
            if (IsEnd(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            std::wstring text;
            st = ReadText(token, reader, text);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if (id == HostRow::ID_UNIQUEID) {
                // The flag is set even for an empty element, so the host can tell a given but
                // empty text, which replaces its own, from a missing one, which does not.
                hasUniqueId = true;
                uniqueId = text;
            } else {
                hasName = true;
                name = text;
            }
            break;
        }
        case HostRow::ID_COMPONENTS:
            if (IsEnd(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            // An empty list has no end tag, so ReadComponents must not be entered for it: it would
            // run on into the host's remaining tokens.
            if (IsStart(token)) {
                st = ReadComponents(reader);
                if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            }
            break;
        default:
            if (IsEnd(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            st = token.SkipElement(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            break;
        }
    }
}
