/*
 * Keeps a control's id, class name and styles as dynamic Qt properties on the widget itself, so
 * they live and die with it, and maps window text onto whichever Qt class the widget is. SetText
 * and GetText share one more property: where a label shows something other than the text it was
 * given, the given text is kept there and GetText prefers it. SetText reads the class name and
 * style, so SetTemplateInfo has to come before it for links and for labels with SS_NOPREFIX.
 */
#include "platform/ui/Controls.h"
#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace {
const char* const kId = "zrnId";
const char* const kClass = "zrnClass";
const char* const kStyle = "zrnStyle";
const char* const kExStyle = "zrnExStyle";
// A label whose '&' marks are not shown keeps its text here.
const char* const kText = "zrnText";
}  // namespace

void ZRN_Controls::SetId(QWidget* widget, int32_t id) {
    if (widget) widget->setProperty(kId, id);
}

int32_t ZRN_Controls::GetId(const QWidget* widget) {
    if (!widget) return 0;
    QVariant v = widget->property(kId);
    return v.isValid() ? v.toInt() : 0;
}

QWidget* ZRN_Controls::Find(const QWidget* parent, int32_t id) {
    if (!parent) return nullptr;
    for (QObject* child : parent->children()) {
        if (!child->isWidgetType()) continue;
        QWidget* w = static_cast<QWidget*>(child);
        // The validity test keeps a search for id 0 from matching a child that was given no id.
        QVariant v = w->property(kId);
        if (v.isValid() && v.toInt() == id) return w;
    }
    return nullptr;
}

void ZRN_Controls::SetTemplateInfo(QWidget* widget, const std::wstring& className, uint32_t style, uint32_t exStyle) {
    if (!widget) return;
    widget->setProperty(kClass, ToQString(className));
    widget->setProperty(kStyle, style);
    widget->setProperty(kExStyle, exStyle);
}

std::wstring ZRN_Controls::GetClassName(const QWidget* widget) {
    return widget ? FromQString(widget->property(kClass).toString()) : std::wstring();
}

uint32_t ZRN_Controls::GetStyle(const QWidget* widget) { return widget ? widget->property(kStyle).toUInt() : 0; }

uint32_t ZRN_Controls::GetExStyle(const QWidget* widget) { return widget ? widget->property(kExStyle).toUInt() : 0; }

// A pair gives one '&' and skips both characters; a single mark is dropped, also at the end of the
// text. So "&Save && Close" becomes "Save & Close".
QString ZRN_Controls::StripMnemonics(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text[i];
    }
    return out;
}

// Walks the text link by link: what lies before a link is escaped, the link is written anew with
// only its target, and i moves behind its closing tag. No other attribute of the source tag
// reaches the result.
QString ZRN_Controls::LinkMarkupToHtml(const QString& markup) {
    QString html;
    int index = 0;
    qsizetype i = 0;
    while (i < markup.size()) {
        qsizetype open = markup.indexOf(QLatin1String("<a"), i, Qt::CaseInsensitive);
        qsizetype tagEnd = open < 0 ? -1 : markup.indexOf(QLatin1Char('>'), open);
        qsizetype close = tagEnd < 0 ? -1 : markup.indexOf(QLatin1String("</a>"), tagEnd, Qt::CaseInsensitive);
        // The character after the opening must end the tag or be a space, so a longer tag name
        // starting with the same letter is no link. Where no complete link is found, the whole
        // rest goes out as escaped text and the loop ends.
        const bool isTag = open >= 0 && tagEnd >= 0 && close >= 0 &&
                           (open + 2 == tagEnd || markup[open + 2].isSpace());
        if (!isTag) {
            html += markup.mid(i).toHtmlEscaped();
            break;
        }
        html += markup.mid(i, open - i).toHtmlEscaped();
        const QString attributes = markup.mid(open + 2, tagEnd - open - 2);
        // The index is only the fallback. As href is read after id, it overrides it; a value
        // without a closing quote leaves the target as it was. The index counts links with their
        // own target too, so a bare link after one with an href gets "1".
        QString target = QString::number(index);
        for (const char* name : {"id", "href"}) {
            const QString key = QLatin1String(name) + QLatin1String("=\"");
            qsizetype at = attributes.indexOf(key, 0, Qt::CaseInsensitive);
            if (at < 0) continue;
            qsizetype end = attributes.indexOf(QLatin1Char('"'), at + key.size());
            if (end > at) target = attributes.mid(at + key.size(), end - at - key.size());
        }
        html += QLatin1String("<a href=\"") + target.toHtmlEscaped() + QLatin1String("\">") +
                markup.mid(tagEnd + 1, close - tagEnd - 1).toHtmlEscaped() + QLatin1String("</a>");
        ++index;
        // Four is the length of the closing tag.
        i = close + 4;
    }
    return html;
}

std::wstring ZRN_Controls::GetText(const QWidget* widget) {
    if (!widget) return std::wstring();
    // Kept text goes first, because the label itself holds the stripped text or the generated
    // HTML.
    QVariant kept = widget->property(kText);
    if (kept.isValid()) return FromQString(kept.toString());
    if (auto* label = qobject_cast<const QLabel*>(widget)) return FromQString(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return FromQString(button->text());
    if (auto* edit = qobject_cast<const QLineEdit*>(widget)) return FromQString(edit->text());
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return FromQString(plain->toPlainText());
    if (auto* rich = qobject_cast<const QTextEdit*>(widget)) return FromQString(rich->toPlainText());
    if (auto* combo = qobject_cast<const QComboBox*>(widget)) return FromQString(combo->currentText());
    if (auto* group = qobject_cast<const QGroupBox*>(widget)) return FromQString(group->title());
    return FromQString(widget->windowTitle());
}

void ZRN_Controls::SetText(QWidget* widget, const std::wstring& wide) {
    if (!widget) return;
    const QString text = ToQString(wide);
    // Has to come before the general label case, which would show the link markup as it stands
    // instead of converting it.
    if (auto* label = qobject_cast<QLabel*>(widget); label && GetClassName(widget) == L"SysLink") {
        widget->setProperty(kText, text);
        label->setText(LinkMarkupToHtml(text));
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        // Without a buddy a label would show its '&' marks; it shows the text without them
        // (unless its template asked for them) and keeps the text itself.
        const bool noPrefix = (GetStyle(widget) & 0x80u) != 0;  // SS_NOPREFIX
        if (label->buddy() || noPrefix || !text.contains(QLatin1Char('&'))) {
            // An invalid QVariant removes the dynamic property. Without this, GetText would go on
            // answering the text kept by an earlier call.
            widget->setProperty(kText, QVariant());
            label->setText(text);
        } else {
            widget->setProperty(kText, text);
            label->setText(StripMnemonics(text));
        }
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->setText(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->setText(text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->setPlainText(text);
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) return rich->setPlainText(text);
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A combo box that is not editable shows its current item, so the text given is ignored
        // there.
        if (combo->isEditable()) combo->setEditText(text);
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) return group->setTitle(text);
    widget->setWindowTitle(text);
}
