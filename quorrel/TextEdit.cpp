#include "TextEdit.h"
#include <QKeyEvent>
#include <algorithm>
#include "VideoSceneEdit.h"

ZRN_TextEdit::ZRN_TextEdit(ZRN_VideoSceneEdit* scene, QWidget* parent) : QLineEdit(parent), m_scene(scene) {
    setAttribute(Qt::WA_NativeWindow);
    setFrame(false);
    setTextMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    connect(this, &QLineEdit::textChanged, this, [this] { FitToText(); });
    hide();
}

void ZRN_TextEdit::Place(const QRect& rect) {
    m_leastWidth = rect.width();
    setGeometry(rect);
    FitToText();
}

void ZRN_TextEdit::FitToText() {
    // The text and the caret stay in sight, within the video window.
    int width = std::max(m_leastWidth, fontMetrics().horizontalAdvance(text()) + 2 * cursorRect().width() + 2);
    if (parentWidget()) width = std::min(width, std::max(m_leastWidth, parentWidget()->width() - x()));
    if (width != this->width()) resize(width, height());
}

void ZRN_TextEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_scene->EndTextEdit(true);
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_scene->EndTextEdit(false);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void ZRN_TextEdit::focusOutEvent(QFocusEvent* event) {
    m_scene->EndTextEdit(true);
    QLineEdit::focusOutEvent(event);
}

bool ZRN_TextEdit::event(QEvent* event) {
    // Tab stays in the editor instead of moving the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QLineEdit::event(event);
}
