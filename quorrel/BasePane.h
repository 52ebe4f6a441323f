#pragma once
#include <QDockWidget>
#include <cstdint>
#include <string>
#include "core/Status.h"
#include "platform/ui/CommandTarget.h"

class ZRN_ComponentHost;
class ZRN_PaneScrollArea;
class ZRN_ModelController;
class ZRN_QuorrelModel;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// A docking panel of the main window whose whole client area is one component host (in a scroll
// area, which scrolls only where the frame cannot give the pane its panels' least size). The panel
// manager creates, names, docks, floats, saves and deletes panes; the user fills each one's host
// from the host's context menu. Floating panes are floating dock widgets.
class ZRN_BasePane : public QDockWidget, public ZRN_CommandTarget {
public:
    static constexpr int32_t ZRN_ID_APP_EXIT = 57665;
    // The size a new pane starts from, docked and floating.
    static constexpr int32_t ZRN_DEFAULT_SIZE = 200;

    explicit ZRN_BasePane(QWidget* parent = nullptr);
    ~ZRN_BasePane() override;

    virtual void AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);
    // With exactly one component, the pane's size becomes what fits that component with the
    // host's frame, the pane's edges and its title bar; otherwise nothing changes.
    virtual void SizeToComponent();
    virtual void SetFocusToFirstComponent();
    // Reads a "panel" element whose start tag the caller has read.
    virtual ZRN_Status Read(ZRN_XmlReader& reader);
    virtual ZRN_Status Write(ZRN_XmlWriter& writer);

    void SetName(const std::wstring& name);
    const std::wstring& GetName() const;
    ZRN_Status PasteFromClipboard();
    ZRN_ComponentHost* GetHost() const { return m_host; }
    ZRN_PaneScrollArea* GetScrollArea() const { return m_scroll; }
    // The size SizeToComponent chose (the default until then).
    QSize GetPaneSize() const { return m_paneSize; }

    bool OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ZRN_ComponentHost* m_host;
    ZRN_PaneScrollArea* m_scroll;
    ZRN_QuorrelModel* m_model = nullptr;
    ZRN_ModelController* m_controller = nullptr;
    bool m_routing = false;
    QSize m_paneSize{ZRN_DEFAULT_SIZE, ZRN_DEFAULT_SIZE};
};
