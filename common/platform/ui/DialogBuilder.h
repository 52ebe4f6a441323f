#pragma once
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>
#include "core/DialogTemplate.h"
#include "core/Status.h"

class ZRN_Resources;

// Turns a dialog template into child widgets of a window, in template order (which is the
// order of the children, of tabbing and of painting). Each control gets its id, class and
// styles (ZRN_Controls), its place in pixels of the pinned font's dialog units, and the widget
// of the fixed class mapping:
//   Static: QLabel (SS_BITMAP and SS_ICON show the picture whose id the text names; frames and
//     etched lines are label frames); Button: QPushButton, QCheckBox, QRadioButton (each
//     WS_GROUP run an exclusive group), QGroupBox; Edit: QLineEdit, or QPlainTextEdit with
//     ES_MULTILINE; ComboBox, ComboBoxEx32: QComboBox (CBS_DROPDOWNLIST not editable, its own
//     height); ListBox: QListWidget; ScrollBar: QScrollBar; SysListView32: QTableWidget (rows
//     selected whole, no grid, no editing of its own); msctls_trackbar32: QSlider;
//     msctls_progress32: QProgressBar; SysLink: QLabel with links; RichEdit20W, RICHEDIT50W:
//     QTextEdit; SysIPAddress32: QLineEdit; SysDateTimePick32: QTimeEdit or QDateEdit.
// A static text with a mnemonic has the next control that takes the focus as its buddy.
// A window's own control classes replace the mapping per control id (SetCreator); the styles
// that fit the widget made are still applied to it.
class ZRN_DialogBuilder {
public:
    using Creator = std::function<QWidget*(const ZRN_DialogControl& control, QWidget* parent)>;

    // Pictures come from the resources given, else from the installed ones.
    explicit ZRN_DialogBuilder(const ZRN_Resources* resources = nullptr) : m_resources(resources) {}

    void SetCreator(int32_t id, Creator creator) { m_creators[id] = std::move(creator); }

    // Builds every control of the template into the window, sets the window's font (the pinned
    // font at the template's size), its client size and its caption. A control of a class that
    // neither the mapping nor a creator makes fails the whole build with
    // ZRN_STATUS_INVALID_PARAMETER (logged); the window is then left without the new controls.
    ZRN_Status Build(const ZRN_DialogTemplate& dialog, QWidget* window, std::vector<QWidget*>* controls = nullptr);

    // The canonical spelling of a class the mapping knows ("sysListView32" gives
    // "SysListView32"); empty for an unknown class.
    static std::wstring CanonicalClass(const std::wstring& className);

private:
    QWidget* CreateStandard(const ZRN_DialogControl& control, const std::wstring& className, QWidget* parent) const;
    void Configure(QWidget* widget, const ZRN_DialogControl& control, const std::wstring& className) const;
    const ZRN_Resources* Pictures() const;

    const ZRN_Resources* m_resources;
    std::map<int32_t, Creator> m_creators;
};
