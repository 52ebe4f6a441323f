// The "Configure Display" dialog: grid texts, typed URLs, cells kept across grid changes, the
// keyboard walk, the cells' texts and tooltips and the remembered position.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolTip>
#include <iterator>
#include <set>
#include <string>
#include "core/BufferRam.h"
#include "core/TextUtf.h"
#include "display/ConfigDisplay.h"
#include "display/ConfigureVideoDisplayDialog.h"
#include "display/VistaneDoc.h"
#include "display/SettingsVistane.h"
#include "geometry/GeometryWnd.h"
#include "platform/rtsp/RTSPURL.h"
#include "support/ActiveWindow.h"
#include "vistane/VistaneTestSupport.h"
#include "widgets/ListCtrlEdit.h"

namespace {
using Dialog = Geometry::CGeometryWnd<ZRN_ConfigureVideoDisplayDialog>;

ConfigureDisplayData Data(int32_t columns, int32_t rows, std::vector<std::wstring> urls) {
    ConfigureDisplayData data;
    data.columns = columns;
    data.rows = rows;
    data.urls = std::move(urls);
    return data;
}

// Where a key goes: the open cell editor, else the list.
QWidget* KeyTarget(ZRN_ListCtrlEdit* list) {
    QLineEdit* editor = list->GetTextEditor();
    return editor && editor->isVisible() ? static_cast<QWidget*>(editor) : list;
}

// A dialog made and shown without its modal loop.
struct Shown {
    explicit Shown(const ConfigureDisplayData& data) {
        dialog.SetData(data);
        EXPECT_EQ(res.loaded, ZRN_STATUS_OK);
        EXPECT_EQ(dialog.Create(), ZRN_STATUS_OK);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }
    VistaneResources res;
    Dialog dialog;
};

struct GridCase {
    const wchar_t* text;
    bool taken;
};
const GridCase kGrids[] = {{L"5x4", false}, {L"3X2", false}, {L"4x4", true}, {L"0x2", false},
                           {L"2", false},   {L"3x1", true},  {L" 2x 3", true}};

TEST(ConfigureDialogGui, GridTextsAreTakenOrBeepAndKeepTheGrid) {
    for (const GridCase& c : kGrids) {
        Shown s(Data(2, 2, {}));
        const int32_t beeps = s.dialog.GetBeepCount();
        s.dialog.GetGridCombo()->setEditText(QString::fromWCharArray(c.text));
        const std::wstring text = c.text;
        if (c.taken) {
            EXPECT_EQ(s.dialog.GetBeepCount(), beeps) << text;
            EXPECT_EQ(s.dialog.GetList()->rowCount(), s.dialog.GetRows()) << text;
            EXPECT_EQ(s.dialog.GetList()->columnCount(), s.dialog.GetColumns() + 1) << text;
            EXPECT_NE(s.dialog.GetColumns() * 10 + s.dialog.GetRows(), 22) << text;
        } else {
            EXPECT_GT(s.dialog.GetBeepCount(), beeps) << text;
            EXPECT_EQ(s.dialog.GetColumns(), 2) << text;
            EXPECT_EQ(s.dialog.GetRows(), 2) << text;
        }
    }
}

struct UrlCase {
    const wchar_t* typed;
    const wchar_t* stored;
};
const UrlCase kUrls[] = {
    {L"192.168.0.9", L"rtsp://192.168.0.9:8554/cvVideo"},
    {L"rtsp://10.1.2.3:554/live", L"rtsp://10.1.2.3:554/live"},
    {L"RTSP://10.1.2.3/live", L"RTSP://10.1.2.3/live"},
    {L"/srv/video/clip.mp4", L"/srv/video/clip.mp4"},
    {L"file:///srv/video/clip.mp4", L"file:///srv/video/clip.mp4"},
    {L"", L""},
    // The white space around a text goes, as a display file's reader takes it off.
    {L"  rtsp://127.0.0.1:8554/h264  ", L"rtsp://127.0.0.1:8554/h264"},
    {L"\trtsp://viewer:pa/ss@127.0.0.1/h264\r\n", L"rtsp://viewer:pa/ss@127.0.0.1/h264"},
    {L" 192.168.0.9 ", L"rtsp://192.168.0.9:8554/cvVideo"},
    {L" /srv/video/clip.mp4\t", L"/srv/video/clip.mp4"},
    {L" \t ", L""},
};

TEST(ConfigureDialogGui, TypedTextsBecomeTheStoredUrl) {
    for (const UrlCase& c : kUrls) {
        Shown s(Data(1, 1, {}));
        ZRN_ListCtrlEdit* list = s.dialog.GetList();
        ASSERT_EQ(list->BeginEdit(1, 0, nullptr), ZRN_STATUS_OK);
        list->GetTextEditor()->setText(QString::fromWCharArray(c.typed));
        ASSERT_EQ(list->CommitEdit(false), ZRN_STATUS_OK);
        std::wstring url;
        EXPECT_EQ(s.dialog.GetCellUrl(0, 0, url), ZRN_STATUS_OK);
        EXPECT_EQ(url, c.stored) << c.typed;
    }
}

TEST(ConfigureDialogGui, PasswordsShowAsDotsInTheCellAndItsEditor) {
    Shown s(Data(1, 1, {L"rtsp://admin:secret@10.0.0.5/live"}));
    EXPECT_EQ(s.dialog.GetList()->GetCellText(1, 0), L"rtsp://admin:\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF@10.0.0.5/live");
    ASSERT_EQ(s.dialog.GetList()->BeginEdit(1, 0, nullptr), ZRN_STATUS_OK);
    QTest::mouseClick(s.dialog.GetList()->viewport(), Qt::LeftButton, {},
                      s.dialog.GetList()->visualRect(s.dialog.GetList()->model()->index(0, 1)).center());
    ASSERT_NE(s.dialog.GetList()->GetTextEditor(), nullptr);
    EXPECT_EQ(s.dialog.GetList()->GetTextEditor()->text().toStdWString(),
              L"rtsp://admin:\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF@10.0.0.5/live");
}

// The URL that a display file gives for a cell, written with the text as the cell's URL and read
// again (as the program saves a display and opens it).
std::wstring AsReadFromAFile(const std::wstring& text) {
    CVistaneDoc writer;
    writer.GetView().elements.clear();
    ConfigDisplay::SetElementUrl(0, 0, writer.GetView(), text);
    ZRN_BufferRam file;
    EXPECT_EQ(writer.WriteDisplayDocument(file), ZRN_STATUS_OK);
    CVistaneDoc reader;
    EXPECT_EQ(reader.ReadDisplayDocument(file), ZRN_STATUS_OK);
    std::wstring url;
    bool tcp = false;
    ConfigDisplay::GetElementUrl(0, 0, reader.GetView(), url, tcp);
    return url;
}

// A URL typed with white space around it is kept as the display file's reader reads the same text,
// so that the cell plays now as it plays after the display is saved and opened again.
TEST(ConfigureDialogGui, ATypedUrlIsTakenAsTheDisplayFileGivesIt) {
    for (const wchar_t* typed : {L"  rtsp://127.0.0.1:8554/h264  ", L"\trtsp://viewer:pa/ss@127.0.0.1/h264\r\n",
                                 L" /srv/video/clip.mp4\n", L"rtsp://127.0.0.1:8554/h264"}) {
        SCOPED_TRACE(ZRN_WideToUtf8(typed));
        Shown s(Data(1, 1, {}));
        ZRN_ListCtrlEdit* list = s.dialog.GetList();
        ASSERT_TRUE(MakeActiveWindow(&s.dialog));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
        ASSERT_NE(list->GetTextEditor(), nullptr);
        list->GetTextEditor()->setText(QString::fromWCharArray(typed));
        // Enter ends the edit of the only cell; then OK.
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
        auto* ok = s.dialog.GetDlgItemAs<QPushButton>(ZRN_Dialog::ZRN_IDOK);
        ASSERT_NE(ok, nullptr);
        ok->click();
        EXPECT_FALSE(s.dialog.isVisible());
        EXPECT_EQ(s.dialog.result(), ZRN_Dialog::ZRN_IDOK);
        ConfigureDisplayData data;
        s.dialog.GetData(data);
        ASSERT_FALSE(data.urls.empty());
        const std::wstring fromFile = AsReadFromAFile(typed);
        EXPECT_EQ(data.urls[0], fromFile);
        EXPECT_EQ(AsReadFromAFile(data.urls[0]), fromFile);
        EXPECT_EQ(list->GetCellText(1, 0), ZRN_ConfigureVideoDisplayDialog::MaskPassword(fromFile));
    }
}

// Every password is shown as circles, one for each character as typed, whatever it holds and
// wherever the URL has an '@': read as the streaming client reads the URL. A path or a URL without
// a password is shown as it is.
TEST(ConfigureDialogGui, EveryPasswordShowsAsCirclesInTheCellAndItsTooltip) {
    const struct {
        const wchar_t* url;
        const wchar_t* shown;  // '*' for each circle
    } cases[] = {
        {L"rtsp://viewer:pa/ss@127.0.0.1:8554/h264", L"rtsp://viewer:*****@127.0.0.1:8554/h264"},
        {L"rtsp://admin:Se?cret@127.0.0.1/live", L"rtsp://admin:*******@127.0.0.1/live"},
        {L"rtsp://admin:Se#cret@127.0.0.1/live", L"rtsp://admin:*******@127.0.0.1/live"},
        {L"rtsp://admin:Se%2Fcr%40t@127.0.0.1/live", L"rtsp://admin:***********@127.0.0.1/live"},
        {L"rtsp://alice:a:b@c%d@127.0.0.1:8554/p", L"rtsp://alice:*******@127.0.0.1:8554/p"},
        {L"rtsp://admin:/?#@10.0.0.5", L"rtsp://admin:***@10.0.0.5"},
        {L"rtsp://admin:a/b/c@d@10.0.0.5:99/x/y", L"rtsp://admin:*******@10.0.0.5:99/x/y"},
        {L"rtsp://admin:p\u00E4ssw\u00F6rt@10.0.0.5/x", L"rtsp://admin:********@10.0.0.5/x"},
        {L"RTSP://viewer:pa/ss@127.0.0.1/x", L"RTSP://viewer:*****@127.0.0.1/x"},
        {L"rtsp://viewer:secret@127.0.0.1:8554/live@127.0.0.2:8555",
         L"rtsp://viewer:******@127.0.0.1:8554/live@127.0.0.2:8555"},
        // An empty port is the default one, with an '@' in the path too.
        {L"rtsp://admin:secret@10.0.0.5:/live@10.0.0.9", L"rtsp://admin:******@10.0.0.5:/live@10.0.0.9"},
        {L"rtsp://viewer:pa/ss@127.0.0.1:/h264", L"rtsp://viewer:*****@127.0.0.1:/h264"},
        // A URL whose server cannot be told: all that could be a password.
        {L"rtsp://viewer:pa/ss@127.0.0.1:8554/live@main", L"rtsp://viewer:*************************@main"},
        {L"rtsp://10.0.0.5:/live@10.0.0.9", L"rtsp://10.0.0.5:*****@10.0.0.9"},
        {L"rtsp://viewer:p ss@127.0.0.1/h264", L"rtsp://viewer:****@127.0.0.1/h264"},
        {L"rtsp:viewer:secret@127.0.0.1/x", L"rtsp:*************@127.0.0.1/x"},
        {L"http://viewer:pa/ss@127.0.0.1/x", L"http://viewer:*****@127.0.0.1/x"},
        {L"file://operator:hun/ter2@archive/clip.mp4", L"file://operator:********@archive/clip.mp4"},
        // No password.
        {L"rtsp://camera:8554/live@main", L"rtsp://camera:8554/live@main"},
        {L"rtsp://viewer@127.0.0.1/h264", L"rtsp://viewer@127.0.0.1/h264"},
        {L"rtsp://viewer@127.0.0.1:/live@127.0.0.2:8555", L"rtsp://viewer@127.0.0.1:/live@127.0.0.2:8555"},
        {L"rtsp://10.0.0.5:8554/cvVideo", L"rtsp://10.0.0.5:8554/cvVideo"},
        {L"/srv/video/a:b@c.mp4", L"/srv/video/a:b@c.mp4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ZRN_WideToUtf8(c.url));
        std::wstring shown = c.shown;
        for (wchar_t& ch : shown)
            if (ch == L'*') ch = L'\u25CF';
        EXPECT_EQ(ZRN_ConfigureVideoDisplayDialog::MaskPassword(c.url), shown);
        Shown s(Data(1, 1, {c.url}));
        ZRN_ListCtrlEdit* list = s.dialog.GetList();
        EXPECT_EQ(list->GetCellText(1, 0), shown);
        QTableWidgetItem* cell = list->item(0, 1);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->toolTip().toStdWString(), shown);
        // The cell's editor shows it as the cell does, and committed as it is the URL stays.
        ASSERT_EQ(list->BeginEdit(1, 0, nullptr), ZRN_STATUS_OK);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
        ASSERT_NE(list->GetTextEditor(), nullptr);
        EXPECT_EQ(list->GetTextEditor()->text().toStdWString(), shown);
        ASSERT_EQ(list->CommitEdit(false), ZRN_STATUS_OK);
        std::wstring url;
        EXPECT_EQ(s.dialog.GetCellUrl(0, 0, url), ZRN_STATUS_OK);
        EXPECT_EQ(url, c.url);
    }
}

// A cell's editor shows its URL's password as circles, whatever it holds, the editor that Enter
// opens on the next cell too. Committed with the circles as they were, the URL keeps its password
// as written (the other edits taken); a password typed over the circles is the new one.
TEST(ConfigureDialogGui, TheEditorShowsThePasswordAsCirclesAndKeepsItWhereTheyStay) {
    const struct {
        const wchar_t* url;     // ends in "h264"
        const wchar_t* secret;  // the password as written, empty for none
    } cases[] = {
        {L"rtsp://viewer:pa/ss@127.0.0.1:8554/h264", L"pa/ss"},
        {L"rtsp://viewer:pa/ss@127.0.0.1/h264", L"pa/ss"},
        {L"rtsp://admin:Se?cret@127.0.0.1/h264", L"Se?cret"},
        {L"rtsp://admin:Se#cret@127.0.0.1:8554/h264", L"Se#cret"},
        {L"rtsp://admin:a/b@c@127.0.0.1:8554/h264", L"a/b@c"},
        {L"rtsp://alice:a:b@c%d@127.0.0.1:8554/h264", L"a:b@c%d"},
        {L"rtsp://admin:a@b:c@127.0.0.1:/live@127.0.0.2/h264", L"a@b:c"},
        {L"rtsp://admin:Se%2Fcr%40t%3A%25%3F%23@127.0.0.1/h264", L"Se%2Fcr%40t%3A%25%3F%23"},
        {L"rtsp://viewer:secret@127.0.0.1:8554/h264", L"secret"},
        {L"rtsp://viewer@127.0.0.1:8554/h264", L""},
        {L"rtsp://127.0.0.1:8554/h264", L""},
    };
    const std::wstring next = L"rtsp://v1:pa/ss@127.0.0.1:8554/h264";
    for (const auto& c : cases) {
        const std::wstring url = c.url, secret = c.secret;
        SCOPED_TRACE(ZRN_WideToUtf8(url));
        const std::wstring decoded = ZRN_Utf8ToWide(RTSPURL::percentDecode(ZRN_WideToUtf8(secret)));
        Shown s(Data(2, 1, {url, next}));
        ASSERT_TRUE(MakeActiveWindow(&s.dialog));
        ZRN_ListCtrlEdit* list = s.dialog.GetList();
        const QPoint first = list->visualRect(list->model()->index(0, 1)).center();
        auto editorText = [&] {
            QLineEdit* editor = list->GetTextEditor();
            return editor && editor->isVisible() ? editor->text().toStdWString() : std::wstring(L"(no editor)");
        };
        auto stored = [&](int32_t column) {
            std::wstring text;
            EXPECT_EQ(s.dialog.GetCellUrl(column, 0, text), ZRN_STATUS_OK);
            return text;
        };

        // Opened and committed as it is: the URL byte for byte; the next cell's editor, which
        // Enter opens, shows its password as circles too.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        EXPECT_EQ(editorText(), ZRN_ConfigureVideoDisplayDialog::MaskPassword(url));
        if (!secret.empty()) {
            EXPECT_EQ(editorText().find(secret), std::wstring::npos);
            EXPECT_EQ(editorText().find(decoded), std::wstring::npos);
        }
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
        EXPECT_EQ(stored(0), url);
        ASSERT_EQ(list->GetEditedColumn(), 2);
        EXPECT_EQ(editorText(), L"rtsp://v1:\u25CF\u25CF\u25CF\u25CF\u25CF@127.0.0.1:8554/h264");
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Escape);
        EXPECT_EQ(stored(1), next);

        // The path edited: the password as written stays.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        ASSERT_NE(list->GetTextEditor(), nullptr);
        QTest::keyClick(list->GetTextEditor(), Qt::Key_End);
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Backspace);
        QTest::keyClicks(list->GetTextEditor(), QStringLiteral("5"));
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
        std::wstring edited = url;
        edited.back() = L'5';
        EXPECT_EQ(stored(0), edited);
        QTest::keyClick(KeyTarget(list), Qt::Key_Escape);
        if (secret.empty()) continue;
        const RTSPURL read(ZRN_WideToUtf8(stored(0)).c_str());
        EXPECT_TRUE(read.usable()) << read.reason();
        EXPECT_EQ(ZRN_Utf8ToWide(read.password()), decoded);

        // A password typed over the circles is taken.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
        ASSERT_NE(list->GetTextEditor(), nullptr);
        const std::wstring shown = editorText();
        const size_t circles = shown.find(L'\u25CF');
        ASSERT_NE(circles, std::wstring::npos);
        list->GetTextEditor()->setSelection(int(circles), int(shown.find(L'@', circles) - circles));
        QTest::keyClicks(list->GetTextEditor(), QStringLiteral("n3w"));
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
        std::wstring renewed = edited;
        renewed.replace(renewed.find(secret), secret.size(), L"n3w");
        EXPECT_EQ(stored(0), renewed);
    }
}

TEST(ConfigureDialogGui, EveryUrlStaysAtItsCellAcrossGridChanges) {
    Shown s(Data(2, 2, {L"a", L"b", L"c", L"d"}));
    ASSERT_EQ(s.dialog.ApplyGrid(L"3x1"), ZRN_STATUS_OK);
    std::wstring url;
    EXPECT_EQ(s.dialog.GetCellUrl(2, 0, url), ZRN_STATUS_OK);
    EXPECT_EQ(url, L"");
    EXPECT_EQ(s.dialog.GetCellUrl(0, 1, url), ZRN_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(s.dialog.ApplyGrid(L"2x2"), ZRN_STATUS_OK);
    const wchar_t* const expected[] = {L"a", L"b", L"c", L"d"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s.dialog.GetCellUrl(i % 2, i / 2, url), ZRN_STATUS_OK);
        EXPECT_EQ(url, expected[i]) << i;
    }
    // OK keeps the cells of the final grid.
    ASSERT_EQ(s.dialog.ApplyGrid(L"3x1"), ZRN_STATUS_OK);
    ConfigureDisplayData out;
    s.dialog.GetData(out);
    ASSERT_EQ(out.urls.size(), 16u);
    EXPECT_EQ(out.urls[0], L"a");
    EXPECT_EQ(out.urls[1], L"b");
    EXPECT_EQ(out.urls[2], L"");
    EXPECT_EQ(out.urls[3], L"");
}

TEST(ConfigureDialogGui, EnterWalksTheCellsAndTheEnterAfterTheLastCloses) {
    Shown s(Data(2, 1, {}));
    ZRN_ListCtrlEdit* list = s.dialog.GetList();
    const char* const typed[] = {"10.0.0.1", "10.0.0.2"};
    for (const char* text : typed) {
        QTest::keyClick(KeyTarget(list), Qt::Key_Return);
        ASSERT_NE(list->GetTextEditor(), nullptr);
        ASSERT_GE(list->GetEditedRow(), 0);
        QTest::keyClicks(list->GetTextEditor(), text);
    }
    // Commits the last cell; the walk has passed the end.
    QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
    EXPECT_TRUE(s.dialog.isVisible());
    QTest::keyClick(KeyTarget(list), Qt::Key_Return);
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.dialog.result(), ZRN_Dialog::ZRN_IDOK);
    std::wstring url;
    s.dialog.GetCellUrl(1, 0, url);
    EXPECT_EQ(url, L"rtsp://10.0.0.2:8554/cvVideo");
}

// Sixteen streams of one server, as a 4 x 4 display has them: the URLs differ only at their end.
std::vector<std::wstring> ServerUrls(int count) {
    std::vector<std::wstring> urls;
    for (int i = 0; i < count; ++i) urls.push_back(L"rtsp://127.0.0.1:" + std::to_wstring(18001 + i) + L"/ball" + std::to_wstring(i));
    return urls;
}

struct WalkCase {
    const char* name;
    int32_t columns, rows;
    bool clickLast;  // the user clicks the last cell; else Enter walks there from the first
};
const WalkCase kWalks[] = {{"4x4 walked", 4, 4, false}, {"4x4 clicked", 4, 4, true}, {"2x2 walked", 2, 2, false},
                           {"3x2 clicked", 3, 2, true}};

// In the active dialog (the focus moves as it does for a user): the Enter that commits the last
// cell ends the edit there and the walk; the next Enter closes the dialog with OK.
TEST(ConfigureDialogGui, EnterOnTheLastCellEndsTheEditAndTheNextCloses) {
    for (const WalkCase& c : kWalks) {
        SCOPED_TRACE(c.name);
        Shown s(Data(c.columns, c.rows, ServerUrls(c.columns * c.rows)));
        ASSERT_TRUE(MakeActiveWindow(&s.dialog));
        ZRN_ListCtrlEdit* list = s.dialog.GetList();
        const int32_t lastColumn = c.columns, lastRow = c.rows - 1;
        if (c.clickLast) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(list->model()->index(lastRow, lastColumn)).center());
        } else {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
            for (int32_t cell = 1; cell < c.columns * c.rows; ++cell) {
                ASSERT_NE(list->GetTextEditor(), nullptr);
                QTest::keyClick(KeyTarget(list), Qt::Key_Return);
                ASSERT_EQ(list->GetEditedRow(), cell / c.columns) << cell;
                ASSERT_EQ(list->GetEditedColumn(), cell % c.columns + 1) << cell;
            }
        }
        ASSERT_EQ(list->GetEditedRow(), lastRow);
        ASSERT_EQ(list->GetEditedColumn(), lastColumn);
        list->GetTextEditor()->setText(QStringLiteral("10.0.0.9"));
        QTest::keyClick(list->GetTextEditor(), Qt::Key_Return);
        EXPECT_LT(list->GetEditedRow(), 0) << "editing cell " << list->GetEditedColumn() << "," << list->GetEditedRow();
        EXPECT_TRUE(s.dialog.isVisible());
        std::wstring url;
        s.dialog.GetCellUrl(lastColumn - 1, lastRow, url);
        EXPECT_EQ(url, L"rtsp://10.0.0.9:8554/cvVideo");
        s.dialog.GetCellUrl(0, 0, url);
        EXPECT_EQ(url, L"rtsp://127.0.0.1:18001/ball0");
        QTest::keyClick(KeyTarget(list), Qt::Key_Return);
        EXPECT_FALSE(s.dialog.isVisible());
        EXPECT_EQ(s.dialog.result(), ZRN_Dialog::ZRN_IDOK);
    }
}

// Each cell of a 4 x 4 list shows the end of its URL, so that the cells differ as their URLs do,
// and its tooltip the whole URL (a password as dots).
TEST(ConfigureDialogGui, CellsShowTheEndOfTheirUrlsAndTheWholeAsTooltip) {
    std::vector<std::wstring> urls = ServerUrls(16);
    urls[5] = L"rtsp://admin:secret@127.0.0.1:18006/ball5";
    Shown s(Data(4, 4, urls));
    ZRN_ListCtrlEdit* list = s.dialog.GetList();
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    std::set<QString> shown;
    for (int i = 0; i < 16; ++i) {
        const QModelIndex index = list->model()->index(i / 4, i % 4 + 1);
        const QRect cell = list->visualRect(index);
        const QString text = index.data(Qt::DisplayRole).toString();
        const QString seen = list->fontMetrics().elidedText(text, list->textElideMode(), cell.width() - margin);
        ASSERT_NE(seen, text) << "the list is wide enough for the whole URL: nothing to show";
        shown.insert(seen);
        const QString tail = QString::number(18001 + i) + QStringLiteral("/ball") + QString::number(i);
        EXPECT_TRUE(seen.endsWith(tail.right(5))) << seen.toStdString();
        // The tooltip of the cell under the mouse.
        QHelpEvent help(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(list->viewport(), &help);
        const std::wstring whole = i == 5 ? L"rtsp://admin:\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF@127.0.0.1:18006/ball5" : urls[i];
        EXPECT_EQ(QToolTip::text().toStdWString(), whole) << i;
    }
    EXPECT_EQ(shown.size(), 16u) << "cells that look alike";
    QToolTip::hideText();
}

// One box for the transport of every cell: partly checked while the cells differ, and handed back
// so until the user clicks it; the click sets them all, and the box then only turns on and off.
TEST(ConfigureDialogGui, TheTransportBoxShowsCellsThatDifferUntilAClickSetsThemAll) {
    ConfigureDisplayData data = Data(2, 1, {L"rtsp://10.0.0.1/a", L"rtsp://10.0.0.2/b"});
    data.streamTcpMixed = true;
    ConfigureDisplayData out;
    {
        Shown s(data);
        auto* box = s.dialog.GetDlgItemAs<QCheckBox>(ZRN_ConfigureVideoDisplayDialog::IDC_STREAM_TCP);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        s.dialog.OnOK();
        s.dialog.GetData(out);
        EXPECT_TRUE(out.streamTcpMixed);
    }
    const Qt::CheckState clicks[] = {Qt::Checked, Qt::Unchecked, Qt::Checked};
    for (size_t count = 1; count <= std::size(clicks); ++count) {
        Shown s(data);
        auto* box = s.dialog.GetDlgItemAs<QCheckBox>(ZRN_ConfigureVideoDisplayDialog::IDC_STREAM_TCP);
        for (size_t i = 0; i < count; ++i) ClickCheckBox(box);
        EXPECT_EQ(box->checkState(), clicks[count - 1]) << count << " clicks";
        s.dialog.OnOK();
        s.dialog.GetData(out);
        EXPECT_FALSE(out.streamTcpMixed) << count << " clicks";
        EXPECT_EQ(out.streamTcp, clicks[count - 1] == Qt::Checked) << count << " clicks";
    }
    // Cells that agree: the box shows their value.
    data.streamTcpMixed = false;
    data.streamTcp = true;
    Shown s(data);
    EXPECT_EQ(s.dialog.GetDlgItemAs<QCheckBox>(ZRN_ConfigureVideoDisplayDialog::IDC_STREAM_TCP)->checkState(),
              Qt::Checked);
}

TEST(ConfigureDialogGui, EscapeEndsTheEditThenCancels) {
    Shown s(Data(1, 1, {L"rtsp://10.0.0.1/x"}));
    ZRN_ListCtrlEdit* list = s.dialog.GetList();
    ASSERT_EQ(list->BeginEdit(1, 0, nullptr), ZRN_STATUS_OK);
    list->GetTextEditor()->setFocus();
    list->GetTextEditor()->setText(QStringLiteral("changed"));
    QTest::keyClick(list->GetTextEditor(), Qt::Key_Escape);
    EXPECT_TRUE(s.dialog.isVisible());
    EXPECT_LT(list->GetEditedRow(), 0);
    std::wstring url;
    s.dialog.GetCellUrl(0, 0, url);
    EXPECT_EQ(url, L"rtsp://10.0.0.1/x");
    QTest::keyClick(KeyTarget(list), Qt::Key_Escape);
    EXPECT_FALSE(s.dialog.isVisible());
    EXPECT_EQ(s.dialog.result(), ZRN_Dialog::ZRN_IDCANCEL);
}

TEST(ConfigureDialogGui, ReopensWhereItWasClosedOnAScreen) {
    ZRN_SettingRect& rect = ZRN_SettingsVistane::GetInstance().m_configWndRect;
    const ZRN_SettingRect::Rect old = rect.Value();
    QPoint closedAt;
    {
        Shown s(Data(2, 2, {}));
        s.dialog.move(s.dialog.pos() + QPoint(37, 21));
        closedAt = s.dialog.geometry().topLeft();
        s.dialog.reject();
    }
    EXPECT_EQ(rect.Value().left, closedAt.x());
    EXPECT_EQ(rect.Value().top, closedAt.y());
    {
        Shown s(Data(2, 2, {}));
        EXPECT_EQ(s.dialog.geometry().topLeft(), closedAt);
    }
    // A place far off every screen comes back onto one.
    rect.Set({-40000, -40000, -39500, -39600});
    {
        Shown s(Data(2, 2, {}));
        EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(s.dialog.geometry()));
    }
    rect.Set(old);
}
}  // namespace
