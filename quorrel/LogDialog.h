#pragma once
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>
#include "ModelViewDialog.h"
#include "core/TickTimer.h"

class QPlainTextEdit;
class QToolButton;
class ZRN_Camera;
class ZRN_LogEntry;
class ZRN_ModelViewDialogToolBar;

// The Device Log panel: the program's log as it grows, or the current camera's operations log,
// in a read-only view of at most 2048 lines under the panel's toolbar. UI thread only.
class ZRN_LogDialog : public ZRN_ModelViewDialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 156;
    static constexpr int32_t ZRN_ID_VIEW = 1091;
    static constexpr int ZRN_MAX_LINES = 2048;
    static constexpr int ZRN_BATCH_MS = 50;
    enum : int32_t {
        ZRN_CMD_SAVE_DISPLAYED = 32797, ZRN_CMD_SAVE_MEMORY = 32798, ZRN_CMD_CLEAR = 32781, ZRN_CMD_REFRESH = 33269,
        ZRN_CMD_PROGRAM_LOG = 33266, ZRN_CMD_DEVICE_RECENT = 33267, ZRN_CMD_DEVICE_PERSISTENT = 33268,
        ZRN_CMD_COPY = 57634, ZRN_CMD_SELECT_ALL = 32782,
    };

    explicit ZRN_LogDialog(QWidget* parent = nullptr);
    ~ZRN_LogDialog() override;

    // Registers the panel as "Dialog_Log".
    static ZRN_Status Register();

    bool OnInitDialog() override;
    void AttachModel(ZRN_QuorrelModel* model) override;
    void DetachModel(ZRN_QuorrelModel* model) override;
    int32_t OnLog(ZRN_ModelLogEvent& event) override;
    int32_t OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) override;
    // "<file state>: <percent>% - hh:mm:ss (<status name>)" of a device-log read.
    static std::wstring ProgressLine(int32_t status, int32_t state, uint32_t elapsedMs, uint32_t percent);
    void OnCancel() override {}

    // Appends text of the given number of lines, keeping at most 2048 lines and, when the
    // user is away from the end, the user's selection and scroll position.
    void AppendText(const std::wstring& text, int lines);
    // One line of an entry; with a date for device-log entries.
    std::wstring FormatLine(const ZRN_LogEntry& entry, bool withDate);
    void Rebuild();
    void ShowSource(int32_t source);
    int32_t GetSource() const { return m_source; }
    // Writes the view's text (or the whole program log) to the file, private to the user; the
    // system's error number of a failure in systemError.
    ZRN_Status SaveDisplayed(const std::wstring& path, int* systemError = nullptr);
    ZRN_Status SaveMemory(const std::wstring& path, int* systemError = nullptr);
    QPlainTextEdit* View() const { return m_view; }
    ZRN_ModelViewDialogToolBar* ToolBar() const { return m_toolBar; }
    // Shows the pending entries now (the batch timer's work).
    void FlushPending();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The toolbar changing its own size (its buttons taking their texts) moves the view below it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void PlaceToolBarAndView();

private:
    void ShowDeviceLog();
    ZRN_Camera* CurrentCamera() const;
    void Save(bool displayed);
    void Copy();
    void ClearPending();
    void UpdateCommands();
    void ShowContextMenu(const QPoint& at);

    QPlainTextEdit* m_view = nullptr;
    ZRN_ModelViewDialogToolBar* m_toolBar = nullptr;
    QTimer m_batchTimer;
    std::vector<ZRN_LogEntry*> m_pending;
    int32_t m_source = 0;
    // The newest entry of the program log that the view took from the log itself (Rebuild): the
    // events of it and of every entry before it may still be on their way, and are not shown again.
    uint64_t m_shownThrough = 0;
    bool m_hasPrevious = false;
    ZRN_TickTimer m_previous;
    std::wstring m_progress;
};
