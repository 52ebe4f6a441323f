// "Configure Display" on a desktop with a window manager, through the display program's own
// start-up: the dialog made larger, closed with OK and opened again keeps its controls laid out
// for its size and can be made as small as at first; a saved place that the screen cannot hold
// opens wholly on the screen; OK with nothing changed leaves the display unchanged.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "display/ConfigureVideoDisplayDialog.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "platform/os/Profile.h"
#include "support/WindowManager.h"
#include "vistane/VistaneProgramSupport.h"

namespace configure_dialog_e2e {

using Dialog = ZRN_ConfigureVideoDisplayDialog;

// Runs "Configure Display" from its menu; once its dialog shows framed by the window manager, the
// step runs in it and ends it. False when the menu did not offer the command, the dialog did not
// show framed or the step failed (the dialog is then cancelled).
bool InDialog(VistaneProgram& program, const std::function<bool(Dialog& dialog)>& step) {
    bool done = false;
    QTimer dialogWatch;
    dialogWatch.setInterval(20);
    QObject::connect(&dialogWatch, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        dialogWatch.stop();
        done = Until([&] { return dialog->frameGeometry() != dialog->geometry(); }, 20000) && step(*dialog);
        if (dialog->isVisible()) dialog->reject();
    });
    dialogWatch.start();
    const bool chosen = program.Choose(CVistaneDoc::ID_CONFIGURE_DISPLAY);
    dialogWatch.stop();
    return chosen && done;
}

// How far each control that follows the dialog's size stands from its right and bottom edges.
std::string EdgeGaps(Dialog& dialog) {
    std::ostringstream out;
    for (int32_t id : {int32_t(Dialog::IDC_LIST), int32_t(Dialog::IDC_STREAM_TCP), int32_t(Dialog::IDC_AUTOPLAY),
                       int32_t(ZRN_Dialog::ZRN_IDOK), int32_t(ZRN_Dialog::ZRN_IDCANCEL)}) {
        const QWidget* control = dialog.GetDlgItem(id);
        if (!control) return "no control " + std::to_string(id);
        const QRect g = control->geometry();
        out << id << ": " << dialog.width() - (g.x() + g.width()) << " right, " << dialog.height() - (g.y() + g.height())
            << " below; ";
    }
    return out.str();
}

std::string Describe(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The dialog with its frame as the X server has it once the window manager placed it; an invalid
// rectangle when it cannot be read.
QRect FramedArea(Dialog& dialog) {
    const QRect client = TestWindowManager::ClientArea(&dialog);
    const std::vector<uint32_t> frame = TestWindowManager::FrameExtents(&dialog);
    if (!client.isValid() || frame.size() != 4) return {};
    return client.adjusted(-int(frame[0]), -int(frame[2]), int(frame[1]), int(frame[3]));
}

// The user makes the dialog this size by its corner; true once it has the size it then takes.
bool ResizeTo(Dialog& dialog, const QSize& size, const QSize& taken) {
    return TestWindowManager::ResizeClient(&dialog, size) &&
           Until([&] { return dialog.size() == taken && TestWindowManager::ClientArea(&dialog).size() == taken; }, 10000);
}

void Ok(Dialog& dialog) { QTest::mouseClick(dialog.GetDlgItemAs<QPushButton>(ZRN_Dialog::ZRN_IDOK), Qt::LeftButton); }

class VistaneConfigureDialogE2e : public ::testing::Test {
protected:
    void SetUp() override {
        ZrnTestApp();
        ASSERT_TRUE(ZrnOnX11()) << "the dialog's place is read off the X display of the test run";
        ASSERT_TRUE(m_wm.Start()) << "no window manager (openbox) came up on the test's display";
        ASSERT_TRUE(m_program.Start());
        // The dialog as the template lays it out, from a profile that has no place for it.
        ASSERT_TRUE(InDialog(m_program, [&](Dialog& dialog) {
            m_least = dialog.size();
            m_gaps = EdgeGaps(dialog);
            return true;
        }));
        ASSERT_FALSE(m_least.isEmpty());
    }

    TestWindowManager m_wm;
    VistaneProgram m_program;
    QSize m_least;
    std::string m_gaps;
};

// Made larger and closed with OK, the dialog opens at that size with its controls laid out for it,
// and can be made smaller again, down to the size the template gives it and no further.
TEST_F(VistaneConfigureDialogE2e, EnlargedClosedAndReopenedItStillShrinksAndItsControlsFollow) {
    const QSize large(1000, 450);
    ASSERT_TRUE(InDialog(m_program, [&](Dialog& dialog) {
        EXPECT_EQ(dialog.minimumSize(), m_least);
        if (!ResizeTo(dialog, large, large)) return false;
        EXPECT_EQ(EdgeGaps(dialog), m_gaps) << "at " << large.width() << "x" << large.height();
        Ok(dialog);
        return true;
    }));
    const ZRN_SettingRect::Rect saved = ZRN_SettingsVistane::GetInstance().m_configWndRect.Value();
    EXPECT_EQ(QSize(saved.right - saved.left, saved.bottom - saved.top), large);

    ASSERT_TRUE(InDialog(m_program, [&](Dialog& dialog) {
        EXPECT_EQ(dialog.size(), large);
        EXPECT_EQ(dialog.minimumSize(), m_least);
        EXPECT_EQ(EdgeGaps(dialog), m_gaps) << "reopened at " << Describe(dialog.geometry());
        const QSize between(m_least.width() + 90, m_least.height() + 40);
        if (!ResizeTo(dialog, between, between)) return false;
        EXPECT_EQ(EdgeGaps(dialog), m_gaps) << "made smaller to " << Describe(dialog.geometry());
        // Smaller than the template: held at the template's size.
        if (!ResizeTo(dialog, QSize(200, 150), m_least)) return false;
        EXPECT_EQ(EdgeGaps(dialog), m_gaps) << "made smallest at " << Describe(dialog.geometry());
        Ok(dialog);
        return true;
    }));
    ASSERT_TRUE(InDialog(m_program, [&](Dialog& dialog) {
        EXPECT_EQ(dialog.size(), m_least);
        EXPECT_EQ(EdgeGaps(dialog), m_gaps);
        return true;
    }));
}

struct SavedPlace {
    const char* name;
    QRect client;
};

// A place saved on another screen, or at another scale, opens with the dialog and its frame wholly
// on the screen, as large as the screen lets it be, its controls laid out for that size.
TEST_F(VistaneConfigureDialogE2e, APlaceTheScreenCannotHoldOpensWhollyOnIt) {
    const SavedPlace places[] = {
        {"larger than the screen", QRect(200, 300, 2400, 1600)},
        {"as wide as the screen", QRect(0, 100, 1600, 900)},
        {"past the bottom right corner", QRect(1300, 1000, 1000, 450)},
        {"above and left of the screen", QRect(-500, -300, 1000, 450)},
    };
    for (const SavedPlace& place : places) {
        SCOPED_TRACE(place.name);
        m_program.Exit();
        ASSERT_TRUE(m_program.WriteProfile([&](ZRN_Profile& profile) {
            const QRect& r = place.client;
            ZRN_Status st = profile.WriteInt(L"Settings", L"ConfigWndRectLeft", r.left());
            if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"ConfigWndRectTop", r.top());
            if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"ConfigWndRectRight", r.left() + r.width());
            if (st == ZRN_STATUS_OK) st = profile.WriteInt(L"Settings", L"ConfigWndRectBottom", r.top() + r.height());
            return st;
        }));
        ASSERT_TRUE(m_program.Start());
        ASSERT_TRUE(InDialog(m_program, [&](Dialog& dialog) {
            const QRect screen = dialog.screen()->availableGeometry();
            EXPECT_TRUE(Until([&] { return screen.contains(FramedArea(dialog)); }, 10000))
                << "the dialog with its frame at " << Describe(FramedArea(dialog)) << " on the screen's "
                << Describe(screen);
            EXPECT_EQ(dialog.minimumSize(), m_least);
            EXPECT_EQ(EdgeGaps(dialog), m_gaps) << "at " << Describe(dialog.geometry());
            // As large as it was saved, where the screen holds that.
            const QSize room = screen.size() - (FramedArea(dialog).size() - dialog.size());
            EXPECT_EQ(dialog.size(), place.client.size().boundedTo(room));
            return true;
        }));
    }
}

// OK in a dialog where nothing was changed leaves the display as it was: closing the program then
// asks nothing.
TEST_F(VistaneConfigureDialogE2e, OkWithNothingChangedLeavesTheDisplayUnchanged) {
    ASSERT_FALSE(m_program.Doc()->IsModified());
    ASSERT_TRUE(InDialog(m_program, [&](Dialog& dialog) {
        Ok(dialog);
        return true;
    }));
    EXPECT_FALSE(m_program.Doc()->IsModified());
    m_program.Exit();
    EXPECT_TRUE(m_program.hooks.boxes.empty()) << ZRN_WideToUtf8(m_program.hooks.boxes.front().text);
}

}  // namespace configure_dialog_e2e
