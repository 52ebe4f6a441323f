/*
 * Installs a flash file on a camera: the image is checked or unpacked, the camera is put into mode
 * 1, the target is erased, the file is written, the versions are read back and the camera is sent
 * to mode 3. Step holds this order, and file types skip the steps they do not need. A boot loader
 * file for an old boot loader takes two passes: the raw payload first, then the whole saved image,
 * from step 1 again. Along the way the steps set flags such as m_eraseSent and m_written, from
 * which LeftWith words what a failure leaves behind.
 */
#include "zov/MessageSequenceZovFileInstall.h"
#include <memory>
#include <new>
#include "camera/Camera.h"
#include "comm/MessageFactory.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "core/Timestamp.h"
#include "core/Variant.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageSequenceZovBufferWrite.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

namespace {

constexpr const wchar_t* kStepText = L"File install";
constexpr const wchar_t* kSuccessText = L"Download file to Camera";
constexpr uint32_t ID_MODEL_GET = 16;
constexpr uint32_t ID_BUFFER_WRITE = 168;
constexpr uint32_t ID_MODE_SET = 0x2001;
constexpr uint32_t BOOTLOADER_FLAGS = 12;  // mode 3 after the write, forced

// What a failed install leaves the camera with: texts of the program's string table. The
// first two and the last three take the kind of file, the erase texts what was erased.
constexpr int32_t kTextUnchanged = 5260;
constexpr int32_t kTextUnchangedBootLoader = 5261;
constexpr int32_t kTextErased = 5262;
constexpr int32_t kTextMaybeErased = 5263;
constexpr int32_t kTextUnconfirmed = 5264;
constexpr int32_t kTextStoredUnfinished = 5265;
constexpr int32_t kTextSoftware = 5266;
constexpr int32_t kTextConfiguration = 5267;
constexpr int32_t kTextApplication = 5268;
constexpr int32_t kTextKernel = 5269;

// The text of the string id with every "%s" replaced by the argument.
std::wstring LeftWithText(int32_t id, int32_t argumentId) {
    std::wstring text, argument;
    LoadStringResource(id, text);
    LoadStringResource(argumentId, argument);
    // The search goes on behind the inserted text, so a "%s" inside the argument is not replaced
    // again and cannot keep the loop running.
    for (size_t at = text.find(L"%s"); at != std::wstring::npos; at = text.find(L"%s", at + argument.size()))
        text.replace(at, 2, argument);
    return text;
}

// Both ends of the range count, so this relies on the commit failure codes lying next to each
// other in the status enumeration.
bool IsCommitResult(ZRN_Status status) {
    return status >= ZRN_STATUS_FILE_COMMIT_FAILURE && status <= ZRN_STATUS_FILE_COMMIT_FAILURE_RESERVED_01;
}

// Boot loaders made before this day take raw file data only.
bool IsOldBootLoader(const ZRN_Version& version) {
    // The day itself is not old: a boot loader dated 26 September 2011 gets raw data, one dated 27
    // September gets the image file.
    ZRN_Timestamp firstImageLoader;
    firstImageLoader.SetDate(2011, 9, 27);
    return version.IsDateBefore(firstImageLoader);
}

}  // namespace

ZRN_MessageSequenceZovFileInstall::ZRN_MessageSequenceZovFileInstall()
    : m_writeCallback(&OnChildWriteProgress), m_rebootCallback(&OnChildRebootProgress) {}

// Restoring here as well covers a sequence destroyed halfway through. Both buffers are null
// whenever another owner has taken them.
ZRN_MessageSequenceZovFileInstall::~ZRN_MessageSequenceZovFileInstall() {
    m_link.Restore();
    delete m_file;
    delete m_savedImage;
}

// A step that ends with break runs straight on into the next one. A step that starts a child
// leaves more false, so the loop ends, and the step after it begins with the child's status.
ZRN_Status ZRN_MessageSequenceZovFileInstall::RunStep() {
    bool more = true;
    ZRN_Status st = ZRN_STATUS_OK;
    while (more) {
        BeginStep(kStepText);
        st = Step(more);
    }
    return st;
}

// Steps end through here rather than through Fail, so that the link is put back and the failure
// detail is set before the sequence ends. The status passed in also helps LeftWith choose the
// text.
ZRN_Status ZRN_MessageSequenceZovFileInstall::FailInstall(ZRN_Status status) {
    m_link.Restore();
    const std::wstring left = LeftWith(status);
    if (!left.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - The install of file type %u stopped at %u%%: %S", m_fileType, GetPercent(),
                left.c_str());
        SetFailureDetail(left);
    }
    return Fail(status);
}

// Goes from the latest stage reached back to the earliest, and the first match wins. The order
// matters because the flags of earlier stages stay set: when a write fails, m_modeSetSent is
// normally true as well, and testing it first would report the camera as unchanged.
std::wstring ZRN_MessageSequenceZovFileInstall::LeftWith(ZRN_Status status) const {
    const int32_t kind = m_fileType == ZRN_ZMFTID_CONFIGURATION ? kTextConfiguration : kTextSoftware;
    const int32_t target = m_fileType == ZRN_ZMFTID_RAM_DISK ? kTextApplication
                           : m_fileType == ZRN_ZMFTID_UIMAGE   ? kTextKernel
                                                                : kTextSoftware;
    // The file stored whole: only what followed it (the version read back, the return to
    // normal operation) is missing. A commit whose redundancy was low stored the file too.
    if (m_written || (m_writeSent && (status == ZRN_STATUS_FILE_COMMIT_FAILURE_REDUNDANCY_LOW ||
                                      m_phase == ZRN_MessageSequenceZovBufferWrite::PHASE_CLOSE ||
                                      m_phase == ZRN_MessageSequenceZovBufferWrite::PHASE_MODE_SET)))
        return LeftWithText(kTextStoredUnfinished, kind);
    // The write was under way: up to the commit nothing of it is stored; a commit that did not
    // answer, or one a first pass of a boot-loader upgrade made, leaves it open what the camera holds.
    if (m_writeSent) {
        // The commit decides what can be claimed. For an erased kernel, a failure in PHASE_WRITE
        // or a commit failure code gives the erased text. An unrelated error during PHASE_COMMIT
        // leaves the outcome open and falls through to the unconfirmed text.
        const bool committing = m_phase == ZRN_MessageSequenceZovBufferWrite::PHASE_COMMIT || IsCommitResult(status);
        if (m_erased && (!committing || IsCommitResult(status))) return LeftWithText(kTextErased, target);
        // A configuration is not erased first, so a first write that stops before its commit gets
        // past this line and is reported as unchanged. In the second pass m_writeCount is 2, and
        // the same stop counts as unconfirmed.
        if (committing || m_erased || m_eraseSent || m_writeCount > 1) return LeftWithText(kTextUnconfirmed, kind);
        return LeftWithText(kTextUnchangedBootLoader, kind);
    }
    if (m_erased) return LeftWithText(kTextErased, target);
    if (m_eraseSent) return LeftWithText(kTextMaybeErased, target);
    if (m_writeCount > 0) return LeftWithText(kTextUnconfirmed, kind);
    if (m_modeSetSent) return LeftWithText(kTextUnchangedBootLoader, kind);
    return LeftWithText(kTextUnchanged, kind);
}

// Leaves in m_file, rewound, the buffer that step 8 hands to the write, and in m_expected the
// version from the image header. It runs once per pass: the first takes the image from argument 1,
// the second takes it from m_savedImage. Its failures already went through ZRN_FAIL.
ZRN_Status ZRN_MessageSequenceZovFileInstall::PrepareFile() {
    if (m_upgrade) {
        // m_upgrade is set together with m_savedImage, so a null image here means that step 1 was
        // entered again out of turn.
        if (!m_savedImage) return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
        delete m_file;
        m_file = m_savedImage;
        m_savedImage = nullptr;
        m_file->RewindRead();
    } else {
        SetPhase(PHASE_PREPARE);
        void* object = nullptr;
        if (m_args.size() > 1) {
            m_args[1].GetObject(object);
            m_args[1].SetNull();  // the sequence owns the image from here on
        }
        m_file = static_cast<ZRN_Buffer*>(object);
        if (!m_file) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - No image was given");
            return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        }
    }
    auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_FlashImageFile image;
    ZRN_DataEncodingBinaryDefault encoding;
    // Held by a smart pointer so that the early returns below free it; release() passes it to
    // m_file on success.
    std::unique_ptr<ZRN_BufferRam> ram(new (std::nothrow) ZRN_BufferRam);
    if (!ram) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Read afresh in each pass: CheckVersion stores the new boot loader's version in the camera,
    // which lets the second pass take the image file path.
    const ZRN_Version bootLoader = camera->GetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER);
    ZRN_Status st = ZRN_STATUS_OK;
    if (IsOldBootLoader(bootLoader)) {
        if (m_fileType != ZRN_ZMFTID_CONFIGURATION && m_fileType != ZRN_ZMFTID_UBOOT) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - The specified file type cannot be downloaded to the device.");
            ZRN_LOG(ZRN_LOG_ERROR, L"          Please update the boot loader and/or configuration then try again.");
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        std::wstring text;
        bootLoader.ToString(text);
        ZRN_LOG(ZRN_LOG_DEV, L"ZovFile - Converting flash image to raw format to send to boot loader version %S",
                text.c_str());
        if ((st = image.Read(*m_file, encoding)) != ZRN_STATUS_OK) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - Failed to unpack flash image file: %S", GetStatusName(st));
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        ZRN_Buffer* data = nullptr;
        if (image.GetFile(m_fileType, data) != ZRN_STATUS_OK || !data) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - Flash image does not contain correct payload of type 0x%08X", m_fileType);
            return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        }
        m_expected.CopyFrom(image.GetHeader().m_fileVersion);
        // The payload is copied out because image is local to this method, while m_file has to
        // last until the write step.
        if ((st = ram->CopyFrom(*data)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
        ram->RewindRead();
        if (m_fileType == ZRN_ZMFTID_UBOOT) {
            // The whole image goes again once the new boot loader runs.
            m_file->RewindRead();
            // The image moves to m_savedImage and is not deleted, as m_file is about to point to
            // the raw copy. The other branch has no second pass and frees it.
            m_savedImage = m_file;
            m_upgrade = true;
        } else {
            delete m_file;
        }
        m_file = ram.release();
        return ZRN_STATUS_OK;
    }
    // The camera takes the image file itself; it is checked whole before any of it is sent.
    if ((st = image.Read(*m_file, encoding)) != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - The flash image file is damaged: %S", GetStatusName(st));
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    m_expected.CopyFrom(image.GetHeader().m_fileVersion);
    // Reading the image has used up the buffer, so it is rewound before the copy is made.
    m_file->RewindRead();
    if ((st = ram->CopyFrom(*m_file)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ram->RewindRead();
    delete m_file;
    m_file = ram.release();
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessageSequenceZovFileInstall::Step(bool& more) {
    more = false;
    switch (m_step) {
        case 1: {
            if (!GetCameraParameters()) {
                ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - The camera has no parameters");
                return FailInstall(ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
            }
            ZRN_Status st = GetArgUint(0, m_fileType);
            if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
            if ((st = PrepareFile()) != ZRN_STATUS_OK) return FailInstall(st);
            break;
        }
        case 2: {
            // Cleared first because an upgrade comes through here twice, and the second pass may
            // no longer need the test. Step 3 looks at the status just when this is true.
            m_udpTest = false;
            if (!ZRN_ZovUdpTestLink::IsNeeded(GetCamera())) break;
            ZRN_LOG(ZRN_LOG_INFO, L"File download requires UDP communication.  Testing UDP communication now...");
            ZRN_Status st = m_link.Replace(GetCamera());
            if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
            m_udpTest = true;
            SetPhase(PHASE_UDP_TEST);
            ZRN_Message* child = nullptr;
            if ((st = CreateMessage(GetCamera(), ID_MODEL_GET, child)) != ZRN_STATUS_OK)
                return FailInstall(ZRN_FAIL(st));
            return StartChild(child);
        }
        case 3:
            if (m_udpTest && GetStatus() != ZRN_STATUS_OK) {
                ZRN_LOG(ZRN_LOG_ERROR, L"ZovFile - The camera does not answer over UDP");
                return FailInstall(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
            }
            // This type goes from step 3 to 6 and from there to 8, so it is written with neither
            // the mode set nor the erase.
            if (m_fileType == ZRN_ZMFTID_CHILD_APPLICATION) GoToStep(6);
            break;
        case 4: {
            ZRN_Message* child = nullptr;
            const ZRN_Status st = CreateMessage2(GetCamera(), ID_MODE_SET, 1, 1, child);
            if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
            SetPhase(PHASE_MODE_SET);
            // Set before the child starts, so that any failure from here on counts the mode set as
            // sent.
            m_modeSetSent = true;
            return StartChild(child);
        }
        case 5: {
            const ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
            // These two percent are the offset that OnChildWriteProgress adds to the write's share
            // in a single-pass install.
            SetPercent(GetPercent() + 2);
            break;
        }
        case 6: {
            // These types are written without a separate erase, so m_eraseSent and m_erased stay
            // false for them and LeftWith gives no erase text.
            if (m_fileType == ZRN_ZMFTID_UBOOT || m_fileType == ZRN_ZMFTID_CONFIGURATION ||
                m_fileType == ZRN_ZMFTID_CHILD_APPLICATION) {
                GoToStep(8);
                break;
            }
            ZRN_Message* child = nullptr;
            ZRN_Status st = CreateMessage3(GetCamera(), ID_BUFFER_WRITE, ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE,
                                           m_fileType, 0, child);
            // The erase form of the buffer write expects its data argument to be present but null.
            if (st == ZRN_STATUS_OK) st = child->AddArgObject(nullptr);
            if (st != ZRN_STATUS_OK) {
                if (child) child->Release();
                return FailInstall(ZRN_FAIL(st));
            }
            SetPhase(PHASE_ERASE);
            // An erase that fails after this point may still have taken effect. m_eraseSent
            // records that doubt, and m_erased is set once step 7 has accepted the result.
            m_eraseSent = true;
            return StartChild(child);
        }
        case 7:
        case 12: {
            ZRN_Status st = GetStatus();
            // An erase whose flash commit reports low redundancy has erased the target: the install
            // goes on to write it, rather than end with a camera left erased.
            if (m_step == 7 && st == ZRN_STATUS_FILE_COMMIT_FAILURE_REDUNDANCY_LOW) {
                ZRN_LOG(ZRN_LOG_INFO, L"ZovFile - The erase of file type %u committed with low redundancy; the install "
                                      L"goes on", m_fileType);
                st = ZRN_STATUS_OK;
            }
            if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
            if (m_step == 7) m_erased = true;
            if (m_step == 12) GoToStep(13);
            break;
        }
        case 8: {
            // The count tells the passes of an upgrade apart: it picks the percent range in
            // OnChildWriteProgress and stops CheckVersion from starting a third pass.
            ++m_writeCount;
            ZRN_Message* child = nullptr;
            // 12 is FLAG_MODE1_AFTER (4) plus FLAG_FORCE_AFTER (8) of the buffer write. Other file
            // types ask for no mode change within the write.
            const uint32_t flags = m_fileType == ZRN_ZMFTID_UBOOT ? BOOTLOADER_FLAGS : 0;
            ZRN_Status st =
                CreateMessage3(GetCamera(), ID_BUFFER_WRITE, ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE, m_fileType, flags, child);
            if (st == ZRN_STATUS_OK) st = child->AddArgObject(m_file);
            if (st != ZRN_STATUS_OK) {
                if (child) child->Release();
                return FailInstall(ZRN_FAIL(st));
            }
            // Until this line the buffer is still the sequence's own, so a failure above leaves it
            // to the destructor.
            m_file = nullptr;  // the write owns it now
            child->SetCallback(&m_writeCallback, reinterpret_cast<uintptr_t>(this), 0, 0, false);
            m_writeSent = true;
            // In a second pass this is still true from the first write. Left so, a failure of the
            // new write would be reported as a file already stored.
            m_written = false;
            return StartChild(child);
        }
        case 9: {
            ZRN_Status st = GetStatus();
            if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
            // Set before the version is asked for, so that a failed query or a wrong version is
            // reported as stored but unfinished.
            m_written = true;
            if (m_fileType == ZRN_ZMFTID_CONFIGURATION) {
                GoToStep(11);  // a configuration has no version to read back
                break;
            }
            ZRN_Message* child = nullptr;
            if ((st = CreateMessage(GetCamera(), ZRN_MessageZov::ZRN_MESSID_ZOV_GET, child)) != ZRN_STATUS_OK)
                return FailInstall(ZRN_FAIL(st));
            // The order is fixed by CheckVersion, which takes the boot loader version from result
            // 2, the third item here. A new item belongs at the end.
            const uint32_t items[] = {ZRN_ZMGID_MODEL, ZRN_ZMGID_MAIN_SOFTWARE_VERSION,
                                      ZRN_ZMGID_BOOTLOADER_SOFTWARE_VERSION, ZRN_ZMGID_CORVANE_SOFTWARE_VERSION,
                                      ZRN_ZMGID_CONFIG_VERSION};
            for (uint32_t item : items) child->AddArgUint(item);
            return StartChild(child);
        }
        case 10:
            return CheckVersion(more);
        case 11: {
            // m_upgrade stays true through the second pass, so a two-pass install goes to the end
            // without this mode set.
            if (m_upgrade) {
                GoToStep(13);
                break;
            }
            ZRN_Message* child = nullptr;
            const ZRN_Status st = CreateMessage2(GetCamera(), ID_MODE_SET, 3, 0, child);
            if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
            child->SetCallback(&m_rebootCallback, reinterpret_cast<uintptr_t>(this), 0, 0, false);
            SetPhase(PHASE_MODE_SET);
            return StartChild(child);
        }
        case 13:
            RestoreTransport();
            SetPhase(PHASE_DONE);
            return Succeed(kSuccessText);
        default:
            RestoreTransport();
            return UnknownStep();
    }
    more = true;
    return ZRN_STATUS_OK;
}

// For types other than the boot loader it is enough that the query succeeded; their versions are
// not compared. For a boot loader the version found must equal m_expected, and after the first
// pass of an upgrade the sequence goes back to step 1.
ZRN_Status ZRN_MessageSequenceZovFileInstall::CheckVersion(bool& more) {
    ZRN_Status st = GetStatus();
    if (st != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
    if (m_fileType == ZRN_ZMFTID_UBOOT) {
        std::wstring text;
        if ((st = GetFirstChild()->GetResultWString(2, text)) != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
        ZRN_Version found;
        if ((st = found.Parse(text, ZRN_Version::ZRN_FORM_FULL)) != ZRN_STATUS_OK) return FailInstall(ZRN_FAIL(st));
        // Must come before the jump to step 1, since PrepareFile chooses raw data or image file by
        // this stored version.
        if (auto* camera = dynamic_cast<ZRN_Camera*>(GetCamera())) camera->SetVersion(ZRN_Camera::ZRN_VERSION_INDEX_BOOT_LOADER, found);
        if (!text.empty() && found != m_expected) {
            std::wstring expected;
            m_expected.ToString(expected);
            ZRN_LOG(ZRN_LOG_ERROR,
                    L"File write expected new version of '%S' but found new version of '%S'; please download the file again.",
                    expected.c_str(), text.c_str());
            return FailInstall(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
        }
        // Just the first write leads back. After the second one m_writeCount is 2, and the install
        // moves on to step 11.
        if (m_upgrade && m_writeCount == 1) {
            ZRN_LOG(ZRN_LOG_DEV,
                    L"Successfully upgraded to new boot loader software.  Installing software again with new boot loader...");
            GoToStep(1);
        }
    }
    more = true;
    return ZRN_STATUS_OK;
}

// A value of 100 is logged but not passed on, so a child that has finished does not make the whole
// install look complete.
void ZRN_MessageSequenceZovFileInstall::ReportChildPercent(uint32_t percent) {
    ZRN_LOG(ZRN_LOG_DEV, L"File install percent: %d%%", static_cast<int32_t>(percent));
    if (percent < 100) {
        SetPercent(percent);
        NotifyProgress(ZRN_STATUS_OK, false);
    }
}

void ZRN_MessageSequenceZovFileInstall::OnChildWriteProgress(uintptr_t cookie, ZRN_Status, int32_t phase, uint32_t,
                                                             uint32_t percent) {
    auto* self = reinterpret_cast<ZRN_MessageSequenceZovFileInstall*>(cookie);
    ZRN_LOG(ZRN_LOG_DEV, L"File install child write percent: %d%%", static_cast<int32_t>(percent));
    // A single-pass write fills 2 to 52 percent: a child at 50 gives 27. The multiplication comes
    // first because 50 / 100 would be 0 in integer arithmetic.
    uint32_t mapped = percent * 50 / 100 + 2;
    // The first pass of an upgrade fills 0 to 25 percent and the second 50 to 100: a child at 40
    // gives 10, then 70.
    if (self->m_upgrade) mapped = self->m_writeCount <= 1 ? percent * 25 / 100 : percent * 50 / 100 + 50;
    // The write's phase is kept as the install's own, because LeftWith reads m_phase to judge how
    // far the write got. PHASE_DONE is left out, as steps still follow the write.
    if (phase != PHASE_DONE) self->SetPhase(phase);
    self->ReportChildPercent(mapped);
}

void ZRN_MessageSequenceZovFileInstall::OnChildRebootProgress(uintptr_t cookie, ZRN_Status, int32_t, uint32_t,
                                                              uint32_t percent) {
    auto* self = reinterpret_cast<ZRN_MessageSequenceZovFileInstall*>(cookie);
    ZRN_LOG(ZRN_LOG_DEV, L"File install child reboot percent: %d%%", static_cast<int32_t>(percent));
    // Continues where a single-pass write ends: 0 gives 52, 50 gives 76, and 100 gives 100, which
    // ReportChildPercent holds back.
    self->ReportChildPercent(percent * 48 / 100 + 52);
}
