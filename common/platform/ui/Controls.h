#pragma once
#include <QColor>
#include <QString>
#include <cstdint>
#include <string>

class QWidget;

// What a dialog control carries besides its widget: its numeric id, the window class and the
// styles of its template, and its window text. Controls made by ZRN_DialogBuilder have them all;
// any widget can be given an id.
class ZRN_Controls {
public:
    static void SetId(QWidget* widget, int32_t id);
    // 0 when the widget has no id.
    static int32_t GetId(const QWidget* widget);
    // The first direct child with the id, in child order (template order); null when none.
    static QWidget* Find(const QWidget* parent, int32_t id);

    static void SetTemplateInfo(QWidget* widget, const std::wstring& className, uint32_t style, uint32_t exStyle);
    // The template's class name ("Button", "Static", ...), empty for other widgets.
    static std::wstring GetClassName(const QWidget* widget);
    static uint32_t GetStyle(const QWidget* widget);
    static uint32_t GetExStyle(const QWidget* widget);

    // The window text: a label's or button's text (with its '&' marks), an edit's content, a
    // group box's title, another widget's window title.
    static std::wstring GetText(const QWidget* widget);
    static void SetText(QWidget* widget, const std::wstring& text);
    // A text without its '&' marks ("&&" stays one '&').
    static QString StripMnemonics(const QString& text);
    // The rich text that shows a link control's text: the text itself HTML-escaped, and each
    // <a>, <a href="..."> or <a id="..."> ... </a> a link whose target is the href, else the id,
    // else the link's index ("0", "1", ...).
    static QString LinkMarkupToHtml(const QString& markup);

    static QString ToQString(const std::wstring& text) { return QString::fromStdWString(text); }
    static std::wstring FromQString(const QString& text) { return text.toStdWString(); }
    // A GDI colour value (0x00BBGGRR) and back.
    static QColor ToQColor(uint32_t colorref) {
        return QColor(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF);
    }
    static uint32_t ToColorRef(const QColor& color) {
        return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
               (static_cast<uint32_t>(color.blue()) << 16);
    }
};
