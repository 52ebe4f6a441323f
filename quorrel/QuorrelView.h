#pragma once
#include <QImage>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include "app/QuorrelModelAttachment.h"
#include "platform/ui/CommandTarget.h"
#include "platform/ui/PreTranslateTarget.h"
#include "xml/LayoutPart.h"

class ZRN_ComponentHost;
class ZRN_PaneScrollArea;
class ZRN_ModelController;
class ZRN_QuorrelModel;

// The controller's main view: the central widget of the main window. It hosts one component host,
// the grid of panels that the layout manager fills, in a scroll area that scrolls where the view
// is smaller than the panels' least size; while the host is hidden (no panel shows) it paints the
// start picture scaled to 90 % of its size on the panel background. It keeps its component host
// in the layout as the element "mainview", routes commands to the panels first (the Exit command
// never) and hands menu mnemonics to the main window.
class ZRN_QuorrelView : public QWidget, public ZRN_LayoutPart, public ZRN_CommandTarget, public ZRN_PreTranslateTarget {
public:
    static constexpr int32_t ZRN_BITMAP_PICTURE = 132;
    static constexpr int32_t ZRN_ID_APP_EXIT = 57665;
    // The inset of a framed host from the top and the bottom (the edge of the etched lines).
    static constexpr int32_t ZRN_EDGE = 2;
    static constexpr const wchar_t* ZRN_UNIQUE_ID = L"{2D9F5C80-CDC9-41D8-B951-3104B5952001}";

    explicit ZRN_QuorrelView(QWidget* parent = nullptr);
    ~ZRN_QuorrelView() override;

    // Attaches the view and its component host to the model (the view's one-time initialisation);
    // null detaches both.
    void AttachModel(ZRN_QuorrelModel* model, ZRN_ModelController* controller);

    virtual int32_t OnAttachModel(ZRN_QuorrelModel* model);
    virtual int32_t OnDetachModel(ZRN_QuorrelModel* model);
    virtual int32_t OnModelSetting(ZRN_QuorrelModel* model);

    // Called by the layout manager and the main window.
    void ClearComponents();
    void ShowComponents();
    void ResetComponents();
    void ShowDefaultComponents();

    ZRN_Status ReadXml(ZRN_XmlReader& reader) override;
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) override;
    void Clear() override {}
    // The view's unique id and the identifier of its host's focused component, if one has the focus.
    bool GetFocusedComponent(std::wstring& uniqueId, std::wstring& componentId) const override;

    bool OnCmdMsg(int32_t id, ZRN_eCmdCode code, ZRN_CmdUI* ui) override;
    bool PreTranslateMessage(QObject* receiver, QEvent* event) override;

    ZRN_ComponentHost* GetComponentHost() const { return m_host; }
    // The picture's own size (an empty size without one); it is drawn at the size it shows.
    QSize GetPictureSize() const { return QSize(m_pictureWidth, m_pictureHeight); }
    // Where the picture goes in a client area of the size given.
    QRect GetPictureRect(const QSize& client) const;
    void LayoutComponentHost();
    // While the view shows its host, the least size that shows its scroll bars: the dock areas
    // beside it never squeeze its panels, nor the room to add one, out of reach.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The view's subscription to the model's setting events.
    class Attachment : public ZRN_QuorrelModelAttachment {
    public:
        explicit Attachment(ZRN_QuorrelView& view) : m_view(view) {}
        int32_t OnAttach(ZRN_QuorrelModel* model) override { return m_view.OnAttachModel(model); }
        int32_t OnDetach(ZRN_QuorrelModel* model) override { return m_view.OnDetachModel(model); }
        int32_t OnSetting(ZRN_ModelSettingEvent&) override { return m_view.OnModelSetting(m_model); }

    private:
        ZRN_QuorrelView& m_view;
    };

    Attachment m_attachment{*this};
    ZRN_QuorrelModel* m_model = nullptr;
    int32_t m_pictureWidth = 0;
    int32_t m_pictureHeight = 0;
    // The picture drawn at the size it last had on the screen: every layout change resizes the
    // view, and smoothing the whole picture again on each paint is the costly part.
    QImage m_scaledPicture;
    void ShowHost(bool show);

    ZRN_ComponentHost* m_host = nullptr;
    ZRN_PaneScrollArea* m_scroll = nullptr;
    bool m_inCommand = false;
};
