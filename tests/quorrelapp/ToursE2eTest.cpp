// The Tours panel against the maker's far camera, through the program's own start-up: it shows the
// tours the camera holds, a tour edited in the grid and saved reaches the camera as the user saw
// it and shows so again after a reconnect, Save on a tour nobody changed sends the camera the
// steps it already holds, and a number outside its cell's range is refused with that range.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <cstdio>
#include <string>
#include <vector>
#include "QuorrelE2eSupport.h"
#include "TourDialog.h"
#include "platform/ui/CommandBinder.h"
#include "widgets/ListCtrlEdit.h"
#include "zov/ZovTestSupport.h"

namespace {

constexpr int32_t kToursCaption = 277;
constexpr int32_t kTourList = 1103;
constexpr int32_t kStoreTour = 33137;
constexpr uint32_t kTourItem = 115;  // a tour's steps on the camera: item 115 + tour x 65536

// A step as the grid shows it: preset number (from 1) and dwell in seconds; {0, 0} for an empty row.
struct Shown {
    int preset;
    int dwell;
    bool operator==(const Shown& o) const { return preset == o.preset && dwell == o.dwell; }
};
std::ostream& operator<<(std::ostream& out, const Shown& s) { return out << "(" << s.preset << ", " << s.dwell << ")"; }

// The camera's bytes of a tour: preset index and dwell of each step.
std::string TourHex(const std::vector<Shown>& steps) {
    std::string hex;
    char byte[3];
    for (const Shown& s : steps) {
        snprintf(byte, sizeof byte, "%02x", s.preset - 1);
        hex += byte;
        snprintf(byte, sizeof byte, "%02x", s.dwell);
        hex += byte;
    }
    return hex;
}

// Tour 2 of three steps, and tour 3 of the camera's 32.
const std::vector<Shown> kTour2 = {{5, 10}, {6, 20}, {4, 0}};
const std::vector<Shown> kTour3 = [] {
    std::vector<Shown> steps;
    for (int i = 0; i < 32; ++i) steps.push_back({1 + (i * 7) % 16, i % 61});
    return steps;
}();
// What the user enters as tour 1.
const std::vector<Shown> kTour1 = {{1, 3}, {3, 0}, {2, 0}};

class ToursE2e : public QuorrelE2eFixture {
protected:
    void SetUp() override {
        QuorrelE2eFixture::SetUp();
        ASSERT_TRUE(m_far.Start(zovtest::GateCameraOptions(
            {"--item", std::to_string(kTourItem + 65536) + "=x:" + TourHex(kTour2), "--item",
             std::to_string(kTourItem + 2 * 65536) + "=x:" + TourHex(kTour3)})));
        StartProgram();
        ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP");
    }

    ZRN_TourDialog* Panel() {
        ShowPanel(kToursCaption);
        auto* panel = FindPanel<ZRN_TourDialog>();
        EXPECT_NE(nullptr, panel) << "no Tours panel shows";
        return panel;
    }
    // Picks the tour (from 1) in the panel's list as the user does.
    void PickTour(ZRN_TourDialog* panel, int tour) {
        auto* tours = panel->GetDlgItemAs<QComboBox>(kTourList);
        ASSERT_NE(nullptr, tours);
        ASSERT_TRUE(Until([&] { return tours->count() >= tour; }, 10000));
        tours->setCurrentIndex(tour - 1);
        emit tours->activated(tour - 1);
    }
    // The steps the grid shows, up to the last row with anything in it.
    static std::vector<Shown> Steps(ZRN_TourDialog* panel) {
        ZRN_ListCtrlEdit* list = panel->GetList();
        std::vector<Shown> steps;
        size_t used = 0;
        for (int row = 0; row < list->rowCount(); ++row) {
            const std::wstring number = list->GetCellText(ZRN_TourDialog::ZRN_COL_NUMBER, row);
            const std::wstring dwell = list->GetCellText(ZRN_TourDialog::ZRN_COL_DWELL, row);
            steps.push_back({number.empty() ? 0 : std::stoi(number), dwell.empty() ? 0 : std::stoi(dwell)});
            if (!number.empty() || !dwell.empty()) used = steps.size();
        }
        steps.resize(used);
        return steps;
    }
    // Clicks the cell and types the text into the editor that opens.
    static void TypeCell(ZRN_TourDialog* panel, int32_t column, int row, const QString& text) {
        ZRN_ListCtrlEdit* list = panel->GetList();
        list->scrollToItem(list->item(row, column));
        const QRect cell = list->visualItemRect(list->item(row, column));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QLineEdit* editor = list->GetTextEditor();
        ASSERT_TRUE(editor && editor->isVisible()) << "no editor on row " << row << " column " << column;
        editor->selectAll();
        QTest::keyClicks(editor, text);
    }
    // Presses the panel's Save button.
    static void Save(ZRN_TourDialog* panel) {
        QWidget* button = nullptr;
        for (QToolBar* bar : panel->findChildren<QToolBar*>())
            for (QAction* action : bar->actions())
                if (ZRN_CommandBinder::GetCommandId(action) == kStoreTour) button = bar->widgetForAction(action);
        ASSERT_NE(nullptr, button);
        ASSERT_TRUE(Until([&] { return button->isEnabled(); }, 5000)) << "Save stays off";
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The tours the far camera was sent, in order: for each, the tour (from 1) and its bytes in
    // hexadecimal. A write is a set request (kind 2) of one item, 115 + tour x 65536, whose value is
    // bytes (type 17).
    std::vector<std::pair<int, std::string>> TourWrites() const {
        std::vector<std::pair<int, std::string>> writes;
        for (const std::string& line : m_far.Journal()) {
            const size_t bar = line.find('|');
            if (bar == std::string::npos) continue;
            const zovtest::Bytes frame = zovtest::FromHex(line.substr(bar + 1));
            size_t at = 5;  // "<ZOV>"
            auto varint = [&](uint32_t& value) {
                if (at >= frame.size()) return false;
                const uint8_t lead = frame[at++];
                const size_t width = lead <= 247 ? 0 : lead >= 249 && lead <= 252 ? lead - 248u : 99;
                if (width == 99 || at + width > frame.size()) return false;
                value = width == 0 ? lead : 0;
                for (size_t i = 0; i < width; ++i) value = value << 8 | frame[at++];
                return true;
            };
            uint32_t options = 0, seq = 0, kind = 0, count = 0, item = 0, type = 0, length = 0;
            if (!varint(options)) continue;
            for (uint32_t i = 0, id = 0; i < options && varint(id) && varint(length); ++i) at += length;
            if (!varint(seq) || !varint(kind) || kind != 2 || !varint(count) || count != 1 || !varint(item) ||
                (item & 0xFFFFu) != kTourItem || !varint(type) || type != 17 || !varint(length) ||
                at + length != frame.size())
                continue;
            std::string hex;
            char byte[3];
            for (size_t i = at; i < frame.size(); ++i) {
                snprintf(byte, sizeof byte, "%02x", frame[i]);
                hex += byte;
            }
            writes.push_back({static_cast<int>(item >> 16) + 1, hex});
        }
        return writes;
    }

    zovtest::FarZovCamera m_far;
};

TEST_F(ToursE2e, ThePanelShowsTheCamerasToursAndSaveSendsWhatItShows) {
    ASSERT_FALSE(HasFailure());
    ZRN_TourDialog* panel = Panel();
    ASSERT_NE(nullptr, panel);
    PickTour(panel, 2);
    EXPECT_EQ(kTour2, Steps(panel));
    PickTour(panel, 3);
    EXPECT_EQ(kTour3, Steps(panel));

    // Tour 1 entered in the grid, the last dwell confirmed with Enter (which opens the next row,
    // left with Escape), and saved.
    PickTour(panel, 1);
    ASSERT_TRUE(Steps(panel).empty());
    for (size_t row = 0; row < kTour1.size(); ++row) {
        const int r = static_cast<int>(row);
        ASSERT_NO_FATAL_FAILURE(TypeCell(panel, ZRN_TourDialog::ZRN_COL_NUMBER, r, QString::number(kTour1[row].preset)));
        ASSERT_NO_FATAL_FAILURE(TypeCell(panel, ZRN_TourDialog::ZRN_COL_DWELL, r, QString::number(kTour1[row].dwell)));
    }
    QTest::keyClick(panel->GetList()->GetTextEditor(), Qt::Key_Return);
    ASSERT_EQ(3, panel->GetList()->GetEditedRow());
    QTest::keyClick(panel->GetList()->GetTextEditor(), Qt::Key_Escape);
    ASSERT_EQ(kTour1, Steps(panel));
    Save(panel);
    // The user looks at tour 2 while the camera takes tour 1; once the camera has answered the
    // panel shows tour 1 again, as the camera now holds it.
    PickTour(panel, 2);
    auto* tours = panel->GetDlgItemAs<QComboBox>(kTourList);
    ASSERT_TRUE(Until([&] { return tours->currentIndex() == 0; }, 30000)) << "the camera's answer never came";
    EXPECT_EQ(kTour1, Steps(panel));
    const std::vector<std::pair<int, std::string>> saved = {{1, TourHex(kTour1)}};
    EXPECT_EQ(saved, TourWrites());

    // After a reconnect the panel shows the three tours as the camera holds them.
    DisconnectAndExpectIdle();
    ASSERT_NO_FATAL_FAILURE(ConnectOnLoopback(1, m_far.Port(), L"ZOV/UDP"));
    panel = Panel();
    ASSERT_NE(nullptr, panel);
    PickTour(panel, 1);
    EXPECT_EQ(kTour1, Steps(panel));
    PickTour(panel, 2);
    EXPECT_EQ(kTour2, Steps(panel));
    PickTour(panel, 3);
    EXPECT_EQ(kTour3, Steps(panel));

    // Save on a tour nobody changed sends the camera the steps it holds.
    Save(panel);
    std::vector<std::pair<int, std::string>> expected = saved;
    expected.push_back({3, TourHex(kTour3)});
    EXPECT_TRUE(Until([&] { return TourWrites().size() >= expected.size(); }, 30000));
    EXPECT_EQ(expected, TourWrites());
    EXPECT_EQ(0u, LogCount(L"at CameraPresetsTours.cpp")) << "the panel asked the camera for a tour it could not give";
}

// A number outside its cell's range, confirmed with Enter, is refused with a box that gives the
// range; the editor stays open on it, and the grid keeps the step as it was.
TEST_F(ToursE2e, ANumberOutsideItsCellsRangeIsRefusedWithTheRange) {
    ASSERT_FALSE(HasFailure());
    ZRN_TourDialog* panel = Panel();
    ASSERT_NE(nullptr, panel);
    PickTour(panel, 2);
    ASSERT_EQ(kTour2, Steps(panel));
    const struct {
        int32_t column;
        const char* text;
        const wchar_t* box;
    } cells[] = {
        {ZRN_TourDialog::ZRN_COL_NUMBER, "65", L"Please enter a preset number between 1 and 64."},
        {ZRN_TourDialog::ZRN_COL_DWELL, "99999", L"Please enter a dwell time between 0 and 60 seconds."},
        {ZRN_TourDialog::ZRN_COL_DWELL, "61", L"Please enter a dwell time between 0 and 60 seconds."},
    };
    ZRN_ListCtrlEdit* list = panel->GetList();
    for (const auto& cell : cells) {
        SCOPED_TRACE(cell.text);
        m_boxes->Clear();
        ASSERT_NO_FATAL_FAILURE(TypeCell(panel, cell.column, 1, QString::fromLatin1(cell.text)));
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
        EXPECT_EQ(std::vector<std::wstring>{cell.box}, m_boxes->Texts());
        EXPECT_EQ(1, list->GetEditedRow());
        EXPECT_EQ(cell.column, list->GetEditedColumn());
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Escape);
        EXPECT_EQ(kTour2, Steps(panel));
    }
}

}  // namespace
