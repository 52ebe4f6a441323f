#pragma once
#include <cstdint>
#include <string_view>

// Style bits of dialog templates and their controls, with the values the resource texts use by
// name; the ui layer reads them when it turns a template into widgets.
namespace ZRN_ResourceStyles {

// Windows and dialogs.
constexpr uint32_t WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_VISIBLE = 0x10000000u,
                   WS_DISABLED = 0x08000000u, WS_CLIPSIBLINGS = 0x04000000u, WS_CLIPCHILDREN = 0x02000000u,
                   WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u, WS_DLGFRAME = 0x00400000u,
                   WS_VSCROLL = 0x00200000u, WS_HSCROLL = 0x00100000u, WS_SYSMENU = 0x00080000u,
                   WS_THICKFRAME = 0x00040000u, WS_GROUP = 0x00020000u, WS_TABSTOP = 0x00010000u;
constexpr uint32_t WS_EX_CLIENTEDGE = 0x200u, WS_EX_STATICEDGE = 0x20000u, WS_EX_CONTROLPARENT = 0x10000u;
constexpr uint32_t DS_MODALFRAME = 0x80u, DS_CENTER = 0x800u;

// Static controls: the type in the low five bits.
constexpr uint32_t SS_TYPEMASK = 0x1Fu, SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ICON = 3,
                   SS_BLACKRECT = 4, SS_GRAYRECT = 5, SS_WHITERECT = 6, SS_BLACKFRAME = 7, SS_GRAYFRAME = 8,
                   SS_WHITEFRAME = 9, SS_SIMPLE = 0xB, SS_LEFTNOWORDWRAP = 0xC, SS_BITMAP = 0xE,
                   SS_ETCHEDHORZ = 0x10, SS_ETCHEDVERT = 0x11, SS_ETCHEDFRAME = 0x12, SS_NOPREFIX = 0x80,
                   SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200, SS_SUNKEN = 0x1000;
// Buttons: the type in the low four bits.
constexpr uint32_t BS_TYPEMASK = 0xFu, BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2,
                   BS_AUTOCHECKBOX = 3, BS_RADIOBUTTON = 4, BS_3STATE = 5, BS_AUTO3STATE = 6, BS_GROUPBOX = 7,
                   BS_AUTORADIOBUTTON = 9, BS_PUSHLIKE = 0x1000, BS_MULTILINE = 0x2000;
constexpr uint32_t ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_PASSWORD = 0x20, ES_AUTOHSCROLL = 0x80,
                   ES_READONLY = 0x800, ES_NUMBER = 0x2000;
// Combo boxes: the type in the low two bits.
constexpr uint32_t CBS_TYPEMASK = 3, CBS_SIMPLE = 1, CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3, CBS_SORT = 0x100;
constexpr uint32_t LBS_SORT = 2, LBS_MULTIPLESEL = 8, LBS_EXTENDEDSEL = 0x800;
constexpr uint32_t SBS_VERT = 1;
constexpr uint32_t LVS_SINGLESEL = 4, LVS_NOCOLUMNHEADER = 0x4000;
constexpr uint32_t TBS_AUTOTICKS = 1, TBS_VERT = 2, TBS_TOP = 4, TBS_BOTH = 8, TBS_NOTICKS = 0x10;
constexpr uint32_t PBS_VERTICAL = 4;
constexpr uint32_t DTS_TIMEFORMAT = 9;

// Menu item options (a template item's flags).
constexpr uint32_t MF_GRAYED = 0x1u, MF_INACTIVE = 0x2u, MF_CHECKED = 0x8u, MF_MENUBARBREAK = 0x20u,
                   MF_MENUBREAK = 0x40u, MF_HELP = 0x4000u;

// Accelerator options (an entry's flags).
constexpr uint32_t FVIRTKEY = 0x1u, FNOINVERT = 0x2u, FSHIFT = 0x4u, FCONTROL = 0x8u, FALT = 0x10u;

// The value of a style name (WS_TABSTOP, ES_NUMBER, ...); false for a name the texts do not know.
bool FindStyle(std::string_view name, uint32_t& value);
// The code of a virtual-key name (VK_F5, VK_TAB, ...); false for an unknown name.
bool FindVirtualKey(std::string_view name, int32_t& code);
// The number a predefined control-id name stands for (IDOK 1, IDCANCEL 2, ..., IDC_STATIC -1).
bool FindPredefinedId(std::string_view name, int32_t& value);

}  // namespace ZRN_ResourceStyles
