/*
 * Takes the places of dock panels through a round trip: they are captured into the UI state, the
 * panels are moved away, and the restore must bring them back. The checks read two sources, the
 * live window for areas and sizes, and the bars of the UI state for the order within a site. The
 * bars follow the window only after a capture, so one comes before each look at them. The last
 * part edits those bars directly to see an oversized state refused as a whole.
 */
#include "FrameTestSupport.h"
#include "platform/ui/Controls.h"
#include "xml/BarNameTable.h"
#include "xml/DockState.h"
#include "xml/UIState.h"

class DockStateGui : public FrameFixture {
protected:
    // Three panels, at the sides given, and their places read back: area per panel (0 floating).
    std::vector<ZRN_BasePane*> MakePanes(const std::vector<int32_t>& sides) {
        // Panel i is fetched by its index right after it is created, which relies on no other
        // panels existing beforehand. The sides index the names, so at most three may be given.
        std::vector<ZRN_BasePane*> panes;
        const wchar_t* names[] = {L"Dialog_Lens", L"Dialog_Log", L"Dialog_Video"};
        for (size_t i = 0; i < sides.size(); ++i) {
            EXPECT_EQ(Layouts()->CreateComponentPanel(names[i], 139, sides[i], true, false, false), ZRN_STATUS_OK);
            panes.push_back(Panels()->GetPanel(i).pane);
        }
        Settle();
        return panes;
    }
    std::vector<int> Areas(const std::vector<ZRN_BasePane*>& panes) {
        std::vector<int> areas;
        // Floating is tested first because a floating dock widget can still have an area recorded
        // in the main window.
        for (ZRN_BasePane* pane : panes) areas.push_back(pane->isFloating() ? 0 : m_frame->dockWidgetArea(pane));
        return areas;
    }
    // The order of the panels in the dock site's list.
    std::vector<std::wstring> SiteList(const wchar_t* site) {
        // Reads the state as last captured or edited, not the window. An empty result means either
        // an empty site or no bar of that name.
        for (const ZRN_DockBarState& bar : Layouts()->GetUIState()->bars) {
            if (bar.name == site) return bar.dockedBars;
        }
        return {};
    }
};

TEST_F(DockStateGui, AppliedPlacesReadBackAsSaved) {
    m_frame->show();
    const std::vector<ZRN_BasePane*> panes = MakePanes(
        {ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, ZRN_MainFrame::ZRN_ID_DOCKBAR_LEFT, ZRN_MainFrame::ZRN_ID_DOCKBAR_FLOAT});
    ASSERT_EQ(Layouts()->CaptureDockState(), ZRN_STATUS_OK);
    // A copy, so the later capture cannot change what it is compared with.
    const std::vector<std::wstring> left = SiteList(L"DockSiteLeft");
    EXPECT_EQ(Areas(panes), (std::vector<int>{Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea, 0}));
    EXPECT_EQ(SiteList(L"DockSiteTop"), (std::vector<std::wstring>{L"StandardToolBar", L"TourPresetToolBar"}));
    const QSize floatingSize = panes[2]->size();

    // Moved elsewhere, the panels go back to their saved places, in their saved order.
    for (ZRN_BasePane* pane : panes) {
        // The floating panel is docked too, so the restore has to move all three.
        pane->setFloating(false);
        m_frame->addDockWidget(Qt::BottomDockWidgetArea, pane);
    }
    Settle();
    ASSERT_EQ(Layouts()->RestoreDockState(), ZRN_STATUS_OK);
    Settle();
    EXPECT_EQ(Areas(panes), (std::vector<int>{Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea, 0}));
    EXPECT_EQ(panes[2]->size(), floatingSize);
    // Capturing again makes the list reflect the restored window; without it the comparison would
    // only see the bars saved earlier.
    ASSERT_EQ(Layouts()->CaptureDockState(), ZRN_STATUS_OK);
    EXPECT_EQ(SiteList(L"DockSiteLeft"), left);
    // Without the count, the loop would pass even if no floating frame had been captured.
    size_t floatingFrames = 0;
    for (const ZRN_DockBarState& bar : Layouts()->GetUIState()->bars) {
        if (bar.name == L"ControlBar_E81F") {
            ++floatingFrames;
            EXPECT_TRUE(bar.floating);
            EXPECT_EQ(bar.dockedBars, (std::vector<std::wstring>{L"__separator__", panes[2]->GetHost()->GetUniqueId(),
                                                                  L"__separator__"}));
        }
    }
    EXPECT_EQ(floatingFrames, 1u);

    // A dock state of more than 128 bars changes nothing and says so.
    auto& bars = Layouts()->GetUIState()->bars;
    // Placed first, this bar asks for all three panels at the bottom, so a restore that applied
    // anything before refusing would show in the areas.
    ZRN_DockBarState moveAll;
    moveAll.name = L"DockSiteBottom";
    for (ZRN_BasePane* pane : panes) moveAll.dockedBars.push_back(pane->GetHost()->GetUniqueId());
    bars.insert(bars.begin(), moveAll);
    bars.resize(129, bars.back());
    EXPECT_EQ(Layouts()->RestoreDockState(), ZRN_STATUS_INVALID_PARAMETER);
    Settle();
    EXPECT_EQ(Areas(panes), (std::vector<int>{Qt::LeftDockWidgetArea, Qt::LeftDockWidgetArea, 0}));
}
