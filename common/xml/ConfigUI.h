#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_LayoutPart;
class ZRN_XmlReader;
class ZRN_XmlWriter;

// A UI configuration file (a layout of the UI shell): which panels exist and what they show, the
// docking bars, what the main view shows, and which panel and component had the keyboard focus.
// The document has the internal header and root "zov", then "userinterface" holding, as written,
// "dockstate", "defaultpanel" (attributes "uniqueid" and "component", only when both are set),
// "panelmanager" and "mainview" (only with a main view). Reading takes the children in any order
// and passes over any other element whole.
class ZRN_ConfigUI {
public:
    // A stand-in panel manager that keeps its element as read, and an empty dock-state record.
    ZRN_ConfigUI();
    // The UI shell's panel manager and dock state (null: the defaults above); both owned from here on.
    ZRN_ConfigUI(ZRN_LayoutPart* panelManager, ZRN_LayoutPart* dockState);
    virtual ~ZRN_ConfigUI();
    ZRN_ConfigUI(const ZRN_ConfigUI&) = delete;
    ZRN_ConfigUI& operator=(const ZRN_ConfigUI&) = delete;

    // The largest layout file read: eighty times the factory layout, more than every panel the
    // frame takes with each kind of component in it.
    static constexpr uint32_t ZRN_MAX_FILE_SIZE = 1u << 20;

    // Loads a layout file (ZRN_STATUS_FILE_INVALID_FORMAT for one larger than the above).
    virtual ZRN_Status Read(const std::wstring& path);
    // Saves the layout file: the document is made in memory and replaces the file in one piece,
    // so a failed save leaves the previous file whole; the system's reason for a failure is
    // logged and given in systemError (when given; 0 for any other outcome).
    virtual ZRN_Status Write(const std::wstring& path, int* systemError = nullptr);
    // The body: "userinterface" and its children.
    virtual ZRN_Status ReadXml(ZRN_XmlReader& reader);
    virtual ZRN_Status WriteXml(ZRN_XmlWriter& writer);

    // The main view (not owned). Setting one while one is set replaces it and answers
    // ZRN_STATUS_INVALID_CALL; clearing another view than the one set clears it all the same and
    // answers ZRN_STATUS_INVALID_CALL.
    ZRN_Status SetMainView(ZRN_LayoutPart* view);
    ZRN_Status ClearMainView(ZRN_LayoutPart* view);
    ZRN_LayoutPart* GetMainView() const { return m_mainView; }
    ZRN_LayoutPart* GetPanelManager() const { return m_panelManager; }
    ZRN_LayoutPart* GetDockState() const { return m_dockState; }

    bool HasDefaultPanel() const { return !m_defaultPanelUniqueId.empty() && !m_defaultPanelComponent.empty(); }
    const std::wstring& GetDefaultPanelUniqueId() const { return m_defaultPanelUniqueId; }
    const std::wstring& GetDefaultPanelComponent() const { return m_defaultPanelComponent; }
    // Takes the default panel from the keyboard focus: the focused panel's focused component,
    // else the main view's; none leaves both texts empty. Result 0.
    ZRN_Status UpdateDefaultPanel();

private:
    ZRN_LayoutPart* m_mainView = nullptr;
    ZRN_LayoutPart* m_panelManager;
    ZRN_LayoutPart* m_dockState;
    std::wstring m_defaultPanelUniqueId;
    std::wstring m_defaultPanelComponent;
};
