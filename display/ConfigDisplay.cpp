/*
 * Translates between the XML elements of a display file and the window and view structures,
 * answers lookups on single cells, and turns a view into a running set of video components. Each
 * reader loops over XML nodes until the end tag of its own element; the view reader hands each
 * cell element to the element reader, and the writers mirror that nesting. Building first works
 * out which cells have a place on the screen, then makes the sources and fills the scene in file
 * order. Nothing is kept between calls: the caller owns the structures, the pipeline and the
 * scene.
 */
#include "display/ConfigDisplay.h"
#include <algorithm>
#include <cwctype>
#include <map>
#include <new>
#include <set>
#include <utility>
#include <vector>
#include "core/LogSite.h"
#include "core/TextUtf.h"
#include "display/TokenView.h"
#include "display/TokenViewElement.h"
#include "display/TokenWindow.h"
#include "scene/VideoOutputMultiChannel.h"
#include "scene/VideoSceneMultiChannel.h"
#include "video/VideoDecoder.h"
#include "video/VideoPipeline.h"
#include "video/VideoSourceFile.h"
#include "video/VideoSourceRTSP.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {

// The three lists reuse the same numbers, so an identifier means something only together with the
// token class it came from: 1 is the window location from ZRN_TokenWindow but the cell location
// from ZRN_TokenViewElement.
enum : int32_t { ID_WINDOW = 0, ID_WINDOW_LOCATION = 1, ID_MAXIMIZED = 2, ID_TOOLBAR = 3, ID_STATUSBAR = 4 };
enum : int32_t { ID_VIEW = 0, ID_SITE = 1, ID_MATRIX = 2, ID_ELEMENT = 3, ID_AUTOPLAY = 4 };
enum : int32_t { ID_ELEMENT_SELF = 0, ID_LOCATION = 1, ID_SIZE = 2, ID_URL = 3, ID_STREAMTCP = 4 };

// Serves as three limits: the cells of a whole grid, the columns or rows of a grid, and the span
// of one cell in either direction.
constexpr int32_t kMaxCells = 16;
// The cells of all the grids a view can have are 50 places: a view of more elements than this is
// no display file the program writes, and each element would become a video source of its own.
constexpr size_t kMaxElements = 64;
// Window coordinates a display server can give (16-bit, as X and the Windows desktop keep them).
constexpr int32_t kMaxCoordinate = 32767;
constexpr uint32_t kReceiveBufferSize = 0x40000;
const wchar_t kMainWindow[] = L"mainwindow";

bool IsEnd(const ZRN_Token& token) { return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END; }
// An empty-element tag counts as a start, so a child written that way goes through the same value
// handling as one with a start tag.
bool IsStartOrEmpty(const ZRN_Token& token) {
    const int32_t kind = token.GetElement().GetKind();
    return kind == ZRN_XmlElement::ZRN_KIND_START || kind == ZRN_XmlElement::ZRN_KIND_EMPTY;
}
// A flag is true only as the exact text "true".
bool ReadFlag(const ZRN_Token& token) { return token.GetElement().GetValue() == L"true"; }

// One "%d" of the C library: white space, a sign, digits; false when there are none or the value
// leaves 32 bits.
bool ScanInt(const std::wstring& text, size_t& pos, int32_t& value) {
    while (pos < text.size() && std::iswspace(static_cast<wint_t>(text[pos]))) ++pos;
    // The sign must touch its digits: "-5" scans, "- 5" does not, because white space is skipped
    // only before the sign.
    bool negative = false;
    if (pos < text.size() && (text[pos] == L'-' || text[pos] == L'+')) negative = text[pos++] == L'-';
    const size_t start = pos;
    int64_t v = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        v = v * 10 + (text[pos++] - L'0');
        // The limit is one above INT32_MAX so that the digits of -2147483648 get through; the sign
        // is applied afterwards and the exact range checked then. Plain 2147483648 passes here and
        // fails below. Stopping at once also keeps a long run of digits from overflowing the
        // 64-bit sum.
        if (v > int64_t(0x80000000)) return false;
    }
    if (pos == start) return false;
    if (negative) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// The comma must follow a number directly: "12, 7" scans, "12 ,7" does not. Text after the last
// number is not looked at, so "1,2,3" read as two numbers gives 1 and 2. On failure the values
// scanned so far are already stored, which is why the callers pass a local array.
bool ScanList(const std::wstring& text, int32_t* values, int count) {
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != L',') return false;
            ++pos;
        }
        if (!ScanInt(text, pos, values[i])) return false;
    }
    return true;
}

// Writes the form that ScanPair reads back, without white space.
std::wstring Pair(int32_t a, int32_t b) { return std::to_wstring(a) + L"," + std::to_wstring(b); }

ZRN_Status WriteValue(ZRN_Token& token, ZRN_XmlWriter& writer, int32_t id, const std::wstring& value) {
    ZRN_Status st = token.SetValue(id, value).Write(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status WriteFlag(ZRN_Token& token, ZRN_XmlWriter& writer, int32_t id, bool value) {
    return WriteValue(token, writer, id, value ? L"true" : L"false");
}

// The scheme of a URL: the letters before the first colon ("" when there is none).
std::wstring SchemeOf(const std::wstring& url) {
    const size_t colon = url.find(L':');
    if (colon == std::wstring::npos || colon == 0) return L"";
    // One character that a scheme cannot have rules it out, so a path with a colon further on,
    // such as "/video/a:b.avi", has no scheme. "C:\a.avi" gives the scheme "C", which IsRtsp then
    // turns down.
    for (size_t i = 0; i < colon; ++i) {
        const wchar_t c = url[i];
        if (!std::iswalnum(static_cast<wint_t>(c)) && c != L'+' && c != L'-' && c != L'.') return L"";
    }
    return url.substr(0, colon);
}

bool IsRtsp(const std::wstring& url) {
    std::wstring scheme = SchemeOf(url);
    for (wchar_t& c : scheme) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return scheme == L"rtsp";
}

}  // namespace

namespace ConfigDisplay {

bool ScanPair(const std::wstring& text, int32_t& a, int32_t& b) {
    // Scanned into a local array first, so a and b keep their old values when the text does not
    // fit.
    int32_t v[2];
    if (!ScanList(text, v, 2)) return false;
    a = v[0];
    b = v[1];
    return true;
}

bool ScanRect(const std::wstring& text, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    int32_t v[4];
    if (!ScanList(text, v, 4)) return false;
    left = v[0];
    top = v[1];
    right = v[2];
    bottom = v[3];
    return true;
}

// Fields are stored as their elements arrive, so after a failure the window can hold part of the
// file's values. The caller tells a complete read by the status or by window.read, which is set
// only at the end tag.
ZRN_Status ReadWindowToken(DisplayWindowPlacement& window, ZRN_XmlReader& reader) {
    ZRN_TokenWindow token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        switch (token.GetIdentifier()) {
        case ID_WINDOW:
            if (IsEnd(token)) {
                window.read = true;
                return ZRN_STATUS_OK;
            }
            // A second window element opening inside the first is a malformed file. Other kinds of
            // node at this identifier are passed over.
            if (IsStartOrEmpty(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            break;
        case ID_WINDOW_LOCATION:
            // The value is taken at the start node; any other node with this identifier is skipped
            // and the loop reads on.
            if (!IsStartOrEmpty(token)) break;
            if (!ScanRect(token.GetElement().GetValue(), window.left, window.top, window.right, window.bottom))
                return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            // Text that does not scan fails with ZRN_STATUS_INVALID_CALL, while numbers that scan
            // but lie out of range fail here as a format error. The bounds themselves are
            // accepted: 32767 passes, 32768 does not.
            for (const int32_t v : {window.left, window.top, window.right, window.bottom}) {
                if (v < -kMaxCoordinate || v > kMaxCoordinate) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"Display window location %d,%d,%d,%d lies outside every screen", window.left,
                            window.top, window.right, window.bottom);
                    return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
                }
            }
            st = token.ReadEnd(reader);
            break;
        case ID_MAXIMIZED:
        case ID_TOOLBAR:
        case ID_STATUSBAR: {
            if (!IsStartOrEmpty(token)) break;
            const bool value = ReadFlag(token);
            const int32_t id = token.GetIdentifier();
            (id == ID_MAXIMIZED ? window.maximized : id == ID_TOOLBAR ? window.toolbar : window.statusbar) = value;
            st = token.ReadEnd(reader);
            break;
        }
        default:
            // Other elements are read node by node at this level and ignored.
            break;
        }
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
}

ZRN_Status WriteWindowToken(const DisplayWindowPlacement& window, ZRN_XmlWriter& writer) {
    ZRN_TokenWindow token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    token.SetIdentifier(ID_WINDOW);
    // The attribute belongs to the start tag, so it has to be set before WriteStart.
    token.SetPlainAttribute(L"id", kMainWindow);
    st = token.WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const std::wstring location = std::to_wstring(window.left) + L"," + std::to_wstring(window.top) + L"," +
                                  std::to_wstring(window.right) + L"," + std::to_wstring(window.bottom);
    // The || chain stops at the first write that fails, and st then holds that failure; later
    // values are not written.
    if ((st = WriteValue(token, writer, ID_WINDOW_LOCATION, location)) != ZRN_STATUS_OK ||
        (st = WriteFlag(token, writer, ID_MAXIMIZED, window.maximized)) != ZRN_STATUS_OK ||
        (st = WriteFlag(token, writer, ID_TOOLBAR, window.toolbar)) != ZRN_STATUS_OK ||
        (st = WriteFlag(token, writer, ID_STATUSBAR, window.statusbar)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// The end tag is the only successful way out. Every failure sets st, ends the loop and reaches the
// clearing code at the bottom. A child absent from the file leaves its field as the caller passed
// it: for the fresh element of ReadViewToken that means cell 0,0, a span of 1 x 1, no URL and UDP.
ZRN_Status ReadElementToken(ConfigDisplayElement& element, ZRN_XmlReader& reader) {
    ZRN_TokenViewElement token;
    ZRN_Status st = ZRN_STATUS_OK;
    while (st == ZRN_STATUS_OK) {
        st = token.Read(reader);
        if (st != ZRN_STATUS_OK) break;
        const int32_t id = token.GetIdentifier();
        if (id == ID_ELEMENT_SELF) {
            if (IsEnd(token)) return ZRN_STATUS_OK;
            if (IsStartOrEmpty(token)) st = ZRN_STATUS_FILE_INVALID_FORMAT;
            continue;
        }
        if (!IsStartOrEmpty(token)) continue;
        switch (id) {
        case ID_LOCATION:
            if (!ScanPair(token.GetElement().GetValue(), element.column, element.row)) st = ZRN_STATUS_INVALID_CALL;
            break;
        case ID_SIZE:
            if (!ScanPair(token.GetElement().GetValue(), element.columnSpan, element.rowSpan)) {
                st = ZRN_STATUS_INVALID_CALL;
            } else if (element.columnSpan < 1 || element.columnSpan > kMaxCells || element.rowSpan < 1 ||
                       element.rowSpan > kMaxCells) {
                // A cell spans at least itself and at most the widest (highest) grid.
                ZRN_LOG(ZRN_LOG_ERROR, L"Display cell size %d,%d lies outside 1 to 16 cells", element.columnSpan,
                        element.rowSpan);
                st = ZRN_STATUS_FILE_INVALID_FORMAT;
            }
            break;
        case ID_URL:
            element.url = token.GetElement().GetValue();
            break;
        case ID_STREAMTCP:
            element.streamTcp = ReadFlag(token);
            break;
        default:
            // An unknown child skips the ReadEnd below; the loop goes through its remaining nodes
            // one by one.
            continue;
        }
        // Reached with the child's value already taken, because this moves the reader on. A bad
        // value leaves st as it is, so its own status is the one returned.
        if (st == ZRN_STATUS_OK) st = token.ReadEnd(reader);
    }
    // A default element spans 1 x 1 and would stand at cell 0,0. Setting the spans to 0 makes the
    // cleared one cover nothing: column 0 is not less than 0 + 0.
    element = ConfigDisplayElement();
    element.columnSpan = 0;
    element.rowSpan = 0;
    return ZRN_FAIL(st);
}

ZRN_Status WriteElementToken(const ConfigDisplayElement& element, ZRN_XmlWriter& writer) {
    ZRN_TokenViewElement token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = token.SetIdentifier(ID_ELEMENT_SELF).WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // An empty URL is written as an element with empty content, never as an empty-element tag.
    if ((st = WriteValue(token, writer, ID_LOCATION, Pair(element.column, element.row))) != ZRN_STATUS_OK ||
        (st = WriteValue(token, writer, ID_SIZE, Pair(element.columnSpan, element.rowSpan))) != ZRN_STATUS_OK ||
        (st = WriteValue(token, writer, ID_URL, element.url)) != ZRN_STATUS_OK ||
        (st = WriteFlag(token, writer, ID_STREAMTCP, element.streamTcp)) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ReadViewToken(ConfigDisplayView& view, ZRN_XmlReader& reader) {
    // A file without this element means no autoplay, whatever the view held before. The grid size
    // has no such reset and keeps the caller's values when the file gives no matrix, and cells are
    // appended to those already in the list.
    view.autoplay = false;
    ZRN_TokenView token;
    ZRN_Status st = ZRN_STATUS_OK;
    while (st == ZRN_STATUS_OK) {
        st = token.Read(reader);
        if (st != ZRN_STATUS_OK) break;
        const int32_t id = token.GetIdentifier();
        if (id == ID_VIEW) {
            if (IsEnd(token)) return ZRN_STATUS_OK;
            if (IsStartOrEmpty(token)) st = ZRN_STATUS_FILE_INVALID_FORMAT;
            continue;
        }
        if (!IsStartOrEmpty(token)) continue;
        switch (id) {
        case ID_MATRIX: {
            // Scanned into locals, so the view takes the size only once both numbers have passed
            // the limits.
            int32_t columns = 0, rows = 0;
            if (!ScanPair(token.GetElement().GetValue(), columns, rows)) {
                st = ZRN_STATUS_INVALID_CALL;
                break;
            }
            st = token.ReadEnd(reader);
            if (st != ZRN_STATUS_OK) break;
            // The product in 64 bits, and no negative sizes: only grids of at most 16 cells load,
            // none of them more than 16 cells wide or high (a grid of 0 columns too).
            if (columns < 0 || rows < 0 || columns > kMaxCells || rows > kMaxCells ||
                int64_t(columns) * int64_t(rows) > kMaxCells) {
                ZRN_LOG(ZRN_LOG_ERROR, L"A maximum of 16 camera views is supported");
                st = ZRN_STATUS_FILE_INVALID_FORMAT;
                break;
            }
            // For example 4,4 (16 cells) and 16,1 load, while 5,4 (20 cells) does not. A size of
            // 0,5 loads too, as a grid without cells in which GetShownElements shows nothing.
            view.columns = columns;
            view.rows = rows;
            break;
        }
        case ID_ELEMENT: {
            auto element = std::make_unique<ConfigDisplayElement>();
            // An empty-element tag has no end tag of its own, and ReadElementToken stops only at
            // one, so it must be refused before that call.
            if (token.IsEmptyElement()) {
                st = ZRN_STATUS_FILE_INVALID_FORMAT;
                break;
            }
            // Checked before the element is read: the 64th is still taken, the 65th is refused
            // with its content unread.
            if (view.elements.size() >= kMaxElements) {
                ZRN_LOG(ZRN_LOG_ERROR, L"A display holds at most %d cells", static_cast<int>(kMaxElements));
                st = ZRN_STATUS_FILE_INVALID_FORMAT;
                break;
            }
            st = ReadElementToken(*element, reader);
            // Only a completely read element reaches the view; a failed one is freed with its
            // unique_ptr.
            if (st == ZRN_STATUS_OK) view.elements.push_back(std::move(element));
            break;
        }
        case ID_AUTOPLAY:
            view.autoplay = ReadFlag(token);
            st = token.ReadEnd(reader);
            break;
        default:
            break;
        }
    }
    // Also drops the cells read before the failure, so a caller cannot show half a view. The
    // autoplay flag is left as read up to then.
    view.columns = 0;
    view.rows = 0;
    view.elements.clear();
    return ZRN_FAIL(st);
}

ZRN_Status WriteViewToken(const ConfigDisplayView& view, ZRN_XmlWriter& writer) {
    ZRN_TokenView token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    token.SetIdentifier(ID_VIEW);
    token.SetPlainAttribute(L"site", view.site);
    st = token.WriteStart(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if ((st = WriteFlag(token, writer, ID_AUTOPLAY, view.autoplay)) != ZRN_STATUS_OK ||
        (st = WriteValue(token, writer, ID_MATRIX, Pair(view.columns, view.rows))) != ZRN_STATUS_OK)
        return ZRN_FAIL(st);
    // The list order has to survive writing: of two elements at one cell the earlier one is shown,
    // and BuildPipeline makes the sources in this order.
    for (const auto& element : view.elements) {
        st = WriteElementToken(*element, writer);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    }
    st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status GetElementUrl(int32_t column, int32_t row, const ConfigDisplayView& view, std::wstring& url,
                         bool& streamTcp) {
    for (const auto& element : view.elements) {
        if (element->column == column && element->row == row) {
            url = element->url;
            streamTcp = element->streamTcp;
            return ZRN_STATUS_OK;
        }
    }
    // streamTcp is left untouched here, so a caller that uses it after this status must have set
    // it beforehand.
    url.clear();
    return ZRN_STATUS_INVALID_PARAMETER;
}

// An element already at the cell keeps its span and transport, and an empty URL is stored rather
// than removing the element. The cell is not checked against the grid; one outside it is appended
// all the same, and GetShownElements later leaves it out.
void SetElementUrl(int32_t column, int32_t row, ConfigDisplayView& view, const std::wstring& url) {
    for (const auto& element : view.elements) {
        if (element->column == column && element->row == row) {
            element->url = url;
            return;
        }
    }
    auto element = std::make_unique<ConfigDisplayElement>();
    element->column = column;
    element->row = row;
    element->url = url;
    view.elements.push_back(std::move(element));
}

ZRN_Status SetElementStreamTcp(int32_t column, int32_t row, ConfigDisplayView& view, bool streamTcp) {
    for (const auto& element : view.elements) {
        if (element->column == column && element->row == row) {
            element->streamTcp = streamTcp;
            return ZRN_STATUS_OK;
        }
    }
    // Unlike SetElementUrl this makes no element, so a new cell needs its URL set first.
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

bool HasNoElementUrl(const ConfigDisplayView& view) {
    for (const auto& element : view.elements)
        if (!element->url.empty()) return false;
    // Also the answer for a view without elements.
    return true;
}

bool IsCellCovered(int32_t column, int32_t row, const ConfigDisplayView& view) {
    for (const auto& e : view.elements) {
        // Skips each element standing at the cell itself, duplicates included. Whether a covering
        // element is itself shown is not considered here; GetShownElements decides that.
        if (e->column == column && e->row == row) continue;
        // The end of a span is exclusive: column 1 with a span of 2 covers columns 1 and 2, not 3.
        // The sums are made in 64 bits because the fields can hold any 32-bit number.
        if (e->column <= column && int64_t(column) < int64_t(e->column) + e->columnSpan && e->row <= row &&
            int64_t(row) < int64_t(e->row) + e->rowSpan)
            return true;
    }
    return false;
}

std::vector<bool> GetShownElements(const ConfigDisplayView& view, bool logOverlaps) {
    const size_t count = view.elements.size();
    std::vector<bool> shown(count, false);
    // The screen lays the cells out row by row from the top-left corner: a cell under the span of
    // one laid out before it would be drawn somewhere else.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    // The sort must be stable: elements at the same cell compare equal, and keeping their file
    // order is what lets the first one take the place. Indexes are sorted instead of elements
    // because the result follows the view's own order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const ConfigDisplayElement& x = *view.elements[a];
        const ConfigDisplayElement& y = *view.elements[b];
        return x.row != y.row ? x.row < y.row : x.column < y.column;
    });
    // A negative size would become a huge number in the size_t product below, so it counts as 0.
    const int32_t columns = std::max(0, view.columns), rows = std::max(0, view.rows);
    // The shown element over each cell of the grid (count: none).
    std::vector<size_t> owner(size_t(columns) * size_t(rows), count);
    // Pairs of elements already reported. Two spans can meet in several cells, and this keeps it
    // to one log line for each pair.
    std::set<std::pair<size_t, size_t>> told;
    for (const size_t index : order) {
        const ConfigDisplayElement& e = *view.elements[index];
        // Has to come before the index is computed, since owner has places only for cells inside
        // the grid.
        if (e.column < 0 || e.row < 0 || e.column >= columns || e.row >= rows) {
            if (logOverlaps)
                ZRN_LOG(ZRN_LOG_ERROR, L"Display cell %d,%d lies outside the %dx%d grid: it is not shown or played",
                        e.column, e.row, columns, rows);
            continue;
        }
        // Row-major position: in a grid of 3 columns, cell 2,1 is at 2 + 1 * 3 = 5.
        const size_t at = size_t(e.column) + size_t(e.row) * size_t(columns);
        // The element's own cell is taken by one placed earlier, either at the same cell or
        // reaching over it. It is left out before it marks any cells, so an element that is not
        // shown hides no other.
        if (owner[at] != count) {
            const ConfigDisplayElement& over = *view.elements[owner[at]];
            if (!logOverlaps) continue;
            if (over.column == e.column && over.row == e.row)
                ZRN_LOG(ZRN_LOG_ERROR, L"Display cell %d,%d is given twice: the later one is not shown or played",
                        e.column, e.row);
            else
                ZRN_LOG(ZRN_LOG_ERROR,
                        L"Display cell %d,%d lies under cell %d,%d, which spans %d,%d: it is not shown or played",
                        e.column, e.row, over.column, over.row, over.columnSpan, over.rowSpan);
            continue;
        }
        shown[index] = true;
        // Cuts the span at the grid's edge: column 3 with a span of 2 in 4 columns gives min(4, 5)
        // = 4, so only column 3 is marked. The 64-bit sum keeps a large span from overflowing.
        const int32_t right = int32_t(std::min<int64_t>(columns, int64_t(e.column) + e.columnSpan));
        const int32_t bottom = int32_t(std::min<int64_t>(rows, int64_t(e.row) + e.rowSpan));
        for (int32_t r = e.row; r < bottom; ++r) {
            for (int32_t c = e.column; c < right; ++c) {
                // A later element can have a free cell of its own and still run into an earlier
                // span. With A at 1,0 spanning 1,2 and B at 0,1 spanning 2,1, A is placed first
                // and owns 1,1; B starts on the free cell 0,1 and meets A at 1,1. The earlier
                // owner stays recorded.
                size_t& cell = owner[size_t(c) + size_t(r) * size_t(columns)];
                if (cell == count) {
                    cell = index;
                    continue;
                }
                // A cell already shown reaches into this one's span: both are shown, this one
                // drawn over the other where they meet.
                if (!logOverlaps || !told.emplace(cell, index).second) continue;
                const ConfigDisplayElement& under = *view.elements[cell];
                ZRN_LOG(ZRN_LOG_ERROR,
                        L"Display cells %d,%d (spanning %d,%d) and %d,%d (spanning %d,%d) overlap: the second is "
                        L"drawn over the first",
                        under.column, under.row, under.columnSpan, under.rowSpan, e.column, e.row, e.columnSpan,
                        e.rowSpan);
            }
        }
    }
    return shown;
}

// A component is deleted here only until AddComponent has accepted it; after that it is left to
// the pipeline. A failure past that point therefore leaves components, perhaps unconnected, in the
// pipeline, and the caller has to reset it as BuildPipeline does.
ZRN_Status CreateElementSource(ZRN_VideoPipeline* pipeline, ZRN_VideoComponent* output,
                               const ConfigDisplayElement& element, int32_t rtspConnectTimeout,
                               ZRN_VideoComponent*& channel) {
    // Set to a component only at the very end of a successful build, so the caller sees null after
    // any failure.
    channel = nullptr;
    if (!pipeline || !output) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    if (IsRtsp(element.url)) {
        auto* source = new (std::nothrow) ZRN_VideoSourceRTSP(0);
        auto* decoder = new (std::nothrow) ZRN_VideoDecoder(0);
        // The two allocations are tested together; deleting the one that is null does nothing.
        if (!source || !decoder) {
            delete source;
            delete decoder;
            return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        }
        // The URL goes to the source as UTF-8; its user information stays out of every log line.
        const std::string url = ZRN_WideToUtf8(element.url);
        ZRN_Status st = source->Connect(url.c_str(), nullptr, nullptr, kReceiveBufferSize, rtspConnectTimeout,
                                        element.streamTcp);
        // A URL the client cannot use is logged by the source and is this cell's failure while
        // the others play.
        if (st != ZRN_STATUS_OK && st != ZRN_STATUS_INVALID_PARAMETER) {
            delete source;
            delete decoder;
            return ZRN_FAIL(st);
        }
        if ((st = pipeline->AddComponent(source)) != ZRN_STATUS_OK) {
            delete source;
            delete decoder;
            return ZRN_FAIL(st);
        }
        // The source is in the pipeline by now, so only the decoder is deleted when this fails.
        if ((st = pipeline->AddComponent(decoder)) != ZRN_STATUS_OK) {
            delete decoder;
            return ZRN_FAIL(st);
        }
        // The chain runs from source to decoder to the shared output. Both ends must be in the
        // pipeline first, so that a failed connection needs no deleting here.
        if ((st = source->ConnectOutput(decoder)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        if ((st = decoder->ConnectOutput(output)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        channel = decoder;
        return ZRN_STATUS_OK;
    }
    // Whatever is not "rtsp" ends here, including URLs with another scheme; the text goes to Open
    // unchanged.
    auto* source = new (std::nothrow) ZRN_VideoSourceFile(0);
    if (!source) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    ZRN_Status st = pipeline->AddComponent(source);
    if (st != ZRN_STATUS_OK) {
        delete source;
        return ZRN_FAIL(st);
    }
    // A file that does not open is logged by the source and does not stop the build.
    source->Open(element.url);
    if ((st = source->ConnectOutput(output)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    channel = source;
    return ZRN_STATUS_OK;
}

ZRN_Status BuildPipeline(const ConfigDisplayView& view, ZRN_VideoPipeline* pipeline, ZRN_VideoSceneMultiChannel* scene,
                         int32_t rtspConnectTimeout) {
    if (!pipeline || !scene) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // The old components go before the scene gets its new grid and channels, so a rebuild starts
    // from an empty pipeline.
    pipeline->Reset();
    scene->SetGrid(view.columns, view.rows);
    // Without elements there is nothing to feed an output, so the pipeline stays empty and the
    // build still succeeds.
    if (view.elements.empty()) return ZRN_STATUS_OK;
    auto* output = new (std::nothrow) ZRN_VideoOutputMultiChannel(0);
    if (!output) {
        pipeline->Reset();
        return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ZRN_Status st = pipeline->AddComponent(output);
    if (st != ZRN_STATUS_OK) {
        delete output;
        pipeline->Reset();
        return ZRN_FAIL(st);
    }
    // The channel already made for each URL. Two cells with the same URL share one source, and the
    // first shown one decides its transport: streamTcp of the second has no effect. URLs that
    // differ only in case get separate chains.
    std::map<std::wstring, ZRN_VideoComponent*> built;
    const std::vector<bool> shown = GetShownElements(view);
    // Counts along with the loop over the elements, skipped ones included, because the flags are
    // in the view's order.
    size_t index = 0;
    for (const auto& element : view.elements) {
        // A cell with no place on the screen opens no video and takes no place from another.
        if (!shown[index++]) continue;
        // Stays null for a cell without a URL, which is still added to the scene and keeps its
        // place there.
        ZRN_VideoComponent* channel = nullptr;
        if (!element->url.empty()) {
            auto it = built.find(element->url);
            if (it != built.end()) {
                channel = it->second;
            } else {
                st = CreateElementSource(pipeline, output, *element, rtspConnectTimeout, channel);
                if (st != ZRN_STATUS_OK) {
                    // One failed chain gives up the whole build. The scene may already have been
                    // given channels of this pipeline, so its grid is set up again after the
                    // reset.
                    pipeline->Reset();
                    scene->SetGrid(view.columns, view.rows);
                    return ZRN_FAIL(st);
                }
                // Entered only after the chain was built, so a later cell with this URL gets a
                // connected channel.
                built.emplace(element->url, channel);
            }
        }
        scene->AddElement(channel, element->column, element->row, element->columnSpan, element->rowSpan);
    }
    return ZRN_STATUS_OK;
}

}  // namespace ConfigDisplay
