// A Save over a display file that another program saved since this one read or saved it, through
// the program's own start-up and its File menu: the user is asked before the other program's
// display is replaced; No leaves the file as it is and the display shown changed. A file whose
// bytes are what this program read or wrote (touched, written anew with the same bytes) or that is
// gone is saved without a question.
#include <gtest/gtest.h>
#include <chrono>
#include <filesystem>
#include <string>
#include "core/TextUtf.h"
#include "display/ConfigDisplay.h"
#include "vistane/VistaneProgramSupport.h"
#include "vistane/VistaneWindowSupport.h"

namespace {

// A cell's URL changed as Configure Display changes it.
void ChangeCell(CVistaneDoc& doc, int32_t column, int32_t row, const std::string& url) {
    doc.OnConfigureDisplay([&](ConfigureDisplayData& data) {
        data.urls[size_t(column + row * data.columns)] = ZRN_Utf8ToWide(url);
        return true;
    });
}

std::string CellUrl(const std::string& fileBytes, int32_t column, int32_t row, const TempFolder& scratch) {
    const std::wstring path = scratch.File("read.zovdisplay");
    TempFolder::WriteAll(path, fileBytes);
    CVistaneDoc doc;
    if (doc.ReadDisplayFile(path) != ZRN_STATUS_OK) return "(no display)";
    std::wstring url;
    bool streamTcp = false;
    if (ConfigDisplay::GetElementUrl(column, row, doc.GetView(), url, streamTcp) != ZRN_STATUS_OK) return "(no cell)";
    return ZRN_WideToUtf8(url);
}

TEST(VistaneSaveOverChangeGui, AnotherProgramsSaveIsReplacedOnlyWhenTheUserSaysSo) {
    VistaneProgram p;
    TempFolder scratch;
    const std::string dir = p.Folder().Path();
    const std::wstring shared = p.Folder().File("shared.zovdisplay");
    TempFolder::WriteAll(shared, DisplayFile("", "<matrix>3,1</matrix>" + Element(0, 0, dir + "/a.mp4") +
                                                     Element(1, 0, dir + "/b.mp4") + Element(2, 0, dir + "/c.mp4")));
    // This program (B) shows the file.
    ASSERT_TRUE(p.Start({QString::fromStdWString(shared)}));

    // Another display program (A) with the same file changes cell 1,0 and saves.
    CVistaneDoc other;
    ASSERT_EQ(other.ReadDisplayFile(shared), ZRN_STATUS_OK);
    ConfigDisplay::SetElementUrl(1, 0, other.GetView(), ZRN_Utf8ToWide(dir + "/fromA.mp4"));
    ASSERT_EQ(other.WriteDisplayFile(shared), ZRN_STATUS_OK);
    const std::string saidByA = TempFolder::ReadAll(shared);
    ASSERT_EQ(CellUrl(saidByA, 1, 0, scratch), dir + "/fromA.mp4");

    // Then B changes cell 0,0 and saves: asked, No.
    ChangeCell(*p.Doc(), 0, 0, dir + "/fromB.mp4");
    ASSERT_TRUE(p.Doc()->IsModified());
    p.hooks.boxAnswers.push_back(ZRN_UIHooks::ZRN_IDNO);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
    ASSERT_EQ(p.hooks.boxes.size(), 1u);
    const std::wstring& question = p.hooks.boxes[0].text;
    EXPECT_EQ(question.rfind(shared + L"\n\nThis display file was changed on disk after this program opened or last saved it", 0), 0u)
        << ZRN_WideToUtf8(question);
    EXPECT_EQ(p.hooks.boxes[0].type & ZRN_UIHooks::ZRN_MB_TYPEMASK, uint32_t(ZRN_UIHooks::ZRN_MB_YESNO));
    EXPECT_EQ(TempFolder::ReadAll(shared), saidByA);
    EXPECT_TRUE(p.Doc()->IsModified());
    EXPECT_EQ(p.Frame()->windowTitle(), QStringLiteral("shared.zovdisplay - ZOV Vistane"));

    // Asked again at the next save, while the file is still the other program's: Yes replaces it.
    p.hooks.boxAnswers.push_back(ZRN_UIHooks::ZRN_IDYES);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
    ASSERT_EQ(p.hooks.boxes.size(), 2u);
    EXPECT_EQ(CellUrl(TempFolder::ReadAll(shared), 0, 0, scratch), dir + "/fromB.mp4");
    EXPECT_FALSE(p.Doc()->IsModified());

    // What happens to the file on disk after B's save, and whether B's next save asks.
    struct Case {
        const char* what;
        void (*change)(const std::wstring& path, const std::string& dir);
        bool asks;
    };
    const Case cases[] = {
        {"nothing", [](const std::wstring&, const std::string&) {}, false},
        {"a touch",
         [](const std::wstring& path, const std::string&) {
             const auto file = std::filesystem::path(ZRN_WideToUtf8(path));
             std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::hours(1));
         },
         false},
        {"the same bytes written anew",
         [](const std::wstring& path, const std::string&) {
             const std::string bytes = TempFolder::ReadAll(path);
             std::filesystem::remove(ZRN_WideToUtf8(path));
             TempFolder::WriteAll(path, bytes);
         },
         false},
        {"gone", [](const std::wstring& path, const std::string&) { std::filesystem::remove(ZRN_WideToUtf8(path)); }, false},
        {"another save",
         [](const std::wstring& path, const std::string& folder) {
             CVistaneDoc a;
             ASSERT_EQ(a.ReadDisplayFile(path), ZRN_STATUS_OK);
             ConfigDisplay::SetElementUrl(2, 0, a.GetView(), ZRN_Utf8ToWide(folder + "/againA.mp4"));
             ASSERT_EQ(a.WriteDisplayFile(path), ZRN_STATUS_OK);
         },
         true},
        // The same size and time as B wrote it, other bytes: the bytes tell.
        {"a byte changed in place",
         [](const std::wstring& path, const std::string&) {
             const auto file = std::filesystem::path(ZRN_WideToUtf8(path));
             const auto time = std::filesystem::last_write_time(file);
             std::string bytes = TempFolder::ReadAll(path);
             const size_t at = bytes.find("c.mp4");
             ASSERT_NE(at, std::string::npos);
             bytes[at] = 'd';
             TempFolder::WriteAll(path, bytes);
             std::filesystem::last_write_time(file, time);
         },
         true},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // B's own save first: the file is what B wrote.
        ChangeCell(*p.Doc(), 0, 0, dir + "/round" + std::to_string(++round) + ".mp4");
        p.hooks.boxes.clear();
        ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
        ASSERT_TRUE(p.hooks.boxes.empty()) << ZRN_WideToUtf8(p.hooks.boxes.front().text);
        c.change(shared, dir);
        const bool existed = std::filesystem::exists(ZRN_WideToUtf8(shared));
        const std::string before = existed ? TempFolder::ReadAll(shared) : std::string();
        ChangeCell(*p.Doc(), 0, 0, dir + "/round" + std::to_string(++round) + ".mp4");
        p.hooks.boxAnswers.push_back(ZRN_UIHooks::ZRN_IDNO);
        ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
        EXPECT_EQ(p.hooks.boxes.size(), c.asks ? 1u : 0u);
        p.hooks.boxAnswers.clear();
        if (c.asks) {
            EXPECT_EQ(TempFolder::ReadAll(shared), before);
            EXPECT_TRUE(p.Doc()->IsModified());
            // Yes, so that the next case starts from B's file.
            p.hooks.boxAnswers.push_back(ZRN_UIHooks::ZRN_IDYES);
            ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
        }
        EXPECT_EQ(CellUrl(TempFolder::ReadAll(shared), 0, 0, scratch), dir + "/round" + std::to_string(round) + ".mp4");
        EXPECT_FALSE(p.Doc()->IsModified());
    }

    // Save As onto another file asks nothing of that file, and the file shown from then on is it.
    const std::wstring copy = p.Folder().File("copy.zovdisplay");
    ChangeCell(*p.Doc(), 0, 0, dir + "/copy.mp4");
    p.hooks.boxes.clear();
    p.hooks.fileAnswers.push_back(copy);
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE_AS));
    EXPECT_TRUE(p.hooks.boxes.empty());
    TempFolder::WriteAll(shared, "changed again, but no longer the file shown");
    ChangeCell(*p.Doc(), 0, 0, dir + "/copy2.mp4");
    ASSERT_TRUE(p.Choose(CMainFrame::ID_FILE_SAVE));
    EXPECT_TRUE(p.hooks.boxes.empty());
    EXPECT_EQ(CellUrl(TempFolder::ReadAll(copy), 0, 0, scratch), dir + "/copy2.mp4");
}

}  // namespace
