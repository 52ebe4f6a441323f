// The in-place text editor of the editing scene.
#include <QApplication>
#include <QFontMetrics>
#include "core/LogSite.h"
#include "overlay/Font.h"
#include "overlay/FontDescription.h"
#include "overlay/VideoOverlayObject.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "TextEdit.h"
#include "VideoSceneEdit.h"
#include "VideoSceneElementOverlay.h"

ZRN_SOURCE_FILE();

namespace {
// Caps the text height a search may reach, in pixels, and through the loop guard the number of
// sizes tried: 4 * 1000 = 4000.
constexpr int32_t kMaxFitHeight = 1000;
}

// The editor stays a child of the parent it was made with. A change of parent deletes it, and
// BeginTextEdit makes a new one when it next needs it; the same parent again keeps it.
void ZRN_VideoSceneEdit::SetEditorParent(QWidget* parent) {
    if (m_editor && m_editor->parentWidget() != parent) {
        delete m_editor;
        m_editor = nullptr;
        m_editedElement = nullptr;
    }
    m_editorParent = parent;
}

bool ZRN_VideoSceneEdit::IsTextEditVisible() { return m_editor && m_editor->isVisible(); }

// Tries pixel sizes one by one. The first measurement picks the direction: growing if the text
// fits, shrinking if not. Growing stops when both dimensions are too large, shrinking when both
// are smaller. With a 100 by 20 rectangle and text 5 times its pixel size wide and 1 times high, a
// start at 10 grows to 21 (105 by 21) and a start at 30 shrinks to 19 (95 by 19); both end at 20.
void ZRN_VideoSceneEdit::AutoFitFont(QFont& font, const std::wstring& text, const ZRN_Rect& rect) {
    // Empty text is zero wide, so it could never be too wide and a growing search would run on to
    // the height cap.
    if (text.empty()) return;
    const QString qtext = QString::fromStdWString(text);
    const int32_t W = rect.Width(), H = rect.Height();
    // The height in pixels grows with a step of +1 here (the character heights of a stored
    // description are negative, and their steps go the other way). Both searches end one step
    // back from the size at which they stopped.
    int32_t height = font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height();
    int32_t step = 0;
    for (int guard = 0; guard < 4 * kMaxFitHeight; ++guard) {
        QFont trial(font);
        trial.setPixelSize(std::max(1, height));
        const QFontMetrics metrics(trial);
        const int32_t cx = metrics.horizontalAdvance(qtext), cy = metrics.height();
        if (cy > kMaxFitHeight) break;
        if (step == 0) {
            step = (cx <= W && cy <= H) ? 1 : -1;
        } else if (step == 1 && cx > W && cy > H) {
            height -= 1;
            break;
        } else if (step == -1 && cx < W && cy < H) {
            // One step back, as the growing search does.
            height += 1;
            break;
        }
        // Shrinking ends at size 1, as Qt takes no pixel size of zero or below.
        if (height + step < 1) break;
        height += step;
    }
    font.setPixelSize(std::max(1, height));
}

ZRN_Status ZRN_VideoSceneEdit::BeginTextEdit(int32_t selectionIndex) {
    ZRN_Lock lock(m_lock);
    m_editedElement = nullptr;
    if (GetSelectionType() != ZRN_VideoOverlayObject::ZRN_TYPE_TEXT) return ZRN_STATUS_OK;
    if (selectionIndex < 0 || size_t(selectionIndex) >= m_selection.size()) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    if (!m_editor) {
        if (!m_editorParent) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
        m_editor = new ZRN_TextEdit(this, m_editorParent);
    }
    ZRN_VideoSceneElementOverlay* element = m_selection[size_t(selectionIndex)];
    m_editedElement = element;
    element->SetVisible(false);

    std::wstring text;
    GetSelectedElementsText(text);
    const ZRN_Rect rect = element->GetRect();

    ZRN_Font* bitmapFont = nullptr;
    // The font of the selection comes first, then the group's default; with neither, or with no
    // description from it, the editor takes the application font.
    if (m_overlayGroup) {
        int32_t index = -1;
        GetSelectedElementsFontIndex(index);
        if (m_overlayGroup->GetFont(index, &bitmapFont) != ZRN_STATUS_OK || !bitmapFont)
            m_overlayGroup->GetDefaultFont(&bitmapFont);
    }
    ZRN_FontDescription description;
    if (bitmapFont && bitmapFont->CreateGdiFont(description) == ZRN_STATUS_OK)
        m_editorFont = FontFromDescription(description);
    else
        m_editorFont = QApplication::font();

    ZRN_Size size(64, 128);
    if (bitmapFont) bitmapFont->MeasureText(size, text.c_str(), nullptr, nullptr);
    ZRN_VideoOverlayObject* object = element->GetObject();
    const ZRN_Size native = object ? object->GetNativeResolution() : ZRN_Size();
    // The divisions need a native resolution other than zero; without one the size stays as
    // measured.
    if (object && native.m_cx != 0 && native.m_cy != 0) {
        int32_t scale = 0, ratio = 0;
        object->GetAspect(scale, ratio);
        size.m_cx = int32_t(std::round(double(size.m_cx) * scale / native.m_cx));
        size.m_cy = int32_t(std::round(double(size.m_cy) * ratio / native.m_cy));
    }
    const ZRN_Rect target =
        DisplayToWindowRect(ZRN_Rect(rect.m_left, rect.m_top, rect.m_left + size.m_cx, rect.m_top + size.m_cy));
    AutoFitFont(m_editorFont, text, target);

    const QFontMetrics metrics(m_editorFont);
    const QString shown = QString::fromStdWString(text);
    // An empty text would give an editor of no width, so a sample word is measured instead; the
    // editor itself still shows nothing.
    const QString measured = shown.isEmpty() ? QStringLiteral("Blank") : shown;
    m_editor->setFont(m_editorFont);
    m_editor->setText(shown);
    m_editor->Place(QRect(target.m_left, target.m_top, metrics.horizontalAdvance(measured), metrics.height()));
    // A negative length selects backwards from the end: the whole text is selected, ready to be
    // typed over, with the cursor at its start.
    m_editor->setSelection(int(shown.size()), -int(shown.size()));
    m_editor->show();
    m_editor->raise();
    m_editor->setFocus();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_VideoSceneEdit::EndTextEdit(bool commit) {
    if (!IsTextEditVisible()) return ZRN_STATUS_OK;
    // Read before hiding, which takes the focus away; the parent gets the focus only if the editor
    // had it.
    const bool hadFocus = m_editor->hasFocus();
    std::wstring text;
    {
        ZRN_Lock lock(m_lock);
        // Hidden first: the focus loss that hiding causes finds the editor closed.
        m_editor->hide();
        if (hadFocus && m_editorParent) m_editorParent->setFocus();
        if (m_editedElement) m_editedElement->SetVisible(true);
        m_editedElement = nullptr;
        text = m_editor->text().toStdWString();
    }
    // Runs after the lock's scope has ended. The text goes to the current selection;
    // m_editedElement is not consulted.
    if (commit) return SetSelectedElementsText(text);
    Invalidate(nullptr);
    return ZRN_STATUS_OK;
}
