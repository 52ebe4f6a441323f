#pragma once
#include <QLine>
#include <QToolBar>
#include <cstdint>
#include <vector>
#include "BaseToolBarModelView.h"
#include "app/ModelEventHandlers.h"
#include "core/Status.h"

class QAction;
class ZRN_ModelController;
class ZRN_QuorrelModel;

// The base of the program's toolbars (the frame's standard bar, the tour/preset bar and the bars
// inside panels): draws its own gripper and offers helpers for drop-down buttons, bar styles and
// buttons that show their text.
class ZRN_BaseToolBar : public QToolBar, public ZRN_ModelEventHandlers {
public:
    // Bar styles (the border bits a panel removes, and the docking sides).
    enum : uint32_t {
        ZRN_CBRS_BORDER_LEFT = 0x0100,
        ZRN_CBRS_BORDER_TOP = 0x0200,
        ZRN_CBRS_BORDER_RIGHT = 0x0400,
        ZRN_CBRS_BORDER_BOTTOM = 0x0800,
        ZRN_CBRS_BORDER_ANY = 0x0F00,
        ZRN_CBRS_GRIPPER = 0x00400000,
        ZRN_CBRS_ALIGN_TOP = 0x2000,
        ZRN_CBRS_ALIGN_BOTTOM = 0x8000,
    };
    // The width the gripper takes at the start of the bar.
    static constexpr int32_t ZRN_GRIPPER_SIZE = 8;

    explicit ZRN_BaseToolBar(QWidget* parent = nullptr);
    // A bar still attached leaves the model's sources, so that no source keeps a dead sink.
    ~ZRN_BaseToolBar() override;

    // Detaches from the previous model, then attaches to a new one (null: none).
    void SetModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);
    ZRN_QuorrelModel* GetModel() const { return m_attachment.GetModel(); }
    ZRN_ModelController* GetController() const { return m_controller; }
    ZRN_BaseToolBarModelView& GetAttachment() { return m_attachment; }
    // Subscribes the bar to the camera, setting, video-state, learn and application events.
    virtual void AttachModel(ZRN_QuorrelModel* model);
    virtual ZRN_Status DetachModel(ZRN_QuorrelModel* model);

    // The action of the button with the command id; null when none.
    QAction* FindButton(int32_t id) const;
    // A button that opens its menu: as a whole, or from a separate arrow; false: no menu.
    void SetButtonDropDown(int32_t id, bool dropDown, bool wholeButton);
    uint32_t GetBarStyle() const { return m_barStyle; }
    void SetBarStyle(uint32_t style);
    void RemoveBarStyle(uint32_t bits) { SetBarStyle(m_barStyle & ~bits); }
    // The button shows the tooltip part of its command string (after its last newline) as its
    // text; without keepImage it shows the text alone.
    void ShowButtonText(int32_t id, bool keepImage);

    // The gripper's short lines for its rectangle: across a horizontal bar (docked at the top or
    // bottom) height / 2 - 4 of them from top + 5 in steps of 2, along a vertical one the same
    // with the width; none while that half is 4 or less.
    static std::vector<QLine> GripperLines(const QRect& rect, bool horizontal);

protected:
    virtual void DrawGripper(QPainter& painter, const QRect& rect);
    void paintEvent(QPaintEvent* event) override;

private:
    ZRN_BaseToolBarModelView m_attachment{this};
    ZRN_ModelController* m_controller = nullptr;
    uint32_t m_barStyle = ZRN_CBRS_ALIGN_TOP | ZRN_CBRS_GRIPPER | ZRN_CBRS_BORDER_ANY;
};
