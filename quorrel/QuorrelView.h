#pragma once
#include <QWidget>
#include <string>
#include "xml/LayoutPart.h"

class ZRN_ComponentHost;
class ZRN_ModelController;
class ZRN_QuorrelModel;

// The controller's main view: the central widget of the main frame, filled by one component
// host. It reads and writes the host as the "mainview" element of a layout.
class ZRN_QuorrelView : public QWidget, public ZRN_LayoutPart {
public:
    // The view's name, compared with a layout's default panel.
    static constexpr const wchar_t* ZRN_NAME = L"MainView";

    explicit ZRN_QuorrelView(QWidget* parent = nullptr);
    ~ZRN_QuorrelView() override;

    ZRN_Status ReadXml(ZRN_XmlReader& reader) override;
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) override;
    bool GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const override;

    void AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);
    ZRN_ComponentHost* GetHost() const { return m_host; }
    const std::wstring& GetName() const;

    // Hides the host and removes its components.
    void ClearComponents();
    // Lays the host out again and shows it with its components.
    void ShowComponentHost();
    // Hides the host.
    void HideComponents();
    // The first component gets the keyboard focus.
    void FocusFirstComponent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ZRN_ComponentHost* m_host;
};
