// The Video Outputs panel on a camera's device properties: the cells of each output kind, the
// edits it accepts and how it clamps them, the choices it offers and the FTP upload fields.
#include <QLineEdit>
#include "VideoOutputsSupport.h"

// Each case opens a new panel, compares the texts of one column and then collects the rows that
// can be edited.
TEST_F(VideoOutputsGui, CellsOfEachCodecAndOutputKind) {
    struct Case {
        int32_t codec;  // of encoder 0; 0 for the display column
        // One entry for each row, since the loop indexes it up to ROW_COUNT. An empty entry leaves
        // that row's text unchecked, and row 0 is left out of the comparison.
        std::vector<std::wstring> notApplicable;  // the rows shown as "N/A", by their fixed text
        std::vector<int32_t> editable;
    };
    const std::wstring na = L"N/A";
    const Case cases[] = {
        {Encoder::ZRN_CODEC_MJPEG, {L"1", L"MJPEG", L"", L"", na, na, na, L"", L"", L"", L"None (Default)"}, {0, 1, 2, 3, 7, 8, 9}},
        {Encoder::ZRN_CODEC_MPEG4, {L"1", L"MPEG-4 (Simple Profile)", L"", L"", L"", L"", L"", na, L"", L"", na}, {0, 1, 2, 3, 4, 5, 6, 8, 9}},
        {Encoder::ZRN_CODEC_H264, {L"1", L"", L"", L"", L"", L"", L"", na, L"", L"", L""}, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10}},
        {0, {L"", na, L"", L"720 x 480 (NTSC D1)", na, na, na, na, na, na, na}, {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        // The display case has no codec of its own, so encoder 0 gets H.264 there and the display
        // column is looked up instead.
        Panel* panel = Open(6, c.codec == 0 ? Encoder::ZRN_CODEC_H264 : c.codec);
        ASSERT_NE(nullptr, panel);
        const int32_t column = c.codec == 0 ? Column(panel, Panel::KIND_DISPLAY) : Column(panel, Panel::KIND_ENCODER);
        ASSERT_GT(column, 0);
        const std::vector<std::wstring> texts = ColumnTexts(panel, column);
        std::vector<int32_t> editable;
        for (int32_t row = 0; row < Panel::ROW_COUNT; ++row) {
            if (!c.notApplicable[size_t(row)].empty() && row != 0) {
                EXPECT_EQ(c.notApplicable[size_t(row)], texts[size_t(row)]) << row;
            }
            // A cell type of -1 marks a row that cannot be edited. Rows are gathered in rising
            // order, so the expected lists must be written in that order too.
            if (panel->GetRecords()[size_t(column)].cellTypes[row] != -1) editable.push_back(row);
        }
        EXPECT_EQ(c.editable, editable);
        if (c.codec != 0) {
            EXPECT_EQ(L"Automatic", texts[Panel::ROW_DESTINATION]);
        }
        // The next pass adds a camera with the same address and takes the host's first component,
        // so this pass's panel and camera have to go first.
        m_host->RemoveAllComponents();
        m_model->RemoveCamera(m_camera);
    }
}

// The cases share one panel and run in order, so each starts from what the earlier ones left in
// the cells. The refused "fast" must leave the maximum that 99999 was clamped to.
TEST_F(VideoOutputsGui, EditsAreClampedOrRefused) {
    Panel* panel = Open(6, Encoder::ZRN_CODEC_H264);
    const int32_t h264 = Column(panel, Panel::KIND_ENCODER, 0);
    const int32_t mjpeg = Column(panel, Panel::KIND_ENCODER, 1);
    // The same encoder as the h264 column, so a cell can be compared with the property behind it.
    Encoder* encoder = m_video->GetEncoder(0);
    struct Case {
        int32_t column;
        int32_t row;
        std::wstring text;
        int answer;
        std::wstring shown;  // empty: the output's maximum bit rate
    };
    // A number out of range is accepted with answer 0 and clamped: for IDR 0 becomes 1 and 1000
    // becomes 450, for quality -5 becomes 0 and 150 becomes 100. A text that fits neither a number
    // nor a choice answers 1 and the cell keeps its value.
    const Case cases[] = {
        {h264, Panel::ROW_IDR, L"0", 0, L"1"},
        {h264, Panel::ROW_IDR, L"1000", 0, L"450"},
        {mjpeg, Panel::ROW_QUALITY, L"-5", 0, L"0"},
        {mjpeg, Panel::ROW_QUALITY, L"150", 0, L"100"},
        {h264, Panel::ROW_BIT_RATE, L"99999", 0, L""},
        {h264, Panel::ROW_BIT_RATE, L"fast", 1, L""},
        {h264, Panel::ROW_TRANSMISSION, L"Broadcast", 1, L"Unicast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.answer, Commit(panel, c.column, c.row, c.text));
        EXPECT_EQ(c.shown.empty() ? std::to_wstring(encoder->GetBitRateMax()) : c.shown, panel->GetCellText(c.column, c.row));
    }
    EXPECT_EQ(encoder->GetBitRateMax(), encoder->GetBitRate());

    struct Destination {
        const wchar_t* transmission;
        const wchar_t* address;
        int answer;
    };
    // Both addresses lie in the IPv4 multicast range, yet they get opposite answers. The one
    // starting with 239 is taken for Multicast only; the one starting with 224.0.0, from the block
    // for local network control, is taken for Unicast only.
    const Destination destinations[] = {
        {L"Unicast", L"239.1.1.1", 1}, {L"Multicast", L"239.1.1.1", 0},
        {L"Unicast", L"224.0.0.5", 0}, {L"Multicast", L"224.0.0.5", 1},
    };
    for (const Destination& d : destinations) {
        SCOPED_TRACE(std::wstring(d.transmission) + L" " + d.address);
        // The transmission goes first because the address is judged against it. The empty
        // destination then resets the cell to "Automatic", so a refused address shows as that and
        // not as the address of an earlier pass.
        ASSERT_EQ(0, Commit(panel, h264, Panel::ROW_TRANSMISSION, d.transmission));
        ASSERT_EQ(0, Commit(panel, h264, Panel::ROW_DESTINATION, L""));
        EXPECT_EQ(L"Automatic", panel->GetCellText(h264, Panel::ROW_DESTINATION));
        EXPECT_EQ(d.answer, Commit(panel, h264, Panel::ROW_DESTINATION, d.address));
        EXPECT_EQ(d.answer == 0 ? std::wstring(d.address) : L"Automatic", panel->GetCellText(h264, Panel::ROW_DESTINATION));
    }
}

TEST_F(VideoOutputsGui, ResolutionAndBitRateChoicesFollowTheModelAndMode) {
    struct Case {
        int32_t model;
        const wchar_t* mode;
        const wchar_t* firstResolution;
        bool highRates;
    };
    // The first resolution follows the model alone, the high rates the model and the mode: model 6
    // offers 4000 and 6000 only in Variable mode, model 9 in Constant mode as well.
    const Case cases[] = {
        {9, L"Constant", L"1920 x 1080 (1080P HD)", true},
        {6, L"Constant", L"720 x 480 (NTSC D1)", false},
        {6, L"Variable", L"720 x 480 (NTSC D1)", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        Panel* panel = Open(c.model, Encoder::ZRN_CODEC_H264);
        const int32_t column = Column(panel, Panel::KIND_ENCODER);
        ASSERT_EQ(0, Commit(panel, column, Panel::ROW_BIT_RATE_MODE, c.mode));
        EXPECT_EQ(c.firstResolution, ChoiceTexts(panel, column, Panel::ROW_RESOLUTION).front());
        ASSERT_EQ(0, Commit(panel, column, Panel::ROW_BIT_RATE, L"2500"));
        std::vector<std::wstring> rates = {L"100", L"200", L"350", L"500", L"750", L"1000", L"1500", L"2000", L"2500", L"3000"};
        // The lists are compared whole and in order: ten rates ending at 3000, or twelve ending at
        // 6000.
        if (c.highRates) rates.insert(rates.end(), {L"4000", L"6000"});
        EXPECT_EQ(rates, ChoiceTexts(panel, column, Panel::ROW_BIT_RATE));
        m_host->RemoveAllComponents();
        m_model->RemoveCamera(m_camera);
    }
}

TEST_F(VideoOutputsGui, FtpServerPortSurvivesReloadingUnlessItIsTheDefault) {
    Panel* panel = Open(6, Encoder::ZRN_CODEC_H264);
    // A text unlikely to occur elsewhere, so that finding it in a log line means the password was
    // written there.
    const std::wstring password = L"Pw-only-in-the-url";
    struct Case {
        const wchar_t* server;
        const wchar_t* shown;
    };
    // Port 21 is FTP's default and is dropped from the server shown after the reload; 2121 has to
    // stay.
    for (const Case& c : {Case{L"10.0.0.2:2121", L"10.0.0.2:2121"}, Case{L"10.0.0.2:21", L"10.0.0.2"}}) {
        SCOPED_TRACE(c.server);
        // In Qt, setText raises textChanged but not textEdited, so the panel has to pick these
        // values up without relying on the latter.
        panel->GetDlgItemAs<QLineEdit>(Panel::IDC_FTP_USER)->setText(QStringLiteral("uploader"));
        panel->GetDlgItemAs<QLineEdit>(Panel::IDC_FTP_PASSWORD)->setText(QString::fromStdWString(password));
        panel->GetDlgItemAs<QLineEdit>(Panel::IDC_FTP_FOLDER)->setText(QStringLiteral("/shots"));
        panel->GetDlgItemAs<QLineEdit>(Panel::IDC_FTP_FILE)->setText(QStringLiteral("cam.jpg"));
        panel->GetDlgItemAs<QLineEdit>(Panel::IDC_FTP_PERIOD)->setText(QStringLiteral("5"));
        panel->GetDlgItemAs<QLineEdit>(Panel::IDC_FTP_SERVER)->setText(QString::fromStdWString(c.server));
        // Loading from the camera fills the fields again, so the checks below cover what was
        // stored and not just what was typed.
        panel->LoadOutputs(m_camera);
        EXPECT_EQ(c.shown, panel->GetDlgItemText(Panel::IDC_FTP_SERVER));
        EXPECT_EQ(L"uploader", panel->GetDlgItemText(Panel::IDC_FTP_USER));
        EXPECT_EQ(password, panel->GetDlgItemText(Panel::IDC_FTP_PASSWORD));
        EXPECT_EQ(L"/shots", panel->GetDlgItemText(Panel::IDC_FTP_FOLDER));
        EXPECT_EQ(L"cam.jpg", panel->GetDlgItemText(Panel::IDC_FTP_FILE));
        EXPECT_EQ(L"5", panel->GetDlgItemText(Panel::IDC_FTP_PERIOD));
    }
    EXPECT_EQ(QLineEdit::Password, panel->GetDlgItemAs<QLineEdit>(Panel::IDC_FTP_PASSWORD)->echoMode());
    // Runs after both passes, so it covers the log lines of storing and reloading either server.
    for (const std::wstring& line : m_log.Texts()) EXPECT_EQ(std::wstring::npos, line.find(password)) << "a log line carries the password";
}

// The FTP fields that share a row keep their order and their gaps, inside the panel, whatever
// width the panel is given: the time-of-day row's From picker never runs into Until.
TEST_F(VideoOutputsGui, FtpRowsKeepTheirFieldsApartAtEveryWidth) {
    Panel* panel = Open(6, Encoder::ZRN_CODEC_H264);
    ASSERT_NE(nullptr, panel);
    // Each inner list is one row from left to right. The checks compare a field with the one
    // before it, so the order within a list matters.
    const std::vector<std::vector<int32_t>> rows = {
        {1275, Panel::IDC_FTP_SERVER},
        {1276, Panel::IDC_FTP_FOLDER},
        {1283, Panel::IDC_FTP_FILE},
        {1277, Panel::IDC_FTP_USER},
        {1278, Panel::IDC_FTP_PASSWORD},
        {1279, 1280, Panel::IDC_FTP_PERIOD, Panel::IDC_FTP_UNIT},
        {Panel::IDC_FTP_TIME_OF_DAY, 1281, Panel::IDC_FTP_START, 1282, Panel::IDC_FTP_END},
    };
    for (const int width : {400, 600, 900, 1300, 1900}) {
        SCOPED_TRACE(width);
        m_frame.resize(width, 700);
        // The frame's new size reaches the panel through later events. A panel still at its
        // earlier, larger width can meet this condition as well, so the Pump that follows lets the
        // remaining layout events run.
        ASSERT_TRUE(WaitFor([&] { return m_frame.width() == width && panel->width() > width / 2; }, 5000));
        Pump(20);
        for (const std::vector<int32_t>& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) {
                QWidget* field = panel->GetDlgItem(row[i]);
                ASSERT_NE(nullptr, field) << row[i];
                const QRect place = field->geometry();
                EXPECT_GT(place.width(), 0) << row[i];
                // geometry() is in the parent's coordinates, so this check relies on the fields
                // being direct children of the panel.
                EXPECT_LE(place.right(), panel->width()) << row[i] << " runs out of the panel";
                if (i == 0) continue;
                const QRect before = panel->GetDlgItem(row[i - 1])->geometry();
                // QRect::right() is the last column inside the field, left + width - 1. A field on
                // columns 0 to 99 followed by one starting at 100 passes, as 99 < 100.
                EXPECT_LT(before.right(), place.left()) << row[i - 1] << " covers " << row[i];
                // Labels and fields may differ in height, so their centres need not match: beside
                // a field 24 high, a difference of 23 passes and 24 fails.
                EXPECT_LT(std::abs(before.center().y() - place.center().y()), place.height()) << row[i] << " left its row";
            }
        }
    }
}
