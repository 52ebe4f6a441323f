#pragma once
#include <QLineEdit>

class ZRN_VideoSceneEdit;

// The in-place editor of an overlay text: a borderless single-line edit over the video, a child
// of the video window, owned by the editing scene. Enter or leaving it commits the text to the
// selected text objects, Escape discards it. It keeps Tab and Enter to itself.
class ZRN_TextEdit : public QLineEdit {
public:
    ZRN_TextEdit(ZRN_VideoSceneEdit* scene, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    ZRN_VideoSceneEdit* m_scene;
};
