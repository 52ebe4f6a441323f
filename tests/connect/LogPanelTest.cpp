// The Device Log panel: the program log's lines, the 2048-line view, a user scrolled away from
// the end, disabled categories, the displayed save, the device-log texts, a read the panel takes
// over, a read from the far camera of tests/peers/zov_file_camera.py on loopback, and printing.
#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <sys/stat.h>
#include "quorrel/ModelTestSupport.h"
#include "LogDialog.h"
#include "ModelViewDialogToolBar.h"
#include "app/ModelLogEvent.h"
#include "app/ModelLogQueue.h"
#include "camera/IDeviceOperationsLog.h"
#include "camera/MessageSequenceUnsupported.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/TransportEthernet.h"
#include "core/BufferRam.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "properties/DeviceOperationsLog.h"
#include "platform/ui/CmdUI.h"
#include "support/FarFileCamera.h"
#include "support/OperationsLogFile.h"
#include "support/StringText.h"
#include "zov/MessageZov.h"

// Drives a real panel through the calls its window and model would make, then reads the panel's
// text back from its Qt view. Lines reach the view by three paths: text appended directly, entries
// delivered as a model log event, and a rebuild from the kept entries of the process-wide log. One
// fixture builds the panel on a model with no camera; a second, derived from it, adds cameras
// whose operations log is either loaded from bytes or read over loopback. The log, its flags, the
// clock and the operations-log factory are shared by the whole process, so what a test changes
// there has to be put back before the next one runs.
ZRN_SOURCE_FILE();

namespace {

// Owns the panel under test and attaches it to the model and controller of the base fixture. The
// panel keeps a place in the model's event sources while attached, so it must be gone before the
// model is.
class LogPanelGui : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        // Entries have to be kept in the log itself, because Rebuild() and the return to the
        // program log read them from there. The Clear() that follows stops lines of an earlier
        // test from showing up in this one.
        ZRN_Log::GetInstance()->SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
        ZRN_Log::GetInstance()->Clear();
        panel = std::make_unique<ZRN_LogDialog>();
        ASSERT_EQ(ZRN_STATUS_OK, panel->Create());
        panel->resize(600, 300);
        panel->show();
        // Attaching comes last, when the window exists and has its size. From here on model events
        // can reach the panel.
        panel->SetModel(m_model.get(), &m_controller);
    }
    void TearDown() override {
        // The panel goes before the base fixture takes down the model, since it was given only a
        // raw pointer to it.
        panel.reset();
        // Both settings live in the log singleton and outlast the test. They are put back here,
        // not in the tests that change them, so that a failed assertion cannot skip it.
        ZRN_Log::GetInstance()->ClearFlags(ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE, false);
        ZRN_Log::GetInstance()->SetCategoryEnabled(8, true, false);
        ModelFixture::TearDown();
    }
    // Sends the entries to the panel as one model log event and shows them.
    void Deliver(const std::vector<ZRN_LogEntry*>& entries) {
        // Entries and batch are reference counted. The reference held by the creator is dropped as
        // soon as the next holder has the object: an entry after Push, the batch after the event
        // is built. Callers therefore hand over their entries and must not use them after
        // Deliver().
        auto* batch = new ZRN_ModelLogQueue();
        for (ZRN_LogEntry* entry : entries) {
            batch->Push(entry);
            entry->Release();
        }
        ZRN_ModelLogEvent event(ZRN_ModelLogEvent::ZRN_CODE_ENTRIES, batch);
        batch->Release();
        panel->OnLog(event);
        // Lines taken in by OnLog() may wait before they are drawn; flushing here lets a test read
        // Text() straight after Deliver(). The entries go to the panel only, not into the log, so
        // a later Rebuild() does not bring them back.
        panel->FlushPending();
    }
    static ZRN_LogEntry* Entry(uint32_t category, const std::wstring& text, int line = 0) {
        // A line of 0 makes an entry without a source position. Any other number pairs it with a
        // fixed path, of which the formatted line shows just the file name, as in Sample.cpp(42).
        return new ZRN_LogEntry(category, line ? L"src/Sample.cpp" : nullptr, line, text);
    }
    QString Text() { return panel->View()->toPlainText(); }
    int Lines() {
        QString text = Text();
        // Counts line ends, not text blocks. Every line the panel adds ends with a newline, so the
        // empty block after the last one is not counted.
        return text.isEmpty() ? 0 : static_cast<int>(text.count(QLatin1Char('\n')));
    }

    std::unique_ptr<ZRN_LogDialog> panel;
};

TEST_F(LogPanelGui, LinesCarryTheDeltaColumnAndFileAndLineWithTheFlag) {
    struct Case {
        bool showFileLine;
        const char* expected;
    } cases[] = {
        {false, "       0 Info         first\n"},
        {true, "       0 Info         Sample.cpp(42) first\n"},
    };
    for (const Case& c : cases) {
        // The flag is set and not cleared inside the loop, so the case without it has to stay
        // first in the table.
        if (c.showFileLine) ZRN_Log::GetInstance()->SetFlags(ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE, false);
        panel->View()->clear();
        ZRN_LogEntry* entry = Entry(ZRN_LOG_INFO, L"first", 42);
        // A new dialog has no earlier line to measure from, which makes the delta 0. It is
        // right-aligned in eight columns, and the category name is padded to thirteen: "Info" and
        // nine spaces.
        ZRN_LogDialog fresh;
        EXPECT_EQ(QString::fromUtf8(c.expected), QString::fromStdWString(fresh.FormatLine(*entry, false)));
        entry->Release();
    }
}

TEST_F(LogPanelGui, TenLinesOntoAFullViewKeep2048) {
    std::wstring text;
    // 2045 lines leave room for three more. Adding ten makes 2055, so the seven oldest, "old 0" to
    // "old 6", must go and "old 7" becomes the first.
    for (int i = 0; i < 2045; ++i) text += L"old " + std::to_wstring(i) + L"\n";
    panel->AppendText(text, 2045);
    std::wstring more;
    for (int i = 0; i < 10; ++i) more += L"new " + std::to_wstring(i) + L"\n";
    panel->AppendText(more, 10);
    EXPECT_EQ(2048, Lines());
    EXPECT_TRUE(Text().startsWith(QStringLiteral("old 7\n")));
    EXPECT_TRUE(Text().endsWith(QStringLiteral("new 9\n")));
}

// A batch that the view cannot hold (a fast log, or a UI thread held up) shows its newest lines,
// the first of them timed from the line before it.
TEST_F(LogPanelGui, ABatchBeyondTheViewShowsItsNewest2048Lines) {
    ZRN_Clock::SetTickCount(100000);
    ZRN_Clock::Freeze();  // the deltas are the test's own, however slowly the entries are made
    std::vector<ZRN_LogEntry*> entries;
    for (int i = 0; i < 2100; ++i) {
        // Steps the frozen clock by 0 to 6 ms before each entry, so an entry's delta is its index
        // modulo 7 and shows which line it was measured from.
        ZRN_Clock::AdvanceTick(static_cast<uint32_t>(i % 7));
        entries.push_back(Entry(ZRN_LOG_INFO, L"line " + std::to_wstring(i)));
    }
    Deliver(entries);
    // Gives the shared clock back its normal running for later tests.
    ZRN_Clock::Reset();
    EXPECT_EQ(2048, Lines());
    EXPECT_TRUE(Text().startsWith(QStringLiteral("       3 Info         line 52\n"))) << Text().left(80).toStdString();
    EXPECT_TRUE(Text().endsWith(QStringLiteral("line 2099\n")));
}

TEST_F(LogPanelGui, AUserScrolledUpKeepsTextAndSelection) {
    std::wstring text;
    for (int i = 0; i < 300; ++i) text += L"line " + std::to_wstring(i) + L"\n";
    panel->AppendText(text, 300);
    QPlainTextEdit* view = panel->View();
    // Selects the whole of block 20, from its start to its end, without the line break.
    QTextCursor pick(view->document()->findBlockByNumber(20));
    pick.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view->setTextCursor(pick);
    // The scroll position is set after the cursor because placing a cursor can itself scroll the
    // view. The bar counts lines, so 10 is far from the end of 300 lines and the panel must not
    // follow the new one.
    view->verticalScrollBar()->setValue(10);
    const QString selected = view->textCursor().selectedText();
    Deliver({Entry(ZRN_LOG_INFO, L"arrives")});
    EXPECT_EQ(selected, view->textCursor().selectedText());
    EXPECT_EQ(10, view->verticalScrollBar()->value());
    EXPECT_TRUE(Text().endsWith(QStringLiteral("arrives\n")));
}

TEST_F(LogPanelGui, ADisabledCategoryStaysOutOnRebuildAndGrowth) {
    // Both ways in are checked with the category off: entries logged and then read by Rebuild(),
    // and entries that arrive in an event.
    ZRN_Log::GetInstance()->SetCategoryEnabled(8, false, false);
    ZRN_LOG(8, L"hidden sequence");
    ZRN_LOG(ZRN_LOG_INFO, L"shown info");
    panel->Rebuild();
    Deliver({Entry(8, L"hidden growth"), Entry(ZRN_LOG_INFO, L"shown growth")});
    EXPECT_FALSE(Text().contains(QStringLiteral("hidden")));
    EXPECT_TRUE(Text().contains(QStringLiteral("shown info")));
    EXPECT_TRUE(Text().contains(QStringLiteral("shown growth")));
}

// A panel made while the connected layout takes over reads the log whole; the events of its last
// lines (the camera's last answer, "Open camera succeeded") may still be on their way to it. They
// add nothing, however many lines share the millisecond of the last one read; a line logged after
// the read is shown.
TEST_F(LogPanelGui, LinesReadFromTheLogAreNotShownAgainWhenTheirEventsFollow) {
    ZRN_Clock::SetTickCount(70000);
    ZRN_Clock::Freeze();  // one millisecond for every line, as a fast machine logs them
    ZRN_LOG(ZRN_LOG_INFO, L"RspHex   Hex[15] <---");
    ZRN_LOG(ZRN_LOG_INFO, L"RspParsed   <--- 127.0.0.1");
    ZRN_LOG(ZRN_LOG_EVENT, L"Open camera succeeded.  Finished reading camera state.");
    // Reads the first three lines from the log while their events are still queued. The fourth
    // line is logged after this and can come only through its event.
    panel->Rebuild();
    ZRN_LOG(ZRN_LOG_INFO, L"after the read");
    // The events of the four lines reach the panel.
    for (int round = 0; round < 200 && !Text().contains(QStringLiteral("after the read")); ++round) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        panel->FlushPending();
    }
    // One more pass after the awaited line, so that a repeated line still in the queue would reach
    // the view before the counting.
    QCoreApplication::processEvents();
    panel->FlushPending();
    ZRN_Clock::Reset();
    for (const char* line : {"RspHex", "RspParsed", "Open camera succeeded", "after the read"})
        EXPECT_EQ(1, Text().count(QString::fromUtf8(line))) << line << "\n" << Text().toStdString();
}

TEST_F(LogPanelGui, DisplayedSaveEqualsTheViewAndIsPrivate) {
    Deliver({Entry(ZRN_LOG_INFO, L"one"), Entry(ZRN_LOG_ERROR, L"two")});
    const std::string path = m_home.Path() + "/saved.txt";
    // Queues the answer to the file question that the save command will ask. Widening byte by byte
    // is right only for an ASCII path.
    m_hooks.fileAnswers.push_back(std::wstring(path.begin(), path.end()));
    panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_SAVE_DISPLAYED);
    // Opened as binary so that the bytes are compared as written, line ends included.
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_EQ(Text().toStdString(), read.str());
    EXPECT_EQ(std::string::npos, read.str().find('\r'));
    struct stat info {};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    // Exactly owner read and write: the mask keeps all nine permission bits, so any access for
    // group or others fails the test.
    EXPECT_EQ(0600u, info.st_mode & 0777u);
}

TEST(LogPanel, ProgressLineOfAFailedRead) {
    std::wstring state, status;
    FileStateText(state, 1);
    StatusNameText(status, 203);
    // The arguments are status, state, elapsed milliseconds and percent. 3661500 ms is 1 h 1 min
    // 1.5 s, and the half second is rounded up, giving 01:01:02. The status text is added in
    // brackets for the failing status 203.
    EXPECT_EQ(state + L": 40% - 01:01:02 (" + status + L")", ZRN_LogDialog::ProgressLine(203, 1, 3661500, 40));
}

TEST_F(LogPanelGui, DeviceSourcesWithoutACameraShowNothingAndTheProgramLogComesBack) {
    Deliver({Entry(ZRN_LOG_INFO, L"program")});
    panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT);
    EXPECT_EQ(1, panel->GetSource());
    EXPECT_TRUE(Text().isEmpty());
    EXPECT_TRUE(panel->ToolBar()->FindButton(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT)->isChecked());
    // Logged while a device source is showing. It must appear on the way back, which shows that
    // the program log is read again and not restored from the earlier view.
    ZRN_LOG(ZRN_LOG_INFO, L"program again");
    panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_PROGRAM_LOG);
    EXPECT_TRUE(Text().contains(QStringLiteral("program again")));
}

// ------------------------------------------------------------------------ the device's log

class DeviceLogGui : public LogPanelGui {
protected:
    // A camera made current, with an operations log when asked.
    ZRN_Camera* AddCamera(bool withLog) {
        // The factory has to be in place before the camera is made, since that is when the camera
        // gets its operations log. It is removed again right after, so a later camera made without
        // asking has none.
        if (withLog) ZRN_DeviceOperationsLog::InstallFactory();
        ZRN_Camera* camera = MakeModelCamera();
        ZRN_IDeviceOperationsLog::SetFactory(nullptr);
        EXPECT_EQ(ZRN_STATUS_OK, m_model->AddCamera(camera));
        EXPECT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(camera));
        return camera;
    }
    static void Load(ZRN_Camera* camera, const std::vector<std::wstring>& texts, uint8_t logType) {
        // Builds a log file in memory and loads it straight into the camera, with no transfer.
        // Type 1 is the recent log and type 2 the persistent one. A failed ASSERT here ends only
        // this helper, not the calling test.
        const std::string bytes = OperationsLogFile(texts, logType, L"2024/05/06 07:08:09");
        ZRN_BufferRam file;
        uint32_t size = static_cast<uint32_t>(bytes.size());
        file.Write(bytes.data(), size);
        ASSERT_EQ(ZRN_STATUS_OK, camera->GetOperationsLog()->Load(file));
    }
    void Choose(int32_t command) {
        // Going through the program log first makes the command a real change of source even when
        // the panel already shows that source, as with neighbouring cases that both ask for the
        // recent log.
        panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_PROGRAM_LOG);
        panel->ExecuteCommand(command);
    }
    bool Enabled(int32_t command) {
        // Asks the panel as a menu or toolbar would and returns the state it set for that one
        // command.
        ZRN_CmdUI ui(command);
        panel->UpdateCommandUI(ui, true);
        return ui.IsEnabled();
    }
};

TEST_F(DeviceLogGui, TheViewFollowsTheKindOfLogTheCameraHolds) {
    const std::wstring blank = StringText(388), refresh = StringText(387), unsupported = StringText(389);
    struct Case {
        const char* name;
        bool withLog;
        int loadedType;  // -1: nothing loaded
        std::vector<std::wstring> texts;
        int32_t command;
        std::wstring shown;  // the whole view, or empty for the lines below
    };
    const Case cases[] = {
        {"no operations log", false, -1, {}, ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT, unsupported},
        {"nothing read yet", true, -1, {}, ZRN_LogDialog::ZRN_CMD_DEVICE_PERSISTENT, refresh},
        {"recent log, blank", true, 1, {}, ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT, blank},
        {"persistent log held, recent asked", true, 2, {L"kept"}, ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT, refresh},
        {"persistent log", true, 2, {L"first record", L"second record"}, ZRN_LogDialog::ZRN_CMD_DEVICE_PERSISTENT, L""},
    };
    for (const Case& c : cases) {
        // Each case adds another camera to the same model and makes it current, so the view must
        // follow the current camera and not one left from an earlier case.
        ZRN_Camera* camera = AddCamera(c.withLog);
        // A type of 0 or more loads a file even when it has no texts. That separates a log that
        // was read and is blank from one that was never read, and the two show different messages.
        if (c.loadedType >= 0) Load(camera, c.texts, static_cast<uint8_t>(c.loadedType));
        Choose(c.command);
        const std::wstring view = Text().toStdWString();
        if (!c.shown.empty()) {
            EXPECT_EQ(c.shown, view) << c.name;
            continue;
        }
        const QStringList lines = Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(2, lines.size()) << c.name;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2024/05/06 07:08:09")) && lines[0].endsWith(QStringLiteral(" Error        first record")))
            << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" second record"))) << lines[1].toStdString();
    }
}

TEST_F(DeviceLogGui, SourcesAndRefreshAreOfferedAsTheCameraAllows) {
    EXPECT_TRUE(Enabled(ZRN_LogDialog::ZRN_CMD_PROGRAM_LOG));
    EXPECT_FALSE(Enabled(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT));
    EXPECT_FALSE(Enabled(ZRN_LogDialog::ZRN_CMD_REFRESH));
    // The cast holds only as long as MakeModelCamera() makes a camera of this class.
    auto* camera = static_cast<ZRN_CameraCorvane*>(AddCamera(true));
    camera->SetFeature(ZRN_Camera::ZRN_FEATURE_DEVICE_LOG_RECENT, true);
    camera->SetFeature(ZRN_Camera::ZRN_FEATURE_DEVICE_LOG_PERSISTENT, false);
    EXPECT_TRUE(Enabled(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT));
    EXPECT_FALSE(Enabled(ZRN_LogDialog::ZRN_CMD_DEVICE_PERSISTENT));
    // No source has been chosen in this test, so the panel still shows the program log: Refresh is
    // offered because of the camera. A transfer begun on that camera's record then takes it away.
    EXPECT_TRUE(Enabled(ZRN_LogDialog::ZRN_CMD_REFRESH));
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    record->BeginTransfer(5, 0);  // another panel's configuration read
    EXPECT_FALSE(Enabled(ZRN_LogDialog::ZRN_CMD_REFRESH));
}

TEST_F(DeviceLogGui, ARunningReadIsTakenOverAndItsLogShownWhenItEnds) {
    ZRN_Camera* camera = AddCamera(true);
    Choose(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT);
    // Detaches the panel so that the transfer begins without it. The recent source chosen before
    // stays, and is what the panel shows once attached again.
    panel->SetModel(nullptr, nullptr);
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    uint32_t token = record->BeginTransfer(6, 0);
    // Copied before the token is passed on, so the later check compares against the number the
    // transfer began with.
    const uint32_t running = token;
    ASSERT_EQ(ZRN_STATUS_OK, record->ReleaseTransfer(true, token));  // no window follows it
    m_controller.UpdateFileTransfer(camera, ZRN_STATUS_OK, 4, 2500, 40);  // as the main frame does

    // On attaching, the panel must find the running transfer, take its token and show the progress
    // last reported to the controller, without waiting for another report.
    panel->SetModel(m_model.get(), &m_controller);
    EXPECT_EQ(running, panel->FileTransferToken());
    EXPECT_EQ(ZRN_LogDialog::ProgressLine(0, 4, 2500, 40), Text().toStdWString());

    // The log is loaded before the end is reported, because the panel reads the camera's log when
    // it handles that report.
    Load(camera, {L"brought by the read"}, 1);
    m_model->GetFileCallback()->OnProgress(reinterpret_cast<uintptr_t>(camera), ZRN_STATUS_OK, 10, 3000, 100);
    // The report is only queued until the dispatcher runs. After it the token is 0 and the
    // controller has forgotten the transfer.
    m_dispatcher.RunPending();
    EXPECT_EQ(0u, panel->FileTransferToken());
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));
    EXPECT_TRUE(Text().endsWith(QStringLiteral(" brought by the read\n"))) << Text().toStdString();
}

TEST_F(DeviceLogGui, RefreshReadsTheRecentLogFromTheFarCamera) {
    ZRN_MessageZov::RegisterFactoryRows();
    ZRN_MessageSequenceUnsupported::Register();
    // Stands in for the device over UDP and serves the prepared log as its file 73.
    FarFileCamera far;
    const std::string log = OperationsLogFile({L"booted", L"link up"}, 1, L"2025/01/02 03:04:05");
    ASSERT_TRUE(far.Start({"--flash", "73=" + far.WriteFile("log", log)}));
    ZRN_Camera* camera = AddCamera(true);
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(far.m_udpPort));
    auto* transport = new ZRN_TransportEthernet;
    camera->GetCommParams()->SetResponseTimeout(500);
    // The address and transport are attached to the camera before the transport starts, and the
    // short response timeout is set before both.
    ASSERT_EQ(ZRN_STATUS_OK, camera->SetAddressAndTransport(transport, address));
    transport->Start();

    Choose(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT);
    // Choosing the source does not start a read by itself; the view asks for a refresh until the
    // command below is given.
    EXPECT_EQ(StringText(387), Text().toStdWString());
    panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_REFRESH);
    EXPECT_NE(0u, panel->FileTransferToken());
    // A token back at 0 says only that the transfer is over. The absence of message boxes and the
    // two lines checked next show that it brought the log.
    ASSERT_TRUE(WaitFor([&] { return panel->FileTransferToken() == 0; }, 60000)) << Text().toStdString();
    EXPECT_TRUE(m_hooks.boxes.empty());
    const QStringList lines = Text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(2, lines.size()) << Text().toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("2025/01/02 03:04:05")) && lines[0].endsWith(QStringLiteral(" booted")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" link up")));
    bool opened = false;
    // With a start position of 0, rfind can match only at the beginning of the line, so this is a
    // prefix test.
    for (const std::string& line : far.Journal()) opened = opened || line.rfind("F 2 73,1", 0) == 0;
    EXPECT_TRUE(opened);  // the recent kind was asked for
}

TEST_F(LogPanelGui, APanelDeletedWhileAttachedLeavesNoListenerBehind) {
    // Counted with the panel attached, so deleting it must lower each source by exactly one.
    const size_t logSinks = m_model->GetLogEventSource()->GetCount();
    const size_t fileSinks = m_model->GetFileEventSource()->GetCount();
    panel.reset();
    EXPECT_EQ(logSinks - 1, m_model->GetLogEventSource()->GetCount());
    EXPECT_EQ(fileSinks - 1, m_model->GetFileEventSource()->GetCount());
    ZRN_LOG(ZRN_LOG_INFO, L"after the panel");  // reaches no freed panel (ASan)
    // Runs whatever the log line queued, so that a call into the deleted panel would happen inside
    // this test.
    m_dispatcher.RunPending();
}

TEST_F(LogPanelGui, PrintingTheViewDrawsItsVisibleText) {
    panel->AppendText(L"printed line\n", 1);
    // A white image of the view's size. The copies share its pixels until they are drawn on, so it
    // stays white and serves both renderings.
    QImage blank(panel->View()->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QImage printed = blank;
    panel->View()->render(&printed);
    int dark = 0;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x) dark += qGray(printed.pixel(x, y)) < 128;
    // A pixel counts as dark when its grey value is below 128, half of the range. The low limit
    // avoids depending on a particular font.
    EXPECT_GT(dark, 20);  // the glyphs of the line
    panel->View()->clear();
    QImage empty = blank;
    panel->View()->render(&empty);
    int darkEmpty = 0;
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x) darkEmpty += qGray(empty.pixel(x, y)) < 128;
    // Compared with the first count and not with zero, because a frame or scroll bar may leave
    // dark pixels in an empty view too.
    EXPECT_LT(darkEmpty, dark);
}

}  // namespace
