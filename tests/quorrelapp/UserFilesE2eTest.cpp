// The files a technician hands the controller or has it write, through the program's own start-up
// and its real file dialogs: a saved device (File > Open and Save Configuration), a software file
// (Install Software), the device log (Save) and the settings file. A file the controller refuses
// changes nothing on disk and the box says why; a save that cannot be completed (a disk that takes
// no more bytes: a file size limit on this process) keeps the file that was there and names the
// system's reason, and so does the first of the settings saves that no command asked for.
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include "InstallDialog.h"
#include "LogDialog.h"
#include "QuorrelE2eSupport.h"
#include "support/FileSizeLimit.h"
#include "zov/ZovTestSupport.h"

namespace {

std::string BytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every file and folder under the folders, each file with its size, its time of change and (up to
// 16 MiB) a hash of its bytes. The program's own log pages are left out: they grow as it runs.
std::map<std::string, std::string> DiskState(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> state;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
            const std::string path = it->path().string();
            if (it->path().filename().string().rfind("_ZOVQuorrelLog", 0) == 0) continue;
            struct stat info {};
            if (lstat(path.c_str(), &info) != 0) continue;
            std::string entry = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                                std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
            if (S_ISREG(info.st_mode) && info.st_size < (16 << 20))
                entry += " " + std::to_string(std::hash<std::string>()(BytesOf(path)));
            state[path] = entry;
        }
    }
    return state;
}

std::string Changes(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
    std::string out;
    for (const auto& [path, entry] : before) {
        const auto it = after.find(path);
        if (it == after.end()) out += " gone: " + path;
        else if (it->second != entry) out += " changed: " + path;
    }
    for (const auto& [path, entry] : after)
        if (!before.count(path)) out += " new: " + path;
    return out;
}

// Answers the next file dialog of the program as a user who types the path and presses Enter; a
// dialog still open after that (it went into a folder) is cancelled.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(const std::string& path) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, path] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            if (m_answered) {
                if (++m_waited > 25) dialog->reject();
                return;
            }
            m_answered = true;
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        m_timer.start(20);
    }
    bool Answered() const { return m_answered; }

private:
    QTimer m_timer;
    bool m_answered = false;
    int m_waited = 0;
};

// The controller with private folders, and where the user keeps files.
class UserFilesFixture : public QuorrelE2eFixture {
protected:
    std::string Files() const { return m_files.Path(); }
    std::vector<std::string> Folders() const {
        return {m_home.Path() + "/data", m_home.Path() + "/config/ZOV", m_files.Path()};
    }
    std::string SettingsFile() const { return m_home.Path() + "/config/ZOV/ZOV Quorrel 2.7.conf"; }

    // Runs the command of the frame (or of a panel) with its file dialog answered with the path;
    // the boxes that came up are in m_boxes.
    void RunWithFile(const std::function<void()>& command, const std::string& path) {
        FileDialogAnswer answer(path);
        m_boxes->Clear();
        command();
        ASSERT_TRUE(answer.Answered()) << "no file dialog came up";
    }
    // The box whose text starts with the text; "" when none came up.
    std::wstring BoxStartingWith(const std::wstring& start) const {
        for (const std::wstring& text : m_boxes->Texts())
            if (text.rfind(start, 0) == 0) return text;
        return L"";
    }
    static std::string Text(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

    TempFolder m_files;
};

// Connected over UDP to the maker's far camera (tests/peers/zov_camera.py), model 9.
class UserFilesE2e : public UserFilesFixture {
protected:
    void SetUp() override {
        UserFilesFixture::SetUp();
        ASSERT_TRUE(m_far.Start({"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                                 "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"}));
        StartProgram(L"Factory Default");
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
        // The overwrite question of the save dialog is answered Yes.
        m_boxes->SetAnswerYes(true);
    }
    void SaveConfiguration(const std::string& path) {
        RunWithFile([this] { ASSERT_TRUE(Frame()->ExecuteCommand(32965)); }, path);
    }
    void OpenConfiguration(const std::string& path) {
        RunWithFile([this] { ASSERT_TRUE(Frame()->ExecuteCommand(32966)); }, path);
    }

    zovtest::FarZovCamera m_far;
};

TEST_F(UserFilesE2e, ASavedDeviceThatCannotBeWrittenKeepsTheFileThereChangesNothingAndTheBoxSaysWhy) {
    const std::string path = Files() + "/Gate camera.zovcfg";
    SaveConfiguration(path);
    EXPECT_EQ(L"", BoxStartingWith(L"An error occurred while saving the device configuration"));
    const std::string saved = BytesOf(path);
    ASSERT_GT(saved.size(), 4096u);
    std::ofstream(Files() + "/a file") << "not a folder\n";
    struct Case {
        const char* what;
        std::string path;
        size_t disk;  // the bytes the disk takes; 0: no limit
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a disk that takes no more", path, saved.size() / 2, L"File too large."},
        {"a name under a file", Files() + "/a file/Gate camera.zovcfg", 0, L"Not a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto before = DiskState(Folders());
        {
            std::unique_ptr<FileSizeLimit> full;
            if (c.disk) full = std::make_unique<FileSizeLimit>(c.disk);
            ASSERT_TRUE(!full || full->IsSet());
            SaveConfiguration(c.path);
        }
        const std::wstring box =
            BoxStartingWith(std::wstring(L"An error occurred while saving the device configuration:\n\n") + c.reason);
        EXPECT_NE(L"", box) << "boxes: " << m_boxes->Texts().size()
                            << (m_boxes->Texts().empty() ? "" : Text(m_boxes->Texts().back()));
        EXPECT_EQ(std::wstring::npos, box.find(L"log")) << "the box sends the reader to the log for what it names";
        EXPECT_EQ(saved, BytesOf(path)) << "the saved device was cut";
        // Nor does the camera's backup in the program's data follow a configuration that was not saved.
        EXPECT_EQ("", Changes(before, DiskState(Folders())));
    }
}

TEST_F(UserFilesE2e, SavedDevicesThatAreRefusedChangeNothingAndTheBoxSaysWhy) {
    SaveConfiguration(Files() + "/good.zovcfg");
    const std::string good = BytesOf(Files() + "/good.zovcfg");
    ASSERT_GT(good.size(), 1000u);
    struct Case {
        const char* file;
        std::string bytes;
        uint64_t sparseSize;  // a file of this size with no bytes written, instead of the bytes
        const wchar_t* status;
    };
    const Case cases[] = {
        {"not xml.zovcfg", "a shopping list\n", 0, L"ZRN_STATUS_FILE_INVALID_FORMAT"},
        {"cut short.zovcfg", good.substr(0, good.size() / 2), 0, L"ZRN_STATUS_FILE_END_OF_FILE"},
        {"other root.zovcfg", "<?ZOV internal XML format version 1.0?>\n<zov><userinterface></userinterface></zov>\n", 0,
         L"ZRN_STATUS_FILE_INVALID_FORMAT"},
        {"odd \xE2\x80\xAE\t name &<>.zovcfg", "x", 0, L"ZRN_STATUS_FILE_INVALID_FORMAT"},
        // Far larger than any configuration: refused as such, not read and not an internal fault.
        {"huge.zovcfg", "", 5ull << 30, L"ZRN_STATUS_FILE_INVALID_FORMAT"},
    };
    for (const Case& c : cases) {
        const std::string path = Files() + "/" + c.file;
        if (c.sparseSize) {
            std::ofstream{path};
            std::filesystem::resize_file(path, c.sparseSize);
        } else {
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto before = DiskState(Folders());
        OpenConfiguration(Files() + "/" + c.file);
        const std::wstring box = BoxStartingWith(L"An error occurred while loading the device configuration:\n\n");
        EXPECT_NE(std::wstring::npos, box.find(c.status)) << Text(box);
        EXPECT_EQ("", Changes(before, DiskState(Folders())));
    }
    // The file still saves as before: the camera's configuration is the one it had.
    SaveConfiguration(Files() + "/again.zovcfg");
    const std::string again = BytesOf(Files() + "/again.zovcfg");
    const auto withoutDate = [](std::string text) {
        const size_t at = text.find("<filedate>");
        return at == std::string::npos ? text : text.erase(at, text.find("</filedate>") - at);
    };
    EXPECT_EQ(withoutDate(good), withoutDate(again));
}

TEST_F(UserFilesE2e, ASoftwareFileThatIsRefusedIsNotRememberedAndTheBoxSaysWhy) {
    ShowPanel(ZRN_InstallDialog::ZRN_IDS_CAPTION);
    auto* panel = FindPanel<ZRN_InstallDialog>();
    ASSERT_NE(nullptr, panel);
    auto* file = panel->GetDlgItemAs<QLineEdit>(ZRN_InstallDialog::ZRN_ID_FILE);
    auto* install = panel->GetDlgItemAs<QAbstractButton>(ZRN_InstallDialog::ZRN_ID_INSTALL);
    ASSERT_TRUE(file && install);
    const std::string notImage = Files() + "/not-a-software-image.bin";
    std::ofstream(notImage) << "a shopping list\n";
    const std::string folder = Files() + "/a-folder-named-as-software.bin";
    std::filesystem::create_directory(folder);
    struct Case {
        std::string path;
        const wchar_t* box;
    };
    const Case cases[] = {
        {notImage, L"The selected Software File is not a valid ZOV software file."},
        {folder, L"An error occurred while installing software:\n\nIs a directory.\n\nZRN_STATUS_FILE_OPEN_FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto before = DiskState(Folders());
        file->clear();
        QTest::keyClicks(file, QString::fromStdString(c.path));
        ASSERT_TRUE(install->isEnabled());
        m_boxes->Clear();
        QTest::mouseClick(install, Qt::LeftButton);
        EXPECT_NE(L"", BoxStartingWith(c.box)) << "boxes: " << m_boxes->Texts().size()
                                               << (m_boxes->Texts().empty() ? "" : Text(m_boxes->Texts().back()));
        EXPECT_EQ("", Changes(before, DiskState(Folders())));
    }
    // Nor does a later save of the settings keep either file for the next install.
    StopProgram();
    const std::string settings = BytesOf(SettingsFile());
    ASSERT_NE(std::string::npos, settings.find("[Settings]"));
    EXPECT_EQ(std::string::npos, settings.find("not-a-software-image.bin")) << settings;
    EXPECT_EQ(std::string::npos, settings.find("a-folder-named-as-software.bin")) << settings;
}

// Not connected: the Connection and Device Log panels.
class UserFilesIdleE2e : public UserFilesFixture {};

TEST_F(UserFilesIdleE2e, ADeviceLogSaveThatDoesNotFitOnTheDiskKeepsTheFileThereAndTheBoxSaysWhy) {
    StartProgram();
    auto* log = FindPanel<ZRN_LogDialog>();
    ASSERT_NE(nullptr, log);
    ASSERT_TRUE(Until([&] { return log->View()->toPlainText().size() > 60; }, 5000));
    const std::string path = Files() + "/log.txt";
    const std::string old = "the log of yesterday\n";
    std::ofstream(path) << old;
    m_boxes->SetAnswerYes(true);
    const auto before = DiskState(Folders());
    for (const int32_t command : {ZRN_LogDialog::ZRN_CMD_SAVE_DISPLAYED, ZRN_LogDialog::ZRN_CMD_SAVE_MEMORY}) {
        SCOPED_TRACE(command);
        {
            FileSizeLimit full(old.size() + 10);
            ASSERT_TRUE(full.IsSet());
            RunWithFile([&] { log->ExecuteCommand(command); }, path);
        }
        const std::wstring box = BoxStartingWith(L"An error occurred while saving the file:\n\nFile too large.");
        EXPECT_NE(L"", box) << "boxes: " << m_boxes->Texts().size()
                            << (m_boxes->Texts().empty() ? "" : Text(m_boxes->Texts().back()));
        EXPECT_EQ(old, BytesOf(path));
        EXPECT_EQ("", Changes(before, DiskState(Folders())));
    }
    EXPECT_GT(LogCount(L"Failed to write '" + ZRN_Utf8ToWide(path) + L"' (File too large)"), 0u);
}

// Connections over the bus, each adding a recent device, while the disk takes no more: the first
// settings save that fails is told in one box with the system's reason, the next failure only in
// the log; the recent devices are kept and saved with the first save that goes through, and a
// failure after that is told again, also when it is the save at the program's exit.
TEST_F(UserFilesIdleE2e, SettingsThatCannotBeSavedAreToldOnceUntilASaveSucceedsAgain) {
    // Two cameras of their own (their MAC addresses differ): each is a recent device of its own.
    zovtest::FarZovCamera first, second;
    ASSERT_TRUE(first.Start({"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                             "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"}));
    ASSERT_TRUE(second.Start({"--item", "16=s:Yard camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-66",
                              "--item", "102=s:2.7.0.r 2014/09/24 00:00:00"}));
    StartProgram();
    // The log keeps its lines while a camera is connected.
    ASSERT_TRUE(Frame()->ExecuteCommand(33188));
    const std::wstring settings = ZRN_Utf8ToWide(SettingsFile());
    ASSERT_NE("", BytesOf(SettingsFile()));
    const std::wstring failed = L"Failed to write '" + settings + L"' (File too large)";
    const std::wstring told = L"The settings could not be saved to '" + settings + L"':\n\nFile too large.";
    const auto boxesStartingWith = [&](const std::wstring& start) {
        size_t n = 0;
        for (const std::wstring& text : m_boxes->Texts())
            if (text.rfind(start, 0) == 0) ++n;
        return n;
    };
    const auto boxesTold = [&] { return boxesStartingWith(told); };
    // The disconnection saves the layout on the screen, which a disk that takes no more refuses
    // too: that is told in a box of its own, which comes in its own time and, while it is open,
    // keeps a call over the bus from being taken.
    const std::wstring layoutTold = L"The user interface layout could not be saved to '";
    const auto layoutBoxes = [&] { return boxesStartingWith(layoutTold); };
    // Connects the far camera over the bus and disconnects it; the settings save of its recent
    // device fails when fails is set.
    const auto connect = [&](zovtest::FarZovCamera& far, bool fails) {
        // The log is cleared first, so that its count of lines cannot be at its limit.
        ASSERT_TRUE(Frame()->ExecuteCommand(32781));
        const size_t failures = LogCount(failed);
        const std::wstring address = L"127.0.0.1:" + std::to_wstring(far.Port());
        ASSERT_EQ("", CallError(ProcessBusAddress(), SelectArguments(0, address)));
        ExpectOpen(address + L" ZOV/UDP");
        if (fails) {
            EXPECT_TRUE(Until([&] { return LogCount(failed) > failures; })) << "no settings save failed";
        }
        DisconnectAndExpectIdle();
    };
    m_boxes->Clear();
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.IsSet());
        connect(first, true);
        connect(second, true);
        EXPECT_TRUE(Until([&] { return boxesTold() > 0 && layoutBoxes() > 0; }, 5000));
    }
    EXPECT_EQ(1u, boxesTold()) << "boxes: " << m_boxes->Texts().size()
                               << (m_boxes->Texts().empty() ? "" : Text(m_boxes->Texts().back()));
    // The first camera again: the save goes through with both recent devices.
    connect(first, false);
    const std::string saved = BytesOf(SettingsFile());
    for (const zovtest::FarZovCamera* far : {&first, &second})
        EXPECT_NE(std::string::npos, saved.find("127.0.0.1:" + std::to_string(far->Port()))) << saved;
    EXPECT_EQ(1u, boxesTold());
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.IsSet());
        connect(second, true);
        EXPECT_TRUE(Until([&] { return boxesTold() > 1 && layoutBoxes() > 1; }, 5000))
            << "a failure after a save was not told";
    }
    // Saved again, and then the save at the exit fails: told after the main window has gone.
    connect(first, false);
    {
        FileSizeLimit full(16);
        ASSERT_TRUE(full.IsSet());
        StopProgram();
    }
    ASSERT_EQ(3u, boxesTold());
    EXPECT_NE(std::wstring::npos, m_boxes->Texts().back().find(L"The settings changed while the program ran are not kept."))
        << Text(m_boxes->Texts().back());
}

TEST_F(UserFilesIdleE2e, ASettingsFileThatIsNotReadIsLeftAsItIsAndTheLogSaysWhy) {
    std::filesystem::create_directories(m_home.Path() + "/config/ZOV");
    {
        std::ofstream out(SettingsFile(), std::ios::binary);
        out << "[Settings]\n\"DefaultAddress\"=\"192.168.0.20:53935\"\n";
        out << std::string(17u << 20, ';') << "\n";
    }
    const auto before = DiskState({m_home.Path() + "/config/ZOV"});
    // The defaults: the first start's layout question comes.
    StartProgram();
    EXPECT_GT(LogCount(L"is too large for a settings file"), 0u);
    ASSERT_NE(nullptr, FindPanel<ZRN_ConnectionDialog>());
    StopProgram();
    EXPECT_EQ("", Changes(before, DiskState({m_home.Path() + "/config/ZOV"})));
}

}  // namespace
