#pragma once
// What a user types or pastes into the four-field IPv4 control, and the address the control must
// then hold: one table for the control alone and for every dialog that uses it. The keys go where
// a user's keys go, to the focus child of the control's window; its window must be the active one,
// as a user's is, for a Tab to select the field it enters.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPoint>
#include <QWindow>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>
#include "widgets/IPAddressCtrl.h"

// How the user comes into the field before typing.
enum class IPAddressEntry {
    Tab,         // tabbed in: the field's text is selected
    Click,       // one click at the caret place, into a field that did not have the focus
    ClickAgain,  // a click into the field, then another at the caret place
    Program,     // the program put the focus there (SetFieldFocus), the caret after the text
};

struct IPAddressTypingCase {
    const char* m_name;
    const wchar_t* m_before;  // the address shown before, "" for a blank control
    const char* m_keys;       // typed one by one; '\t' is Tab
    const wchar_t* m_after;
    IPAddressEntry m_entry = IPAddressEntry::Tab;
    int32_t m_field = 0;  // the field entered
    int32_t m_caret = 0;  // where the click puts the caret: 0 before the old text, its length after it
};

inline const std::vector<IPAddressTypingCase>& IPAddressTypingCases() {
    using E = IPAddressEntry;
    static const std::vector<IPAddressTypingCase> cases = {
        {"an address over an old one", L"10.1.2.3", "192.168.100.20", L"192.168.100.20"},
        {"a mask over an old address", L"10.1.2.3", "255.255.255.0", L"255.255.255.0"},
        {"an address into a blank control", L"", "192.168.100.20", L"192.168.100.20"},
        {"a mask into a blank control", L"", "255.255.255.0", L"255.255.255.0"},
        {"short octets over long ones", L"192.168.100.20", "10.1.2.3", L"10.1.2.3"},
        {"three digits then short ones", L"10.1.2.3", "172.16.0.254", L"172.16.0.254"},
        {"blanks between the octets", L"10.1.2.3", "192 168 100 20", L"192.168.100.20"},
        {"Tab between the octets", L"10.1.2.3", "192\t168\t100\t20", L"192.168.100.20"},
        {"Tab between short octets", L"192.168.100.20", "10\t1\t2\t3", L"10.1.2.3"},
        {"Tab leaves after the last octet", L"10.1.2.3", "192.168.100.20\t", L"192.168.100.20"},
        {"an octet over 255", L"10.1.2.3", "300.1.2.3", L"255.1.2.3"},
        {"three digits move on by themselves", L"10.1.2.3", "192168100", L"192.168.100.3"},
        // A click, then the keys: what is typed replaces the octet wherever the caret landed.
        {"a click before a 0", L"0.0.0.0", "192.168.100.20", L"192.168.100.20", E::Click, 0, 0},
        {"a click after a 0", L"0.0.0.0", "192.168.100.20", L"192.168.100.20", E::Click, 0, 1},
        {"a mask after a click before a 0", L"0.0.0.0", "255.255.255.0", L"255.255.255.0", E::Click, 0, 0},
        {"a mask after a click after a 0", L"0.0.0.0", "255.255.255.0", L"255.255.255.0", E::Click, 0, 1},
        {"short octets after a click after a 0", L"0.0.0.0", "10.0.0.1", L"10.0.0.1", E::Click, 0, 1},
        {"a click before an old octet", L"172.16.0.254", "10.0.0.1", L"10.0.0.1", E::Click, 0, 0},
        {"a click inside an old octet", L"10.1.2.3", "192.168.100.20", L"192.168.100.20", E::Click, 0, 1},
        {"a click inside a long old octet", L"192.168.100.20", "10.1.2.3", L"10.1.2.3", E::Click, 0, 2},
        {"a click after an old octet", L"10.1.2.3", "192.168.100.20", L"192.168.100.20", E::Click, 0, 2},
        {"a click into the second field", L"10.1.2.3", "168.100.20", L"10.168.100.20", E::Click, 1, 1},
        {"a click after the last field's 0", L"192.168.100.0", "20", L"192.168.100.20", E::Click, 3, 1},
        // A click into the field being edited places the caret: a lone 0 still gives way, and a
        // digit at the end of a full octet starts the next one.
        {"a second click before a 0", L"0.0.0.0", "192.168.100.20", L"192.168.100.20", E::ClickAgain, 0, 0},
        {"a second click after a 0", L"0.0.0.0", "10.0.0.1", L"10.0.0.1", E::ClickAgain, 0, 1},
        {"a second click before the last field's 0", L"192.168.100.0", "20", L"192.168.100.20", E::ClickAgain, 3, 0},
        {"a second click inside an octet inserts", L"10.1.2.3", "5", L"150.1.2.3", E::ClickAgain, 0, 1},
        {"a zero typed in front of an octet", L"10.1.2.5", "0", L"10.1.2.5", E::ClickAgain, 3, 0},
        {"a digit after a full octet", L"192.168.100.20", "5", L"192.5.100.20", E::ClickAgain, 0, 3},
        // The program put the caret after the last field's 0 for the host number.
        {"the host number after the caret the program put", L"192.168.100.0", "20", L"192.168.100.20", E::Program, 3},
    };
    return cases;
}

struct IPAddressPasteCase {
    const char* m_name;
    const wchar_t* m_before;
    int32_t m_field;          // the field pasted into, its text selected
    const char* m_clipboard;
    const wchar_t* m_after;
};

inline const std::vector<IPAddressPasteCase>& IPAddressPasteCases() {
    static const std::vector<IPAddressPasteCase> cases = {
        {"a whole address", L"10.1.2.3", 0, "192.168.100.20", L"192.168.100.20"},
        {"a mask with blanks and a line end", L"10.1.2.3", 0, " 255.255.255.0\n", L"255.255.255.0"},
        {"a whole address into the third field", L"10.1.2.3", 2, "192.168.100.20", L"192.168.100.20"},
        {"two octets from the second field", L"10.1.2.3", 1, "168.100", L"10.168.100.3"},
        {"one octet", L"10.1.2.3", 3, "20", L"10.1.2.20"},
        {"leading zeros", L"10.1.2.3", 0, "010.001.002.030", L"10.1.2.30"},
        {"not an address", L"10.1.2.3", 0, "camera", L"10.1.2.3"},
    };
    return cases;
}

// The control's own window active (a dialog's parent having the focus is not enough: a Tab would
// then not select the field it enters).
inline bool ActivateAddressWindow(ZRN_IPAddressCtrl* control) {
    QWidget* window = control->window();
    for (int attempt = 0; attempt < 3 && !window->isActiveWindow(); ++attempt) {
        window->activateWindow();
        if (QTest::qWaitFor([window] { return window->isActiveWindow(); }, 2000)) break;
    }
    return window->isActiveWindow();
}

// A user who tabbed into the control: the first field has the focus and its text is selected.
inline void EnterAddressControl(ZRN_IPAddressCtrl* control, int32_t field = 0) {
    control->SetFieldFocus(field);
    control->GetField(field)->selectAll();
}

// Each key to the focus child of the control's window, as a user's keys go.
inline void TypeAddressKeys(ZRN_IPAddressCtrl* control, const char* keys) {
    for (const char* key = keys; *key; ++key) {
        ASSERT_TRUE(ActivateAddressWindow(control)) << "the control's window is not the active one";
        QWidget* focus = control->window()->focusWidget();
        ASSERT_NE(nullptr, focus) << "no focus for key " << *key;
        if (*key == '\t')
            QTest::keyClick(focus, Qt::Key_Tab);
        else
            QTest::keyClick(focus, *key);
    }
}

inline void TypeIntoAddress(ZRN_IPAddressCtrl* control, const char* keys) {
    EnterAddressControl(control);
    TypeAddressKeys(control, keys);
}

// The point of a field that a click aims at to put the caret at the place given: the left third of
// the character after that place, or a few pixels right of the text's end.
inline QPoint AddressFieldPoint(QLineEdit* field, int caret) {
    // The field places its text when it paints: painted now, its text is where the user sees it.
    field->repaint();
    const auto caretX = [field](int place) {
        field->setCursorPosition(place);
        return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int x = caretX(caret);
    const int y = field->height() / 2;
    if (caret >= field->text().size()) return QPoint(x + 3, y);
    return QPoint(x + (caretX(caret + 1) - x) / 3, y);
}

// A left click at the point of the field, through its window as the display delivers it.
inline void ClickAddressField(QLineEdit* field, const QPoint& at) {
    QWidget* window = field->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, field->mapTo(window, at));
}

// The user comes into the field of the case as it says, with the control's window active; false
// (with a failure) when the field did not get the focus as meant.
inline bool EnterAddressField(ZRN_IPAddressCtrl* control, const IPAddressTypingCase& c) {
    QLineEdit* field = control->GetField(c.m_field);
    if (!field || !ActivateAddressWindow(control) || !control->window()->windowHandle()) {
        ADD_FAILURE() << c.m_name << ": no field " << c.m_field << " in an active window";
        return false;
    }
    switch (c.m_entry) {
        case IPAddressEntry::Tab:
            EnterAddressControl(control, c.m_field);
            return true;
        case IPAddressEntry::Program:
            control->SetFieldFocus(c.m_field);
            return true;
        case IPAddressEntry::Click:
        case IPAddressEntry::ClickAgain:
            break;
    }
    // The user comes from elsewhere: the field has not the focus before the first click.
    if (field->hasFocus()) field->clearFocus();
    const QPoint at = AddressFieldPoint(field, c.m_caret);
    ClickAddressField(field, at);
    if (!field->hasFocus()) {
        ADD_FAILURE() << c.m_name << ": the click did not reach the field";
        return false;
    }
    if (c.m_entry == IPAddressEntry::ClickAgain) {
        ClickAddressField(field, at);
        if (field->cursorPosition() != c.m_caret || field->hasSelectedText()) {
            ADD_FAILURE() << c.m_name << ": the second click at (" << at.x() << ", " << at.y() << ") of a field "
                          << field->width() << " wide put the caret at " << field->cursorPosition()
                          << (field->hasSelectedText() ? " with a selection" : "");
            return false;
        }
    }
    return true;
}

inline void TypeIntoAddress(ZRN_IPAddressCtrl* control, const IPAddressTypingCase& c) {
    if (EnterAddressField(control, c)) TypeAddressKeys(control, c.m_keys);
}

// Each field shows its octet as it is sent: no leading zero.
inline void ExpectFieldsWithoutLeadingZero(ZRN_IPAddressCtrl* control, const std::string& what) {
    for (int32_t i = 0; i < ZRN_IPAddressCtrl::ZRN_FIELD_COUNT; ++i) {
        const QString text = control->GetField(i)->text();
        EXPECT_TRUE(text.isEmpty() || text == QString::number(text.toInt()))
            << what << ": field " << i << " shows \"" << text.toStdString() << "\"";
    }
}

inline void PasteIntoAddress(ZRN_IPAddressCtrl* control, int32_t field, const char* text) {
    QApplication::clipboard()->setText(QString::fromLatin1(text));
    ASSERT_TRUE(ActivateAddressWindow(control)) << "the control's window is not the active one";
    EnterAddressControl(control, field);
    QTest::keyClick(control->window()->focusWidget(), Qt::Key_V, Qt::ControlModifier);
}

// The dotted text of an address in host order, "" for none (0).
inline std::wstring DottedAddress(uint32_t address) {
    if (address == 0) return std::wstring();
    return std::to_wstring(address >> 24) + L'.' + std::to_wstring((address >> 16) & 0xFF) + L'.' +
           std::to_wstring((address >> 8) & 0xFF) + L'.' + std::to_wstring(address & 0xFF);
}
