#pragma once
#include <QObject>
#include <cstdint>
#include "core/Rect.h"
#include "geometry/ResizeCtlList.h"

class QWidget;

namespace Geometry {

// True for a hidden group box whose caption begins with "$Geometry:": its text after that
// binds every control that lies wholly inside it.
bool IsGeometryGroupBox(const QWidget* window);

// The non-template part of CGeometryWnd<T>: the initial and current client rectangles, the
// constraint list, and the size handling of the window. It filters the window's own events
// (so it acts before the window does) and places the bound controls on every resize:
//   - a dialog (a QDialog) always, relative to the initial size, unless minimised; a top-level
//     dialog cannot be made smaller than its initial size;
//   - any other window (a form view) only when it is, or was, bigger than its initial size in
//     one direction; its current rectangle is then never below the initial one.
class CGeometryCore : public QObject {
public:
    explicit CGeometryCore(QWidget* window);

    CResizeCtlList& List() { return m_list; }
    const ZRN_Rect& GetInitialRect() const { return m_initial; }
    const ZRN_Rect& GetCurrentRect() const { return m_current; }

    // After the window's own initialisation: the initial and current rectangles become the client
    // rectangle, the "$Geometry:" group boxes bind their controls, every binding re-reads its
    // control's place. From then on the initial size is fixed.
    void AfterInitDialog();
    // Binds the controls inside every geometry group box (a box's caption over 255 characters is
    // refused with a log line); a control inside two boxes takes the later box's constraint.
    void BindGroupBoxes();
    void OnSize(int32_t cx, int32_t cy);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsDialog() const;

    QWidget* m_window;
    ZRN_Rect m_initial;
    ZRN_Rect m_current;
    CResizeCtlList m_list;
};

}  // namespace Geometry
