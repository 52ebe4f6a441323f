/*
 * Runs the layout selection dialog without a person at the mouse: layout files go into the user's
 * folder, the dialog is created or run modally, and its links and commands are triggered from
 * code. The outcome is read from two settings, the chosen layout file and the flag that asks the
 * question. A modal run blocks, so each trigger is queued on a timer before the run starts.
 */
#include <QLabel>
#include <QTimer>
#include "FrameTestSupport.h"
#include "SelectUIDialog.h"

class SelectUIDialogGui : public FrameFixture {
protected:
    // Layout files named "L00" ... in the user's folder, one of them with markup in its name.
    void MakeLayouts(int count) {
        std::filesystem::create_directories(ZRN_WideToUtf8(m_userFolder));
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, i == 0 ? "/<b>L%02d.xml" : "/L%02d.xml", i);
            TempFolder::WriteAll(m_userFolder + ZRN_Utf8ToWide(name), "x");
        }
    }
};

TEST_F(SelectUIDialogGui, OffersAtMostSeventeenLinksAndGrowsForThem) {
    ZRN_SelectUIDialog empty(m_frame.get());
    empty.SetLayoutManager(Layouts());
    ASSERT_EQ(empty.Create(), ZRN_STATUS_OK);
    // Measured before a layout file exists, so this is the height without links.
    const int baseHeight = empty.height();
    EXPECT_TRUE(empty.GetLinks().empty());

    // One file more than the dialog offers, so the limit itself is reached: 18 files, 17 links.
    MakeLayouts(18);
    ZRN_SelectUIDialog dialog(m_frame.get());
    dialog.SetLayoutManager(Layouts());
    ASSERT_EQ(dialog.Create(), ZRN_STATUS_OK);
    ASSERT_EQ(dialog.GetLinks().size(), 17u);
    EXPECT_GT(dialog.height(), baseHeight + 17 * 8);
    // Names from disk are shown as text, never as markup.
    bool escaped = false;
    for (QLabel* link : dialog.GetLinks()) escaped |= link->text().contains(QStringLiteral("&lt;b&gt;"));
    EXPECT_TRUE(escaped);
    QWidget* close = dialog.GetDlgItem(ZRN_Dialog::ZRN_IDOK);
    EXPECT_GT(close->y(), dialog.GetLinks().back()->y());
}

TEST_F(SelectUIDialogGui, APickWithoutACameraOnlyChoosesTheFileAndCloseKeepsTheQuestion) {
    MakeLayouts(3);
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    settings.m_showDefaultUISelector.Set(1);
    {
        ZRN_SelectUIDialog dialog(m_frame.get());
        dialog.SetLayoutManager(Layouts());
        dialog.SetModel(m_model.get());
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.ExecuteCommand(ZRN_Dialog::ZRN_IDOK); });
        // Closing without a pick reports ZRN_IDCANCEL although the command sent is ZRN_IDOK, and
        // the flag stays at 1.
        EXPECT_EQ(dialog.DoModal(), ZRN_Dialog::ZRN_IDCANCEL);
        EXPECT_EQ(settings.m_showDefaultUISelector.Value(), 1);
        EXPECT_EQ(settings.m_layoutFile.Value(), L"");
    }
    ZRN_SelectUIDialog dialog(m_frame.get());
    dialog.SetLayoutManager(Layouts());
    dialog.SetModel(m_model.get());
    // The argument is the link's index plus 4 here: "6" goes with index 2, and "5" with index 1 in
    // the next test.
    QTimer::singleShot(0, &dialog, [&dialog] { emit dialog.GetLinks()[2]->linkActivated(QStringLiteral("6")); });
    EXPECT_EQ(dialog.DoModal(), ZRN_Dialog::ZRN_IDOK);
    EXPECT_EQ(settings.m_showDefaultUISelector.Value(), 0);
    EXPECT_EQ(settings.m_layoutFile.Value(), Layouts()->GetLayouts()[2].userPath);
    EXPECT_EQ(Panels()->GetPanelCount(), 0u);
}

TEST_F(SelectUIDialogGui, TheStartUpQuestionShowsTheLayoutsAndAPickAnswersIt) {
    MakeLayouts(3);
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    settings.m_showDefaultUISelector.Set(1);
    size_t links = 0;
    QTimer::singleShot(0, m_frame.get(), [&links] {
        auto* shown = dynamic_cast<ZRN_SelectUIDialog*>(QApplication::activeModalWidget());
        if (!shown) return;
        links = shown->GetLinks().size();
        // With fewer than two links the dialog is closed instead; left open, it would keep
        // ShowLayoutSelector from returning.
        if (links > 1) emit shown->GetLinks()[1]->linkActivated(QStringLiteral("5"));
        else shown->ExecuteCommand(ZRN_Dialog::ZRN_IDOK);
    });
    EXPECT_EQ(Layouts()->ShowLayoutSelector(), ZRN_STATUS_OK);
    EXPECT_EQ(links, Layouts()->GetLayouts().size());
    EXPECT_EQ(settings.m_showDefaultUISelector.Value(), 0);
    EXPECT_EQ(settings.m_layoutFile.Value(), Layouts()->GetLayouts()[1].userPath);
}
