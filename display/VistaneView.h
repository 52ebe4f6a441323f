#pragma once
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include "display/VideoHostThread.h"
#include "display/VideoHostView.h"
#include "platform/gfx/VideoDisplayGL.h"
#include "platform/ui/CommandTarget.h"

class CVistaneDoc;

// The display document's only view: it fills the main frame's client area with the video window
// (ZRN_VideoHostView, painted on the video host thread), keeps the window bound to the document's
// scene and pipeline through the document's hints, and turns input on the video into selection,
// the cell's context menu and the launch of the controller.
class CVistaneView : public QWidget, public ZRN_CommandTarget {
public:
    enum : int32_t { ID_LAUNCH = 32776, MENU_CELL = 325 };
    // The control id of the video window.
    static constexpr int32_t VIDEO_WINDOW_ID = 1;

    explicit CVistaneView(CVistaneDoc* doc, QWidget* parent = nullptr);
    // Detaches the video window and stops the host thread (bounded wait).
    ~CVistaneView() override;

    // Starts the host thread (the view's initial update).
    void OnInitialUpdate();
    // Once at start-up, after the frame shows: makes the video window, shows it and binds the
    // document's scene and pipeline to its device.
    void FirstShow();
    // The document's hints (CVistaneDoc::HINT_*; 0 repaints).
    void OnUpdate(int hint);
    // Modal state of the frame: the cursor stays shown over the video while a dialog is open.
    void OnEnterModalState();
    void OnLeaveModalState();

    // The frame's key handling, offered every key of the video first (true: handled).
    void SetKeyPreTranslator(std::function<bool(int32_t key)> handler) { m_preTranslateKey = std::move(handler); }

    // Input of the video window (client coordinates; the context menu's point in screen
    // coordinates, -1, -1 from the keyboard).
    void OnLButtonDown(int32_t x, int32_t y);
    void OnLButtonDblClk(int32_t x, int32_t y);
    void OnKeyDown(int32_t key, uint32_t modifiers);
    void OnContextMenu(int32_t x, int32_t y);
    void OnLaunch();
    // A private message sent to the view: the completion of a state command (0x8001, with the
    // pipeline's identity and the command) goes to the document, whose answer is returned; other
    // messages answer 0.
    int OnWindowMessage(uint32_t message, uintptr_t first, intptr_t second);

    ZRN_VideoHostView& GetVideoHost() { return m_video; }
    QWidget* GetVideoWindow() const { return m_videoWindow; }
    ZRN_VideoHostThread& GetHostThread() { return m_thread; }
    // The context menu shown last (null when none was shown) and where it was shown.
    QMenu* GetContextMenu() const { return m_menu; }
    QPoint GetContextMenuPoint() const { return m_menuPoint; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void Attach();
    void Detach();
    void ShowVideo();
    void BindDocument();
    bool IsLaunchEnabled();

    CVistaneDoc* m_doc;
    ZRN_VideoHostThread m_thread;
    ZRN_VideoDisplayGL m_display;
    ZRN_VideoHostView m_video;
    QPointer<QWidget> m_videoWindow;
    std::function<bool(int32_t key)> m_preTranslateKey;
    QPointer<QMenu> m_menu;
    QPoint m_menuPoint;
};
