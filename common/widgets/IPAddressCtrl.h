#pragma once
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QKeyEvent;
class QLineEdit;

// An IPv4 address typed as four fields of 0 to 255, with a dot between them. Each field keeps
// its own caret, so the program can put the user into one octet (SetFieldFocus). A dot, or a
// third digit, moves on to the next field; a dot, space or Tab typed right after a third digit
// moved on is the separator the user meant and goes no further. Backspace in an empty field goes
// back to the previous one. A dotted text pasted or dropped into a field fills the fields from
// there (a whole address fills all four). The window text is the four fields joined by dots (an
// empty field reads 0), or empty when every field is empty.
//
// What is typed is the octet the user means, wherever the caret was: a field entered with a click
// has its whole text selected (as one entered with Tab), so the digits typed replace the old
// octet; a click into the field being edited places the caret. A digit typed into a field that
// holds a lone 0 takes its place, a field never keeps a leading zero, a digit typed at the end of a
// full field starts the next one, and a digit that no field can take is refused with a beep.
class ZRN_IPAddressCtrl : public QWidget {
public:
    static constexpr int32_t ZRN_FIELD_COUNT = 4;

    explicit ZRN_IPAddressCtrl(QWidget* parent = nullptr);

    // Called after every change of the text, by the user or by the program.
    void SetChangeHandler(std::function<void()> handler) { m_onChange = std::move(handler); }

    // A text of four dotted numbers of 0 to 255 fills the fields; any other text clears them.
    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    void SetAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
    void ClearAddress();
    // True when every field is empty.
    bool IsBlank() const;
    // Focus to one field (0 to 3), caret at its end.
    void SetFieldFocus(int32_t field);
    QLineEdit* GetField(int32_t field) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int32_t IndexOf(const QObject* field) const;
    void OnFieldEdited(int32_t field);
    // A digit key in a field, before the field takes it; true when it was dealt with here.
    bool OnDigitKey(int32_t field, QKeyEvent* key);
    // A text with dots (a paste) spread over the fields from the one it went into.
    void SpreadDotted(int32_t field, const QString& text);
    void Changed();

    std::array<QLineEdit*, ZRN_FIELD_COUNT> m_fields{};
    std::function<void()> m_onChange;
    bool m_setting = false;
    // The field that a third digit just moved the caret to; -1 once another key or the focus
    // went elsewhere.
    int32_t m_advancedTo = -1;
    // The field that a mouse press just gave the focus to, until its button is let go (its text
    // is then selected); -1 otherwise.
    int32_t m_clickedInto = -1;
};
