// A display file that cannot be saved, through the program's own start-up and its File menu: the
// file there stays as it was, and the box names the system's reason, in the words the controller
// uses for its own files.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "core/TextUtf.h"
#include "support/FileSizeLimit.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace {

TEST(VistaneSaveGui, ASaveThatFailsKeepsTheFileThereAndTheBoxNamesWhy) {
    VistaneProgram p;
    const std::wstring shown = p.Folder().File("shown.zovdisplay");
    TempFolder::WriteAll(shown, DisplayFile("", "<matrix>2,1</matrix>" + Element(0, 0, p.Folder().Path() + "/a.mp4") +
                                                     Element(1, 0, p.Folder().Path() + "/b.mp4")));
    const std::string old = TempFolder::ReadAll(shown);
    ASSERT_TRUE(p.Start({QString::fromStdWString(shown)}));
    ASSERT_EQ(p.Doc()->GetView().elements.size(), 2u);
    // A folder where the file would go.
    const std::wstring taken = p.Folder().File("taken.zovdisplay");
    std::filesystem::create_directories(ZRN_WideToUtf8(taken) + "/inside");

    struct Case {
        const char* what;
        int32_t command;
        std::wstring answer;  // of the save dialog; none for Save
        rlim_t disk;          // the bytes the disk takes; 0: no limit
        const wchar_t* reason;
    };
    const Case cases[] = {
        {"a full disk", CMainFrame::ID_FILE_SAVE, L"", 100, L"File too large."},
        {"a folder in the way", CMainFrame::ID_FILE_SAVE_AS, taken, 0, L"Is a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.hooks.boxes.clear();
        if (!c.answer.empty()) p.hooks.fileAnswers.push_back(c.answer);
        {
            std::unique_ptr<FileSizeLimit> disk;
            if (c.disk) disk = std::make_unique<FileSizeLimit>(c.disk);
            ASSERT_TRUE(!disk || disk->IsSet());
            ASSERT_TRUE(p.Choose(c.command));
        }
        ASSERT_EQ(p.hooks.boxes.size(), 1u);
        const std::wstring& text = p.hooks.boxes[0].text;
        EXPECT_EQ(text.rfind(std::wstring(L"The display file could not be saved:\n\n") + c.reason, 0), 0u)
            << QString::fromStdWString(text).toStdString();
        EXPECT_EQ(TempFolder::ReadAll(shown), old);
        EXPECT_TRUE(std::filesystem::is_directory(ZRN_WideToUtf8(taken) + "/inside"));
        EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("shown.zovdisplay - ZOV Vistane"));
    }
    // Nothing else was left in the folder: no half-written file beside the one there.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(p.Folder().Path()))
        if (entry.is_regular_file()) ++files;
    EXPECT_EQ(files, 1u);
}

}  // namespace
