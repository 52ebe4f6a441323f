#pragma once
#include <QSize>
#include <cstdint>
#include <string>
#include "core/Status.h"
#include "platform/ui/CommandTarget.h"

class QPainter;
class ZRN_CmdUI;
class ZRN_IWindowEnum;
class ZRN_ModelController;
class ZRN_QuorrelModel;
struct ZRN_ComponentCreateInfo;

// A named piece of user interface that a component host places in one cell of its grid. The
// host creates, shows, moves, focuses, sizes, prints and routes commands to it only through this
// interface. The name is the registry key and the key under which layouts save it.
class ZRN_Component {
public:
    enum ZRN_eState : int32_t {
        ZRN_STATE_EXPANDED = 1,
        ZRN_STATE_CONTRACTED = 2,
    };
    // A size limit of this value means none in that direction.
    static constexpr int32_t ZRN_NO_LIMIT = 0x7FFFFFFF;

    ZRN_Component() = default;
    virtual ~ZRN_Component() = default;
    ZRN_Component(const ZRN_Component&) = delete;
    ZRN_Component& operator=(const ZRN_Component&) = delete;

    virtual ZRN_Status Create(const ZRN_ComponentCreateInfo& info) = 0;
    virtual ZRN_Status Destroy() = 0;
    // Shows or hides the window, then tells it so.
    virtual ZRN_Status Show(bool show) = 0;
    virtual void OnVisibilityChanged(bool shown) { (void)shown; }
    // ZRN_STATUS_OK when a control took the focus.
    virtual ZRN_Status SetFocus() = 0;
    // True when the keyboard focus is on the window or inside it.
    virtual bool HasFocus() = 0;
    // Draws the window with its children.
    virtual void Print(QPainter& painter) = 0;
    // Host client coordinates.
    virtual ZRN_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // A new enumerator over the component's windows, owned by the caller.
    virtual ZRN_Status GetWindowEnum(ZRN_IWindowEnum*& windowEnum) = 0;
    virtual QSize GetSize() = 0;
    // The proposed size is the cell the layout is about to give.
    virtual QSize GetMinSize(int32_t proposedWidth, int32_t proposedHeight) = 0;
    virtual QSize GetMaxSize(int32_t proposedWidth, int32_t proposedHeight) = 0;
    virtual int32_t GetState() const { return m_state; }
    virtual void SetState(int32_t state) { m_state = state; }
    // Null and null detach.
    virtual void AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller) = 0;
    virtual bool OnCmdMsg(int32_t id, ZRN_CommandTarget::ZRN_eCmdCode code, ZRN_CmdUI* ui) {
        (void)id;
        (void)code;
        (void)ui;
        return false;
    }

    const std::wstring& GetName() const { return m_name; }
    const std::wstring& GetCaption() const { return m_caption; }
    int32_t GetColumn() const { return m_column; }
    int32_t GetRow() const { return m_row; }
    int32_t GetWidthPct() const { return m_widthPct; }
    int32_t GetHeightPct() const { return m_heightPct; }
    void SetColumn(int32_t column) { m_column = column; }
    void SetRow(int32_t row) { m_row = row; }

protected:
    std::wstring m_name;
    std::wstring m_caption;
    int32_t m_column = -1;
    int32_t m_row = -1;
    int32_t m_widthPct = 0;
    int32_t m_heightPct = 0;
    int32_t m_state = ZRN_STATE_CONTRACTED;
};
