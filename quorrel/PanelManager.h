#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "core/Status.h"
#include "xml/LayoutPart.h"

class QMainWindow;
class ZRN_BasePane;
class ZRN_ModelController;
class ZRN_QuorrelModel;

// The docking panels of the main window: created with consecutive control ids inside the range
// the frame reserves, each with a new identity, docked or floated, attached to the model; the
// manager knows which one has the focus, moves the focus from panel to panel, activates a
// component of a panel found by identity, deletes panels, and reads and writes them all as the
// "panelmanager" element of a layout.
class ZRN_PanelManager : public ZRN_LayoutPart {
public:
    // The frame's docking sides and its floating place, as dock bar ids.
    enum : int32_t {
        ZRN_DOCKBAR_TOP = 59419,
        ZRN_DOCKBAR_LEFT = 59420,
        ZRN_DOCKBAR_RIGHT = 59421,
        ZRN_DOCKBAR_BOTTOM = 59422,
        ZRN_DOCKBAR_FLOAT = 59423,
    };

    struct Entry {
        ZRN_BasePane* pane = nullptr;
        bool fixed = false;
    };

    ZRN_PanelManager() = default;
    ~ZRN_PanelManager() override;
    ZRN_PanelManager(const ZRN_PanelManager&) = delete;
    ZRN_PanelManager& operator=(const ZRN_PanelManager&) = delete;

    // Reads a "panelmanager" element whose start tag the caller has read. Any failure leaves
    // the manager without panels.
    virtual ZRN_Status Read(ZRN_XmlReader& reader);
    virtual ZRN_Status Write(ZRN_XmlWriter& writer);
    ZRN_Status ReadXml(ZRN_XmlReader& reader) override { return Read(reader); }
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) override { return Write(writer); }
    bool GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const override;

    ZRN_Status Init(QMainWindow* frame, int32_t firstId, int32_t lastId);
    ZRN_Status CreatePanel(ZRN_BasePane*& pane, bool attach, int32_t dockBarId, bool visible);
    ZRN_Status CreatePanel(ZRN_BasePane*& pane, int32_t dockBarId, bool visible) {
        return CreatePanel(pane, true, dockBarId, visible);
    }
    ZRN_Status AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);
    ZRN_Status DeleteAllPanels();
    ZRN_Status DeletePanel(ZRN_BasePane*& pane);
    ZRN_Status GetActivePanel(ZRN_BasePane*& pane) const;
    ZRN_Status GetNeighbourPanel(ZRN_BasePane*& pane, bool wrap, bool forward) const;
    ZRN_Status ActivateNextPanel(bool wrap, bool forward);
    ZRN_Status FocusFirstVisiblePanel();
    ZRN_Status ActivateComponent(const std::wstring& uniqueId, const std::wstring& componentName);
    ZRN_Status SetFixed(ZRN_BasePane* pane, bool fixed);
    // A pasted panel's name: its own while no other panel has it, else its stem (the name without
    // a " (n)" it ends with) followed by " (n)", n the lowest number from 2 that no other panel
    // has; a pasted panel without a name is numbered as an unnamed panel of a layout is.
    ZRN_Status NameAsCopy(ZRN_BasePane* pane);
    // Moves a floating pane off the places of the other shown floating panes, a title bar's height
    // down and right at a time, and keeps it on the frame's screen.
    ZRN_Status PlaceApart(ZRN_BasePane* pane);
    const Entry& GetPanel(size_t index) const { return m_panels[index]; }
    size_t GetPanelCount() const { return m_panels.size(); }

    // A new identity in the registry form: braces and upper-case hexadecimal, 38 characters.
    static ZRN_Status NewUniqueId(std::wstring& id);

private:
    int32_t IndexOf(const ZRN_BasePane* pane) const;

    ZRN_QuorrelModel* m_model = nullptr;
    ZRN_ModelController* m_controller = nullptr;
    QMainWindow* m_frame = nullptr;
    int32_t m_firstId = 0;
    int32_t m_lastId = 0;
    int32_t m_capacity = 0;
    std::deque<Entry> m_panels;
};
