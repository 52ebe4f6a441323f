/*
 * Moves the layout of docking bars between a live dock state and XML. Capture turns numeric bar
 * ids into names and stores the frame size; WriteXml then writes that snapshot. In the other
 * direction ReadXml fills the same members, and Apply turns names back into ids and fits pane
 * sizes to the present frame. The screen size, application size and bar list are the shared state,
 * and Capture and ReadXml both clear them first, so nothing of an earlier layout is mixed in.
 */
#include "xml/UIState.h"
#include <cstdio>
#include <cwchar>
#include "core/LogSite.h"
#include "xml/BarNameTable.h"
#include "xml/DockStateFrame.h"
#include "xml/TokenDockBarState.h"
#include "xml/TokenDockState.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

ZRN_SOURCE_FILE();

namespace {
// These ids are passed to the dock state token and compared with what it reports, so they must
// agree with its name table; the next group does the same for a single bar.
enum : int32_t { ID_DOCKSTATE = 0, ID_SCREENSIZE = 1, ID_APPSIZE = 2, ID_DOCKBAR = 3 };
enum : int32_t {
    ID_BAR = 0,
    ID_UNIQUEID = 1,
    ID_VISIBLE = 2,
    ID_DOCKING = 3,
    ID_FLOATING = 4,
    ID_DOCKPOSITION = 5,
    ID_MRUWIDTH = 6,
    ID_MRUDOCKID = 7,
    ID_FLOATSTYLE = 8,
    ID_FLOATPOSITION = 9,
    ID_POSITION = 10,
    ID_SIZEFLOAT = 11,
    ID_SIZEHORZ = 12,
    ID_SIZEVERT = 13,
    ID_DOCKEDBAR = 14,
};

// A bar name the writer can write back: no control characters but tab, line ends and 17 (which
// the system's files carry as "&nbsp;").
bool IsWritableName(const std::wstring& text) {
    for (wchar_t c : text) {
        if (c < 0x20 && c != L'\t' && c != L'\n' && c != L'\r' && c != 0x11) return false;
    }
    return true;
}

struct DockSite {
    uint32_t id;
    const wchar_t* name;
};
// Searched by id when writing and by name when reading, so each pair must stay unique in both
// columns.
const DockSite kDockSites[] = {
    {59420, L"DockSiteLeft"},
    {59419, L"DockSiteTop"},
    {59421, L"DockSiteRight"},
    {59422, L"DockSiteBottom"},
};

const wchar_t kBarPrefix[] = L"ControlBar_";

bool IsStart(const ZRN_Token& token) {
    return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_START;
}
bool IsEnd(const ZRN_Token& token) {
    return token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_END;
}

// The id of a "ControlBar_%x" name; 0 when the name has not that form.
uint32_t ParseBarName(const std::wstring& name) {
    const size_t prefix = std::wcslen(kBarPrefix);
    // At most eight hex digits are accepted, so the id fits 32 bits. "ControlBar_E81B" gives
    // 59419, while the bare prefix or a ninth digit gives 0.
    if (name.size() <= prefix || name.compare(0, prefix, kBarPrefix) != 0 || name.size() > prefix + 8) return 0;
    uint32_t id = 0;
    for (size_t i = prefix; i < name.size(); ++i) {
        const wchar_t c = name[i];
        uint32_t digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<uint32_t>(c - L'A' + 10);
        else
            return 0;
        id = id * 16 + digit;
    }
    return id;
}

int32_t Clamp64(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Multiply, then divide, rounded to the nearest.
int32_t MulDiv(int32_t value, int32_t numerator, int32_t denominator) {
    // A zero denominator leaves the value unscaled instead of dividing by zero; ScaleSize meets
    // this when one side of the stored application size is 0.
    if (denominator == 0) return value;
    // The product of two 32-bit values needs 64 bits; the quotient is clamped to the 32-bit range
    // at the end.
    const int64_t product = static_cast<int64_t>(value) * numerator;
    const int64_t half = (denominator < 0 ? -denominator : denominator) / 2;
    // Integer division cuts towards zero, so half the denominator is added in the direction of the
    // result's sign: 5 * 1 / 2 becomes (5 + 1) / 2 = 3, and -5 * 1 / 2 becomes (-5 - 1) / 2 = -3.
    const int64_t rounded = ((product < 0) != (denominator < 0)) ? (product - half) / denominator
                                                                 : (product + half) / denominator;
    return Clamp64(rounded);
}

}  // namespace

void ZRN_UIState::Clear() {
    screenSize = {};
    appSize = {};
    bars.clear();
}

std::wstring ZRN_UIState::DockSiteName(uint32_t id) {
    for (const DockSite& site : kDockSites) {
        if (site.id == id) return site.name;
    }
    // An id outside the four sites is written in decimal, a form that ParseDockSite reads back.
    return std::to_wstring(id);
}

bool ZRN_UIState::ParseDockSite(const std::wstring& text, uint32_t& id) {
    for (const DockSite& site : kDockSites) {
        if (text == site.name) {
            id = site.id;
            return true;
        }
    }
    // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow the
    // 64-bit sum. The range check below then turns away numbers such as 4294967296; on failure id
    // keeps its old value.
    if (text.empty() || text.size() > 10) return false;
    uint64_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return false;
        value = value * 10 + static_cast<uint64_t>(c - L'0');
    }
    if (value > UINT32_MAX) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

// Gives the registered name if it is wanted and exists, otherwise one made from the prefix and the
// id in upper-case hex, such as "ControlBar_E81B" for 59419. ParseBarName undoes the second form.
std::wstring ZRN_UIState::NameOf(uint32_t id, const ZRN_BarNameTable& names, bool registeredName) {
    if (registeredName) {
        if (const std::wstring* name = names.FindName(id)) return *name;
    }
    wchar_t text[32];
    std::swprintf(text, 32, L"%ls%X", kBarPrefix, id);
    return text;
}

ZRN_ControlBarInfo::Point ZRN_UIState::ScaleSize(ZRN_ControlBarInfo::Point size, ZRN_ControlBarInfo::Point app,
                                                 int32_t frameWidth, int32_t frameHeight,
                                                 const ZRN_ControlBarInfo::Rect& clip) {
    // Scaling needs a known application size that differs from the present frame, and a pane that
    // exceeds the frame in at least one direction; smaller panes keep their size. With a stored
    // application size of 1600 x 1200 and a frame of 800 x 600, a pane of 1500 x 400 becomes 750 x
    // 200.
    if (!(app.x == 0 && app.y == 0) && !(app.x == frameWidth && app.y == frameHeight) &&
        (size.x > frameWidth || size.y > frameHeight)) {
        size.x = MulDiv(size.x, frameWidth, app.x);
        size.y = MulDiv(size.y, frameHeight, app.y);
        if (size.x > frameWidth) size.x = frameWidth;
        if (size.y > frameHeight) size.y = frameHeight;
    }
    const int32_t clipWidth = clip.right - clip.left;
    const int32_t clipHeight = clip.bottom - clip.top;
    if (size.x > clipWidth) {
        size.x = clipWidth;
    } else if (size.y > clipHeight) {
        size.y = clipHeight;
    }
    return size;
}

// Takes a snapshot of the live state, keeping the order of its bars. The application size comes
// from the frame, not from the state, and is what Apply later scales against.
ZRN_Status ZRN_UIState::Capture(const ZRN_DockState& state, const ZRN_DockStateFrame& frame,
                                const ZRN_BarNameTable& names) {
    Clear();
    screenSize = state.screenSize;
    frame.GetFrameSize(appSize.x, appSize.y);
    for (const ZRN_ControlBarInfo& info : state.bars) {
        // A floating frame with nothing in it (its list holds at most a row break).
        if (info.floating && info.dockBar && info.barIds.size() < 2) continue;
        ZRN_DockBarState bar;
        const bool floatingDockBar = info.dockBar && info.floating;
        // A floating dock bar gets the generated name even if its id is registered; other bars
        // prefer their registered name.
        bar.name = NameOf(info.id, names, !floatingDockBar);
        bar.visible = info.visible;
        bar.floating = info.floating;
        bar.mruWidth = info.mruWidth;
        bar.position = info.position;
        if (info.dockBar) {
            for (uint32_t entry : info.barIds) {
                // An entry of 0 marks a row break and becomes the separator text. Otherwise only
                // the low 16 bits hold the bar's id, so the upper bits are masked off before the
                // name is looked up.
                bar.dockedBars.push_back(entry == 0 ? std::wstring(ZRN_SEPARATOR) : NameOf(entry & 0xFFFF, names, true));
            }
        } else {
            bar.docking = info.docking;
            bar.mruDockId = info.mruDockId;
            bar.floatStyle = info.mruFloatStyle;
            bar.dockPosition = info.mruDockPos;
            // A rectangle at the origin with both far edges below -1, such as 0, 0, -10, -20, is
            // reduced to all zeros, so equal layouts give equal snapshots.
            if (bar.dockPosition.left == 0 && bar.dockPosition.top == 0 && bar.dockPosition.right < -1 &&
                bar.dockPosition.bottom < -1) {
                bar.dockPosition.right = 0;
                bar.dockPosition.bottom = 0;
            }
            bar.floatPosition = info.mruFloatPos;
            // WriteXml leaves out a float position only when it is exactly INT32_MIN, -1, so other
            // values of y below -1 are brought to that pair here.
            if (bar.floatPosition.x == INT32_MIN && bar.floatPosition.y < -1) bar.floatPosition.y = -1;
            if (info.pane) {
                bar.sizeHorz = info.sizeHorz;
                bar.sizeVert = info.sizeVert;
                bar.sizeFloat = info.sizeFloat;
            }
        }
        bars.push_back(std::move(bar));
    }
    return ZRN_STATUS_OK;
}

// Rebuilds the live state from the snapshot. Bars that cannot be matched to an id or to the frame
// are passed over without an error, so a layout saved with other bars still applies in part.
ZRN_Status ZRN_UIState::Apply(ZRN_DockState& state, const ZRN_DockStateFrame& frame,
                              const ZRN_BarNameTable& names) const {
    // The limit is checked before the state is cleared, so a refused layout leaves the caller's
    // state as it was.
    if (bars.size() > ZRN_MAX_BARS) {
        ZRN_LOG(ZRN_LOG_ERROR, L"UIState - %d docking bars are more than the %d that are applied",
                static_cast<int>(bars.size()), static_cast<int>(ZRN_MAX_BARS));
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    state.Clear();
    state.screenSize = screenSize;
    int32_t frameWidth = 0, frameHeight = 0;
    frame.GetFrameSize(frameWidth, frameHeight);
    for (const ZRN_DockBarState& bar : bars) {
        uint32_t id = 0;
        ZRN_DockStateFrame::ZRN_eBarKind kind = ZRN_DockStateFrame::ZRN_BAR_NONE;
        if (names.FindId(bar.name, id) != ZRN_STATUS_OK) {
            // An unregistered name is accepted only for a floating bar, because Capture gives
            // floating dock bars generated names; the id is then taken from the hex digits, and 0
            // means that the name has another form.
            if (!bar.floating) continue;
            id = ParseBarName(bar.name);
            if (id == 0) continue;
            kind = frame.GetBarKind(id);
        } else {
            kind = frame.GetBarKind(id);
            // A registered bar that the frame does not know is dropped unless it floats.
            if (kind == ZRN_DockStateFrame::ZRN_BAR_NONE && !bar.floating) continue;
        }
        ZRN_ControlBarInfo info;
        info.id = id;
        info.visible = bar.visible;
        info.docking = bar.docking;
        info.floating = bar.floating;
        info.mruWidth = bar.mruWidth;
        info.position = bar.position;
        // A floating bar with entries counts as a dock bar whatever kind the frame reports, since
        // its own list already shows that it holds other bars.
        if (kind == ZRN_DockStateFrame::ZRN_BAR_DOCK || (bar.floating && !bar.dockedBars.empty())) {
            info.dockBar = true;
            for (const std::wstring& entry : bar.dockedBars) {
                uint32_t entryId = 0;
                if (entry == ZRN_SEPARATOR) {
                    info.barIds.push_back(0);
                } else if (names.FindId(entry, entryId) == ZRN_STATUS_OK) {
                    // Registered names are tried first, then generated ones. An entry that fits
                    // neither is left out; pushing its 0 would add a row break to the list.
                    info.barIds.push_back(entryId);
                } else if ((entryId = ParseBarName(entry)) != 0) {
                    info.barIds.push_back(entryId);
                }
            }
        } else {
            info.mruDockId = bar.mruDockId;
            info.mruFloatStyle = bar.floatStyle;
            info.mruDockPos = bar.dockPosition;
            info.mruFloatPos = bar.floatPosition;
            if (kind == ZRN_DockStateFrame::ZRN_BAR_PANE) {
                info.pane = true;
                // Each of the three pane sizes is scaled by itself, from the application size
                // stored in the snapshot to the frame size read above.
                info.sizeHorz = ScaleSize(bar.sizeHorz, appSize, frameWidth, frameHeight, state.clipRect);
                info.sizeVert = ScaleSize(bar.sizeVert, appSize, frameWidth, frameHeight, state.clipRect);
                info.sizeFloat = ScaleSize(bar.sizeFloat, appSize, frameWidth, frameHeight, state.clipRect);
            }
        }
        state.bars.push_back(std::move(info));
    }
    return ZRN_STATUS_OK;
}

// Writes the dock state element with both sizes, then one element per bar. The status is tested
// before each write, so the first failure stops further output and is the one returned; what was
// already written stays in the writer.
ZRN_Status ZRN_UIState::WriteXml(ZRN_XmlWriter& writer) {
    ZRN_TokenDockState token;
    ZRN_Status st = token.SetWriter(&writer);
    if (st == ZRN_STATUS_OK) st = token.SetIdentifier(ID_DOCKSTATE).WriteStart(writer);
    if (st == ZRN_STATUS_OK) st = token.SetValuePoint(ID_SCREENSIZE, screenSize.x, screenSize.y).Write(writer);
    if (st == ZRN_STATUS_OK) st = token.SetValuePoint(ID_APPSIZE, appSize.x, appSize.y).Write(writer);
    for (const ZRN_DockBarState& bar : bars) {
        if (st != ZRN_STATUS_OK) break;
        ZRN_TokenDockBarState item;
        st = item.SetWriter(&writer);
        if (st == ZRN_STATUS_OK) st = item.SetIdentifier(ID_BAR).WriteStart(writer);
        if (st == ZRN_STATUS_OK) st = item.SetValue(ID_UNIQUEID, bar.name).Write(writer);
        if (st == ZRN_STATUS_OK) st = item.SetValueBool(ID_VISIBLE, bar.visible).Write(writer);
        // Docking and floating are alternatives here: when both flags are set, only docking is
        // written, and when neither is set, both elements are absent.
        if (st == ZRN_STATUS_OK && bar.docking) st = item.SetValueBool(ID_DOCKING, true).Write(writer);
        else if (st == ZRN_STATUS_OK && bar.floating) st = item.SetValueBool(ID_FLOATING, true).Write(writer);
        // A bar with entries writes just that list. Position and size elements are for docking or
        // floating bars without entries, which matches the split between dock bars and other bars
        // in Capture.
        if (!bar.dockedBars.empty()) {
            for (const std::wstring& entry : bar.dockedBars) {
                if (st == ZRN_STATUS_OK) st = item.SetValue(ID_DOCKEDBAR, entry).Write(writer);
            }
        } else if (bar.docking || bar.floating) {
            const auto& r = bar.dockPosition;
            // A rectangle without width or height, such as 0, 0, 0, 0, is not written.
            const bool emptyRect = !(r.left < r.right) || !(r.top < r.bottom);
            if (st == ZRN_STATUS_OK && !emptyRect)
                st = item.SetValueRect(ID_DOCKPOSITION, r.left, r.top, r.right, r.bottom).Write(writer);
            if (st == ZRN_STATUS_OK && bar.mruDockId != 0)
                st = item.SetValue(ID_MRUDOCKID, DockSiteName(bar.mruDockId)).Write(writer);
            if (st == ZRN_STATUS_OK && bar.floatStyle != 0)
                st = item.SetValueInt32(ID_FLOATSTYLE, static_cast<int32_t>(bar.floatStyle)).Write(writer);
            // This pair is the value that Capture normalises to; it is left out of the document.
            if (st == ZRN_STATUS_OK && !(bar.floatPosition.x == INT32_MIN && bar.floatPosition.y == -1))
                st = item.SetValuePoint(ID_FLOATPOSITION, bar.floatPosition.x, bar.floatPosition.y).Write(writer);
            const std::pair<int32_t, const ZRN_ControlBarInfo::Point*> sizes[] = {
                {ID_SIZEFLOAT, &bar.sizeFloat}, {ID_SIZEHORZ, &bar.sizeHorz}, {ID_SIZEVERT, &bar.sizeVert}};
            for (const auto& [id, size] : sizes) {
                if (st == ZRN_STATUS_OK && !(size->x == 0 && size->y == 0))
                    st = item.SetValuePoint(id, size->x, size->y).Write(writer);
            }
        }
        // Width 32767 and position -1, -1 are left out. For an absent element ReadBar does not
        // touch the field, which keeps the value of a newly made ZRN_DockBarState.
        if (st == ZRN_STATUS_OK && bar.mruWidth != 32767) st = item.SetValueInt32(ID_MRUWIDTH, bar.mruWidth).Write(writer);
        if (st == ZRN_STATUS_OK && !(bar.position.x == -1 && bar.position.y == -1))
            st = item.SetValuePoint(ID_POSITION, bar.position.x, bar.position.y).Write(writer);
        if (st == ZRN_STATUS_OK) st = item.WriteEnd(writer);
    }
    if (st == ZRN_STATUS_OK) st = token.WriteEnd(writer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Reads the children of one bar up to its end tag. The caller has already consumed the start tag,
// and fills a new bar for each call, so absent elements leave the initial values in place.
ZRN_Status ZRN_UIState::ReadBar(ZRN_XmlReader& reader, ZRN_DockBarState& bar) {
    ZRN_TokenDockBarState token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        const int32_t id = token.GetIdentifier();
        if (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (id == ID_BAR) {
            // The bar's own end tag is the only regular way out; a second start of the same
            // element inside it is a format error.
            if (IsEnd(token)) return ZRN_STATUS_OK;
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // The end tags of children are consumed below, together with their element, so any other
        // end tag arriving here is out of place.
        if (IsEnd(token)) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        // An element that is not in the name table is skipped with its content, so additional
        // elements do not stop the reading.
        if (id < 0) {
            st = token.SkipElement(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
            continue;
        }
        const std::wstring text = token.GetElement().GetValue();
        switch (id) {
        case ID_UNIQUEID:
            if (IsWritableName(text)) bar.name = text;
            else st = ZRN_STATUS_FILE_INVALID_FORMAT;
            break;
        // May occur many times; the order of the elements becomes the order of the list,
        // separators included.
        case ID_DOCKEDBAR:
            if (IsWritableName(text)) bar.dockedBars.push_back(text);
            else st = ZRN_STATUS_FILE_INVALID_FORMAT;
            break;
        case ID_VISIBLE: bar.visible = token.GetBool(); break;
        case ID_DOCKING: bar.docking = token.GetBool(); break;
        case ID_FLOATING: bar.floating = token.GetBool(); break;
        case ID_DOCKPOSITION:
            st = token.GetRect(bar.dockPosition.left, bar.dockPosition.top, bar.dockPosition.right,
                               bar.dockPosition.bottom);
            break;
        case ID_MRUWIDTH: bar.mruWidth = token.GetInt32(); break;
        case ID_MRUDOCKID:
            // Accepts one of the four site names or a decimal id, the two forms that DockSiteName
            // writes.
            if (!ParseDockSite(text, bar.mruDockId)) st = ZRN_STATUS_INVALID_CALL;
            break;
        case ID_FLOATSTYLE: bar.floatStyle = token.GetUint32(); break;
        case ID_FLOATPOSITION: st = token.GetPoint(bar.floatPosition.x, bar.floatPosition.y); break;
        case ID_POSITION: st = token.GetPoint(bar.position.x, bar.position.y); break;
        case ID_SIZEFLOAT: st = token.GetSize(bar.sizeFloat.x, bar.sizeFloat.y); break;
        case ID_SIZEHORZ: st = token.GetSize(bar.sizeHorz.x, bar.sizeHorz.y); break;
        case ID_SIZEVERT: st = token.GetSize(bar.sizeVert.x, bar.sizeVert.y); break;
        default: break;
        }
        if (st != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"UIState - invalid value of element '%ls'", token.GetElement().GetName().c_str());
            return ZRN_FAIL(st);
        }
        // Only an element that was opened has an end tag to consume; an empty one is already
        // complete.
        if (IsStart(token)) {
            st = token.ReadEnd(reader);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
    }
}

// Reads the content of a dock state element whose start tag the caller has already consumed:
// meeting that start tag here is a format error. Success means that the matching end tag was
// reached; every failure leaves the object cleared.
ZRN_Status ZRN_UIState::ReadXml(ZRN_XmlReader& reader) {
    Clear();
    ZRN_TokenDockState token;
    while (true) {
        ZRN_Status st = token.Read(reader);
        if (st != ZRN_STATUS_OK) break;
        const int32_t id = token.GetIdentifier();
        if (token.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (id == ID_DOCKSTATE) {
            if (IsEnd(token)) return ZRN_STATUS_OK;
            st = ZRN_STATUS_FILE_INVALID_FORMAT;
        } else if (IsEnd(token)) {
            st = ZRN_STATUS_FILE_INVALID_FORMAT;
        } else if (id == ID_DOCKBAR) {
            ZRN_DockBarState bar;
            // An empty bar element has no content to read and is added with its initial values.
            if (IsStart(token)) st = ReadBar(reader, bar);
            if (st == ZRN_STATUS_OK) bars.push_back(std::move(bar));
        } else if (id == ID_SCREENSIZE || id == ID_APPSIZE) {
            ZRN_ControlBarInfo::Point& size = id == ID_SCREENSIZE ? screenSize : appSize;
            st = token.GetSize(size.x, size.y);
            if (st != ZRN_STATUS_OK)
                ZRN_LOG(ZRN_LOG_ERROR, L"UIState - invalid value of element '%ls'", token.GetElement().GetName().c_str());
            else if (IsStart(token))
                st = token.ReadEnd(reader);
        } else {
            // Elements with no use here are passed over with all their content.
            st = token.SkipElement(reader);
        }
        if (st != ZRN_STATUS_OK) {
            // Bars and sizes read before the error are dropped, so callers do not see half a
            // layout.
            Clear();
            return ZRN_FAIL(st);
        }
    }
    // Reached only when the token itself could not be read. Its own status is returned if it holds
    // an error, otherwise a format error, so the result is never success.
    Clear();
    return ZRN_FAIL(token.GetStatus() != ZRN_STATUS_OK ? token.GetStatus() : ZRN_STATUS_FILE_INVALID_FORMAT);
}
