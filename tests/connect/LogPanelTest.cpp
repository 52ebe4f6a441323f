// The Device Log panel: the program log's lines, the 2048-line view, a user scrolled away from
// the end, disabled categories, the displayed save and the device-log texts.
#include <gtest/gtest.h>
#include <QAction>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include "quorrel/ModelTestSupport.h"
#include "LogDialog.h"
#include "ModelViewDialogToolBar.h"
#include "app/ModelLogEvent.h"
#include "app/ModelLogQueue.h"
#include "core/Log.h"
#include "core/LogEntry.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"

ZRN_SOURCE_FILE();

namespace {

class LogPanelGui : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_Log::GetInstance()->SetFlags(ZRN_Log::ZRN_LOG_FLAG_KEEP_ENTRIES, false);
        ZRN_Log::GetInstance()->Clear();
        panel = std::make_unique<ZRN_LogDialog>();
        ASSERT_EQ(ZRN_STATUS_OK, panel->Create());
        panel->resize(600, 300);
        panel->show();
        panel->SetModel(m_model.get(), &m_controller);
    }
    void TearDown() override {
        panel.reset();
        ZRN_Log::GetInstance()->ClearFlags(ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE, false);
        ZRN_Log::GetInstance()->SetCategoryEnabled(8, true, false);
        ModelFixture::TearDown();
    }
    // Sends the entries to the panel as one model log event and shows them.
    void Deliver(const std::vector<ZRN_LogEntry*>& entries) {
        auto* batch = new ZRN_ModelLogQueue();
        for (ZRN_LogEntry* entry : entries) {
            batch->Push(entry);
            entry->Release();
        }
        ZRN_ModelLogEvent event(ZRN_ModelLogEvent::ZRN_CODE_ENTRIES, batch);
        batch->Release();
        panel->OnLog(event);
        panel->FlushPending();
    }
    static ZRN_LogEntry* Entry(uint32_t category, const std::wstring& text, int line = 0) {
        return new ZRN_LogEntry(category, line ? L"src/Sample.cpp" : nullptr, line, text);
    }
    QString Text() { return panel->View()->toPlainText(); }
    int Lines() {
        QString text = Text();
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
        if (c.showFileLine) ZRN_Log::GetInstance()->SetFlags(ZRN_Log::ZRN_LOG_FLAG_SHOW_FILE_LINE, false);
        panel->View()->clear();
        ZRN_LogEntry* entry = Entry(ZRN_LOG_INFO, L"first", 42);
        ZRN_LogDialog fresh;
        EXPECT_EQ(QString::fromUtf8(c.expected), QString::fromStdWString(fresh.FormatLine(*entry, false)));
        entry->Release();
    }
}

TEST_F(LogPanelGui, TenLinesOntoAFullViewKeep2048) {
    std::wstring text;
    for (int i = 0; i < 2045; ++i) text += L"old " + std::to_wstring(i) + L"\n";
    panel->AppendText(text, 2045);
    std::wstring more;
    for (int i = 0; i < 10; ++i) more += L"new " + std::to_wstring(i) + L"\n";
    panel->AppendText(more, 10);
    EXPECT_EQ(2048, Lines());
    EXPECT_TRUE(Text().startsWith(QStringLiteral("old 7\n")));
    EXPECT_TRUE(Text().endsWith(QStringLiteral("new 9\n")));
}

TEST_F(LogPanelGui, AUserScrolledUpKeepsTextAndSelection) {
    std::wstring text;
    for (int i = 0; i < 300; ++i) text += L"line " + std::to_wstring(i) + L"\n";
    panel->AppendText(text, 300);
    QPlainTextEdit* view = panel->View();
    QTextCursor pick(view->document()->findBlockByNumber(20));
    pick.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view->setTextCursor(pick);
    view->verticalScrollBar()->setValue(10);
    const QString selected = view->textCursor().selectedText();
    Deliver({Entry(ZRN_LOG_INFO, L"arrives")});
    EXPECT_EQ(selected, view->textCursor().selectedText());
    EXPECT_EQ(10, view->verticalScrollBar()->value());
    EXPECT_TRUE(Text().endsWith(QStringLiteral("arrives\n")));
}

TEST_F(LogPanelGui, ADisabledCategoryStaysOutOnRebuildAndGrowth) {
    ZRN_Log::GetInstance()->SetCategoryEnabled(8, false, false);
    ZRN_LOG(8, L"hidden sequence");
    ZRN_LOG(ZRN_LOG_INFO, L"shown info");
    panel->Rebuild();
    Deliver({Entry(8, L"hidden growth"), Entry(ZRN_LOG_INFO, L"shown growth")});
    EXPECT_FALSE(Text().contains(QStringLiteral("hidden")));
    EXPECT_TRUE(Text().contains(QStringLiteral("shown info")));
    EXPECT_TRUE(Text().contains(QStringLiteral("shown growth")));
}

TEST_F(LogPanelGui, DisplayedSaveEqualsTheViewAndIsPrivate) {
    Deliver({Entry(ZRN_LOG_INFO, L"one"), Entry(ZRN_LOG_ERROR, L"two")});
    const std::string path = m_home.Path() + "/saved.txt";
    m_hooks.fileAnswers.push_back(std::wstring(path.begin(), path.end()));
    panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_SAVE_DISPLAYED);
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_EQ(Text().toStdString(), read.str());
    EXPECT_EQ(std::string::npos, read.str().find('\r'));
    struct stat info {};
    ASSERT_EQ(0, stat(path.c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
}

TEST(LogPanel, ProgressLineOfAFailedRead) {
    std::wstring state, status;
    FileStateText(state, 1);
    StatusNameText(status, 203);
    EXPECT_EQ(state + L": 40% - 01:01:02 (" + status + L")", ZRN_LogDialog::ProgressLine(203, 1, 3661500, 40));
}

TEST_F(LogPanelGui, DeviceSourcesWithoutACameraShowNothingAndTheProgramLogComesBack) {
    Deliver({Entry(ZRN_LOG_INFO, L"program")});
    panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT);
    EXPECT_EQ(1, panel->GetSource());
    EXPECT_TRUE(Text().isEmpty());
    EXPECT_TRUE(panel->ToolBar()->FindButton(ZRN_LogDialog::ZRN_CMD_DEVICE_RECENT)->isChecked());
    ZRN_LOG(ZRN_LOG_INFO, L"program again");
    panel->ExecuteCommand(ZRN_LogDialog::ZRN_CMD_PROGRAM_LOG);
    EXPECT_TRUE(Text().contains(QStringLiteral("program again")));
}

}  // namespace
