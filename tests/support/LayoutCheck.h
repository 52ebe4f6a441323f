#pragma once
// Checks that a dialog or panel shows every control whole: no shown control overlaps another
// (a group box may frame the controls inside it), none sticks out of the window, and no text is
// cut: a label's text fits its width (or, wrapped, its height), a button's, check box's or radio
// button's text fits beside its frame or indicator. Everything is read from the widgets' geometry
// and the widths of their texts in their own fonts, so it holds for any font and any size.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include "platform/ui/Controls.h"

namespace layoutcheck {

// A control's name in a finding: its class, its text and its id.
inline std::string Describe(const QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
    else if (auto* box = qobject_cast<const QGroupBox*>(w)) text = box->title();
    return std::string(w->metaObject()->className()) + " \"" + text.left(40).toStdString() + "\" id " +
           std::to_string(ZRN_Controls::GetId(w)) + " at " +
           std::to_string(w->x()) + "," + std::to_string(w->y()) + " " + std::to_string(w->width()) + "x" +
           std::to_string(w->height());
}

// The text as drawn: mnemonic markers out, "&&" kept as one "&".
inline QString Shown(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The controls a finding is about: the window's shown children, and the children of the
// containers among them that are no controls of their own (plain widgets holding controls).
inline void Controls(const QWidget* parent, std::vector<const QWidget*>& out) {
    for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        // Shown with the window: a panel is checked whether or not its host shows it yet.
        if (!w || w->isWindow() || !w->isVisibleTo(parent) || w->width() <= 0 || w->height() <= 0) continue;
        out.push_back(w);
    }
}

// The width a label needs for its text in one line, and the height it needs at its own width.
inline int LabelTextWidth(const QLabel* label) {
    if (label->text().isEmpty() || !label->pixmap().isNull()) return 0;
    if (Qt::mightBeRichText(label->text()) || label->textFormat() == Qt::RichText) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(label->text());
        return static_cast<int>(std::ceil(doc.idealWidth()));
    }
    int widest = 0;
    for (const QString& line : Shown(label->text()).split(QLatin1Char('\n')))
        widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    return widest;
}

inline void CheckTextFits(const QWidget* w, std::vector<std::string>& findings) {
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) return;
        const QRect room = label->contentsRect().marginsRemoved(QMargins(label->margin(), label->margin(), label->margin(),
                                                                         label->margin()));
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + 1)
                findings.push_back("wrapped text cut: " + Describe(w) + " needs height " +
                                   std::to_string(label->heightForWidth(label->width())));
            return;
        }
        const int need = LabelTextWidth(label);
        if (need > room.width() + 1)
            findings.push_back("text cut: " + Describe(w) + " needs width " + std::to_string(need));
        const int lines = static_cast<int>(Shown(label->text()).count(QLatin1Char('\n'))) + 1;
        if (label->fontMetrics().height() * lines > room.height() + 3)
            findings.push_back("text cut in height: " + Describe(w) + " needs height " +
                               std::to_string(label->fontMetrics().height() * lines));
        return;
    }
    auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button || button->text().isEmpty()) return;
    const int text = button->fontMetrics().horizontalAdvance(Shown(button->text()));
    const QStyle* style = button->style();
    int need = text;
    if (qobject_cast<const QCheckBox*>(w)) {
        need += style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
    } else if (qobject_cast<const QRadioButton*>(w)) {
        need += style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
    } else if (qobject_cast<const QPushButton*>(w)) {
        // The frame and a little room on each side.
        need += 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) / 2 + 4;
    } else {
        return;
    }
    if (need > button->width())
        findings.push_back("text cut: " + Describe(w) + " needs width " + std::to_string(need));
    if (button->fontMetrics().height() > button->height() + 1)
        findings.push_back("text cut in height: " + Describe(w));
}

// Every finding in the window, at its present size; empty when it shows all its controls whole.
inline std::vector<std::string> Check(const QWidget* window) {
    std::vector<std::string> findings;
    std::vector<const QWidget*> controls;
    Controls(window, controls);
    const QRect inside = window->rect();
    for (size_t i = 0; i < controls.size(); ++i) {
        const QWidget* a = controls[i];
        if (!inside.contains(a->geometry()))
            findings.push_back("outside the window (" + std::to_string(inside.width()) + "x" +
                               std::to_string(inside.height()) + "): " + Describe(a));
        CheckTextFits(a, findings);
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QWidget* b = controls[j];
            const QRect overlap = a->geometry().intersected(b->geometry());
            if (overlap.width() <= 1 || overlap.height() <= 1) continue;
            // A group box frames what lies inside it.
            if (qobject_cast<const QGroupBox*>(a) && a->geometry().contains(b->geometry())) continue;
            if (qobject_cast<const QGroupBox*>(b) && b->geometry().contains(a->geometry())) continue;
            findings.push_back("overlap: " + Describe(a) + " and " + Describe(b));
        }
    }
    return findings;
}

inline std::string Join(const std::vector<std::string>& findings) {
    std::string all;
    for (const std::string& f : findings) all += "\n  " + f;
    return all;
}

}  // namespace layoutcheck
