/*
 * Builds one address box out of four frameless line edits and keeps their texts valid octets. A
 * key press in a field passes through eventFilter first, which deals with separators, moves
 * between fields and digits that do not fit. What it lets through edits the field, and
 * OnFieldEdited then caps the number, drops leading zeros, spreads a dotted text or moves the
 * caret on. Texts written by the code itself are set while m_setting is true, which silences the
 * textChanged handler, and Changed is called afterwards. m_advancedTo and m_clickedInto carry what
 * one event did over to the next.
 */
#include "widgets/IPAddressCtrl.h"
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QStyleOptionFrame>
#include <algorithm>

namespace {

// "a.b.c.d" with four numbers of 0 to 255 (at most three digits each) into the octets.
bool ParseDotted(const std::wstring& text, std::array<int, 4>& octets) {
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != L'.') return false;
            ++pos;
        }
        int value = 0;
        size_t digits = 0;
        // Reading goes on to a fourth digit so that the check below can refuse "1234"; stopping
        // there keeps the value at 9999 or less, so a long run of digits cannot overflow it.
        while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9' && digits < 4) {
            value = value * 10 + (text[pos] - L'0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        octets[static_cast<size_t>(i)] = value;
    }
    // Anything left after the fourth number, as in "1.2.3.4.5" or a trailing blank, refuses the
    // text.
    return pos == text.size();
}

// A field's text longer than its three digits: what a paste or a drop may bring in.
constexpr int kPastedLengthMax = 32;

// A single character other than a digit, such as a dot or a blank, is enough; an empty text does
// not count as pasted.
bool IsPasted(const QString& text) {
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return true;
    return false;
}

// A digit typed without Ctrl, Alt or Meta (the number pad's too).
bool IsDigitKey(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key->text();
    return text.size() == 1 && text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9');
}

// Gives an octet as it is shown: "007" becomes "7", "999" becomes "255", and an empty part stays
// empty instead of turning into 0.
QString OctetText(const QString& digits) {
    if (digits.isEmpty()) return QString();
    return QString::number(std::min(digits.toInt(), 255));
}

}  // namespace

ZRN_IPAddressCtrl::ZRN_IPAddressCtrl(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // A field holds up to three digits; a paste or a drop may bring a dotted text of up to four
    // numbers with blanks around it, which OnFieldEdited spreads over the fields at once.
    auto* validator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,3}|\\s*[0-9]{0,3}(\\.[0-9]{0,3}){0,3}\\s*")), this);
    for (int32_t i = 0; i < ZRN_FIELD_COUNT; ++i) {
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(kPastedLengthMax);
        field->setValidator(validator);
        field->installEventFilter(this);
        // textEdited reports the user's edits but not setText, so the corrections that
        // OnFieldEdited writes do not call it again.
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        connect(field, &QLineEdit::textChanged, this, [this, field] {
            // A pasted text is spread over the fields before it counts.
            if (!m_setting && !IsPasted(field->text())) Changed();
        });
        m_fields[static_cast<size_t>(i)] = field;
    }
    setFocusProxy(m_fields[0]);
}

QLineEdit* ZRN_IPAddressCtrl::GetField(int32_t field) const {
    return field >= 0 && field < ZRN_FIELD_COUNT ? m_fields[static_cast<size_t>(field)] : nullptr;
}

int32_t ZRN_IPAddressCtrl::IndexOf(const QObject* field) const {
    for (int32_t i = 0; i < ZRN_FIELD_COUNT; ++i)
        if (m_fields[static_cast<size_t>(i)] == field) return i;
    return -1;
}

void ZRN_IPAddressCtrl::Changed() {
    if (m_onChange) m_onChange();
}

void ZRN_IPAddressCtrl::SetText(const std::wstring& text) {
    std::array<int, 4> octets{};
    // The octets may be partly filled when parsing fails, so they are used only after it has
    // succeeded.
    if (!ParseDotted(text, octets)) {
        ClearAddress();
        return;
    }
    SetAddress(static_cast<uint8_t>(octets[0]), static_cast<uint8_t>(octets[1]), static_cast<uint8_t>(octets[2]),
               static_cast<uint8_t>(octets[3]));
}

std::wstring ZRN_IPAddressCtrl::GetText() const {
    if (IsBlank()) return std::wstring();
    std::wstring text;
    for (int32_t i = 0; i < ZRN_FIELD_COUNT; ++i) {
        if (i > 0) text += L'.';
        const QString field = m_fields[static_cast<size_t>(i)]->text();
        text += field.isEmpty() ? L"0" : std::to_wstring(field.toInt());
    }
    return text;
}

void ZRN_IPAddressCtrl::SetAddress(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t octets[4] = {a, b, c, d};
    // Without the flag the host would be called up to four times, in between with a mix of the old
    // and the new address.
    m_setting = true;
    for (size_t i = 0; i < 4; ++i) m_fields[i]->setText(QString::number(octets[i]));
    m_setting = false;
    Changed();
}

void ZRN_IPAddressCtrl::ClearAddress() {
    m_setting = true;
    for (QLineEdit* field : m_fields) field->clear();
    m_setting = false;
    Changed();
}

bool ZRN_IPAddressCtrl::IsBlank() const {
    for (const QLineEdit* field : m_fields)
        if (!field->text().isEmpty()) return false;
    return true;
}

void ZRN_IPAddressCtrl::SetFieldFocus(int32_t field) {
    QLineEdit* edit = GetField(field);
    if (!edit) return;
    edit->setFocus(Qt::OtherFocusReason);
    // The caret goes to the end without selecting; callers that want typing to replace the octet
    // call selectAll afterwards.
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
}

void ZRN_IPAddressCtrl::SpreadDotted(int32_t field, const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // A whole address fills the control, wherever it went in.
    const int32_t first = parts.size() == ZRN_FIELD_COUNT ? 0 : field;
    int32_t last = first;
    m_setting = true;
    m_fields[static_cast<size_t>(field)]->clear();
    for (int32_t i = 0; i < static_cast<int32_t>(parts.size()) && first + i < ZRN_FIELD_COUNT; ++i) {
        last = first + i;
        m_fields[static_cast<size_t>(last)]->setText(OctetText(parts[static_cast<qsizetype>(i)]));
    }
    m_setting = false;
    // The caret ends in the last field that was filled, ready for the rest of a partial address.
    SetFieldFocus(last);
    Changed();
}

void ZRN_IPAddressCtrl::OnFieldEdited(int32_t field) {
    QLineEdit* edit = m_fields[static_cast<size_t>(field)];
    const QString text = edit->text();
    // Any edit ends the grace given to a separator after an automatic move; it is set again below
    // if this edit moves the caret on.
    m_advancedTo = -1;
    if (IsPasted(text)) {
        SpreadDotted(field, text);
        return;
    }
    if (!text.isEmpty() && text.toInt() > 255) {
        // The control never holds a number it cannot send: the field takes the largest octet.
        m_setting = true;
        edit->setText(QStringLiteral("255"));
        m_setting = false;
        Changed();
    } else if (text.size() > 1 && text.front() == QLatin1Char('0')) {
        // A zero typed or pasted in front of the digits: the octet shows as it is sent.
        const QString octet = QString::number(text.toInt());
        // The caret moves left by the number of zeros dropped: "012" with the caret at 3 becomes
        // "12" with the caret at 2. It is worked out before setText, which puts the caret at the
        // end.
        const int cursor = std::max(0, edit->cursorPosition() - static_cast<int>(text.size() - octet.size()));
        m_setting = true;
        edit->setText(octet);
        edit->setCursorPosition(cursor);
        m_setting = false;
        Changed();
    }
    // Text and caret are read again because the corrections above may have changed them: "300" has
    // become "255" with the caret at 3 and moves on, while "012" has become "12" and stays. A
    // digit inserted in the middle, with the caret short of the end, does not move on either.
    if (edit->text().size() == 3 && edit->cursorPosition() == 3 && field + 1 < ZRN_FIELD_COUNT) {
        SetFieldFocus(field + 1);
        m_fields[static_cast<size_t>(field + 1)]->selectAll();
        m_advancedTo = field + 1;
    }
}

bool ZRN_IPAddressCtrl::OnDigitKey(int32_t field, QKeyEvent* key) {
    QLineEdit* edit = m_fields[static_cast<size_t>(field)];
    // The field replaces its selection with the digit by itself, so there is always room.
    if (edit->hasSelectedText()) return false;
    const QString text = edit->text();
    if (text == QLatin1String("0")) {
        // The digit takes the place of the 0, on whichever side of it the caret is.
        edit->selectAll();
        return false;
    }
    if (text.size() < 3) return false;
    if (edit->cursorPosition() == text.size() && field + 1 < ZRN_FIELD_COUNT) {
        // Past a full octet the digit starts the next one, as after a third digit typed.
        QLineEdit* next = m_fields[static_cast<size_t>(field + 1)];
        SetFieldFocus(field + 1);
        next->selectAll();
        // The digit is sent as a new key press to the next field and comes back through
        // eventFilter. It is not passed on a second time, since that field is now either fully
        // selected or empty. With "192" and the caret at its end, typing 1 leaves 192 alone and
        // puts 1 in the next field.
        QKeyEvent again(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                        static_cast<quint16>(key->count()));
        QCoreApplication::sendEvent(next, &again);
        return true;
    }
    // The field is full and the caret inside it: the digit is refused, audibly.
    QApplication::beep();
    return true;
}

bool ZRN_IPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    const int32_t field = IndexOf(watched);
    if (field < 0) return QWidget::eventFilter(watched, event);
    QLineEdit* edit = m_fields[static_cast<size_t>(field)];
    switch (event->type()) {
        // The selection waits for the release because the press that follows this focus change
        // still places the caret, which would undo it.
        case QEvent::FocusIn:
            // A press of the mouse that brings the focus here: its release selects the octet.
            m_clickedInto = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason ? field : -1;
            return QWidget::eventFilter(watched, event);
        case QEvent::FocusOut:
            if (field == m_advancedTo) m_advancedTo = -1;
            if (field == m_clickedInto) m_clickedInto = -1;
            return QWidget::eventFilter(watched, event);
        case QEvent::MouseButtonRelease:
            if (field == m_clickedInto) {
                m_clickedInto = -1;
                // A drag over part of the text keeps what it selected.
                if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !edit->hasSelectedText()) {
                    edit->selectAll();
                    return true;
                }
            }
            return QWidget::eventFilter(watched, event);
        case QEvent::KeyPress:
            break;
        default:
            return QWidget::eventFilter(watched, event);
    }
    // A key typed while the button is still down cancels the pending selection, which would
    // otherwise cover the text just typed.
    m_clickedInto = -1;
    auto* key = static_cast<QKeyEvent*>(event);
    // Right after a third digit moved the caret here, the separator the user types next has been
    // done already.
    const bool advanced = field == m_advancedTo;
    // Shift sends a key press of its own, and on some keyboard layouts the period needs it, so it
    // must not end the grace. The old state was read into "advanced" before this line clears it.
    if (key->key() != Qt::Key_Shift) m_advancedTo = -1;
    if (advanced && (key->key() == Qt::Key_Period || key->key() == Qt::Key_Space ||
                     (key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::KeypadModifier))))
        return true;
    switch (key->key()) {
        case Qt::Key_Period:
        case Qt::Key_Space:
            // The separator is swallowed in any case; in an empty field or in the last one it has
            // no effect. When it does move on, the next octet is selected so that typing replaces
            // it.
            if (!edit->text().isEmpty() && field + 1 < ZRN_FIELD_COUNT) {
                SetFieldFocus(field + 1);
                m_fields[static_cast<size_t>(field + 1)]->selectAll();
            }
            return true;
        case Qt::Key_Backspace:
            // This press only moves the caret to the end of the previous field; it takes another
            // one to delete a digit there.
            if (edit->cursorPosition() == 0 && !edit->hasSelectedText() && field > 0) {
                SetFieldFocus(field - 1);
                return true;
            }
            break;
        case Qt::Key_Left:
            if (edit->cursorPosition() == 0 && field > 0) {
                SetFieldFocus(field - 1);
                return true;
            }
            break;
        case Qt::Key_Right:
            if (edit->cursorPosition() == edit->text().size() && field + 1 < ZRN_FIELD_COUNT) {
                QLineEdit* next = m_fields[static_cast<size_t>(field + 1)];
                // SetFieldFocus is not used here since it puts the caret at the end, while Right
                // has to arrive in front of the first digit.
                next->setFocus(Qt::OtherFocusReason);
                next->setCursorPosition(0);
                return true;
            }
            break;
        default:
            if (IsDigitKey(key) && OnDigitKey(field, key)) return true;
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void ZRN_IPAddressCtrl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The dots are painted by the control and not by the fields, so a change of font or enabled
    // state needs a repaint here too.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange) {
        for (QLineEdit* field : m_fields) field->setFont(font());
        update();
    }
}

void ZRN_IPAddressCtrl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int frame = 2;
    const int dot = fontMetrics().horizontalAdvance(QLatin1Char('.')) + 2;
    const int inner = width() - 2 * frame;
    // At a width of 160 with dots 6 wide, the inner width is 156 and each field gets (156 - 18) /
    // 4 = 34. The fields start at 2, 42, 82 and 122, and the 2 pixels lost in the division stay
    // free at the right.
    const int fieldWidth = (inner - 3 * dot) / ZRN_FIELD_COUNT;
    int x = frame;
    for (QLineEdit* field : m_fields) {
        field->setGeometry(x, frame, fieldWidth, height() - 2 * frame);
        x += fieldWidth + dot;
    }
}

void ZRN_IPAddressCtrl::paintEvent(QPaintEvent* event) {
    (void)event;
    QPainter painter(this);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.lineWidth = 1;
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &frame, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    for (int32_t i = 0; i + 1 < ZRN_FIELD_COUNT; ++i) {
        const QRect r = m_fields[static_cast<size_t>(i)]->geometry();
        const QRect next = m_fields[static_cast<size_t>(i + 1)]->geometry();
        // QRect::right() is the last pixel inside the field, so the gap begins one further on: a
        // field from 2 to 35 and the next at 42 leave 36 to 41 for the dot.
        painter.drawText(QRect(r.right() + 1, r.top(), next.left() - r.right() - 1, r.height()), Qt::AlignCenter,
                         QStringLiteral("."));
    }
}
