// The Install Software panel.
#include "InstallDialog.h"
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <cwctype>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include "ComponentHost.h"
#include "ComponentModelViewDialogT.h"
#include "ModelController.h"
#include "QuorrelModel.h"
#include "app/ModelCameraFileStateEvent.h"
#include "app/ModelSettingEvent.h"
#include "camera/Camera.h"
#include "core/BufferDiskFile.h"
#include "core/FilePath.h"
#include "core/LogSite.h"
#include "core/Status.h"
#include "core/TextHelpers.h"
#include "core/Variant.h"
#include "core/Version.h"
#include "platform/ui/Controls.h"
#include "platform/ui/FileDialogRequest.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UIHooks.h"
#include "xml/SettingsQuorrel.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"

ZRN_SOURCE_FILE();

namespace {

using Row = ZRN_InstallDialog::SoftwareType;

// The order here is the order in the type list, and the first row is selected when the earlier
// type is not offered. CheckFile looks for the row's file type in the header of the image.
constexpr Row kIpTypes[] = {
    {ZRN_InstallDialog::ZRN_TYPE_APPLICATION, 160, 254, 67},
    {ZRN_InstallDialog::ZRN_TYPE_BOOT_LOADER, 158, 207, 65},
    {ZRN_InstallDialog::ZRN_TYPE_KERNEL, 159, 253, 66},
    {ZRN_InstallDialog::ZRN_TYPE_MAINBOARD, 520, 521, 74},
};
// The file type is 0 because CheckFile returns for an analog model before it looks at one.
constexpr Row kAnalogTypes[] = {{ZRN_InstallDialog::ZRN_TYPE_APPLICATION, 160, 372, 0}};

constexpr int32_t kStringError = 193;
constexpr int32_t kStringAllFiles = 330;
constexpr int32_t kStringInstalling = 391;
constexpr int32_t kStringNone = 393;
constexpr int32_t kStringNoCommunication = 412;
constexpr int32_t kStringDownloadError = 413;
constexpr int32_t kStringUpgradeConfiguration = 414;
constexpr int32_t kStringDone = 425;
constexpr int32_t kStringCommitFailed = 427;
constexpr int32_t kStringWrongType = 434;
constexpr int32_t kStringNotAnImage = 435;
constexpr int32_t kStringUpgradeBootLoader = 440;
constexpr int32_t kStringNewerDevice = 449;
constexpr int32_t kStringLowRedundancy = 450;
constexpr int32_t kStringOtherHardware = 522;
constexpr int32_t kStringNotNormalMode = 523;
constexpr uint32_t kHardwareModelItem = 2;
constexpr uint32_t kMainboardFileType = 74;
constexpr int32_t kStatusLowRedundancy = 1003;
constexpr int32_t kStateUdpTest = 1;
constexpr int32_t kStateStarted = 2;
constexpr int32_t kStateFinished = 10;
// The kinds of transfer the panel takes over when it attaches, in this order.
constexpr int32_t kAdoptedKinds[] = {1, 2, 3, 4};

// The two groups do not overlap. A model in neither, such as 8, gets no rows from TypesForModel,
// so its type list stays empty and Install stays disabled.
bool IsIpModel(int32_t model) { return model == 6 || model == 9 || model == 10 || model == 12; }
bool IsAnalogModel(int32_t model) { return model == 7 || model == 13 || model == 14 || model == 15; }

std::wstring LoadText(int32_t id) {
    std::wstring text;
    LoadStringResource(id, text);
    return text;
}

// The string with its first "%s" (or "%d") replaced by the argument.
std::wstring FormatText(int32_t id, const wchar_t* marker, const std::wstring& argument) {
    // The marker has to be two characters long, as that many are replaced below. A string without
    // it is returned as loaded, and the argument is then not shown.
    std::wstring text = LoadText(id);
    const size_t at = text.find(marker);
    if (at != std::wstring::npos) text.replace(at, 2, argument);
    return text;
}

std::wstring StatusName(int32_t status) {
    std::wstring text;
    StatusNameText(text, status);
    return text;
}

void InformationBox(int32_t id) { ZRN_AppMessageBox(id, ZRN_UIHooks::ZRN_MB_OK | ZRN_UIHooks::ZRN_MB_ICONINFORMATION); }

}  // namespace

ZRN_InstallDialog::ZRN_InstallDialog() : ZRN_ModelViewDialog(ZRN_TEMPLATE) {}

ZRN_InstallDialog::~ZRN_InstallDialog() = default;

ZRN_Status ZRN_InstallDialog::Register() {
    return ZRN_ComponentHost::RegisterComponent(
        {L"Dialog_Install", ZRN_IDS_CAPTION, &ZRN_ComponentModelViewDialogT<ZRN_InstallDialog>::CreateComponent});
}

// Gives a table with static lifetime that the caller must not free, and sets count on each path: 4
// rows for an IP model, 1 for an analog one, 0 with a null result for the rest.
const ZRN_InstallDialog::SoftwareType* ZRN_InstallDialog::TypesForModel(int32_t modelType, int32_t& count) {
    if (IsIpModel(modelType)) {
        count = static_cast<int32_t>(std::size(kIpTypes));
        return kIpTypes;
    }
    if (IsAnalogModel(modelType)) {
        count = static_cast<int32_t>(std::size(kAnalogTypes));
        return kAnalogTypes;
    }
    count = 0;
    return nullptr;
}

// Makes the extensions match in upper and lower case by writing each letter as a pair in brackets.
// "Images (*.bin)|*.bin" becomes "Images (*.bin)|*.[Bb][Ii][Nn]": the description before the bar
// is left as the user should read it, and "*.*" comes out unchanged, as a star has no case.
std::wstring ZRN_InstallDialog::CaseFreeFilter(const std::wstring& filter) {
    std::wstring out;
    size_t part = 0;  // even: a description, odd: its patterns
    size_t i = 0;
    while (i < filter.size()) {
        const wchar_t c = filter[i];
        if (c == L'|') {
            out += c;
            ++part;
            ++i;
            continue;
        }
        if (part % 2 == 1 && c == L'.') {
            // The extension runs to the next pattern separator.
            out += c;
            // Stops at the separator without taking it, so that the outer loop copies it and, for
            // a bar, counts the next part.
            for (++i; i < filter.size() && filter[i] != L'|' && filter[i] != L';'; ++i) {
                const wchar_t e = filter[i];
                const wchar_t upper = static_cast<wchar_t>(std::towupper(e));
                const wchar_t lower = static_cast<wchar_t>(std::towlower(e));
                if (upper != lower) {
                    out += L'[';
                    out += upper;
                    out += lower;
                    out += L']';
                } else {
                    out += e;
                }
            }
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool ZRN_InstallDialog::OnInitDialog() {
    ZRN_ModelViewDialog::OnInitDialog();
    m_file = GetDlgItemAs<QLineEdit>(ZRN_ID_FILE);
    m_type = GetDlgItemAs<QComboBox>(ZRN_ID_TYPE);
    m_install = GetDlgItemAs<QPushButton>(ZRN_ID_INSTALL);
    m_status = GetDlgItemAs<QLabel>(ZRN_ID_STATUS);
    m_progress = GetDlgItemAs<QProgressBar>(ZRN_ID_PROGRESS);
    if (!m_file || !m_type || !m_install || !m_status || !m_progress) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Install panel: template %d lacks a control", ZRN_TEMPLATE);
        // A null m_file marks a panel without its controls: RefreshTypes, SetInstallEnabled,
        // Browse, Install and OnCameraFileState test it and return at once.
        m_file = nullptr;
        return true;
    }
    for (int32_t id : {1061, 1064, 1196}) BindConstraintText(id, "CX[.1]", this);
    for (int32_t id : {ZRN_ID_FILE, ZRN_ID_TYPE, ZRN_ID_STATUS, ZRN_ID_PROGRESS}) BindConstraintText(id, "X[.1]+CX[.9]", this);
    for (int32_t id : {ZRN_ID_BROWSE, ZRN_ID_INSTALL}) BindConstraintText(id, "X", this);
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_status->setText(ZRN_Controls::ToQString(LoadText(kStringNone)));
    connect(m_file, &QLineEdit::textChanged, this, [this] {
        // FillFileForType sets m_updating around its own setText, so the type is matched for a
        // text from the user or from Browse and not for one the panel filled in.
        if (m_updating) return;
        MatchTypeToFile();
        UpdateInstallButton();
    });
    connect(m_type, qOverload<int>(&QComboBox::activated), this, [this] {
        if (m_updating) return;
        // A file the user has just chosen stays when the type is chosen after it; the remembered
        // file of the type replaces only an empty edit or another type's remembered file.
        if (!HoldsChosenFile()) FillFileForType();
        UpdateInstallButton();
    });
    AddCommand(ZRN_ID_BROWSE, [this] { Browse(); });
    AddCommand(ZRN_ID_INSTALL, [this] { Install(); });
    // There is no camera yet, so this leaves the list empty and the controls disabled until
    // AttachModel brings one.
    RefreshTypes(nullptr);
    return true;
}

QSize ZRN_InstallDialog::GetMinSize() { return ZRN_ModelViewDialog::GetMinSize(); }

QSize ZRN_InstallDialog::GetMaxSize() { return QSize(ZRN_NO_LIMIT, ZRN_ModelViewDialog::GetMinSize().height()); }

void ZRN_InstallDialog::AttachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::AttachModel(model);
    if (!model) return;
    model->GetFileEventSource()->Add(&GetAttachment());
    RefreshTypes(model->GetCurrentCamera());
    // A transfer may already be running when the panel opens. Its state is drawn right away, as
    // the panel would otherwise show nothing of it until the next event.
    ZRN_ModelCameraRecord::TransferState state;
    AdoptFileTransfer(kAdoptedKinds, static_cast<int32_t>(std::size(kAdoptedKinds)), state);
    UpdateStatus(state.m_status, state.m_state, state.m_percent);
    UpdateInstallButton();
}

void ZRN_InstallDialog::DetachModel(ZRN_QuorrelModel* model) {
    ZRN_ModelViewDialog::DetachModel(model);
    // Undoes the Add in AttachModel; without it the source would go on calling a view that has no
    // model.
    if (model) model->GetFileEventSource()->Remove(&GetAttachment());
}

int32_t ZRN_InstallDialog::OnSetting(ZRN_ModelSettingEvent& event) {
    if (event.m_kind == ZRN_ModelSettingEvent::ZRN_KIND_CURRENT_CAMERA) {
        ZRN_QuorrelModel* model = GetModel();
        RefreshTypes(model ? model->GetCurrentCamera() : nullptr);
    }
    return 0;
}

// 0 stands for no selection, and SetInstallEnabled keeps the button disabled for it.
int32_t ZRN_InstallDialog::SelectedType() const {
    if (!m_type || m_type->currentIndex() < 0) return 0;
    return m_type->currentData().toInt();
}

// Points into the panel's own members, so that Install can write the new path through the result
// and put the old one back. Null for a type without a remembered file.
std::wstring* ZRN_InstallDialog::RememberedFile(int32_t type) {
    switch (type) {
        case ZRN_TYPE_BOOT_LOADER: return &m_bootLoader;
        case ZRN_TYPE_KERNEL: return &m_kernel;
        case ZRN_TYPE_APPLICATION: return &m_application;
        case ZRN_TYPE_MAINBOARD: return &m_mainboard;
        default: return nullptr;
    }
}

// IP and analog models keep their application image under separate settings, so a change between
// the two kinds of camera does not offer the file of the other.
void ZRN_InstallDialog::LoadRememberedFiles(int32_t modelType) {
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    if (IsIpModel(modelType)) {
        m_application = settings.m_defaultApplicationImage.Value();
        m_bootLoader = settings.m_defaultBootloaderImage.Value();
        m_kernel = settings.m_defaultKernelImage.Value();
        m_mainboard = settings.m_defaultMainboardAppImage.Value();
    } else if (IsAnalogModel(modelType)) {
        m_application = settings.m_defaultApplicationImageBRENN.Value();
    }
}

// Rebuilds the type list for the camera, keeps the earlier type if the new model offers it, and
// puts that type's remembered file in the edit. Without a camera, or with one that cannot install
// software, the list stays empty and the panel is disabled.
void ZRN_InstallDialog::RefreshTypes(ZRN_Camera* camera) {
    if (!m_file) return;
    // Read before clear(), which would lose the selection.
    const int32_t selected = SelectedType();
    m_updating = true;
    m_type->clear();
    m_types = nullptr;
    m_typeCount = 0;
    if (camera && camera->IsFeatureSupported(ZRN_FEATURE_SOFTWARE_INSTALL)) {
        EnableChildWindows(true);
        const int32_t modelType = camera->GetModelType();
        m_types = TypesForModel(modelType, m_typeCount);
        LoadRememberedFiles(modelType);
        for (int32_t i = 0; i < m_typeCount; ++i) {
            m_type->addItem(ZRN_Controls::ToQString(LoadText(m_types[i].caption)), m_types[i].type);
            if (m_types[i].type == selected) m_type->setCurrentIndex(i);
        }
        if (m_type->currentIndex() < 0 && m_type->count() > 0) m_type->setCurrentIndex(0);
        m_updating = false;
        FillFileForType();
        UpdateInstallButton();
    } else {
        m_updating = false;
        EnableChildWindows(false);
        m_install->setEnabled(false);
    }
}

// True when the text is none of the four remembered files. A path just typed is kept when the type
// changes, while a text equal to m_kernel counts as the panel's own and may be replaced.
bool ZRN_InstallDialog::HoldsChosenFile() const {
    if (!m_file || m_file->text().isEmpty()) return false;
    const std::wstring text = ZRN_Controls::FromQString(m_file->text());
    return text != m_bootLoader && text != m_application && text != m_kernel && text != m_mainboard;
}

void ZRN_InstallDialog::FillFileForType() {
    if (!m_file) return;
    const std::wstring* remembered = RememberedFile(SelectedType());
    // Without the flag the textChanged handler would run MatchTypeToFile. If two types remember
    // the same path, that could switch away from the type the user has just chosen.
    m_updating = true;
    m_file->setText(ZRN_Controls::ToQString(remembered ? *remembered : std::wstring()));
    m_updating = false;
}

// Selects the type whose remembered file equals the text exactly. If several types share the path,
// the order of the tests decides: boot loader, application, kernel, mainboard.
void ZRN_InstallDialog::MatchTypeToFile() {
    if (!m_file) return;
    const std::wstring text = ZRN_Controls::FromQString(m_file->text());
    if (text.empty()) return;
    int32_t type = 0;
    if (text == m_bootLoader) type = ZRN_TYPE_BOOT_LOADER;
    else if (text == m_application) type = ZRN_TYPE_APPLICATION;
    else if (text == m_kernel) type = ZRN_TYPE_KERNEL;
    else if (text == m_mainboard) type = ZRN_TYPE_MAINBOARD;
    const int index = m_type->findData(type);
    // An unknown file leaves type at 0, and the model may not offer the type that was found. In
    // both cases the list has no such item and the user's selection stays.
    if (index < 0) return;
    m_updating = true;
    m_type->setCurrentIndex(index);
    m_updating = false;
}

void ZRN_InstallDialog::UpdateInstallButton() {
    ZRN_QuorrelModel* model = GetModel();
    SetInstallEnabled(model ? model->GetCurrentCamera() : nullptr);
}

void ZRN_InstallDialog::SetInstallEnabled(ZRN_Camera* camera) {
    if (!m_file) return;
    ZRN_ModelController* controller = GetController();
    // Without a camera nothing counts as busy, but the type list is then empty, so the test of
    // SelectedType below still keeps the button disabled.
    const bool busy = camera && controller && controller->HasFileTransfer(camera, false);
    EnableControl(m_install, !m_file->text().isEmpty() && SelectedType() != 0 && !busy);
}

void ZRN_InstallDialog::Browse() {
    if (!m_file) return;
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    const int index = m_type->currentIndex();
    ZRN_FileDialogRequest request;
    request.m_filter = CaseFreeFilter(LoadText(m_types && index >= 0 && index < m_typeCount ? m_types[index].filter
                                                                                            : kStringAllFiles));
    request.m_overwritePrompt = false;
    request.m_folder = settings.m_lastInstallFolder.Value();
    // Until a folder has been stored by an earlier choice, the dialog starts in "Firmware" below
    // the program folder.
    if (request.m_folder.empty()) {
        ZRN_FilePath folder;
        folder.SetSpecialFolder(ZRN_FilePath::ZRN_FOLDER_PROGRAM);
        folder.AppendFolder(L"Firmware");
        request.m_folder = folder.GetPath();
    }
    if (!ZRN_UIHooks::Get()->GetOpenFileName(this, request)) return;
    ZRN_FilePath chosen;
    chosen.Assign(request.m_fileName.c_str());
    std::wstring folder;
    chosen.GetFolder(folder);
    settings.m_lastInstallFolder.Set(folder);
    // Set without m_updating on purpose of the handler: textChanged then matches the type to the
    // file and updates the Install button.
    m_file->setText(ZRN_Controls::ToQString(request.m_fileName));
}

// Judges the file before anything is sent. 0 lets the install go on, a positive result is the id
// of the message the caller has to show, and -1 means the user has already been told here.
int32_t ZRN_InstallDialog::CheckFile(ZRN_Camera* camera, int32_t modelType, int32_t deviceMode, uint32_t fileType,
                                     ZRN_BufferDiskFile& file) {
    (void)camera;
    ZRN_SettingsQuorrel& settings = ZRN_SettingsQuorrel::GetInstance();
    // For an analog model the file is not parsed; its path goes straight to the settings.
    if (IsAnalogModel(modelType)) {
        settings.m_defaultApplicationImageBRENN.Set(m_application);
        return 0;
    }
    if (!IsIpModel(modelType)) return 0;
    ZRN_FlashImageFile image;
    ZRN_DataEncodingBinaryDefault encoding;
    ZRN_Status st = image.Read(file, encoding);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        // A file the system cannot read is told as that; only bytes that were read are judged.
        if (const int error = file.GetReadError(); error != 0) {
            std::wstring text;
            if (GetSystemErrorText(error, text) != ZRN_STATUS_OK) text = L"error " + std::to_wstring(error);
            ZRN_LOG(ZRN_LOG_ERROR, L"Install - the software file could not be read (%S)", text.c_str());
            ShowFileErrorBox(kStringError, ZRN_STATUS_FILE_OPEN_FAILED, error);
            return -1;
        }
        return kStringNotAnImage;
    }
    // Parsing has moved the read position, and Install hands this same file object to the
    // transfer, so it is put back to the start.
    st = file.RewindRead();
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ShowStatusErrorBox(kStringError, st);
        return -1;
    }
    const ZRN_FileBaseHeader& header = image.GetHeader();
    // A header can name more than one file type; the image is refused if the wanted one is not
    // among them.
    if (header.FileTypeIndex(fileType) < 0) {
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return kStringWrongType;
    }
    // An image that names no hardware model passes. One that names a model must name this
    // camera's.
    if (header.HasItem(kHardwareModelItem) && !header.ItemEquals(kHardwareModelItem, ZRN_Variant(modelType))) {
        ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        return kStringOtherHardware;
    }
    if (fileType == kMainboardFileType) {
        if (modelType == 10) {
            ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            return kStringOtherHardware;
        }
        // A mainboard image needs device mode 0. Install starts the mode at -1, so a mode the
        // camera did not fill in is refused as well.
        if (deviceMode != 0) {
            ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            return kStringNotNormalMode;
        }
    }
    // Only a file that passed is remembered for the next install; a refused one is not kept.
    settings.m_defaultBootloaderImage.Set(m_bootLoader);
    settings.m_defaultApplicationImage.Set(m_application);
    settings.m_defaultKernelImage.Set(m_kernel);
    settings.m_defaultMainboardAppImage.Set(m_mainboard);
    return 0;
}

int32_t ZRN_InstallDialog::CheckDeviceVersions(ZRN_Camera* camera, int32_t modelType, int32_t type) const {
    // A boot loader install skips these tests: an outdated boot loader is one of the things they
    // refuse, and the user could not replace it otherwise.
    if (IsAnalogModel(modelType) || type == ZRN_TYPE_BOOT_LOADER) return 0;
    ZRN_Timestamp limit;
    limit.SetDate(2011, 9, 27);
    limit.SetTime(0, 0, 0, 0);
    const ZRN_Version bootLoader = camera->GetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER);
    const ZRN_Version configuration = camera->GetVersion(ZRN_Camera::ZRN_VERSION_INDEX_CONFIG);
    const ZRN_Version program;
    // The boot loader is tested before the configuration, so a device where both are too old is
    // reported for its boot loader first. A version that is not valid counts as too old.
    if (!bootLoader.IsValid() || bootLoader.IsDateBefore(limit)) return kStringUpgradeBootLoader;
    if (!configuration.IsValid() || configuration.IsDateBefore(limit)) return kStringUpgradeConfiguration;
    if (program < bootLoader) return kStringNewerDevice;
    return 0;
}

// Takes the steps in a fixed order: note the path, open the file, check it, check the device's
// versions, save the settings, start the transfer. A step that fails tells the user and ends the
// install, so no later step has to undo an earlier one except for the remembered path.
void ZRN_InstallDialog::Install() {
    ZRN_QuorrelModel* model = GetModel();
    ZRN_Camera* camera = model ? model->GetCurrentCamera() : nullptr;
    ZRN_ModelController* controller = GetController();
    if (!camera || !controller || !m_file) return;
    const int32_t type = SelectedType();
    const std::wstring path = ZRN_Controls::FromQString(m_file->text());
    const int32_t modelType = camera->GetModelType();
    int32_t deviceMode = -1;
    camera->GetDeviceMode(deviceMode);

    uint32_t fileType = 0;
    // The file of the type becomes the remembered one; a file that is refused gives the place
    // back to the one remembered before, so that no later install stores it in the settings.
    std::wstring* remembered = RememberedFile(type);
    const std::wstring before = remembered ? *remembered : std::wstring();
    const auto refused = [&] {
        if (remembered) *remembered = before;
    };
    if (remembered) {
        *remembered = path;
        for (int32_t i = 0; i < m_typeCount; ++i)
            if (m_types[i].type == type) fileType = m_types[i].fileType;
        // Used for an IP model when no row gave a file type. The array is indexed by the type
        // number: 1, 2 and 3 give 65, 66 and 67, and 7 gives 74.
        if (fileType == 0 && IsIpModel(modelType)) {
            static constexpr uint32_t kFileTypes[] = {0, 65, 66, 67, 0, 0, 0, 74};
            fileType = kFileTypes[type];
        }
    }

    // The nothrow form gives null when memory runs out, so the failure is reported by the block
    // below and not thrown through the command handler.
    std::unique_ptr<ZRN_BufferDiskFile> file(new (std::nothrow) ZRN_BufferDiskFile());
    if (!file) {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        refused();
        ShowStatusErrorBox(kStringError, ZRN_STATUS_MALLOC_FAILED);
        return;
    }
    ZRN_Status st = file->Open(path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ,
                               ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        refused();
        ShowFileErrorBox(kStringError, st, file->GetOpenError());
        return;
    }
    // The file first: a file that is not a software image, or not of the type chosen, is named as
    // such before anything is asked of the device's versions.
    const int32_t refusal = CheckFile(camera, modelType, deviceMode, fileType, *file);
    if (refusal != 0) refused();
    // A positive result is a string id still to be shown; for -1 CheckFile has already opened its
    // own box, and a second one would repeat it.
    if (refusal > 0) ZRN_AppMessageBox(refusal, ZRN_UIHooks::ZRN_MB_OK);
    if (refusal != 0) return;
    // The remembered path is not given back here, because the file itself passed and it is the
    // device that is not ready. Save is not reached, though.
    if (const int32_t versions = CheckDeviceVersions(camera, modelType, type); versions != 0) {
        InformationBox(versions);
        return;
    }
    ZRN_SettingsQuorrel::GetInstance().Save();
    // The transfer takes the file whether it starts or not.
    st = controller->InstallSoftware(camera, type, file.release(), &GetAttachment(), FileTransferToken());
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        ShowStatusErrorBox(kStringError, st);
    }
    // A transfer that has just started counts as busy, so the button is worked out again; after a
    // failed start it may be used once more.
    UpdateInstallButton();
}

// State 0 and the started state show the idle text. Other states show the installing text, a colon
// and the state's name, with the name of a non-zero status in brackets after it.
void ZRN_InstallDialog::UpdateStatus(int32_t status, int32_t state, uint32_t progress) {
    if (!m_status) return;
    std::wstring text;
    if (state != 0 && state != kStateStarted) {
        std::wstring stateText;
        FileStateText(stateText, state);
        text = LoadText(kStringInstalling) + L": " + stateText;
        if (status != 0) text += L" (" + StatusName(status) + L")";
    } else {
        text = LoadText(kStringNone);
    }
    m_status->setText(ZRN_Controls::ToQString(text));
    // The bar ends at 100, so a larger value such as 120 is shown as full.
    m_progress->setValue(static_cast<int>(std::min<uint32_t>(progress, 100)));
}

// Follows the transfers of the cameras. For the panel's own transfer, told by its token, it
// reports an error, draws the progress and ends the transfer; for another one it just clears the
// display when that one starts.
int32_t ZRN_InstallDialog::OnCameraFileState(ZRN_ModelCameraFileStateEvent& event) {
    ZRN_ModelController* controller = GetController();
    if (!controller || !m_file) return 0;
    if (controller->IsCurrentFileTransfer(event.m_camera, FileTransferToken())) {
        const int32_t status = event.m_status;
        if (status != 0) {
            std::wstring text;
            // The order of the tests matters. A failure in the UDP test gets the port number
            // whatever its status is, and 1003 has to come before the range 1000 to 1010 that
            // contains it. So 1003 gives the redundancy text, 1005 the commit text, and 1011 the
            // general download error.
            if (event.m_state == kStateUdpTest)
                text = FormatText(kStringDownloadError, L"%s",
                                  FormatText(kStringNoCommunication, L"%d", std::to_wstring(ZRN_TRANSFER_UDP_PORT)));
            else if (status == kStatusLowRedundancy)
                text = LoadText(kStringLowRedundancy);
            else if (status >= 1000 && status <= 1010)
                text = FormatText(kStringCommitFailed, L"%s", ZRN_StatusBoxText(status));
            else
                text = FormatText(kStringDownloadError, L"%s", ZRN_StatusBoxText(status));
            // What the camera holds now that the transfer stopped, as the transfer tells it.
            if (!event.m_detail.empty()) text += L"\n\n" + event.m_detail;
            ZRN_AppMessageBox(text, ZRN_UIHooks::ZRN_MB_OK);
        }
        UpdateStatus(status, event.m_state, event.m_percent);
        // An error ends the transfer in any state, while a status of 0 ends it in the finished
        // state alone.
        if (event.m_state == kStateFinished || status != 0) {
            controller->EndFileTransfer(event.m_camera, static_cast<ZRN_Status>(status), &GetAttachment(),
                                        FileTransferToken());
            // Told after EndFileTransfer, so the transfer is already closed while the box is open.
            if (status == 0) InformationBox(kStringDone);
        }
    } else if (event.m_state == kStateStarted) {
        // A transfer that is not this panel's has started, so the text and bar left from an
        // earlier install are reset.
        UpdateStatus(0, 0, 0);
    }
    // Comes after EndFileTransfer, so that a transfer which has just ended no longer keeps the
    // button disabled.
    SetInstallEnabled(event.m_camera);
    return 0;
}
