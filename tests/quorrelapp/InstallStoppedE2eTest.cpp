// Install Software against a camera of the maker's protocol (tests/peers/zov_file_camera.py) that
// is ended while the application image is being written: the progress stays where the install
// stopped, and the box tells what the camera is left with.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QMenu>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <sstream>
#include "ComponentHost.h"
#include "InstallDialog.h"
#include "ModelController.h"
#include "QuorrelE2eSupport.h"
#include "StatusDialog.h"
#include "core/BufferRam.h"
#include "core/TextHelpers.h"
#include "core/Variant.h"
#include "support/FarFileCamera.h"
#include "support/StringText.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"

namespace {

constexpr uint32_t kApplicationFileType = 67;

// An application image of about 3 MB, written by the program's own image writer.
std::string ApplicationImage() {
    ZRN_FlashImageFile image;
    image.GetHeader().m_fileVersion.Parse(L"2.7.0.r 2014/09/24 00:00:00", ZRN_Version::ZRN_FORM_FULL);
    auto* data = new ZRN_BufferRam;
    std::string bytes(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 4096) & 0xFF);
    uint32_t size = static_cast<uint32_t>(bytes.size());
    data->Write(bytes.data(), size);
    data->RewindRead();
    image.AddFile(data, kApplicationFileType, "Application");
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    EXPECT_EQ(ZRN_STATUS_OK, image.Write(out, encoding));
    out.RewindRead();
    uint32_t n = 0;
    out.GetReadableSize(n);
    std::string file(n, '\0');
    if (n) out.Read(file.data(), n);
    return file;
}

// The bytes of the file the camera has taken in its writes ("F 3 handle,address,size +n").
uint64_t BytesWritten(const FarFileCamera& far) {
    uint64_t total = 0;
    for (const std::string& line : far.Answered()) {
        if (line.rfind("F 3 ", 0) != 0) continue;
        const size_t plus = line.find(" +");
        if (plus != std::string::npos) total += std::stoull(line.substr(plus + 2));
    }
    return total;
}

class InstallStoppedE2e : public QuorrelE2eFixture {};

TEST_F(InstallStoppedE2e, ACameraEndedHalfwayShowsWhereTheInstallStoppedAndWhatTheCameraHolds) {
    FarFileCamera far;
    ASSERT_TRUE(far.Start({"--item", "16=s:Gate camera", "--item", "1=9", "--item", "114=s:00-11-22-33-44-55",
                           "--item", "102=s:2.7.0.r 2014/09/24 00:00:00", "--item", "103=s:2.7.0.r 2014/09/24 00:00:00",
                           "--item", "22=s:2.7.0.r 2014/09/24 00:00:00", "--reboot-ms", "50"}));
    StartProgram();
    ConnectOnLoopback(1, static_cast<uint16_t>(far.m_udpPort), L"ZOV/UDP");
    ShowPanel(ZRN_InstallDialog::ZRN_IDS_CAPTION);
    auto* panel = FindPanel<ZRN_InstallDialog>();
    ASSERT_NE(nullptr, panel);
    // The Status panel in the main view, from the view's menu as the user adds it.
    ASSERT_TRUE(AddPanelToMainView(L"Dialog_Status")) << "no Status item in the main view's menu";
    ASSERT_TRUE(Until([&] { return FindPanel<ZRN_StatusDialog>() != nullptr; }, 5000));
    auto* status = FindPanel<ZRN_StatusDialog>();
    ASSERT_NE(nullptr, status);
    const std::string image = ApplicationImage();
    const std::string path = far.WriteFile("Application.zovsw", image);

    // The box is answered here, once what the Status panel shows beside it has been read.
    m_boxes.reset();
    std::vector<std::wstring> boxes;
    std::wstring statusLineAtBox;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        boxes.push_back(box->text().toStdWString());
        if (auto* line = status->GetDlgItemAs<QLabel>(ZRN_StatusDialog::ZRN_ID_STATUS))
            statusLineAtBox = line->text().toStdWString();
        box->defaultButton() ? box->defaultButton()->click() : box->buttons().front()->click();
    });
    answer.start(20);

    panel->FileEdit()->setText(QString::fromStdString(path));
    auto* types = panel->TypeCombo();
    types->setCurrentIndex(types->findData(ZRN_InstallDialog::ZRN_TYPE_APPLICATION));
    emit types->activated(types->currentIndex());
    ASSERT_TRUE(panel->InstallButton()->isEnabled());
    int highest = 0;
    QObject::connect(panel->Progress(), &QProgressBar::valueChanged, [&](int v) {
        if (boxes.empty()) highest = std::max(highest, v);
    });
    QTest::mouseClick(panel->InstallButton(), Qt::LeftButton);

    // The camera goes once it holds part of the file: the erase is done and the write under way.
    const uint64_t half = image.size() / 2;
    ASSERT_TRUE(Until([&] { return BytesWritten(far) >= half; }, 120000))
        << "written " << BytesWritten(far) << " of " << image.size() << "; boxes " << boxes.size();
    far.Stop();
    ASSERT_TRUE(Until([&] { return !boxes.empty(); }, 120000)) << "the stopped install was not told";
    ASSERT_TRUE(Until([&] { return !m_program->GetModelController()->HasFileTransfer(Model()->GetCurrentCamera(), false); },
                      10000));

    ASSERT_EQ(1u, boxes.size());
    const std::wstring& box = boxes[0];
    std::wstring download = StringText(413);
    download = download.substr(0, download.find(L"%s"));
    EXPECT_EQ(0u, box.rfind(download, 0)) << QString::fromStdWString(box).toStdString();
    EXPECT_NE(std::wstring::npos, box.find(L"ZRN_STATUS_TIME_OUT")) << QString::fromStdWString(box).toStdString();
    // What the camera holds: its application software erased, nothing stored; the install is to run again.
    std::wstring erased = StringText(5262);
    EXPECT_NE(std::wstring::npos, erased.find(L"%s")) << "no text tells what an erase leaves";
    if (erased.find(L"%s") != std::wstring::npos) {
        erased.replace(erased.find(L"%s"), 2, StringText(5268));
        EXPECT_NE(std::wstring::npos, box.find(erased)) << QString::fromStdWString(box).toStdString();
    }

    // The progress stays where the install stopped, in both panels.
    EXPECT_NE(std::wstring::npos, statusLineAtBox.find(L"Installing software: Writing File "))
        << QString::fromStdWString(statusLineAtBox).toStdString();
    EXPECT_EQ(std::wstring::npos, statusLineAtBox.find(L" 100%")) << QString::fromStdWString(statusLineAtBox).toStdString();
    const int stopped = panel->Progress()->value();
    EXPECT_LT(stopped, 52) << "the bar went past the write's share of the install";
    EXPECT_GE(stopped, highest) << "the bar went back";
    EXPECT_GT(stopped, 10);
    EXPECT_EQ(L"Installing software: Writing File (ZRN_STATUS_TIME_OUT)", panel->StatusText()->text().toStdWString());
    EXPECT_TRUE(panel->InstallButton()->isEnabled());

    // The camera holds its application area erased and nothing committed.
    std::string stored;
    EXPECT_TRUE(far.Stored("67.erased", stored));
    EXPECT_FALSE(far.Stored("67.bin", stored));
}

}  // namespace
