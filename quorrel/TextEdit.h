#pragma once
#include <QLineEdit>

class ZRN_VideoSceneEdit;

// The in-place editor of an overlay text: a borderless single-line edit over the video, a child
// of the video window, owned by the editing scene. Enter or leaving it commits the text to the
// selected text objects, Escape discards it. It keeps Tab and Enter to itself.
// The video is drawn into a native window of its own that covers the video window: the editor
// is a native window too, stacked above it, or it would be drawn beneath the video. It widens
// as the text typed grows past the width it was placed with.
class ZRN_TextEdit : public QLineEdit {
public:
    ZRN_TextEdit(ZRN_VideoSceneEdit* scene, QWidget* parent);

    // Places the editor over the overlay; the width given is the least it keeps.
    void Place(const QRect& rect);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    void FitToText();

    ZRN_VideoSceneEdit* m_scene;
    int m_leastWidth = 0;
};
