/*
 * Turns the symbolic names of a resource text into numbers, from three constant tables: window and
 * control styles, virtual keys and predefined control ids. The Find functions each hand their own
 * table to the shared Lookup, which searches it by halving, and then narrow the 64-bit result to
 * the type their caller wants. The order the search depends on is proved while compiling, so
 * nothing has to be sorted or set up before the first call. The tables are constant and no other
 * state is kept. A miss returns false and leaves the caller's variable as it was.
 */
#include "core/ResourceStyles.h"
#include <algorithm>
#include <iterator>

namespace ZRN_ResourceStyles {

namespace {

// One row type serves the three tables, which lets Lookup and IsSorted be written once.
struct NamedValue {
    // Views a string literal, which lives as long as the program, so a row owns nothing and the
    // tables can be constexpr.
    std::string_view name;
    // 64 bits wide and signed so that both WS_POPUP (0x80000000) and IDC_STATIC (-1) fit
    // unchanged; neither 32-bit type could hold the two.
    int64_t value;
};

// Sorted by name for the binary search.
constexpr NamedValue kStyles[] = {
    {"BS_3STATE", 0x5},
    {"BS_AUTO3STATE", 0x6},
    {"BS_AUTOCHECKBOX", 0x3},
    {"BS_AUTORADIOBUTTON", 0x9},
    {"BS_BITMAP", 0x80},
    {"BS_BOTTOM", 0x800},
    {"BS_CENTER", 0x300},
    {"BS_CHECKBOX", 0x2},
    {"BS_DEFPUSHBUTTON", 0x1},
    {"BS_FLAT", 0x8000},
    {"BS_GROUPBOX", 0x7},
    {"BS_ICON", 0x40},
    {"BS_LEFT", 0x100},
    {"BS_LEFTTEXT", 0x20},
    {"BS_MULTILINE", 0x2000},
    {"BS_NOTIFY", 0x4000},
    {"BS_OWNERDRAW", 0xB},
    {"BS_PUSHBUTTON", 0x0},
    {"BS_PUSHLIKE", 0x1000},
    {"BS_RADIOBUTTON", 0x4},
    {"BS_RIGHT", 0x200},
    {"BS_TOP", 0x400},
    {"BS_VCENTER", 0xC00},
    {"CBS_AUTOHSCROLL", 0x40},
    {"CBS_DISABLENOSCROLL", 0x800},
    {"CBS_DROPDOWN", 0x2},
    {"CBS_DROPDOWNLIST", 0x3},
    {"CBS_HASSTRINGS", 0x200},
    {"CBS_LOWERCASE", 0x4000},
    {"CBS_NOINTEGRALHEIGHT", 0x400},
    {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_OWNERDRAWVARIABLE", 0x20},
    {"CBS_SIMPLE", 0x1},
    {"CBS_SORT", 0x100},
    {"CBS_UPPERCASE", 0x2000},
    {"DS_3DLOOK", 0x4},
    {"DS_ABSALIGN", 0x1},
    {"DS_CENTER", 0x800},
    {"DS_CENTERMOUSE", 0x1000},
    {"DS_CONTEXTHELP", 0x2000},
    {"DS_CONTROL", 0x400},
    {"DS_FIXEDSYS", 0x8},
    {"DS_LOCALEDIT", 0x20},
    {"DS_MODALFRAME", 0x80},
    {"DS_NOFAILCREATE", 0x10},
    {"DS_NOIDLEMSG", 0x100},
    {"DS_SETFONT", 0x40},
    {"DS_SETFOREGROUND", 0x200},
    {"DS_SHELLFONT", 0x48},
    {"DS_SYSMODAL", 0x2},
    {"DTS_APPCANPARSE", 0x10},
    {"DTS_LONGDATEFORMAT", 0x4},
    {"DTS_RIGHTALIGN", 0x20},
    {"DTS_SHORTDATEFORMAT", 0x0},
    {"DTS_SHOWNONE", 0x2},
    {"DTS_TIMEFORMAT", 0x9},
    {"DTS_UPDOWN", 0x1},
    {"ES_AUTOHSCROLL", 0x80},
    {"ES_AUTOVSCROLL", 0x40},
    {"ES_CENTER", 0x1},
    {"ES_LEFT", 0x0},
    {"ES_LOWERCASE", 0x10},
    {"ES_MULTILINE", 0x4},
    {"ES_NOHIDESEL", 0x100},
    {"ES_NUMBER", 0x2000},
    {"ES_OEMCONVERT", 0x400},
    {"ES_PASSWORD", 0x20},
    {"ES_READONLY", 0x800},
    {"ES_RIGHT", 0x2},
    {"ES_UPPERCASE", 0x8},
    {"ES_WANTRETURN", 0x1000},
    {"LBS_DISABLENOSCROLL", 0x1000},
    {"LBS_EXTENDEDSEL", 0x800},
    {"LBS_HASSTRINGS", 0x40},
    {"LBS_MULTICOLUMN", 0x200},
    {"LBS_MULTIPLESEL", 0x8},
    {"LBS_NOINTEGRALHEIGHT", 0x100},
    {"LBS_NOREDRAW", 0x4},
    {"LBS_NOSEL", 0x4000},
    {"LBS_NOTIFY", 0x1},
    {"LBS_SORT", 0x2},
    {"LBS_STANDARD", 0xA00003},
    {"LBS_USETABSTOPS", 0x80},
    {"LBS_WANTKEYBOARDINPUT", 0x400},
    {"LVS_ALIGNLEFT", 0x800},
    {"LVS_AUTOARRANGE", 0x100},
    {"LVS_EDITLABELS", 0x200},
    {"LVS_ICON", 0x0},
    {"LVS_LIST", 0x3},
    {"LVS_NOCOLUMNHEADER", 0x4000},
    {"LVS_NOLABELWRAP", 0x80},
    {"LVS_NOSCROLL", 0x2000},
    {"LVS_NOSORTHEADER", 0x8000},
    {"LVS_OWNERDATA", 0x1000},
    {"LVS_OWNERDRAWFIXED", 0x400},
    {"LVS_REPORT", 0x1},
    {"LVS_SHAREIMAGELISTS", 0x40},
    {"LVS_SHOWSELALWAYS", 0x8},
    {"LVS_SINGLESEL", 0x4},
    {"LVS_SMALLICON", 0x2},
    {"LVS_SORTASCENDING", 0x10},
    {"LVS_SORTDESCENDING", 0x20},
    {"LWS_TRANSPARENT", 0x1},
    {"PBS_SMOOTH", 0x1},
    {"PBS_VERTICAL", 0x4},
    {"SBS_HORZ", 0x0},
    {"SBS_VERT", 0x1},
    {"SS_BITMAP", 0xE},
    {"SS_BLACKFRAME", 0x7},
    {"SS_BLACKRECT", 0x4},
    {"SS_CENTER", 0x1},
    {"SS_CENTERIMAGE", 0x200},
    {"SS_ENDELLIPSIS", 0x4000},
    {"SS_ETCHEDFRAME", 0x12},
    {"SS_ETCHEDHORZ", 0x10},
    {"SS_ETCHEDVERT", 0x11},
    {"SS_GRAYFRAME", 0x8},
    {"SS_GRAYRECT", 0x5},
    {"SS_ICON", 0x3},
    {"SS_LEFT", 0x0},
    {"SS_LEFTNOWORDWRAP", 0xC},
    {"SS_NOPREFIX", 0x80},
    {"SS_NOTIFY", 0x100},
    {"SS_PATHELLIPSIS", 0x8000},
    {"SS_REALSIZEIMAGE", 0x800},
    {"SS_RIGHT", 0x2},
    {"SS_RIGHTJUST", 0x400},
    {"SS_SIMPLE", 0xB},
    {"SS_SUNKEN", 0x1000},
    {"SS_WHITEFRAME", 0x9},
    {"SS_WHITERECT", 0x6},
    {"SS_WORDELLIPSIS", 0xC000},
    {"TBS_AUTOTICKS", 0x1},
    {"TBS_BOTH", 0x8},
    {"TBS_BOTTOM", 0x0},
    {"TBS_DOWNISLEFT", 0x400},
    {"TBS_ENABLESELRANGE", 0x20},
    {"TBS_FIXEDLENGTH", 0x40},
    {"TBS_HORZ", 0x0},
    {"TBS_LEFT", 0x4},
    {"TBS_NOTHUMB", 0x80},
    {"TBS_NOTICKS", 0x10},
    {"TBS_RIGHT", 0x0},
    {"TBS_TOOLTIPS", 0x100},
    {"TBS_TOP", 0x4},
    {"TBS_VERT", 0x2},
    {"WS_BORDER", 0x00800000},
    {"WS_CAPTION", 0x00C00000},
    {"WS_CHILD", 0x40000000},
    {"WS_CLIPCHILDREN", 0x02000000},
    {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_DISABLED", 0x08000000},
    {"WS_DLGFRAME", 0x00400000},
    {"WS_EX_APPWINDOW", 0x40000},
    {"WS_EX_CLIENTEDGE", 0x200},
    {"WS_EX_CONTEXTHELP", 0x400},
    {"WS_EX_CONTROLPARENT", 0x10000},
    {"WS_EX_DLGMODALFRAME", 0x1},
    {"WS_EX_NOPARENTNOTIFY", 0x4},
    {"WS_EX_RIGHT", 0x1000},
    {"WS_EX_STATICEDGE", 0x20000},
    {"WS_EX_TOOLWINDOW", 0x80},
    {"WS_EX_TOPMOST", 0x8},
    {"WS_EX_TRANSPARENT", 0x20},
    {"WS_EX_WINDOWEDGE", 0x100},
    {"WS_GROUP", 0x00020000},
    {"WS_HSCROLL", 0x00100000},
    {"WS_MAXIMIZEBOX", 0x00010000},
    {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_OVERLAPPED", 0x0},
    {"WS_POPUP", 0x80000000},
    {"WS_SYSMENU", 0x00080000},
    {"WS_TABSTOP", 0x00010000},
    {"WS_THICKFRAME", 0x00040000},
    {"WS_VISIBLE", 0x10000000},
    {"WS_VSCROLL", 0x00200000},
};

// The order is that of the characters, not of the key numbers: VK_F1, VK_F10, VK_F11 and VK_F12
// come before VK_F2. A new key goes where its text sorts. Letter and digit keys have no row, so a
// name made up for one is not found.
constexpr NamedValue kVirtualKeys[] = {
    {"VK_ADD", 0x6B},      {"VK_APPS", 0x5D},     {"VK_BACK", 0x08},     {"VK_DECIMAL", 0x6E},
    {"VK_DELETE", 0x2E},   {"VK_DIVIDE", 0x6F},   {"VK_DOWN", 0x28},     {"VK_END", 0x23},
    {"VK_ESCAPE", 0x1B},   {"VK_F1", 0x70},       {"VK_F10", 0x79},      {"VK_F11", 0x7A},
    {"VK_F12", 0x7B},      {"VK_F2", 0x71},       {"VK_F3", 0x72},       {"VK_F4", 0x73},
    {"VK_F5", 0x74},       {"VK_F6", 0x75},       {"VK_F7", 0x76},       {"VK_F8", 0x77},
    {"VK_F9", 0x78},       {"VK_HOME", 0x24},     {"VK_INSERT", 0x2D},   {"VK_LEFT", 0x25},
    {"VK_MULTIPLY", 0x6A}, {"VK_NEXT", 0x22},     {"VK_NUMPAD0", 0x60},  {"VK_NUMPAD1", 0x61},
    {"VK_NUMPAD2", 0x62},  {"VK_NUMPAD3", 0x63},  {"VK_NUMPAD4", 0x64},  {"VK_NUMPAD5", 0x65},
    {"VK_NUMPAD6", 0x66},  {"VK_NUMPAD7", 0x67},  {"VK_NUMPAD8", 0x68},  {"VK_NUMPAD9", 0x69},
    {"VK_PRIOR", 0x21},    {"VK_RETURN", 0x0D},   {"VK_RIGHT", 0x27},    {"VK_SPACE", 0x20},
    {"VK_SUBTRACT", 0x6D}, {"VK_TAB", 0x09},      {"VK_UP", 0x26},
};

// IDC_STATIC stands between IDCLOSE and IDHELP because the underscore (0x5F) sorts after the
// capital letters: "IDCL" comes before "IDC_".
constexpr NamedValue kPredefinedIds[] = {
    {"IDABORT", 3}, {"IDCANCEL", 2}, {"IDCLOSE", 8}, {"IDC_STATIC", -1}, {"IDHELP", 9},
    {"IDIGNORE", 5}, {"IDNO", 7},    {"IDOK", 1},    {"IDRETRY", 4},     {"IDYES", 6},
};

// The comparison is strict, so a name entered twice fails as surely as one out of place. The
// array's length is deduced, which brings new rows under the check without further work.
template <size_t N>
constexpr bool IsSorted(const NamedValue (&table)[N]) {
    // Starts at the second row, since each row is compared with the one before it.
    for (size_t i = 1; i < N; ++i)
        if (!(table[i - 1].name < table[i].name)) return false;
    return true;
}
// A misplaced row stops the build here. Without the check the halving could turn away from the
// half that holds a name and report a listed name as unknown.
static_assert(IsSorted(kStyles) && IsSorted(kVirtualKeys) && IsSorted(kPredefinedIds),
              "the name tables are searched by halving and must stay sorted");

// Finds the row whose name equals the key exactly, case included, in about eight comparisons for
// the largest table. A value is written only on a hit.
template <size_t N>
bool Lookup(const NamedValue (&table)[N], std::string_view name, int64_t& value) {
    // Gives the first row whose name is not less than the key, which is the only place the key can
    // be.
    auto it = std::lower_bound(std::begin(table), std::end(table), name,
                               [](const NamedValue& row, std::string_view key) { return row.name < key; });
    // The end is tested first because a key sorting after the last row has no row to look at.
    // Otherwise the row found may be just a neighbour: "VK_F13" stops at VK_F2, which differs, so
    // the answer is false.
    if (it == std::end(table) || it->name != name) return false;
    value = it->value;
    return true;
}

}  // namespace

// The result says whether the name is known, since 0 is a real value (BS_PUSHBUTTON,
// WS_OVERLAPPED). Values are not unique: WS_GROUP and WS_MINIMIZEBOX are both 0x20000, so a number
// cannot be turned back into one name. WS_EX_ names share the table with the ordinary styles, and
// nothing here tells the caller which family a name belongs to.
bool FindStyle(std::string_view name, uint32_t& value) {
    int64_t v = 0;
    if (!Lookup(kStyles, name, v)) return false;
    // Loses nothing: the values in kStyles lie between 0 and 0x80000000.
    value = static_cast<uint32_t>(v);
    return true;
}

// Keys have a table of their own, so a style name is refused here just as a VK_ name is refused by
// FindStyle.
bool FindVirtualKey(std::string_view name, int32_t& code) {
    int64_t v = 0;
    if (!Lookup(kVirtualKeys, name, v)) return false;
    code = static_cast<int32_t>(v);
    return true;
}

// Success must be read from the result and not from the value, because -1 is what IDC_STATIC
// stands for and not a sign of failure.
bool FindPredefinedId(std::string_view name, int32_t& value) {
    int64_t v = 0;
    if (!Lookup(kPredefinedIds, name, v)) return false;
    // The -1 of IDC_STATIC keeps its sign through the narrowing.
    value = static_cast<int32_t>(v);
    return true;
}

}  // namespace ZRN_ResourceStyles
