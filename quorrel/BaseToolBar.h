#pragma once
#include <QLine>
#include <QToolBar>
#include <cstdint>
#include <vector>
#include "BaseToolBarModelView.h"
#include "core/Status.h"

class QAction;
class ZRN_ModelApplicationEvent;
class ZRN_ModelCameraCommDataEvent;
class ZRN_ModelCameraFileStateEvent;
class ZRN_ModelCameraOpenEvent;
class ZRN_ModelCameraPropertyEvent;
class ZRN_ModelCameraSettingEvent;
class ZRN_ModelCameraVideoStateEvent;
class ZRN_ModelController;
class ZRN_ModelLearnStatusEvent;
class ZRN_ModelLogEvent;
class ZRN_ModelSettingEvent;
class ZRN_QuorrelModel;

// The base of the program's toolbars (the frame's standard bar, the tour/preset bar and the bars
// inside panels): draws its own gripper and offers helpers for drop-down buttons, bar styles and
// buttons that show their text.
class ZRN_BaseToolBar : public QToolBar {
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

    // The model's events; 0 lets an event go on to the next sink.
    virtual int32_t OnCameraCommData(ZRN_ModelCameraCommDataEvent& event) { return (void)event, 0; }
    virtual int32_t OnLearnStatus(ZRN_ModelLearnStatusEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraVideoState(ZRN_ModelCameraVideoStateEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraOpen(ZRN_ModelCameraOpenEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraProperty(ZRN_ModelCameraPropertyEvent& event) { return (void)event, 0; }
    virtual int32_t OnCameraSetting(ZRN_ModelCameraSettingEvent& event) { return (void)event, 0; }
    virtual int32_t OnLog(ZRN_ModelLogEvent& event) { return (void)event, 0; }
    virtual int32_t OnSetting(ZRN_ModelSettingEvent& event) { return (void)event, 0; }
    virtual int32_t OnApplication(ZRN_ModelApplicationEvent& event) { return (void)event, 0; }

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
