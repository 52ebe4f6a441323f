#pragma once
#include <QFont>
#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>
#include "ComponentLayoutCell.h"
#include "ComponentLayoutParams.h"
#include "ComponentRegistryEntry.h"
#include "core/Status.h"
#include "platform/ui/CommandTarget.h"


class ZRN_Component;
class ZRN_ComponentHostLayout;
class ZRN_ModelController;
class ZRN_QuorrelModel;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// The container the controller's panels live in: components in a flow grid of columns and rows,
// each under a caption bar with a contract/expand and a maximise button. The user contracts a
// component to its caption bar, gives one all the room it needs, adds and removes components
// from the context menu; the host keeps the keyboard focus inside itself, routes commands to its
// components, opens context help (F1) for the focused one, and reads and writes its arrangement
// as a "componenthost" element, also through the clipboard. The main view and every pane own one.
class ZRN_ComponentHost : public QWidget, public ZRN_CommandTarget {
    Q_OBJECT

public:
    // Command ids of the context menu's component items: the n-th registered name in key order
    // is 33060 + n.
    static constexpr int32_t ZRN_ID_COMPONENT_FIRST = 33060;
    static constexpr int32_t ZRN_ID_COMPONENT_LAST = 33124;
    static constexpr int32_t ZRN_ID_APP_EXIT = 57665;
    static constexpr int32_t ZRN_MENU_PANEL = 171;
    static constexpr int32_t ZRN_BITMAP_CAPTION_BUTTONS = 428;
    // The caption-bar button width and the offsets of the two buttons from the cell's right edge.
    static constexpr int32_t ZRN_BUTTON_SIZE = 16;
    static constexpr int32_t ZRN_EXPAND_OFFSET = 24;
    static constexpr int32_t ZRN_MAXIMIZE_OFFSET = 42;

    // Where a point lies: outside every cell, in a cell, on its caption bar, on its maximise button.
    enum ZRN_eHit : int32_t { ZRN_HIT_NONE = 0, ZRN_HIT_CELL = 1, ZRN_HIT_CAPTION = 5, ZRN_HIT_MAXIMIZE = 6 };

    explicit ZRN_ComponentHost(QWidget* parent = nullptr);
    ~ZRN_ComponentHost() override;

    // The registry of component kinds, filled once at start-up. A name already present keeps its
    // first entry. Answers ZRN_STATUS_OK.
    static ZRN_Status RegisterComponent(const ZRN_ComponentRegistryEntry& entry);
    // Lookup by exact name; null when absent.
    static const ZRN_ComponentRegistryEntry* FindRegistryEntry(const std::wstring& name);
    // The entries in key order (the order of the component commands).
    static std::vector<const ZRN_ComponentRegistryEntry*> GetRegistryEntries();
    // Empties the registry (tests).
    static void ClearRegistry();

    virtual void SetFocusToFirstComponent();
    virtual void AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);
    // Reads a "componenthost" element whose start tag the caller has read. The element is read
    // whole before anything changes, so a failed read leaves the host as it was.
    virtual ZRN_Status Read(ZRN_XmlReader& reader);
    virtual ZRN_Status Write(ZRN_XmlWriter& writer);
    virtual ZRN_Status WriteComponents(ZRN_XmlWriter& writer);
    virtual ZRN_Status WriteComponent(ZRN_Component* component, ZRN_XmlWriter& writer);

    ZRN_Status AddComponent(const std::wstring& name, int32_t column, int32_t row, int32_t widthPct,
                            int32_t heightPct, int32_t state);
    void RemoveComponent(ZRN_Component* component);
    void RemoveComponentByName(const std::wstring& name);
    ZRN_Status RemoveAllComponents();
    ZRN_Component* FindComponent(const std::wstring& name) const;
    bool HasComponent(const std::wstring& name) const { return FindComponent(name) != nullptr; }
    ZRN_Component* FindComponentAt(int32_t column, int32_t row) const;
    void ActivateComponent(const std::wstring& name);
    ZRN_Component* GetFocusedComponent() const;
    void ShowComponents(bool show);
    void NotifyVisibility(bool shown);
    void Relayout();
    void SetAlwaysShowCaptions(bool on);
    void SetFixed(bool fixed) { m_fixed = fixed; }
    // The size a dock area gives the host when it lays it out (QWidget's own hint while invalid).
    void SetPreferredSize(const QSize& size);
    QSize sizeHint() const override;
    // The least size that shows every component at its least size with its caption bar (a
    // contracted one as its caption bar alone): a pane's scroll area keeps the host no smaller,
    // so no panel is cut by its neighbours (it scrolls where the pane is smaller).
    QSize minimumSizeHint() const override;
    bool IsFixed() const { return m_fixed; }
    // The name as given (with its '&' marks); the window title shows it without them.
    void SetName(const std::wstring& name);
    const std::wstring& GetName() const { return m_name; }
    void SetUniqueId(const std::wstring& id) { m_uniqueId = id; }
    const std::wstring& GetUniqueId() const { return m_uniqueId; }
    ZRN_Status CopyToClipboard();
    ZRN_Status PasteFromClipboard();

    int32_t GetControlId() const { return m_controlId; }
    void SetControlId(int32_t id) { m_controlId = id; }
    const std::deque<ZRN_Component*>& GetComponents() const { return m_components; }
    const ZRN_ComponentLayoutParams& GetLayoutParams() const { return m_params; }
    const std::vector<ZRN_ComponentLayoutCell>& GetCells() const { return m_cells; }
    int32_t GetCaptionPointSize() const { return m_captionPoints; }
    // What a client point hits, and the cell it hits.
    int32_t HitTest(const QPoint& point, ZRN_ComponentLayoutCell* cell = nullptr) const;
    // The context menu at a screen point; (-1, -1) opens it at client point (5, 5). The menu
    // shows without blocking; the last one stays reachable until it closes.
    void ShowContextMenu(const QPoint& screenPoint);
    QMenu* GetContextMenu() const { return m_menu.data(); }
    // The help page of the focused component ("<name in lower case>.htm"), handed to the help
    // hook; false when no component has the focus.
    bool ShowContextHelp();

    bool OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) override;

signals:
    // After a component was added, and after each removal.
    void componentAdded();
    void componentRemoved();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize m_preferredSize;

    void ApplyLayout(const ZRN_ComponentHostLayout& layout);

    void UpdateFrameMetrics();
    void UpdateGridExtent();
    void UpdateTabOrder();
    void InsertRow(int32_t row);
    void DeleteRow(int32_t row);
    void DeleteColumn(int32_t column);
    void OnComponentCommand(int32_t id);
    void OnUpdateComponentCommand(ZRN_CmdUI& ui);
    void OnCaptionClick(ZRN_Component* component);
    void OnMaximize(const QPoint& release);
    void FocusCatcher();
    void DropContextMenu();
    void PaintCell(QPainter& painter, const ZRN_ComponentLayoutCell& cell);

    ZRN_QuorrelModel* m_model = nullptr;
    ZRN_ModelController* m_controller = nullptr;
    bool m_fixed = false;
    std::deque<ZRN_Component*> m_components;
    ZRN_ComponentLayoutParams m_params;
    std::wstring m_uniqueId;
    QFont m_captionFont;
    int32_t m_captionPoints = 8;
    std::wstring m_name;
    QImage m_images[5];
    bool m_alwaysShowCaptions = false;
    QPointer<QWidget> m_focusCatcher;
    bool m_routing = false;
    std::vector<ZRN_ComponentLayoutCell> m_cells;
    int32_t m_pressHit = ZRN_HIT_NONE;
    QPoint m_pressPoint;
    ZRN_ComponentLayoutCell m_pressCell;
    int32_t m_controlId = 0;
    QPointer<QMenu> m_menu;
};
