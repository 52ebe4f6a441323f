// The Device Log panel.
#include "LogDialog.h"
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelController.h"
#include "ModelViewDialogToolBar.h"
#include "QuorrelModel.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelLogEvent.h"
#include "app/ModelLogQueue.h"
#include "camera/Camera.h"
#include "camera/IDeviceOperationsLog.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "core/TextUtf.h"
#include "platform/os/AtomicFile.h"
#include "platform/ui/CmdUI.h"
#include "platform/ui/CommandBinder.h"
#include "platform/ui/FileDialogRequest.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"

// Shows one of three sources in a single read-only view: the program's log (source 0) or the
// camera's recent (1) or persistent (2) operations log. New program entries reach OnLog, wait in
// m_pending for the batch timer, and go through FlushPending, FormatLine and AppendText into the
// view, while Rebuild reads the stored log afresh. Device logs come through a transfer that the
// controller runs: OnCameraFileState shows its progress, and ShowDeviceLog prints what the camera
// object holds at the end. FormatLine keeps the previous line's tick in m_previous and
// m_hasPrevious, so whoever starts a new run of lines must reset m_hasPrevious first.
ZRN_SOURCE_FILE();

namespace {

std::wstring StringText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// Writes the bytes to a temporary file beside the path, private to the user, and renames it
// into place, so that a failed save never leaves a half-written file under the name; the system's
// reason for a failure is logged and given in systemError.
ZRN_Status WritePrivateFile(const std::wstring& path, const std::string& bytes, int* systemError) {
    const ZRN_Status st = OsWriteFileAtomic(path, bytes.data(), bytes.size(), 0600, false, systemError);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

}  // namespace

ZRN_LogDialog::ZRN_LogDialog(QWidget* parent) : ZRN_ModelViewDialog(ZRN_TEMPLATE, parent) {
    m_batchTimer.setSingleShot(true);
    m_batchTimer.setInterval(ZRN_BATCH_MS);
    // Connected here rather than in OnInitDialog, so a flush can come while there is no view:
    // FlushPending then still releases the pending entries, and AppendText returns at once.
    QObject::connect(&m_batchTimer, &QTimer::timeout, this, [this] { FlushPending(); });
}

// Entries still waiting for the timer each hold a reference taken in OnLog; it is given back here.
ZRN_LogDialog::~ZRN_LogDialog() { ClearPending(); }

ZRN_Status ZRN_LogDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Log", 129, &ZRN_ComponentModelViewDialogT<ZRN_LogDialog>::CreateComponent});
}

bool ZRN_LogDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    m_view = GetDlgItemAs<QPlainTextEdit>(ZRN_ID_VIEW);
    // Without the view no toolbar and no commands are made, which is why the other methods test
    // m_view and m_toolBar before they use them.
    if (!m_view) return true;
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Otherwise every append and every trim of old lines would be kept on the document's undo
    // stack, which would grow with the log.
    m_view->setUndoRedoEnabled(false);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamily(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    m_view->setFont(font);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowContextMenu(at); });

    m_toolBar = new ZRN_ModelViewDialogToolBar(this);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto add = [this](int32_t id, const QString& text, bool checkable) {
        QAction* action = m_toolBar->addAction(text);
        ZRN_CommandBinder::SetCommandId(action, id);
        action->setCheckable(checkable);
        return action;
    };
    QAction* save = add(ZRN_CMD_SAVE_DISPLAYED, QStringLiteral("Save"), false);
    auto* saveMenu = new QMenu(this);
    QObject::connect(saveMenu->addAction(QStringLiteral("&Save Log (displayed)")), &QAction::triggered, this, [this] { Save(true); });
    QObject::connect(saveMenu->addAction(QStringLiteral("S&ave Log (memory)")), &QAction::triggered, this, [this] { Save(false); });
    save->setMenu(saveMenu);
    // A click on Save opens the menu at once, so the user picks between displayed and memory
    // instead of triggering the button's own command.
    if (auto* button = qobject_cast<QToolButton*>(m_toolBar->widgetForAction(save))) button->setPopupMode(QToolButton::InstantPopup);
    add(ZRN_CMD_CLEAR, QStringLiteral("Clear"), false);
    m_toolBar->addSeparator();
    add(ZRN_CMD_REFRESH, QStringLiteral("Refresh Log"), false);
    m_toolBar->addSeparator();
    // Matches m_source, which starts at 0. The check holds only because add() has already made the
    // action checkable.
    add(ZRN_CMD_PROGRAM_LOG, QStringLiteral("Quorrel Communications Log"), true)->setChecked(true);
    add(ZRN_CMD_DEVICE_RECENT, QStringLiteral("Device Log (Recent)"), true);
    add(ZRN_CMD_DEVICE_PERSISTENT, QStringLiteral("Device Log (Persistent)"), true);
    m_toolBar->BindToPanel();
    // Lets eventFilter see the toolbar's own size changes, which reach the panel through no
    // resizeEvent of its own.
    m_toolBar->installEventFilter(this);
    PlaceToolBarAndView();

    AddCommand(ZRN_CMD_SAVE_DISPLAYED, [this] { Save(true); });
    AddCommand(ZRN_CMD_SAVE_MEMORY, [this] { Save(false); });
    // Empties the program's log itself, not the view. The view follows in OnLog on the cleared
    // event, and only while source 0 is shown; a device log on display stays as it is.
    AddCommand(ZRN_CMD_CLEAR, [] { ZRN_Log::GetInstance()->Clear(); });
    AddCommand(ZRN_CMD_REFRESH, [this] {
        ZRN_Camera* camera = CurrentCamera();
        // Nothing is read for the program log, which needs no transfer, nor while the camera
        // already has a transfer running.
        if (!camera || !GetController() || m_source == 0 || GetController()->HasFileTransfer(camera, false)) return;
        // m_source doubles as the log type asked for; ShowDeviceLog later compares it with
        // GetLogType(). The token identifies the panel's own read, so that OnCameraFileState can
        // pass over the transfers of others.
        const ZRN_Status st = GetController()->ReadOperationsLog(camera, m_source, &GetAttachment(), FileTransferToken());
        if (st != ZRN_STATUS_OK) ShowStatusErrorBox(390, st);
    });
    AddCommandRange(ZRN_CMD_PROGRAM_LOG, ZRN_CMD_DEVICE_PERSISTENT, [this](int32_t id) {
        // The three command ids are consecutive and in source order, so the difference is the
        // source: 33268 - 33266 = 2, the persistent log. New ids must keep that order.
        const int32_t source = id - ZRN_CMD_PROGRAM_LOG;
        if (source != m_source) ShowSource(source);
        // Needed even when the source did not change: a click on a checkable action toggles it, so
        // clicking the current source would leave its button unchecked.
        UpdateCommands();
    });
    // What each command needs, for the toolbar, the context menu and the drop-down alike.
    AddUpdate(ZRN_CMD_SAVE_DISPLAYED, [this](ZRN_CmdUI& ui) { ui.Enable(m_view && !m_view->document()->isEmpty()); });
    AddUpdate(ZRN_CMD_SAVE_MEMORY, [](ZRN_CmdUI& ui) { ui.Enable(ZRN_Log::GetInstance()->GetEntryCount() > 0); });
    AddUpdate(ZRN_CMD_REFRESH, [this](ZRN_CmdUI& ui) {
        ZRN_Camera* camera = CurrentCamera();
        ui.Enable(camera && GetController() && !GetController()->HasFileTransfer(camera, false));
    });
    AddUpdateRange(ZRN_CMD_PROGRAM_LOG, ZRN_CMD_DEVICE_PERSISTENT, [this](ZRN_CmdUI& ui) {
        const int32_t source = ui.GetId() - ZRN_CMD_PROGRAM_LOG;
        ZRN_Camera* camera = CurrentCamera();
        // For source 0 this picks the persistent feature too, but the value is not used then,
        // because the test below stops at source == 0.
        const int32_t feature = source == 1 ? ZRN_Camera::ZRN_FEATURE_DEVICE_LOG_RECENT
                                            : ZRN_Camera::ZRN_FEATURE_DEVICE_LOG_PERSISTENT;
        ui.Enable(source == 0 || (camera && camera->IsFeatureSupported(feature)));
        ui.SetCheck(source == m_source ? 1 : 0);
    });
    AddUpdate(ZRN_CMD_COPY, [this](ZRN_CmdUI& ui) { ui.Enable(m_view && m_view->textCursor().hasSelection()); });
    AddUpdate(ZRN_CMD_SELECT_ALL, [this](ZRN_CmdUI& ui) { ui.Enable(m_view && !m_view->document()->isEmpty()); });
    AddCommand(ZRN_CMD_COPY, [this] { Copy(); });
    AddCommand(ZRN_CMD_SELECT_ALL, [this] { m_view->selectAll(); });
    setAttribute(Qt::WA_NoSystemBackground, false);
    return true;
}

void ZRN_LogDialog::UpdateCommands() {
    // ShowSource may run from AttachModel when no toolbar was made.
    if (!m_toolBar) return;
    for (int32_t id : {ZRN_CMD_PROGRAM_LOG, ZRN_CMD_DEVICE_RECENT, ZRN_CMD_DEVICE_PERSISTENT}) {
        if (QAction* action = m_toolBar->FindButton(id)) action->setChecked(id - ZRN_CMD_PROGRAM_LOG == m_source);
    }
}

void ZRN_LogDialog::resizeEvent(QResizeEvent* event) {
    ZRN_ModelViewDialog::resizeEvent(event);
    PlaceToolBarAndView();
}

bool ZRN_LogDialog::eventFilter(QObject* watched, QEvent* event) {
    // The toolbar is put back to the full width at the top and the view is moved to start below
    // it. The event is still passed on to the base class.
    if (watched == m_toolBar && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) PlaceToolBarAndView();
    return ZRN_ModelViewDialog::eventFilter(watched, event);
}

void ZRN_LogDialog::PlaceToolBarAndView() {
    int top = 0;
    if (m_toolBar) {
        // The view takes what the toolbar's preferred height leaves. In a panel of 600 x 400 with
        // a toolbar of 26, the bar is 600 x 26 and the view 600 x 374 from y = 26; a panel lower
        // than the bar gives the view height 0, not a negative one.
        top = m_toolBar->sizeHint().height();
        const QRect bar(0, 0, width(), top);
        // Setting the geometry sends the Resize and Move events that eventFilter answers by
        // calling this method again. The comparison ends that recursion once the bar is in place.
        if (m_toolBar->geometry() != bar) m_toolBar->setGeometry(bar);
    }
    const QRect view(0, top, width(), std::max(0, height() - top));
    if (m_view && m_view->geometry() != view) m_view->setGeometry(view);
}

void ZRN_LogDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    if (!model) return;
    // Both sources are joined before the log is read below, so an entry logged in between is not
    // missed; if it arrives twice, m_shownThrough sorts it out in FlushPending.
    model->GetLogEventSource()->Add(&GetAttachment());
    model->GetFileEventSource()->Add(&GetAttachment());
    // A read of the device log that runs without a window is followed from here on.
    static constexpr int32_t kOperationsLog[] = {6};
    ZRN_ModelCameraRecord::TransferState state;
    AdoptFileTransfer(kOperationsLog, 1, state);
    // A token other than 0 means a running read was taken over. Its progress is shown straight
    // away only when a device log is selected; otherwise the selected source is filled as usual.
    if (FileTransferToken() != 0 && m_source != 0) {
        ClearPending();
        m_progress = ProgressLine(state.m_status, state.m_state, state.m_elapsedMs, state.m_percent);
        if (m_view) m_view->setPlainText(QString::fromStdWString(m_progress));
        UpdateCommands();
    } else {
        ShowSource(m_source);
    }
}

void ZRN_LogDialog::DetachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::DetachModel(model);
    if (!model) return;
    // Mirrors the two registrations in AttachModel. Pending entries may stay: flushing them needs
    // the log and the view, not the model.
    model->GetLogEventSource()->Remove(&GetAttachment());
    model->GetFileEventSource()->Remove(&GetAttachment());
}

std::wstring ZRN_LogDialog::FormatLine(const ZRN_LogEntry& entry, bool withDate) {
    std::wstring date;
    if (withDate) {
        entry.m_time.Format(date, 19);
    }
    // Milliseconds since the line formatted before this one, not since the previous entry of the
    // log: entries left out by category are not counted from. Ticks of 1000 and 1250 ms give 250
    // on the second line, and the first line of a run gives 0.
    const uint64_t delta = m_hasPrevious ? entry.m_tick.MillisecondsSince(m_previous) : 0;
    const wchar_t* category = ZRN_Log::GetCategoryName(entry.m_category);
    std::wstring site;
    if (entry.m_fileName && *entry.m_fileName && (ZRN_Log::GetInstance()->GetFlags() & ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE)) {
        site = std::wstring(entry.m_fileName) + L"(" + std::to_wstring(entry.m_line) + L") ";
    }
    wchar_t head[64];
    // The time is right-aligned in 8 places and the category padded to 12, so the columns line up
    // in the fixed-pitch font.
    swprintf(head, 64, L"%8d %-12ls ", static_cast<int>(delta), category ? category : L"");
    m_previous = entry.m_tick;
    m_hasPrevious = true;
    // The closing line feed leaves an empty last block in the view, and AppendText relies on it
    // both to count lines and to tell whether the caret is at the end.
    return date + head + site + entry.m_text + L"\n";
}

void ZRN_LogDialog::AppendText(const std::wstring& text, int lines) {
    if (!m_view || text.empty()) return;
    QTextDocument* document = m_view->document();
    QScrollBar* bar = m_view->verticalScrollBar();
    QTextCursor caret = m_view->textCursor();
    // The view follows new text only when the caret stands in the last block with nothing
    // selected. Anywhere else the user is reading or selecting, and the position is restored after
    // the insert.
    const bool atEnd = !caret.hasSelection() && caret.block() == document->lastBlock();
    const int anchor = caret.anchor(), position = caret.position();
    const int scroll = bar->value();
    bool redrawOff = false;
    if (!atEnd) {
        // Painting is held back so that the trim, the insert and the restored caret appear as one
        // step instead of a visible jump.
        m_view->setUpdatesEnabled(false);
        redrawOff = true;
    }
    // The view's last block is the empty one after the final line feed.
    const int count = document->isEmpty() ? 0 : document->blockCount() - 1;
    int removed = 0;
    if (count + lines > ZRN_MAX_LINES) {
        if (!redrawOff) m_view->setUpdatesEnabled(false);
        redrawOff = true;
        // Drops just enough of the oldest lines: with 2040 in the view and 20 to add, 2060 - 2048
        // = 12 go. It never asks for more than the view has.
        const int drop = std::min(count, count + lines - ZRN_MAX_LINES);
        QTextCursor cut(document);
        cut.movePosition(QTextCursor::Start);
        cut.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, drop);
        // The cut starts at position 0, so its end is the number of characters removed. It must be
        // read before the removal, which collapses the selection.
        removed = cut.selectionEnd();
        cut.removeSelectedText();
    }
    // A cursor of its own on the document does the insert, so the text goes to the end wherever
    // the user's caret is.
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromStdWString(text));
    if (atEnd) {
        QTextCursor last(document);
        last.movePosition(QTextCursor::End);
        m_view->setTextCursor(last);
        m_view->ensureCursorVisible();
    } else {
        QTextCursor keep(document);
        // Positions shift back by the characters cut from the top, and what lay inside the cut
        // lands on 0. With 600 removed, a selection from 500 to 700 becomes 0 to 100. The anchor
        // is set first and the position with KeepAnchor, which also keeps the direction of the
        // selection.
        keep.setPosition(std::max(0, anchor - removed));
        keep.setPosition(std::max(0, position - removed), QTextCursor::KeepAnchor);
        m_view->setTextCursor(keep);
        bar->setValue(removed ? std::max(0, scroll - (document->isEmpty() ? 0 : 0)) : scroll);
    }
    if (redrawOff) {
        m_view->setUpdatesEnabled(true);
        m_view->viewport()->update();
    }
}

void ZRN_LogDialog::Rebuild() {
    if (!m_view) return;
    m_view->clear();
    // The first line then shows 0 rather than the time since a line that has just been cleared.
    m_hasPrevious = false;
    ZRN_Log* log = ZRN_Log::GetInstance();
    std::wstring text;
    int lines = 0;
    const int32_t count = static_cast<int32_t>(log->GetEntryCount());
    for (int32_t i = 0; i < count; ++i) {
        ZRN_LogEntry entry;
        if (log->GetEntry(i, entry) != ZRN_STATUS_OK) break;
        // Raised before the category test, so the mark covers every entry read here, shown or not.
        // FlushPending uses it to skip entries that are still pending: with a mark of 120, pending
        // entries 119 to 121 add only 121.
        m_shownThrough = std::max(m_shownThrough, entry.m_sequence);
        if (!log->IsCategoryEnabled(entry.m_category)) continue;
        text += FormatLine(entry, false);
        ++lines;
    }
    AppendText(text, lines);
}

void ZRN_LogDialog::ClearPending() {
    // Gives back the reference taken in OnLog. Pending entries leave the list only through here,
    // so the pointers and their references go together.
    for (ZRN_LogEntry* entry : m_pending) entry->Release();
    m_pending.clear();
}

int32_t ZRN_LogDialog::OnLog(ZRN_ModelLogEvent& event) {
    // While a device log is shown, program entries are not collected; switching back to source 0
    // reads them from the log in Rebuild.
    if (m_source != 0) return 0;
    if (event.m_code == ZRN_ModelLogEvent::ZRN_CODE_ENTRIES && event.m_batch) {
        const bool wasEmpty = m_pending.empty();
        for (ZRN_LogEntry* entry : event.m_batch->GetEntries()) {
            // The pointers outlive the event and its batch, so each entry needs a reference of its
            // own until ClearPending.
            entry->AddRef();
            m_pending.push_back(entry);
        }
        // Started only by the first entry of a batch. Starting a running timer sets it back to its
        // full interval, so a steady stream of entries could otherwise put off the display again
        // and again.
        if (wasEmpty && !m_pending.empty()) m_batchTimer.start();
    } else if (event.m_code == ZRN_ModelLogEvent::ZRN_CODE_SETTINGS_CHANGED) {
        // The set of enabled categories or the file and line flag may differ now, so the lines are
        // made anew from the log.
        Rebuild();
    } else if (event.m_code == ZRN_ModelLogEvent::ZRN_CODE_CLEARED) {
        ClearPending();
        if (m_view) m_view->clear();
        m_hasPrevious = false;
    }
    return 0;
}

std::wstring ZRN_LogDialog::ProgressLine(int32_t status, int32_t state, uint32_t elapsedMs, uint32_t percent) {
    std::wstring stateText, statusText;
    FileStateText(stateText, state);
    StatusNameText(statusText, status);
    // Rounded to the nearest second: 61600 ms becomes 62 and is shown as 00:01:02. The hours start
    // again at 00 after 23.
    const uint32_t seconds = (elapsedMs + 500) / 1000;
    wchar_t buffer[512];
    swprintf(buffer, 512, L"%ls: %u%% - %02u:%02u:%02u (%ls)", stateText.c_str(), percent, (seconds / 3600) % 24,
             (seconds / 60) % 60, seconds % 60, statusText.c_str());
    return buffer;
}

int32_t ZRN_LogDialog::OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) {
    ZRN_ModelController* controller = GetController();
    // Only the panel's own read counts; events of other transfers, or of a read that is no longer
    // the current one, change nothing here.
    if (!controller || !event.m_camera || FileTransferToken() == 0 ||
        !controller->IsCurrentFileTransfer(event.m_camera, FileTransferToken()))
        return 0;
    constexpr int32_t kFinished = 10;
    // Comes before the test of m_source, so a read that finished or failed is ended even if the
    // user has switched to the program log meanwhile.
    if (event.m_status != 0 || event.m_state == kFinished)
        controller->EndFileTransfer(event.m_camera, static_cast<ZRN_Status>(event.m_status), &GetAttachment(),
                                    FileTransferToken());
    if (m_source == 0) return 0;
    if (event.m_state == kFinished) {
        ShowDeviceLog();
    } else {
        // A read that failed before its finished state also ends here, so the last progress line
        // stays in view with the name of the error status.
        m_progress = ProgressLine(event.m_status, event.m_state, event.m_elapsedMs, event.m_percent);
        if (m_view) m_view->setPlainText(QString::fromStdWString(m_progress));
    }
    return 0;
}

void ZRN_LogDialog::FlushPending() {
    // FlushPending is public and may be called before the timer fires; stopping it spares an empty
    // second run.
    m_batchTimer.stop();
    ZRN_Log* log = ZRN_Log::GetInstance();
    std::wstring text;
    int lines = 0;
    // The view may have been emptied since the last line, and the first line of an empty view
    // shows 0.
    if (m_view && m_view->document()->isEmpty()) m_hasPrevious = false;
    std::vector<const ZRN_LogEntry*> shown;
    shown.reserve(m_pending.size());
    for (ZRN_LogEntry* entry : m_pending) {
        if (!log->IsCategoryEnabled(entry->m_category)) continue;
        // An entry that a rebuild took from the log is in the view already, however many entries
        // share its millisecond.
        if (entry->m_sequence != 0 && entry->m_sequence <= m_shownThrough) continue;
        shown.push_back(entry);
    }
    // Of more lines than the view keeps only the newest would stay: the older ones are not made,
    // and the first line kept counts its time from the line before it.
    size_t first = 0;
    // With 3000 entries to show, first is 952: entries 952 to 2999 are formatted, and entry 951
    // gives only the tick from which the first of them counts.
    if (shown.size() > static_cast<size_t>(ZRN_MAX_LINES)) {
        first = shown.size() - static_cast<size_t>(ZRN_MAX_LINES);
        m_previous = shown[first - 1]->m_tick;
        m_hasPrevious = true;
    }
    for (size_t i = first; i < shown.size(); ++i) {
        text += FormatLine(*shown[i], false);
        ++lines;
    }
    ClearPending();
    AppendText(text, lines);
}

void ZRN_LogDialog::ShowSource(int32_t source) {
    m_source = source;
    // Entries collected for the old source must not reach the view after the switch, where the
    // timer would append program lines to a device log.
    ClearPending();
    if (source == 0) Rebuild();
    else ShowDeviceLog();
    UpdateCommands();
}

ZRN_Camera* ZRN_LogDialog::CurrentCamera() const {
    ZRN_QuorrelModel* model = GetModel();
    return model ? model->GetCurrentCamera() : nullptr;
}

void ZRN_LogDialog::ShowDeviceLog() {
    ZRN_Camera* camera = CurrentCamera();
    if (!m_view) return;
    m_view->clear();
    m_hasPrevious = false;
    if (!camera) return;
    // The panel's own read in progress shows where it is, unless the log it brings is here.
    m_progress.clear();
    ZRN_ModelController* controller = GetController();
    ZRN_ModelCameraRecord::TransferState state;
    // Progress is taken only from a transfer that this panel started or adopted and that is still
    // the camera's current one.
    if (controller && FileTransferToken() != 0 && controller->IsCurrentFileTransfer(camera, FileTransferToken()) &&
        controller->GetFileTransferState(camera, state) == ZRN_STATUS_OK)
        m_progress = ProgressLine(state.m_status, state.m_state, state.m_elapsedMs, state.m_percent);
    ZRN_IDeviceOperationsLog* log = camera->GetOperationsLog();
    if (!log) {
        m_progress = StringText(389);
    } else if (log->GetLogType() == m_source) {
        if (log->GetEntryCount() == 0) {
            m_progress = StringText(388);
        } else {
            std::wstring text;
            int lines = 0;
            for (uint32_t i = 0; i < log->GetEntryCount(); ++i) {
                ZRN_LogEntry* entry = nullptr;
                if (log->GetEntry(static_cast<int32_t>(i), &entry) != ZRN_STATUS_OK || !entry) break;
                text += FormatLine(*entry, true);
                // GetEntry hands out a reference, which is given back once the line is made.
                entry->Release();
                ++lines;
            }
            AppendText(text, lines);
        }
    } else if (m_progress.empty()) {
        // The camera holds the other kind, or nothing read yet.
        m_progress = StringText(387);
    }
    // The message only fills an empty view, so it never replaces log lines that were just
    // appended.
    if (m_view->document()->isEmpty() && !m_progress.empty()) m_view->setPlainText(QString::fromStdWString(m_progress));
}

ZRN_Status ZRN_LogDialog::SaveDisplayed(const std::wstring& path, int* systemError) {
    if (!m_view) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    QString text = m_view->toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A progress or status text has no line feed at its end; the file gets one, while an empty
    // view is written as an empty file.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    return WritePrivateFile(path, text.toStdString(), systemError);
}

ZRN_Status ZRN_LogDialog::SaveMemory(const std::wstring& path, int* systemError) {
    ZRN_Log* log = ZRN_Log::GetInstance();
    std::wstring text;
    // FormatLine moves the previous tick along. The view's own value is put aside and restored
    // after the loop, so the next live line still counts from the last line shown and not from the
    // last one saved.
    const bool hadPrevious = m_hasPrevious;
    const ZRN_TickTimer previous = m_previous;
    m_hasPrevious = false;
    const int32_t count = static_cast<int32_t>(log->GetEntryCount());
    for (int32_t i = 0; i < count; ++i) {
        ZRN_LogEntry entry;
        if (log->GetEntry(i, entry) != ZRN_STATUS_OK) break;
        // Unlike Rebuild, this leaves out no category: the file gets every entry that could be
        // read, each with its date.
        text += FormatLine(entry, true);
    }
    m_hasPrevious = hadPrevious;
    m_previous = previous;
    return WritePrivateFile(path, ZRN_WideToUtf8(text), systemError);
}

void ZRN_LogDialog::Save(bool displayed) {
    ZRN_FileDialogRequest request;
    request.m_defaultExtension = L"txt";
    request.m_fileName = displayed ? L"_ZOVQuorrelLogDisplay" : L"_ZOVQuorrelLogMemory";
    request.m_filter = StringText(141);
    // The request carries the suggested name in and the chosen path out in the same field. When
    // the user cancels, nothing is written and no message is shown.
    if (!ZRN_UIHooks::Get()->GetSaveFileName(this, request)) return;
    int error = 0;
    const ZRN_Status st = displayed ? SaveDisplayed(request.m_fileName, &error) : SaveMemory(request.m_fileName, &error);
    if (st != ZRN_STATUS_OK) ShowFileErrorBox(142, displayed ? 600 : st, error);
}

void ZRN_LogDialog::Copy() {
    if (!m_view) return;
    // The fragment's plain text has ordinary line feeds between lines; the cursor's selectedText()
    // would give Unicode paragraph separators instead.
    const QString selected = m_view->textCursor().selection().toPlainText();
    if (selected.isEmpty()) return;
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard) {
        ZRN_LOG(ZRN_LOG_ERROR, L"%S at %S(%d)", GetStatusName(ZRN_STATUS_OPERATION_FAILED), L"LogEdit", __LINE__);
        ShowStatusErrorBox(321, ZRN_STATUS_OPERATION_FAILED);
        return;
    }
    clipboard->setText(selected);
}

void ZRN_LogDialog::ShowContextMenu(const QPoint& at) {
    QMenu menu(this);
    auto add = [&](const QString& text, int32_t id, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setEnabled(enabled);
        // The items run the same handlers as the toolbar through ExecuteCommand. The id is
        // captured by value, because the lambda's parameters are gone by the time an item is
        // chosen.
        QObject::connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    };
    const bool hasText = m_view && !m_view->document()->isEmpty();
    add(QStringLiteral("&Copy\tCtrl+C"), ZRN_CMD_COPY, m_view && m_view->textCursor().hasSelection());
    menu.addSeparator();
    add(QStringLiteral("C&lear"), ZRN_CMD_CLEAR, true);
    menu.addSeparator();
    add(QStringLiteral("Select &All"), ZRN_CMD_SELECT_ALL, hasText);
    TrackMenu(&menu);
    // For a scroll area such as this view, Qt gives the requested position in viewport
    // coordinates, so it is mapped from the viewport and not from the panel. exec() returns only
    // when the menu closes, so the menu can live on the stack.
    menu.exec(m_view->viewport()->mapToGlobal(at));
}
