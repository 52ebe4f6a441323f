// The Install Software panel on the real model: the types it offers per camera model, the checks
// that refuse a file or a device, the messages at a transfer's end, a transfer the panel takes over
// and complete installs against the far camera of tests/peers/zov_file_camera.py on loopback.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>
#include "ComponentHost.h"
#include "ComponentModelViewDialog.h"
#include "InstallDialog.h"
#include "camera/IDeviceProperties.h"
#include "camera/MessageSequenceUnsupported.h"
#include "comm/Address.h"
#include "comm/CameraCommParams.h"
#include "comm/TransportEthernet.h"
#include "comm/TransportEthernetTcp.h"
#include "core/BufferDiskFile.h"
#include "core/BufferRam.h"
#include "core/TextHelpers.h"
#include "core/Version.h"
#include "platform/ui/MessageBoxes.h"
#include "quorrel/ModelTestSupport.h"
#include "support/FarFileCamera.h"
#include "support/GoldenImage.h"
#include "support/PeerProcess.h"
#include "support/StringText.h"
#include "support/TestApplication.h"
#include "support/WorkerDrain.h"
#include "xml/SettingsQuorrel.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"
#include "zov/MessageZov.h"

namespace {

using Panel = ZRN_InstallDialog;
// Serves as both boot loader and configuration version. It is later than the 2011/09/26 versions
// that the refusal cases call old and lower than the 2.8.0 that counts as newer than the program,
// so it passes both checks.
constexpr const char* kGoodLoader = "2.0.0.r 2012/01/01 00:00:00";
// These are the types of files inside an image. The panel numbers its rows differently: 1 is the
// boot loader, 2 the kernel, 3 the application and 7 the mainboard, so row 3 looks for a file of
// type 67.
constexpr int32_t kApplication = 67, kBootLoader = 65, kKernel = 66, kMainboard = 74;

// Widens byte by byte without decoding, which is right for the ASCII paths and version texts used
// here but not for UTF-8.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

ZRN_Version VersionOf(const char* text) {
    ZRN_Version version;
    EXPECT_EQ(ZRN_STATUS_OK, version.Parse(Wide(text), ZRN_Version::ZRN_FORM_FULL));
    return version;
}

// A flash image written by the program's own image writer: one small file per type given, with
// the hardware model item when it is not -1.
std::string Image(std::initializer_list<uint32_t> types, int32_t hardwareModel = -1) {
    ZRN_FlashImageFile image;
    const std::wstring version = Wide("2.7.0.r 2014/09/24 00:00:00");
    image.GetHeader().m_fileVersion.Parse(version, ZRN_Version::ZRN_FORM_FULL);
    // The item is written only when a model is given. An image without it is not tied to a
    // hardware model, which lets most refusal cases get past that check.
    if (hardwareModel != -1) image.GetHeader().AddItem(2, ZRN_Variant(hardwareModel));
    for (uint32_t type : types) {
        auto* data = new ZRN_BufferRam;
        std::string bytes(3000, '\0');
        // The type is part of the pattern, so files of different types differ from their first
        // byte on: type 67 starts 67, 80, 93 and type 66 starts 66, 79, 92.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + type) & 0xFF);
        uint32_t size = static_cast<uint32_t>(bytes.size());
        data->Write(bytes.data(), size);
        // Writing has filled the buffer; the rewind puts the reading position at the start, from
        // where the image takes the bytes when it is written. The finished image is rewound below
        // for the same reason.
        data->RewindRead();
        image.AddFile(data, type, "Payload");
    }
    ZRN_BufferRam out;
    ZRN_DataEncodingBinaryDefault encoding;
    EXPECT_EQ(ZRN_STATUS_OK, image.Write(out, encoding));
    out.RewindRead();
    uint32_t n = 0;
    out.GetReadableSize(n);
    std::string bytes(n, '\0');
    if (n) out.Read(bytes.data(), n);
    return bytes;
}

// A model with one camera of the maker's line and an Install panel in a component host.
class InstallFixture : public ModelFixture {
protected:
    void SetUp() override {
        // The base fixture comes first because it prepares the model, controller and hooks that
        // the tests work with.
        ModelFixture::SetUp();
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
        ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
        // The settings belong to one shared instance, so their values are saved before they are
        // blanked and put back in TearDown. Without the blanking, a path remembered on this
        // machine could decide which type the panel selects.
        for (ZRN_SettingString* s : Remembered()) m_saved.push_back(s->Value());
        for (ZRN_SettingString* s : Remembered()) s->Set(L"");
        // The registry of components outlives a single test. It is emptied here and again in
        // TearDown, so that the panel is registered exactly once per test.
        ZRN_ComponentHost::ClearRegistry();
        ASSERT_EQ(ZRN_STATUS_OK, Panel::Register());
        m_host = new ZRN_ComponentHost();
        m_frame.setCentralWidget(m_host);
        m_frame.resize(500, 200);
        (void)settings;
    }
    void TearDown() override {
        // The order matters. The model is detached first, so that the panel can give back a
        // transfer it follows; then the host and its panels are deleted; and only then does the
        // base fixture take its model down.
        if (m_host) m_host->AttachModel(nullptr, nullptr);
        delete m_host;
        m_host = nullptr;
        ZRN_ComponentHost::ClearRegistry();
        ModelFixture::TearDown();
        zrntest::DrainWorker();
        size_t i = 0;
        // Values go back by position, which works because Remembered returns the settings in the
        // same order each time.
        for (ZRN_SettingString* s : Remembered()) s->Set(m_saved[i++]);
    }
    // The one list behind saving, blanking and restoring. A setting the panel remembers and that
    // is added here gets all three; one left out would leak from test to test.
    static std::vector<ZRN_SettingString*> Remembered() {
        ZRN_SettingsQuorrel& s = ZRN_SettingsQuorrel::GetInstance();
        return {&s.m_defaultApplicationImage, &s.m_defaultBootloaderImage, &s.m_defaultKernelImage,
                &s.m_defaultMainboardAppImage, &s.m_defaultApplicationImageBRENN, &s.m_lastInstallFolder};
    }
    ZRN_Camera* AddCamera(int32_t model, bool feature = true, const char* loader = kGoodLoader,
                          const char* configuration = kGoodLoader) {
        auto* camera = static_cast<ZRN_CameraCorvane*>(MakeModelCamera("00:11:22:33:44:55"));
        EXPECT_EQ(ZRN_STATUS_OK, camera->SetModelType(model));
        // The feature and the two versions are set before the camera joins the model and becomes
        // the current one, so the panel finds them in place when it attaches.
        camera->SetFeature(Panel::ZRN_FEATURE_SOFTWARE_INSTALL, feature);
        camera->SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER, VersionOf(loader));
        camera->SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_CONFIG, VersionOf(configuration));
        EXPECT_EQ(ZRN_STATUS_OK, m_model->AddCamera(camera));
        EXPECT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(camera));
        // Kept so that Report can name the camera; a test that calls Report must have called
        // AddCamera first.
        m_camera = camera;
        return camera;
    }
    Panel* AddPanel() {
        // The component is found by the name the panel registered in SetUp. The casts below depend
        // on that name standing for a dialog component whose panel is an install panel.
        EXPECT_EQ(ZRN_STATUS_OK, m_host->AddComponent(L"Dialog_Install", 0, 0, 100, 100, 1));
        // Attaching the model makes the panel read the current camera and take over a released
        // transfer. Tests therefore prepare the camera, the settings and the transfer before they
        // call AddPanel.
        m_host->GetComponents().back()->AttachModel(m_model.get(), &m_controller);
        if (!m_frame.isVisible()) m_frame.show();
        auto* component = static_cast<ZRN_ComponentModelViewDialog*>(m_host->GetComponents().back());
        return static_cast<Panel*>(component->GetPanel());
    }
    std::string WriteFile(const std::string& name, const std::string& bytes) {
        const std::string path = m_home.Path() + "/" + name;
        // The stream is a temporary that is destroyed at the end of the statement, so the file is
        // flushed and closed before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::vector<std::wstring> Captions(Panel* panel) {
        std::vector<std::wstring> captions;
        for (int i = 0; i < panel->TypeCombo()->count(); ++i)
            captions.push_back(panel->TypeCombo()->itemText(i).toStdWString());
        return captions;
    }
    static void Choose(Panel* panel, int32_t type) {
        panel->TypeCombo()->setCurrentIndex(panel->TypeCombo()->findData(type));
        // Qt sends activated only when a user picks a row, not when setCurrentIndex is called. The
        // signal is raised by hand so that the panel sees a choice by the user.
        QMetaObject::invokeMethod(panel->TypeCombo(), "activated", Q_ARG(int, panel->TypeCombo()->currentIndex()));
    }
    // A file-state report of the camera's transfer, as the transfer sends it.
    void Report(int32_t status, int32_t state, uint32_t percent) {
        // The callback knows the camera by its address in integer form. The report is queued for
        // the dispatcher, and RunPending delivers it, so the panel has been updated when this
        // returns.
        m_model->GetFileCallback()->OnProgress(reinterpret_cast<uintptr_t>(m_camera), static_cast<ZRN_Status>(status),
                                               state, 0, percent);
        m_dispatcher.RunPending();
    }

    QApplication* m_app = ZrnTestApp();  // before the first widget
    QMainWindow m_frame;
    ZRN_ComponentHost* m_host = nullptr;
    ZRN_Camera* m_camera = nullptr;
    std::vector<std::wstring> m_saved;
};

}  // namespace

using InstallPanelGui = InstallFixture;

// ----------------------------------------------------------------------------- types per model

struct TypesCase {
    const char* name;
    int32_t model;
    bool feature;
    bool enabled;  // the panel's controls
    std::vector<std::wstring> captions;
    std::wstring filter;  // of the first type, as the file dialog gets it
};

// Without this gtest would print the bytes of the structure; the name is what a failing case
// should show.
void PrintTo(const TypesCase& c, std::ostream* os) { *os << c.name; }

class InstallTypesGui : public InstallFixture, public testing::WithParamInterface<TypesCase> {};

TEST_P(InstallTypesGui, OffersTheRowsOfTheModel) {
    const TypesCase& c = GetParam();
    AddCamera(c.model, c.feature);
    Panel* panel = AddPanel();
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(c.captions, Captions(panel));
    EXPECT_EQ(c.enabled, panel->FileEdit()->isEnabled());
    EXPECT_FALSE(panel->InstallButton()->isEnabled());  // no file yet
    EXPECT_EQ(L"None", panel->StatusText()->text().toStdWString());
    // A model without types has no selected row and hence no filter, so the browse part does not
    // apply to it.
    if (c.captions.empty()) return;
    // Browse, cancelled: the filter of the selected row, nothing changes.
    EXPECT_TRUE(panel->ExecuteCommand(Panel::ZRN_ID_BROWSE));
    // No answer was queued for the file dialog, and the hook takes that as a cancelled one. The
    // request is recorded all the same, which is how its filter and folder can be checked.
    ASSERT_EQ(1u, m_hooks.fileRequests.size());
    EXPECT_EQ(c.filter, m_hooks.fileRequests[0].request.m_filter);
    EXPECT_NE(std::wstring::npos, m_hooks.fileRequests[0].request.m_folder.find(L"Firmware"));
    EXPECT_TRUE(panel->FileEdit()->text().isEmpty());
    EXPECT_TRUE(ZRN_SettingsQuorrel::GetInstance().m_lastInstallFolder.Value().empty());
    // Browse, answered: the folder is remembered and the file shown.
    m_hooks.fileAnswers.push_back(Wide(m_home.Path()) + L"/fw/Application.zovsw");
    EXPECT_TRUE(panel->ExecuteCommand(Panel::ZRN_ID_BROWSE));
    EXPECT_EQ(Wide(m_home.Path()) + L"/fw", ZRN_SettingsQuorrel::GetInstance().m_lastInstallFolder.Value());
    EXPECT_EQ(Wide(m_home.Path()) + L"/fw/Application.zovsw", panel->FileEdit()->text().toStdWString());
    EXPECT_TRUE(panel->InstallButton()->isEnabled());
}

// Model 8 has the feature but no types, so its list is empty while the controls stay enabled;
// switching the feature off for model 6 empties the list and disables them. The filters spell out
// both cases of each letter because the match would otherwise depend on how the extension is
// written.
INSTANTIATE_TEST_SUITE_P(
    Models, InstallTypesGui,
    testing::Values(
        TypesCase{"IpCamera", 6, true, true, {L"Application", L"Bootloader", L"Kernel", L"Mainboard Firmware"},
                  L"Application Files (Application*.zovsw)|Application*.[Zz][Oo][Vv][Ss][Ww]||"},
        TypesCase{"Encoder", 12, true, true, {L"Application", L"Bootloader", L"Kernel", L"Mainboard Firmware"},
                  L"Application Files (Application*.zovsw)|Application*.[Zz][Oo][Vv][Ss][Ww]||"},
        TypesCase{"AnalogCamera", 7, true, true, {L"Application"}, L"ZOV Files (*.ZOV)|*.[Zz][Oo][Vv]||"},
        TypesCase{"Positioner", 8, true, true, {}, L""},
        TypesCase{"WithoutInstall", 6, false, false, {}, L""}),
    [](const testing::TestParamInfo<TypesCase>& info) { return std::string(info.param.name); });

TEST_F(InstallPanelGui, TypingARememberedPathSelectsItsType) {
    // The paths are remembered before the panel exists. The application row is still the one
    // selected at first, because its own remembered path is empty and the order of the rows
    // decides.
    ZRN_SettingsQuorrel::GetInstance().m_defaultKernelImage.Set(L"/fw/Kernel-2.zovsw");
    ZRN_SettingsQuorrel::GetInstance().m_defaultBootloaderImage.Set(L"/fw/BootLoader-2.zovsw");
    AddCamera(6);
    Panel* panel = AddPanel();
    EXPECT_EQ(3, panel->SelectedType());
    // Setting the text is enough to change the type: the path equals the one remembered for the
    // kernel, so row 2 is selected. The comparison is exact, and a small k already breaks it.
    panel->FileEdit()->setText(QStringLiteral("/fw/Kernel-2.zovsw"));
    EXPECT_EQ(2, panel->SelectedType());
    panel->FileEdit()->setText(QStringLiteral("/fw/kernel-2.zovsw"));  // no match: the type stays
    EXPECT_EQ(2, panel->SelectedType());
    // A file the user chose stays when the type is chosen after it...
    Choose(panel, 1);
    EXPECT_EQ(L"/fw/kernel-2.zovsw", panel->FileEdit()->text().toStdWString());
    // ...while another type's remembered file gives way to the chosen type's.
    panel->FileEdit()->setText(QStringLiteral("/fw/Kernel-2.zovsw"));
    // Now the field holds a path that is remembered for the kernel, so it does not count as the
    // user's own choice and is replaced by the boot loader's path.
    Choose(panel, 1);
    EXPECT_EQ(L"/fw/BootLoader-2.zovsw", panel->FileEdit()->text().toStdWString());
}

// ------------------------------------------------------------------------------------- refusals

struct RefusalCase {
    const char* name;
    int32_t model;
    int32_t type;  // chosen in the panel
    const char* loader;
    const char* configuration;
    // The bytes of the file to install, built when the table is set up and written to the test's
    // home folder by the test.
    std::string image;
    // The box is checked through the number of its string, so a new wording of the string does not
    // break the case.
    int32_t text;  // the string of the box
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class InstallRefusalGui : public InstallFixture, public testing::WithParamInterface<RefusalCase> {};

TEST_P(InstallRefusalGui, ShowsItsBoxAndStartsNothing) {
    const RefusalCase& c = GetParam();
    ZRN_Camera* camera = AddCamera(c.model, true, c.loader, c.configuration);
    Panel* panel = AddPanel();
    Choose(panel, c.type);
    panel->FileEdit()->setText(QString::fromStdString(WriteFile("Software.zovsw", c.image)));
    // The button is enabled even for a file that will be refused: the checks run when the install
    // is started.
    ASSERT_TRUE(panel->InstallButton()->isEnabled());
    m_log.Clear();
    EXPECT_TRUE(panel->ExecuteCommand(Panel::ZRN_ID_INSTALL));
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(StringText(c.text), m_hooks.boxes[0].text);
    // A refusal must come before a transfer is begun, or the camera would stay marked as busy and
    // the button would not come back.
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));
    EXPECT_TRUE(panel->InstallButton()->isEnabled());
}

// Each case spoils one thing in a setup that would otherwise get further: 434 for an image without
// a file of the chosen type, 435 for bytes that are no complete image, 522 for the wrong hardware,
// 523 for the wrong mode, and 440, 414 and 449 for versions. For model 10 the mainboard type
// itself is refused, as its image names no hardware model.
INSTANTIATE_TEST_SUITE_P(
    Checks, InstallRefusalGui,
    testing::Values(
        RefusalCase{"NoFileOfTheType", 6, 3, kGoodLoader, kGoodLoader, Image({kKernel}), 434},
        RefusalCase{"DamagedImage", 6, 3, kGoodLoader, kGoodLoader,
                    [] {
                        std::string image = Image({kApplication});
                        // Changes one byte near the end and leaves the length alone. XOR with a
                        // value other than zero cannot give the same byte back, so the image is
                        // certain to differ.
                        image[image.size() - 10] ^= 0x55;
                        return image;
                    }(),
                    435},
        RefusalCase{"NotAnImage", 6, 2, kGoodLoader, kGoodLoader, std::string(200, 'x'), 435},
        RefusalCase{"EmptyFile", 6, 3, kGoodLoader, kGoodLoader, std::string(), 435},
        RefusalCase{"TruncatedImage", 6, 3, kGoodLoader, kGoodLoader,
                    [] {
                        const std::string image = Image({kApplication});
                        return image.substr(0, image.size() / 2);
                    }(),
                    435},
        RefusalCase{"OtherHardwareModel", 6, 3, kGoodLoader, kGoodLoader, Image({kApplication}, 9), 522},
        RefusalCase{"MainboardOnModel10", 10, 7, kGoodLoader, kGoodLoader, Image({kMainboard}), 522},
        // A camera never opened has not read its mode: not the normal mode.
        RefusalCase{"MainboardOutsideNormalMode", 6, 7, kGoodLoader, kGoodLoader, Image({kMainboard}), 523},
        RefusalCase{"OldBootLoader", 6, 3, "2.0.0.r 2011/09/26 00:00:00", kGoodLoader, Image({kApplication}), 440},
        RefusalCase{"OldConfiguration", 6, 2, kGoodLoader, "2.0.0.r 2011/09/26 00:00:00", Image({kKernel}), 414},
        RefusalCase{"DeviceNewerThanTheProgram", 6, 3, "2.8.0.r 2012/01/01 00:00:00", kGoodLoader,
                    Image({kApplication}), 449}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST_F(InstallPanelGui, BootLoaderSkipsTheVersionCheckAndAMissingFileGivesTheErrorBox) {
    // The version is the one that OldBootLoader refuses with string 440 for an application. With
    // the boot loader row chosen, the install gets past it and stops at the missing file instead.
    AddCamera(6, true, "2.0.0.r 2011/09/26 00:00:00");
    Panel* panel = AddPanel();
    Choose(panel, 1);
    panel->FileEdit()->setText(QString::fromStdString(m_home.Path() + "/missing.zovsw"));
    EXPECT_TRUE(panel->ExecuteCommand(Panel::ZRN_ID_INSTALL));
    ASSERT_EQ(1u, m_hooks.boxes.size());
    std::wstring name;
    StatusNameText(name, ZRN_STATUS_FILE_OPEN_FAILED);
    // The text must start with this, which leaves room for more after the status name.
    EXPECT_EQ(0u, m_hooks.boxes[0].text.find(L"An error occurred while installing software:\n\nNo such file or directory.\n\n" + name))
        << QString::fromStdWString(m_hooks.boxes[0].text).toStdString();
}

// A file the system cannot open or read is no question of its format: the box says the file could
// not be opened or read, and why, and nothing starts. The process's own memory file fails every read at its
// start, as a file on a failing disk does.
TEST_F(InstallPanelGui, AFileThatCannotBeReadGivesTheFileErrorBox) {
    ZRN_Camera* camera = AddCamera(6);
    Panel* panel = AddPanel();
    Choose(panel, 3);
    std::wstring name;
    // Both files give the same status name although the second one can be opened and fails at its
    // first read; the system's reason is what tells them apart.
    StatusNameText(name, ZRN_STATUS_FILE_OPEN_FAILED);
    // The box names the system's reason before the status.
    const struct {
        std::string path;
        const wchar_t* reason;
    } files[] = {{m_home.Path() + "/missing/Application.zovsw", L"No such file or directory."},
                 {"/proc/self/mem", L"Input/output error."}};
    for (const auto& [path, reason] : files) {
        // The hooks collect boxes over the whole test, so they are emptied to let the count of one
        // hold for each file.
        m_hooks.boxes.clear();
        panel->FileEdit()->setText(QString::fromStdString(path));
        ASSERT_TRUE(panel->InstallButton()->isEnabled()) << path;
        EXPECT_TRUE(panel->ExecuteCommand(Panel::ZRN_ID_INSTALL)) << path;
        ASSERT_EQ(1u, m_hooks.boxes.size()) << path;
        EXPECT_EQ(0u, m_hooks.boxes[0].text.find(L"An error occurred while installing software:\n\n" + std::wstring(reason) +
                                                 L"\n\n" + name))
            << path << ": " << QString::fromStdWString(m_hooks.boxes[0].text).toStdString();
        EXPECT_FALSE(m_controller.HasFileTransfer(camera, false)) << path;
    }
}

// -------------------------------------------------------------------- following a transfer

struct EndCase {
    const char* name;
    // A plain number, as the camera's reports carry it; Report casts it to a status.
    int32_t status;
    int32_t state;
    std::wstring box;    // the text of the box shown
    std::wstring shown;  // the status line afterwards
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class InstallEndGui : public InstallFixture, public testing::WithParamInterface<EndCase> {};

// The transfer runs without a window when the panel attaches: the panel takes it over and shows its
// state, then follows its reports to the end.
TEST_P(InstallEndGui, AnAdoptedTransferEndsWithItsMessage) {
    const EndCase& c = GetParam();
    ZRN_Camera* camera = AddCamera(6);
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    // The transfer is begun on the record directly, with kind 2 and direction 1, so no camera
    // needs to answer. The state set next, 5 at 40 percent, is what the panel must show as Writing
    // File.
    uint32_t token = record->BeginTransfer(2, 1);
    record->SetTransferState(0, 5, 100, 40);
    // Releasing the transfer gives up the claim that came with the token. Only a released transfer
    // can be taken over, and this is what lets the panel have it when it attaches.
    ASSERT_EQ(ZRN_STATUS_OK, m_controller.ReleaseFileTransfer(camera, token));
    Panel* panel = AddPanel();
    EXPECT_NE(0u, panel->FileTransferToken());
    EXPECT_EQ(L"Installing software: Writing File", panel->StatusText()->text().toStdWString());
    EXPECT_EQ(40, panel->Progress()->value());
    panel->FileEdit()->setText(QStringLiteral("/fw/Kernel.zovsw"));
    // A file is chosen, so the transfer alone keeps the button disabled.
    EXPECT_FALSE(panel->InstallButton()->isEnabled());
    // A second claim is refused while the panel holds one.
    ZRN_ModelCameraRecord::TransferState state;
    const int32_t kinds[] = {2};
    EXPECT_EQ(ZRN_STATUS_INVALID_CALL, panel->AdoptFileTransfer(kinds, 1, state));

    // A report with state 10, or with a status other than 0, ends the transfer. The panel then
    // shows one box, drops its token and frees the camera, as the checks below require.
    Report(c.status, c.state, 100);
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(c.box, m_hooks.boxes[0].text);
    EXPECT_EQ(c.shown, panel->StatusText()->text().toStdWString());
    EXPECT_EQ(0u, panel->FileTransferToken());
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));
    EXPECT_TRUE(panel->InstallButton()->isEnabled());
}

// Status 1003 is the odd one: the box speaks of a completed download, yet the status line stays at
// the commit and names the status, as it does for failures. Names are fetched through
// StatusNameText, which fills a variable, hence the small functions inside the table.
INSTANTIATE_TEST_SUITE_P(
    Ends, InstallEndGui,
    testing::Values(
        EndCase{"Completed", 0, 10, L"The file download completed successfully.",
                L"Installing software: File Transfer Complete"},
        EndCase{"LowRedundancy", 1003, 7,
                L"The file download completed successfully, however, the flash commit redundancy was below threshold.",
                L"Installing software: Committing File (" + [] {
                    std::wstring t;
                    StatusNameText(t, 1003);
                    return t;
                }() + L")"},
        EndCase{"CommitFailed", 1005, 7,
                L"The file commit to flash memory failed:\n\n" + [] {
                    std::wstring t;
                    StatusNameText(t, 1005);
                    return t;
                }() + L"\n\nPlease contact customer service with the error code above for information on what steps "
                      L"to take next.",
                L"Installing software: Committing File (" + [] {
                    std::wstring t;
                    StatusNameText(t, 1005);
                    return t;
                }() + L")"},
        EndCase{"NoUdp", 203, 1,
                L"An error occurred while downloading the file:\n\nQuorrel was not able to communicate with the device. "
                L"In order to download a file, Quorrel must communicate with the device over UDP on port 53935.\n\nThis "
                L"failure may indicate that your network is not configured to allow UDP packets on the given port.",
                L"Installing software: Testing UDP communication transport (" + [] {
                    std::wstring t;
                    StatusNameText(t, 203);
                    return t;
                }() + L")"},
        EndCase{"WriteFailed", 605, 5, L"An error occurred while downloading the file:\n\n" + [] {
                    std::wstring t;
                    StatusNameText(t, 605);
                    return t;
                }(),
                L"Installing software: Writing File (" + [] {
                    std::wstring t;
                    StatusNameText(t, 605);
                    return t;
                }() + L")"}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

// A transfer that fails stays where it stopped: the bar keeps its place, the status line names the
// state it stopped in, and the box tells, after the failure, what the transfer left the camera with.
TEST_F(InstallPanelGui, AFailedTransferStaysWhereItStoppedAndTellsWhatTheCameraHolds) {
    ZRN_Camera* camera = AddCamera(6);
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    uint32_t token = record->BeginTransfer(3, 1);
    // As with the adopted transfers above, the release lets the panel take it over; otherwise the
    // failure would not be the panel's to show.
    ASSERT_EQ(ZRN_STATUS_OK, m_controller.ReleaseFileTransfer(camera, token));
    Panel* panel = AddPanel();
    ASSERT_NE(0u, panel->FileTransferToken());
    Report(0, 5, 37);
    EXPECT_EQ(37, panel->Progress()->value());
    const std::wstring left = L"The camera's application software has been erased and the new one was not stored.";
    // OnFailed carries, besides the status and the place, a sentence on the state of the camera.
    // The panel puts it last in the box, after the text of the status and a blank line.
    m_model->GetFileCallback()->OnFailed(reinterpret_cast<uintptr_t>(m_camera), ZRN_STATUS_TIME_OUT, 5, 0, 37, left);
    m_dispatcher.RunPending();
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(L"An error occurred while downloading the file:\n\n" + ZRN_StatusBoxText(ZRN_STATUS_TIME_OUT) + L"\n\n" + left,
              m_hooks.boxes[0].text);
    // The bar must stay at 37 and not go to 0 or 100, since the place where a transfer stopped is
    // useful to the reader of the box.
    EXPECT_EQ(37, panel->Progress()->value());
    EXPECT_EQ(L"Installing software: Writing File (ZRN_STATUS_TIME_OUT)", panel->StatusText()->text().toStdWString());
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));
}

TEST_F(InstallPanelGui, AnotherPanelsTransferDisablesInstallAndShowsNone) {
    ZRN_Camera* camera = AddCamera(6);
    Panel* panel = AddPanel();
    panel->FileEdit()->setText(QStringLiteral("/fw/Application.zovsw"));
    // Gives the status line and the bar something to show, so that the checks for None and 0 below
    // prove that the panel cleared them.
    panel->UpdateStatus(0, 4, 30);
    EXPECT_TRUE(panel->InstallButton()->isEnabled());
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    // The transfer is not released, so the panel, which was attached earlier, has no right to
    // claim it. It learns of it from the next report.
    uint32_t token = record->BeginTransfer(6, 0);  // an operations-log read of another panel
    Report(0, 2, 0);
    EXPECT_FALSE(panel->InstallButton()->isEnabled());
    EXPECT_EQ(L"None", panel->StatusText()->text().toStdWString());
    EXPECT_EQ(0, panel->Progress()->value());
    Report(0, 4, 50);  // not the panel's: nothing shown
    EXPECT_EQ(L"None", panel->StatusText()->text().toStdWString());
    // The token shows that the caller is the transfer's holder. Ending it makes the camera free,
    // and the panel enables its button again once the pending notice has run, without showing a
    // box for a transfer that was not its own.
    EXPECT_EQ(ZRN_STATUS_OK, m_controller.EndFileTransfer(camera, ZRN_STATUS_OK, nullptr, token));
    m_dispatcher.RunPending();
    EXPECT_TRUE(panel->InstallButton()->isEnabled());
    EXPECT_TRUE(m_hooks.boxes.empty());
}

// Detaching gives the followed transfer back: it keeps running and the next panel takes it over.
TEST_F(InstallPanelGui, DetachingGivesTheTransferBack) {
    ZRN_Camera* camera = AddCamera(6);
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    uint32_t token = record->BeginTransfer(3, 1);
    ASSERT_EQ(ZRN_STATUS_OK, m_controller.ReleaseFileTransfer(camera, token));
    Panel* panel = AddPanel();
    const uint32_t held = panel->FileTransferToken();
    ASSERT_NE(0u, held);
    EXPECT_FALSE(record->IsTransferReleased());
    panel->SetModel(nullptr, nullptr);
    // The panel has given up its token but the transfer goes on: the record counts as released,
    // and the controller still reports a transfer for the camera.
    EXPECT_EQ(0u, panel->FileTransferToken());
    EXPECT_TRUE(record->IsTransferReleased());
    EXPECT_TRUE(m_controller.HasFileTransfer(camera, false));
    panel->SetModel(m_model.get(), &m_controller);
    // The token belongs to the transfer and not to the window that follows it, so the panel gets
    // the same number back after it is attached again.
    EXPECT_EQ(held, panel->FileTransferToken());
}

// ------------------------------------------------------------------ installs on the far camera

namespace {

struct PeerCase {
    const char* name;
    // Extra options for the camera script, put before the common ones the test adds.
    std::vector<std::string> far;
    bool tcp;
    std::wstring box;
    // Separate from success: a transfer can end with a warning or failure after the file has
    // reached the camera, as in LowRedundancy.
    bool stored;  // the camera holds the image afterwards
};

void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class InstallFixedPortPeer : public InstallFixture, public testing::WithParamInterface<PeerCase> {};

TEST_P(InstallFixedPortPeer, FollowsTheTransferToItsMessage) {
    const PeerCase& c = GetParam();
    FarFileCamera far;
    std::vector<std::string> options = c.far;
    options.insert(options.end(), {"--mode", "3", "--reboot-ms", "50"});
    if (c.tcp) options.insert(options.end(), {"--tcp"});
    ASSERT_TRUE(far.Start(options));
    ZRN_Camera* camera = AddCamera(6);
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(c.tcp ? far.m_tcpPort : far.m_udpPort));
    ZRN_Transport* transport = c.tcp ? static_cast<ZRN_Transport*>(new ZRN_TransportEthernetTcp)
                                     : static_cast<ZRN_Transport*>(new ZRN_TransportEthernet);
    // A short wait for answers lets the case in which nobody answers reach its end well within the
    // limit of WaitFor.
    camera->GetCommParams()->SetResponseTimeout(300);
    // The camera is given the transport and its address before the transport is started.
    ASSERT_EQ(ZRN_STATUS_OK, camera->SetAddressAndTransport(transport, address));
    transport->Start();

    Panel* panel = AddPanel();
    std::vector<int> progress;
    QObject::connect(panel->Progress(), &QProgressBar::valueChanged, [&](int v) { progress.push_back(v); });
    // The image names hardware model 6, the model of the camera added above. With 9, as in the
    // refusal case OtherHardwareModel, no transfer would start.
    const std::string image = Image({kApplication}, 6);
    panel->FileEdit()->setText(QString::fromStdString(WriteFile("Application.zovsw", image)));
    EXPECT_EQ(3, panel->SelectedType());
    EXPECT_TRUE(panel->ExecuteCommand(Panel::ZRN_ID_INSTALL));
    // The command returns while the transfer is still running, so there is no box yet; it comes
    // while WaitFor lets events run.
    EXPECT_TRUE(m_hooks.boxes.empty());
    EXPECT_NE(0u, panel->FileTransferToken());
    EXPECT_FALSE(panel->InstallButton()->isEnabled());
    ASSERT_TRUE(WaitFor([&] { return !m_hooks.boxes.empty(); }, 60000));
    ASSERT_EQ(1u, m_hooks.boxes.size());
    EXPECT_EQ(c.box, m_hooks.boxes[0].text);
    EXPECT_EQ(0u, panel->FileTransferToken());
    EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));
    EXPECT_TRUE(panel->InstallButton()->isEnabled());
    // The setting holds the full path. Cutting off the home folder and one more character for the
    // slash leaves the file name.
    EXPECT_EQ(L"Application.zovsw",
              ZRN_SettingsQuorrel::GetInstance().m_defaultApplicationImage.Value().substr(m_home.Path().size() + 1));
    std::string stored;
    // String 425 is the plain success message. The low redundancy case is stored too but ends with
    // another text, so it takes the other branch below.
    const bool completed = c.box == StringText(425);
    // The script names what it stores after the file type, here 67 for the application.
    EXPECT_EQ(c.stored, far.Stored("67.bin", stored));
    // Reads as an implication: if the case expects a stored file, it must equal the image byte for
    // byte; if not, there is nothing to compare.
    EXPECT_TRUE(!c.stored || image == stored);  // the camera received the image file itself
    if (completed) {
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(100, progress.back());
        EXPECT_EQ(L"Installing software: File Transfer Complete", panel->StatusText()->text().toStdWString());
    } else {
        EXPECT_NE(std::wstring::npos, panel->StatusText()->text().toStdWString().find(L" (ZRN_STATUS_"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Far, InstallFixedPortPeer,
    testing::Values(PeerCase{"Completes", {}, false, L"The file download completed successfully.", true},
                    // The file is stored, but the install ends at its commit: the camera is not yet
                    // back in normal operation.
                    PeerCase{"LowRedundancy", {"--commit", "1003"}, false,
                             L"The file download completed successfully, however, the flash commit redundancy was "
                             L"below threshold.\n\nThe new software was stored on the camera, but the transfer did "
                             L"not finish: the camera returns to normal operation by itself within five minutes; "
                             L"check what it holds then.",
                             true},
                    // Over TCP the transfer first tests UDP on the protocol's port, where nobody answers.
                    PeerCase{"NoUdpOnTheProtocolPort", {}, true,
                             L"An error occurred while downloading the file:\n\nQuorrel was not able to communicate "
                             L"with the device. In order to download a file, Quorrel must communicate with the device "
                             L"over UDP on port 53935.\n\nThis failure may indicate that your network is not "
                             L"configured to allow UDP packets on the given port.\n\nThe camera's software was not "
                             L"changed.",
                             false},
                    // The erase is refused at its open: the camera may hold its application erased or not.
                    PeerCase{"EraseOpenRefused", {"--open-status", "605", "--open-handle", "0"}, false,
                             L"An error occurred while downloading the file:\n\n" + ZRN_StatusBoxText(605) +
                                 L"\n\nThe camera's application software may have been erased: run the install "
                                 L"again, to its end, before the camera is used.",
                             false}),
    [](const testing::TestParamInfo<PeerCase>& info) { return std::string(info.param.name); });

// The controller takes the opened file in every case: a transfer that cannot start closes it.
using InstallSoftwareUnit = InstallFixture;

TEST_F(InstallSoftwareUnit, ATransferThatCannotStartClosesTheFile) {
    ZRN_Camera* camera = AddCamera(6);
    ZRN_ModelCameraRecord* record = nullptr;
    ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
    // Keeps the camera busy, which is why the first case fails as an invalid call. The second
    // fails earlier still, for want of a camera.
    const uint32_t running = record->BeginTransfer(6, 0);
    const std::string path = WriteFile("Application.zovsw", Image({kApplication}));
    struct Case {
        ZRN_Camera* camera;
        ZRN_Status status;
    };
    for (const Case& c : {Case{camera, ZRN_STATUS_INVALID_CALL}, Case{nullptr, ZRN_STATUS_INVALID_PARAMETER}}) {
        // A new file is opened for each call because the controller owns it from the call on, also
        // when it returns an error. Deleting it here would free it twice.
        auto* file = new ZRN_BufferDiskFile;
        ASSERT_EQ(ZRN_STATUS_OK, file->Open(Wide(path).c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ,
                                            ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING));
        uint32_t token = 0;
        EXPECT_EQ(c.status, m_controller.InstallSoftware(c.camera, 3, file, nullptr, token));  // no leak under ASan
        EXPECT_EQ(0u, token);
    }
    // The refused calls must leave the running transfer as it was, with the same token.
    EXPECT_EQ(running, m_controller.GetTransferToken(camera));
    EXPECT_EQ(0u, m_controller.GetHeldFlags());
}

// Send Configuration marks the properties sent when it starts: a send that fails leaves its edits
// unsent again, whether the window that started it ends it or the transfer ends on its own.
TEST_F(InstallSoftwareUnit, AFailedConfigurationSendLeavesItsEditsUnsent) {
    ZRN_Camera* camera = AddCamera(6);
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "ended on its own" : "ended by its window");
        ZRN_IDeviceProperties* properties = camera->GetDeviceProperties();
        ASSERT_NE(nullptr, properties);
        // Stands for what the start of a send does: the edits count as sent. The transfer is begun
        // on the record directly, so the test sets this itself.
        properties->SetModified(false);
        ZRN_ModelCameraRecord* record = nullptr;
        ASSERT_EQ(ZRN_STATUS_OK, m_model->GetCameraRecord(camera, record));
        uint32_t token = record->BeginTransfer(ZRN_ModelController::ZRN_TRANSFER_CONFIGURATION,
                                               ZRN_ModelController::ZRN_DIRECTION_TO_DEVICE);
        if (released) {
            ASSERT_EQ(ZRN_STATUS_OK, m_controller.ReleaseFileTransfer(camera, token));
        }
        // An ordinary progress report must not touch the mark; only the end with a failure brings
        // the edits back.
        m_controller.UpdateFileTransfer(camera, ZRN_STATUS_OK, 5, 0, 30);
        EXPECT_FALSE(properties->IsModified(false));
        if (released) {
            // A released transfer has no window to end it, so the failing report must do so. In
            // the other case the holder ends it with its token, and both ways must lead to the
            // same result.
            m_controller.UpdateFileTransfer(camera, ZRN_STATUS_TIME_OUT, 5, 0, 30);
        } else {
            EXPECT_EQ(ZRN_STATUS_OK, m_controller.EndFileTransfer(camera, ZRN_STATUS_TIME_OUT, nullptr, token));
        }
        EXPECT_TRUE(properties->IsModified(false)) << "the edits count as sent";
        // The transfer must be gone before the second round, which begins one on the same camera.
        EXPECT_FALSE(m_controller.HasFileTransfer(camera, false));
        m_dispatcher.RunPending();
    }
}

// ------------------------------------------------------------------------------ reference picture

TEST_F(InstallPanelGui, PanelWithACameraMatchesItsReference) {
    if (!ZrnOnX11()) GTEST_SKIP() << "reference pictures are taken on the X11 display";
    AddCamera(6);
    Panel* panel = AddPanel();
    ASSERT_NE(nullptr, panel);
    // Lets pending layout and paint events run, so that the picture shows the finished panel.
    QCoreApplication::processEvents();
    EXPECT_TRUE(MatchesGolden(panel->grab().toImage(), "tests/install/golden/install.png"));
}
