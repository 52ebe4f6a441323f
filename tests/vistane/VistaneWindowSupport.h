#pragma once
// The display program's main frame with its document, opened from a display file written the
// way the program writes them: what the window tests share.
#include <QTest>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include "core/TextUtf.h"
#include "display/MainFrm.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "display/VistaneView.h"
#include "platform/gfx/VideoDeviceGL.h"
#include "scene/VideoSceneMultiChannel.h"
#include "support/TempFolder.h"
#include "support/UIHooksRecorder.h"
#include "vistane/VistaneTestSupport.h"

// A display file with the header this program writes.
inline std::string DisplayFile(const std::string& window, const std::string& view) {
    TempFolder folder;
    CVistaneDoc doc;
    const std::wstring path = folder.File("h.zovdisplay");
    EXPECT_EQ(doc.WriteDisplayFile(path), ZRN_STATUS_OK);
    std::ifstream in(ZRN_WideToUtf8(path), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.substr(0, text.find("<display>")) + "<display>" + window + "<view site=\"mainwindow\">" + view +
           "</view></display></zov>\r\n";
}

// A cell at (column, row) over the span given, with its URL and its transport.
inline std::string Element(int column, int row, const std::string& url, int columnSpan = 1, int rowSpan = 1,
                           bool streamTcp = false) {
    return "<element><location>" + std::to_string(column) + "," + std::to_string(row) + "</location><size>" +
           std::to_string(columnSpan) + "," + std::to_string(rowSpan) + "</size><url>" + url + "</url><streamtcp>" +
           (streamTcp ? "true" : "false") + "</streamtcp></element>";
}

// A main frame with its document, opened from a display file (or new), shown as at start-up.
class Window {
public:
    explicit Window(const std::string& file = {}) {
        // The tests read back what the program presented.
        ZRN_VideoDeviceGL::SetKeepPresentedPictures(true);
        settings.m_mainWnd.Set({-1, -1, -1, -1});
        settings.m_mainWndMax.Set(0);
        frame = std::make_unique<CMainFrame>(&doc);
        if (file.empty()) {
            doc.OnNewDocument();
        } else {
            path = folder.File("test.zovdisplay");
            std::ofstream(ZRN_WideToUtf8(path), std::ios::binary) << file;
            opened = frame->OpenDocument(path);
        }
        frame->FirstShow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    ~Window() {
        frame.reset();
        doc.OnCloseDocument();
    }
    CVistaneView& View() { return *frame->GetView(); }
    ZRN_VideoSceneMultiChannel& Scene() { return *doc.GetScene(); }
    std::pair<int, int> Selected() {
        int32_t c = -1, r = -1;
        Scene().GetSelectedCell(c, r);
        return {c, r};
    }
    // The centre of a cell of a 2 x 2 grid in the video window.
    QPoint Centre(int column, int row) {
        QWidget* video = View().GetVideoWindow();
        return QPoint(video->width() * (2 * column + 1) / 4, video->height() * (2 * row + 1) / 4);
    }
    void Click(int column, int row, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(View().GetVideoWindow(), button, {}, Centre(column, row));
    }

    VistaneResources res;
    UIHooksRecorder hooks;
    ZRN_SettingsVistane& settings = ZRN_SettingsVistane::GetInstance();
    TempFolder folder;
    std::wstring path;
    CVistaneDoc doc;
    std::unique_ptr<CMainFrame> frame;
    bool opened = false;
};
