// The four-field IPv4 control: its window text, typing and pasting across the fields, and the
// caret kept per field.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include "IPAddressTyping.h"
#include "support/TestApplication.h"
#include "widgets/IPAddressCtrl.h"

namespace {

// Drives one four-field IPv4 control in a small window of its own, through SetText and GetText,
// through key events and through the clipboard. The constructor creates the application before the
// first widget and then waits for the window to become active, because Type sends its keys to
// whichever widget has the focus. The window is the control's Qt parent and deletes it, so
// m_control is a plain pointer. The change handler counts notifications in m_changes, and the
// tests compare that count with an earlier reading, not with a fixed number.
class IPAddressCtrlScreenGui : public ::testing::Test {
protected:
    IPAddressCtrlScreenGui() {
        ZrnTestApp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(200, 40);
        m_control = new ZRN_IPAddressCtrl(m_window.get());
        m_control->setGeometry(5, 5, 180, 24);
        m_control->SetChangeHandler([this] { ++m_changes; });
        m_window->show();
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }
    std::unique_ptr<QWidget> m_window;
    ZRN_IPAddressCtrl* m_control = nullptr;
    int m_changes = 0;
};

// Each key goes to the widget that has the focus when it is typed.
void Type(const QString& keys) {
    for (QChar key : keys) QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
}

}  // namespace

TEST_F(IPAddressCtrlScreenGui, TextInAndOut) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"10.1.2.3", L"10.1.2.3"}, {L"255.255.255.0", L"255.255.255.0"}, {L"0.0.0.0", L"0.0.0.0"},
        {L"", L""},                 {L"256.1.1.1", L""},                  {L"1.2.3", L""},
        {L"1.2.3.4.5", L""},        {L"a.b.c.d", L""},                    {L"1.2.3.4:80", L""},
        {L"01.002.3.4", L"1.2.3.4"},
    };
    for (const Case& c : cases) {
        m_control->SetText(c.in);
        EXPECT_EQ(c.out, m_control->GetText()) << c.in;
        EXPECT_EQ(*c.out == 0, m_control->IsBlank()) << c.in;
    }
    m_control->ClearAddress();
    m_control->GetField(1)->setText(QStringLiteral("7"));
    EXPECT_EQ(L"0.7.0.0", m_control->GetText()) << "an empty field reads 0 once another holds a number";
}

TEST_F(IPAddressCtrlScreenGui, TypingMovesThroughTheFieldsAndKeepsTheCaretPerField) {
    m_control->SetFieldFocus(0);
    const int before = m_changes;
    // The third digit of 192 and of 168 already moves on, so the dot after it must not skip a
    // field; the dot after the lone 1 does the moving.
    Type(QStringLiteral("192.168.1.999"));
    EXPECT_EQ(L"192.168.1.255", m_control->GetText()) << "an octet over 255 becomes 255";
    EXPECT_GT(m_changes, before);
    m_control->SetText(L"10.1.2.0");
    m_control->SetFieldFocus(3);
    EXPECT_EQ(m_control->GetField(3), QApplication::focusWidget());
    // The 7 takes the place of the lone 0 instead of joining it as 07 or 70.
    Type(QStringLiteral("7"));
    EXPECT_EQ(L"10.1.2.7", m_control->GetText());
    // Backspace in an empty field goes back to the previous one.
    m_control->GetField(3)->clear();
    QTest::keyClick(m_control->GetField(3), Qt::Key_Backspace);
    EXPECT_EQ(m_control->GetField(2), QApplication::focusWidget());
}

TEST_F(IPAddressCtrlScreenGui, TypedKeysGiveTheAddressTyped) {
    for (const IPAddressTypingCase& c : IPAddressTypingCases()) {
        m_control->SetText(c.m_before);
        TypeIntoAddress(m_control, c);
        ExpectFieldsWithoutLeadingZero(m_control, c.m_name);
        EXPECT_EQ(c.m_after, m_control->GetText()) << c.m_name;
    }
    // A dot after a third digit moved on is swallowed once; the next one moves on again.
    m_control->SetText(L"10.1.2.3");
    // 192 moves on to the second field, the first dot is swallowed, the second leaves that field
    // with its old 1, and 5 replaces the 2.
    TypeIntoAddress(m_control, "192..5");
    EXPECT_EQ(L"192.1.5.3", m_control->GetText());
}

TEST_F(IPAddressCtrlScreenGui, PastedTextsGiveTheAddressPasted) {
    for (const IPAddressPasteCase& c : IPAddressPasteCases()) {
        m_control->SetText(c.m_before);
        // Read after SetText, so that only notifications from the paste count.
        const int before = m_changes;
        PasteIntoAddress(m_control, c.m_field, c.m_clipboard);
        EXPECT_EQ(c.m_after, m_control->GetText()) << c.m_name;
        // A refused paste leaves the address as it was, so no notification is demanded for it.
        if (std::wstring(c.m_after) != c.m_before) {
            EXPECT_GT(m_changes, before) << c.m_name;
        }
        // A whole address must be spread over the fields, not left as long text in the one pasted
        // into.
        for (int32_t i = 0; i < ZRN_IPAddressCtrl::ZRN_FIELD_COUNT; ++i)
            EXPECT_LE(m_control->GetField(i)->text().size(), 3) << c.m_name << ": field " << i;
    }
}
