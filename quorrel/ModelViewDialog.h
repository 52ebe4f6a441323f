#pragma once
#include <QSize>
#include <cstdint>
#include <string>
#include <vector>
#include "DialogModelView.h"
#include "ModelCameraRecord.h"
#include "app/ModelEventHandlers.h"
#include "core/Status.h"
#include "geometry/Constraint.h"
#include "geometry/GeometryHooks.h"
#include "platform/ui/Dialog.h"

class QMenu;
class ZRN_ModelController;
class ZRN_QuorrelModel;

// The base of the controller's panels: a child dialog built from its template that the
// application model's events reach, with the geometry hooks of the layout engine
// (Geometry::CGeometryHooks, implemented by the geometry wrapper every panel is made in), tooltips and
// status prompts from the string table, upkeep of its default push button, Alt+letter menu
// mnemonics passed to the main window, the panel background colour and layout operations that
// move controls.
class ZRN_ModelViewDialog : public ZRN_Dialog, public Geometry::CGeometryHooks, public ZRN_ModelEventHandlers {
public:
    static constexpr int32_t ZRN_NO_LIMIT = 0x7FFFFFFF;
    // The idle prompt of the status bar, and the menu-closed marker of OnMenuSelect.
    static constexpr int32_t ZRN_ID_IDLE_PROMPT = 0xE001;
    static constexpr uint32_t ZRN_MENU_CLOSED = 0xFFFF;

    explicit ZRN_ModelViewDialog(int32_t templateId, QWidget* parent = nullptr);
    ~ZRN_ModelViewDialog() override;

    // The model and the controller; null and null detach (from the previous model first).
    void SetModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);
    ZRN_QuorrelModel* GetModel() const { return m_attachment.GetModel(); }
    ZRN_ModelController* GetController() const { return m_controller; }
    ZRN_DialogModelView& GetAttachment() { return m_attachment; }
    // Subscribes the panel to the camera, setting, learn and application events of the model;
    // panels that want more sources add them after the base.
    virtual void AttachModel(ZRN_QuorrelModel* model);
    // Gives back a file transfer the panel took over, then leaves the sources of AttachModel.
    virtual void DetachModel(ZRN_QuorrelModel* model);

    // Takes over the current camera's file transfer of the first of the kinds that one runs
    // without a window, for a panel that shows transfer progress; the state is that transfer's,
    // zero when none was found (still ZRN_STATUS_OK). ZRN_STATUS_INVALID_CALL while the panel
    // holds one already.
    ZRN_Status AdoptFileTransfer(const int32_t* kinds, int32_t count, ZRN_ModelCameraRecord::TransferState& state);
    // The token of the transfer the panel follows, 0 for none; the controller's transfer
    // operations take and clear it.
    uint32_t& FileTransferToken() { return m_fileTransfer; }

    // ZRN_STATUS_OK when the panel is visible and its first tab stop took the focus.
    virtual ZRN_Status SetFocusToFirstControl();
    virtual void OnVisibilityChanged(bool shown) { (void)shown; }
    // The client size measured when the panel was built; no limit. A panel that lets its height
    // or width go keeps at least its initial width: narrower, its labels would be cut.
    virtual QSize GetMinSize() { return QSize(m_initialWidth, m_initialHeight); }
    QSize GetInitialSize() const { return QSize(m_initialWidth, m_initialHeight); }
    virtual QSize GetMaxSize() { return QSize(ZRN_NO_LIMIT, ZRN_NO_LIMIT); }
    // Texts a panel makes at run time; false: the string table's.
    virtual bool GetToolTipText(int32_t id, std::wstring& text) {
        (void)id;
        (void)text;
        return false;
    }
    virtual bool GetStatusText(int32_t id, std::wstring& text) {
        (void)id;
        (void)text;
        return false;
    }

    // The tooltip of a control or command id: the panel's own, else the part of its string after
    // the first newline (empty without one).
    std::wstring ToolTipText(int32_t id);
    // The status bar of the main window shows the prompt of the id (the part of its string
    // before the first newline); answers the id shown before.
    int32_t OnSetMessageString(int32_t id);
    // A menu item became current (its id, flags 0) or the menu closed (flags ZRN_MENU_CLOSED).
    void OnMenuSelect(int32_t id, uint32_t flags);
    // The prompts of a menu of the panel follow its current item while it is open.
    void TrackMenu(QMenu* menu);

    void AddToolTip(QWidget* control);
    void EnableDlgItem(int32_t id, bool enable);
    void EnableControl(QWidget* control, bool enable);
    void EnableChildWindows(bool enable);
    void GotoControl(QWidget* control);
    void MoveControls(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId);
    void MoveAllControls(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId);
    void PlaceRightOf(int32_t id, int32_t anchorId, int32_t gap);
    void AlignLeft(const std::vector<int32_t>& ids, int32_t anchorId);
    void FitControlToText(QWidget* control);
    void InvalidateChildren();

    int32_t GetDefaultControlId() const { return m_defaultControlId; }
    int32_t GetTrackingId() const { return m_trackingId; }
    int32_t GetLastMessageId() const { return m_lastMessageId; }

    bool OnInitDialog() override;
    // A panel is a part of the main window, never a dialog that ends: Enter and Escape (and a
    // button with the id of OK or Cancel) leave it shown with all its controls. Ending it would
    // hide the panel inside its pane, which then shows nothing until the panel is made anew.
    // Escape cancels at most an edit, which the control being edited takes itself; a panel whose
    // default button does something binds that in its own OnOK.
    void OnOK() override {}
    void OnCancel() override {}
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MoveRun(int32_t dx, int32_t dy, int32_t firstId, int32_t lastId, bool visibleOnly);
    void KeepDefaultButton();

    ZRN_DialogModelView m_attachment{this};
    ZRN_ModelController* m_controller = nullptr;
    uint32_t m_fileTransfer = 0;
    int32_t m_trackingId = 0;
    int32_t m_lastMessageId = 0;
    int32_t m_defaultControlId = 0;
    int32_t m_initialWidth = 0;
    int32_t m_initialHeight = 0;
};
