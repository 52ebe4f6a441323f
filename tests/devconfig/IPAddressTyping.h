#pragma once
// What a user types or pastes into the four-field IPv4 control, and the address the control must
// then hold: one table for the control alone and for every dialog that uses it. The keys go where
// a user's keys go, to the focus child of the control's window; its window must be the active one,
// as a user's is, for a Tab to select the field it enters.
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <cstdint>
#include <string>
#include <vector>
#include "widgets/IPAddressCtrl.h"

struct IPAddressTypingCase {
    const char* m_name;
    const wchar_t* m_before;  // the address shown before, "" for a blank control
    const char* m_keys;       // typed one by one; '\t' is Tab
    const wchar_t* m_after;
};

inline const std::vector<IPAddressTypingCase>& IPAddressTypingCases() {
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

inline void TypeIntoAddress(ZRN_IPAddressCtrl* control, const char* keys) {
    EnterAddressControl(control);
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
