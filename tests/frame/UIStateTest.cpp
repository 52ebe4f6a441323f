/*
 * Checks the dock-state record ZRN_UIState in each direction: from XML, to XML, onto a frame's
 * dock state with Apply, and back from a dock state with Capture. ReadDockState and WriteDockState
 * handle the XML side through a complete document in memory. FakeFrame supplies the window's size
 * and bar kinds, and a ZRN_BarNameTable pairs bar ids with names. The record refers to docked bars
 * by name while the dock state uses numeric ids, with 0 standing for the name __separator__.
 */
#include <gtest/gtest.h>
#include <map>
#include <string>
#include "core/BufferRam.h"
#include "support/LogCapture.h"
#include "xml/BarNameTable.h"
#include "xml/DockStateFrame.h"
#include "xml/UIState.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// A dock-state element read from text; the status of the read.
ZRN_Status ReadDockState(const std::string& body, ZRN_UIState& state) {
    // An empty document is written first, so the header and root come from the writer itself and
    // only the element under test is put in by hand, just before the closing root tag.
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.Begin(&buffer, 0);
    writer.End();
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    std::string text(reinterpret_cast<const char*>(buffer.GetData()), size);
    const size_t close = text.rfind("</zov>");
    text = text.substr(0, close) + "<dockstate>" + body + "</dockstate>\r\n" + text.substr(close);
    ZRN_BufferRam document;
    uint32_t length = static_cast<uint32_t>(text.size());
    document.Write(text.data(), length);
    document.RewindRead();
    ZRN_XmlReader reader;
    ZRN_Status st = reader.Begin(&document, ZRN_XmlReader::ZRN_FORMAT_NONE);
    if (st != ZRN_STATUS_OK) return st;
    ZRN_XmlElement start;
    // ReadXml starts inside the dock-state element, so its start element has to be consumed here
    // first.
    st = reader.ReadElement(start);
    if (st != ZRN_STATUS_OK) return st;
    return state.ReadXml(reader);
}

// Returns the element with both of its tags, cut out of the whole document. The 12 is the length
// of the closing tag, since find gives the position where that tag begins.
std::string WriteDockState(ZRN_UIState& state) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.Begin(&buffer, 0);
    state.WriteXml(writer);
    writer.End();
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    const std::string text(reinterpret_cast<const char*>(buffer.GetData()), size);
    const size_t at = text.find("<dockstate>");
    return text.substr(at, text.find("</dockstate>") + 12 - at);
}

// A frame of a given size with the bars given by id.
class FakeFrame : public ZRN_DockStateFrame {
public:
    void GetFrameSize(int32_t& width, int32_t& height) const override {
        width = m_width;
        height = m_height;
    }
    ZRN_eBarKind GetBarKind(uint32_t id) const override {
        auto it = m_bars.find(id);
        return it == m_bars.end() ? ZRN_BAR_NONE : it->second;
    }
    int32_t m_width = 800;
    int32_t m_height = 600;
    std::map<uint32_t, ZRN_eBarKind> m_bars;
};

}  // namespace

TEST(UIState, ElementsReadWithTheirDefaults) {
    struct Case {
        const char* body;
        ZRN_DockBarState expected;
    };
    ZRN_DockBarState defaults;
    ZRN_DockBarState named = defaults;
    named.name = L"{A}";
    ZRN_DockBarState sizes = named;
    sizes.docking = true;
    sizes.sizeHorz = {120, 80};
    sizes.sizeVert = {90, 300};
    sizes.sizeFloat = {200, 150};
    ZRN_DockBarState docked = named;
    docked.docking = true;
    docked.visible = false;
    // The name DockSiteLeft in the XML becomes this id during the read, although ReadDockState is
    // given no name table.
    docked.mruDockId = 59420;
    docked.dockPosition = {1, 2, 30, 40};
    docked.floatPosition = {-5, 7};
    docked.mruWidth = 100;
    docked.position = {3, 4};
    ZRN_DockBarState site = defaults;
    site.name = L"DockSiteTop";
    site.dockedBars = {L"StandardToolBar", L"TourPresetToolBar", L"__separator__", L"{A}"};
    // Besides the plain defaults, the cases cover an unknown element with a child, which is
    // skipped, the spelling "sizeohorz", which is accepted on reading, elements in an unusual
    // order with the name last, and repeated dockedbar elements, which keep their document order.
    const Case cases[] = {
        {"<dockbar></dockbar>", defaults},
        {"<dockbar><uniqueid>{A}</uniqueid><unknown><x/></unknown></dockbar>", named},
        {"<dockbar><uniqueid>{A}</uniqueid><docking>true</docking><sizeohorz>120,80</sizeohorz><sizevert>90,300</sizevert>"
         "<sizefloat>200,150</sizefloat></dockbar>",
         sizes},
        {"<dockbar><position>3,4</position><mruwidth>100</mruwidth><floatposition>-5,7</floatposition>"
         "<dockposition>1,2,30,40</dockposition><mrudockid>DockSiteLeft</mrudockid><docking>true</docking>"
         "<visible>false</visible><uniqueid>{A}</uniqueid></dockbar>",
         docked},
        {"<dockbar><uniqueid>DockSiteTop</uniqueid><dockedbar>StandardToolBar</dockedbar>"
         "<dockedbar>TourPresetToolBar</dockedbar><dockedbar>__separator__</dockedbar><dockedbar>{A}</dockedbar>"
         "</dockbar>",
         site},
    };
    for (const Case& c : cases) {
        ZRN_UIState state;
        ASSERT_EQ(ReadDockState(std::string("<screensize>1920,1080</screensize><appsize>800,600</appsize>") + c.body,
                                state),
                  ZRN_STATUS_OK)
            << c.body;
        ASSERT_EQ(state.bars.size(), 1u) << c.body;
        EXPECT_EQ(state.bars[0], c.expected) << c.body;
        EXPECT_EQ(state.screenSize, (ZRN_ControlBarInfo::Point{1920, 1080}));
        // Written again and read back, the record is the same; "sizehorz" is the name written.
        ZRN_UIState again;
        const std::string written = WriteDockState(state);
        // The opening tag has 11 characters and the closing tag 12, so skipping 11 and taking 23
        // fewer than the full length leaves the bare body. ReadDockState puts the tags back
        // itself.
        ASSERT_EQ(ReadDockState(written.substr(11, written.size() - 23), again), ZRN_STATUS_OK) << written;
        EXPECT_EQ(again.bars, state.bars) << written;
        EXPECT_EQ(written.find("sizeohorz"), std::string::npos);
    }
}

TEST(UIState, MalformedValuesFailAndLeaveTheRecordEmpty) {
    const char* bodies[] = {
        "<dockbar><sizehorz>12</sizehorz></dockbar>",
        "<dockbar><dockposition>1,2,3</dockposition></dockbar>",
        "<dockbar><mrudockid>Somewhere</mrudockid></dockbar>",
        "<screensize>wide</screensize>",
        "<dockbar><dockbar></dockbar></dockbar>",
    };
    for (const char* body : bodies) {
        LogCapture log;
        ZRN_UIState state;
        // A valid size and a valid bar come before the bad element, so the empty list below shows
        // that a failed read also discards bars that were well formed.
        EXPECT_NE(ReadDockState(std::string("<appsize>1,2</appsize><dockbar></dockbar>") + body, state), ZRN_STATUS_OK)
            << body;
        EXPECT_TRUE(state.bars.empty()) << body;
    }
}

TEST(UIState, ApplyDropsBarsThatNoLongerExistAndFitsSizesToTheFrame) {
    ZRN_BarNameTable names;
    names.Add(59419, L"DockSiteTop");
    names.Add(59392, L"StandardToolBar");
    // {GONE} is in neither the table nor the frame, so it has to vanish both as a record and from
    // the site's list of docked bars.
    names.Add(59456, L"{KEPT}");
    FakeFrame frame;
    frame.m_bars = {{59419, ZRN_DockStateFrame::ZRN_BAR_DOCK},
                    {59392, ZRN_DockStateFrame::ZRN_BAR_OTHER},
                    {59456, ZRN_DockStateFrame::ZRN_BAR_PANE}};
    ZRN_UIState record;
    record.appSize = {1600, 1200};
    ZRN_DockBarState site;
    site.name = L"DockSiteTop";
    site.dockedBars = {L"StandardToolBar", L"__separator__", L"{GONE}", L"{KEPT}"};
    ZRN_DockBarState kept;
    kept.name = L"{KEPT}";
    kept.docking = true;
    kept.sizeHorz = {1000, 300};   // wider than the frame: scaled by 800/1600 and 600/1200
    kept.sizeVert = {200, 100};    // fits: left alone
    kept.sizeFloat = {1600, 100};  // wider than the screen area once scaled
    ZRN_DockBarState gone;
    gone.name = L"{GONE}";
    record.bars = {site, kept, gone};

    ZRN_DockState applied;
    applied.clipRect = {0, 0, 700, 500};
    ASSERT_EQ(record.Apply(applied, frame, names), ZRN_STATUS_OK);
    ASSERT_EQ(applied.bars.size(), 2u);
    // Four names become three ids: 59392, then 0 for the separator, then 59456. The dropped {GONE}
    // leaves no placeholder behind.
    EXPECT_EQ(applied.bars[0].barIds, (std::vector<uint32_t>{59392, 0, 59456}));
    EXPECT_EQ(applied.bars[1].id, 59456u);
    EXPECT_EQ(applied.bars[1].sizeHorz, (ZRN_ControlBarInfo::Point{500, 150}));
    EXPECT_EQ(applied.bars[1].sizeVert, (ZRN_ControlBarInfo::Point{200, 100}));
    // Scaling gives 1600 * 800 / 1600 = 800 and 100 * 600 / 1200 = 50; the width is then cut to
    // the 700 of clipRect.
    EXPECT_EQ(applied.bars[1].sizeFloat, (ZRN_ControlBarInfo::Point{700, 50}));

    // More than 128 bars: nothing applied, a failure and a log line.
    record.bars.resize(129, kept);
    ZRN_DockState untouched;
    // One bar is present beforehand, so a list cleared or refilled on the failure path would be
    // noticed.
    untouched.bars.resize(1);
    LogCapture log;
    EXPECT_EQ(record.Apply(untouched, frame, names), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(untouched.bars.size(), 1u);
    EXPECT_GE(log.Count(L"129 docking bars"), 1u);
}

TEST(UIState, CaptureNamesBarsAndSkipsEmptyFloatingFrames) {
    ZRN_BarNameTable names;
    names.Add(59419, L"DockSiteTop");
    names.Add(59392, L"StandardToolBar");
    names.Add(59394, L"TourPresetToolBar");
    names.Add(59457, L"{PANE}");
    // An id takes one name only. The second is refused and 59457 stays {PANE}, as the docked names
    // checked below show.
    EXPECT_EQ(names.Add(59457, L"{OTHER}"), ZRN_STATUS_INVALID_CALL);
    // No bars are registered here; what the capture shows of this frame is its default size, which
    // ends up in appSize.
    FakeFrame frame;
    ZRN_DockState state;
    ZRN_ControlBarInfo top;
    top.id = 59419;
    top.dockBar = true;
    // Only the low 16 bits of the last entry count as the id: 59460 is 0xE844. It has no name in
    // the table, so it is recorded as "ControlBar_" plus the hex id.
    top.barIds = {59392, 59394, 0, 0x10000 | 59460};
    ZRN_ControlBarInfo floatingFrame;
    floatingFrame.id = 0xE81F;
    floatingFrame.dockBar = true;
    floatingFrame.floating = true;
    floatingFrame.barIds = {0, 59457, 0};
    ZRN_ControlBarInfo emptyFrame = floatingFrame;
    // A list of nothing but separators holds no bar, so this frame gets no record and four bars
    // become three.
    emptyFrame.barIds = {0};
    ZRN_ControlBarInfo pane;
    pane.id = 59457;
    pane.pane = true;
    pane.floating = true;
    pane.mruDockPos = {0, 0, -5, -5};
    pane.mruFloatPos = {INT32_MIN, -7};
    pane.sizeFloat = {300, 200};
    state.bars = {top, floatingFrame, emptyFrame, pane};
    ZRN_UIState record;
    ASSERT_EQ(record.Capture(state, frame, names), ZRN_STATUS_OK);
    ASSERT_EQ(record.bars.size(), 3u);
    EXPECT_EQ(record.bars[0].dockedBars, (std::vector<std::wstring>{L"StandardToolBar", L"TourPresetToolBar",
                                                                     L"__separator__", L"ControlBar_E844"}));
    EXPECT_EQ(record.bars[1].name, L"ControlBar_E81F");
    EXPECT_EQ(record.bars[1].dockedBars, (std::vector<std::wstring>{L"__separator__", L"{PANE}", L"__separator__"}));
    // The negative right and bottom edges, -5 each, are raised to 0.
    EXPECT_EQ(record.bars[2].dockPosition, (ZRN_ControlBarInfo::Rect{0, 0, 0, 0}));
    // INT32_MIN in x is kept as it is, while the -7 in y is raised to -1.
    EXPECT_EQ(record.bars[2].floatPosition, (ZRN_ControlBarInfo::Point{INT32_MIN, -1}));
    EXPECT_EQ(record.appSize, (ZRN_ControlBarInfo::Point{800, 600}));
    // The floating frame's record is written under its "ControlBar_" name and read back.
    const std::string written = WriteDockState(record);
    EXPECT_NE(written.find("<uniqueid>ControlBar_E81F</uniqueid>"), std::string::npos);
    // None of the three records writes a float position, not even the pane's, whose x is
    // INT32_MIN.
    EXPECT_EQ(written.find("floatposition"), std::string::npos);
}

TEST(UIState, ANameThatCouldNotBeWrittenBackFailsTheRead) {
    // A bar name with a control character would make the next save of the layout fail.
    for (const char* element : {"uniqueid", "dockedbar"}) {
        ZRN_UIState state;
        LogCapture log;
        // The hex escape ends before the "l", which is no hex digit, so the name holds exactly one
        // control character, of value 1.
        const std::string bar = std::string("<dockbar><") + element + ">Contro\x01lBar_E840</" + element + "></dockbar>";
        EXPECT_EQ(ReadDockState(bar, state), ZRN_STATUS_FILE_INVALID_FORMAT) << element;
        EXPECT_TRUE(state.bars.empty());
        // One log line is expected for each failed read, and it has to name the element that was
        // refused.
        EXPECT_EQ(log.Count(std::wstring(L"UIState - invalid value of element '") + (element[0] == 'u' ? L"uniqueid" : L"dockedbar")), 1u);
    }
}
