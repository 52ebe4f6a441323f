#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include "core/AcceleratorTable.h"
#include "core/DialogTemplate.h"
#include "core/MenuTemplate.h"
#include "core/Status.h"
#include "core/StringTable.h"
#include "core/ToolBarTemplate.h"

// The resources of one program, read from its resource text: one UTF-8 file per program in a
// small subset of the resource-script syntax. Ids are kept apart per resource type (a dialog,
// a menu, a toolbar and a bitmap may all be 128).
//
//   Comments // to the end of the line and /* ... */. Keywords in any case.
//   Numbers: decimal or 0x hexadecimal, "-" for negative ones; IDOK, IDCANCEL, IDABORT, IDRETRY,
//   IDIGNORE, IDYES, IDNO, IDCLOSE, IDHELP and IDC_STATIC (-1) stand for their numbers.
//   Texts: "..." on one line, with \n \t \r \\ \" and "" for a quote.
//   Styles: names (WS_TABSTOP, ES_NUMBER, ...) or numbers joined by |; "NOT name" removes the
//   bits from what is set so far (a statement's defaults included). BEGIN/END or { }.
//
//   STRINGTABLE BEGIN  id "text"  ... END          several blocks allowed; ids 0-65535, once each
//   id DIALOGEX x, y, cx, cy                        (DIALOG too); then optional
//       STYLE styles / EXSTYLE styles / CAPTION "text" / FONT points, "face"[, weight, italic, charset]
//   BEGIN controls END, each one of
//       LTEXT RTEXT CTEXT PUSHBUTTON DEFPUSHBUTTON CHECKBOX AUTOCHECKBOX STATE3 AUTO3STATE
//       RADIOBUTTON AUTORADIOBUTTON GROUPBOX   "text", id, x, y, cx, cy [, style [, exstyle]]
//       EDITTEXT COMBOBOX LISTBOX SCROLLBAR    id, x, y, cx, cy [, style [, exstyle]]
//       (the styles given add to the statement's own, except that COMBOBOX and LISTBOX drop
//       theirs - CBS_SIMPLE | WS_TABSTOP, LBS_NOTIFY | WS_BORDER - when a style is given)
//       ICON "image id", id, x, y [, cx, cy [, style [, exstyle]]]
//       CONTROL "text", id, "class", style, x, y, cx, cy [, exstyle]
//   id MENU BEGIN items END, items being  MENUITEM "text", id [, options]  /  MENUITEM SEPARATOR
//       /  POPUP "text" [, options] BEGIN items END; options GRAYED INACTIVE CHECKED MENUBREAK
//       MENUBARBREAK HELP (commas between them optional)
//   id TOOLBAR cx, cy BEGIN  BUTTON id  /  SEPARATOR  ... END   (its picture is BITMAP id)
//   id ACCELERATORS BEGIN  key, id [, VIRTKEY|ASCII] [, CONTROL] [, SHIFT] [, ALT] [, NOINVERT]
//       ... END, the key a one-character text ("O", "^C" for Ctrl+C), a VK_ name or a number
//   id BITMAP "file" / id ICON "file" / id RCDATA "file"   (a path relative to this text's folder)
//
// Limits: 8 MiB of text, texts of 4096 characters, 1024 controls a dialog, pop-ups 8 deep,
// resource ids 0-65535, control ids -1 to 65535, coordinates -32768 to 32767.
class ZRN_ResourceScript {
public:
    enum ZRN_eImageKind : int32_t { ZRN_IMAGE_BITMAP = 0, ZRN_IMAGE_ICON = 1, ZRN_IMAGE_RAW = 2 };

    static constexpr size_t ZRN_MAX_TEXT_SIZE = 8u << 20;

    // Reads a whole resource text. On failure the object is left empty, the reason
    // ("line L, column C: ...") goes to the error text and to one log line, and the answer is
    // ZRN_STATUS_FILE_INVALID_FORMAT; a text over the size limit gives ZRN_STATUS_INVALID_PARAMETER.
    ZRN_Status Parse(const char* text, size_t size, std::string* error = nullptr);
    void Clear();

    const ZRN_StringTable& GetStrings() const { return m_strings; }
    const ZRN_DialogTemplate* FindDialog(int32_t id) const { return Find(m_dialogs, id); }
    const ZRN_MenuTemplate* FindMenu(int32_t id) const { return Find(m_menus, id); }
    const ZRN_ToolBarTemplate* FindToolBar(int32_t id) const { return Find(m_toolBars, id); }
    const ZRN_AcceleratorTable* FindAccelerators(int32_t id) const { return Find(m_accelerators, id); }
    // The file named for an image resource, as written in the text.
    const std::string* FindImage(ZRN_eImageKind kind, int32_t id) const;

    const std::map<int32_t, ZRN_DialogTemplate>& GetDialogs() const { return m_dialogs; }
    const std::map<int32_t, ZRN_MenuTemplate>& GetMenus() const { return m_menus; }
    const std::map<int32_t, ZRN_ToolBarTemplate>& GetToolBars() const { return m_toolBars; }
    const std::map<int32_t, ZRN_AcceleratorTable>& GetAcceleratorTables() const { return m_accelerators; }

private:
    friend class ZRN_ResourceScriptParser;

    template <class T>
    static const T* Find(const std::map<int32_t, T>& map, int32_t id) {
        auto it = map.find(id);
        return it == map.end() ? nullptr : &it->second;
    }

    ZRN_StringTable m_strings;
    std::map<int32_t, ZRN_DialogTemplate> m_dialogs;
    std::map<int32_t, ZRN_MenuTemplate> m_menus;
    std::map<int32_t, ZRN_ToolBarTemplate> m_toolBars;
    std::map<int32_t, ZRN_AcceleratorTable> m_accelerators;
    std::map<int32_t, std::string> m_images[3];
};
