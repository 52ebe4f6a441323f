/*
 * Installs firmware over a serial link: resets the camera in its current protocol, switches the
 * link to the serial-install protocol and, after a handshake and a flush, sends the image in
 * numbered blocks, judging each reply before the next block. It then looks for the camera with
 * model gets, in Cohu and Pelco-D after a full transfer or in the serial-install protocol after a
 * broken one. The flags m_resetSent, m_blockSent, m_failed and m_found carry the progress between
 * steps and decide the outcome. RunStep leaves through End, which puts the link protocol back.
 */
#include "zov/MessageSequenceZovBrennSerialInstall.h"
#include <cstring>
#include <new>
#include <string>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/MessageFactory.h"
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "core/TextHelpers.h"
#include "zov/MessageTi.h"
#include "zov/MessageZovBrenn.h"

ZRN_SOURCE_FILE();

namespace {

const wchar_t kStepText[] = L"Corvane Firmware Serial Install";

// Step 1 can reset a camera in the first two protocols; a link that is already in the third goes
// without a reset.
enum : int32_t {
    PROTOCOL_PELCOD = 3,
    PROTOCOL_COHU = 6,
    PROTOCOL_SERIAL_INSTALL = ZRN_MessageZovBrenn::ZRN_PROTOCOL_BRENN_SERIAL_INSTALL,
};
enum : uint32_t {
    ID_PELCOD_COMMAND = 0x4004,
    ID_COHU_TEXT_COMMAND = 0x5004,
    PELCOD_REMOTE_RESET = 15,
};
// The numbers do not follow the course of an install, which goes through 8, 3, 5 and 10. A link
// that starts in the serial-install protocol skips 8.
enum : int32_t {
    PHASE_RESET = 8,
    PHASE_FLUSH = 3,
    PHASE_TRANSFER = 5,
    PHASE_END = 10,
};

// 7 is also what the model get of the serial-install protocol reports for a camera waiting in its
// boot loader, so an install can be started on such a camera.
bool IsVariantModel(int32_t model) { return model == 7 || model == 13 || model == 14 || model == 15; }

// What a failed install leaves the camera with: texts of the program's string table.
constexpr int32_t kTextUnchanged = 5260;
// Not an outcome like its neighbours, but the word that takes the place of "%s" in them.
constexpr int32_t kTextSoftware = 5266;
constexpr int32_t kTextUnchangedAfterReset = 5280;
constexpr int32_t kTextNotWhole = 5281;
constexpr int32_t kTextNotWholeNotFound = 5282;
constexpr int32_t kTextSentNotFound = 5283;

// Replaces the first "%s" of the text: "x %s y" with the word "z" becomes "x z y". A text without
// "%s" stays as it is.
std::wstring SerialLeftWithText(int32_t id) {
    std::wstring text, kind;
    LoadStringResource(id, text);
    LoadStringResource(kTextSoftware, kind);
    const size_t at = text.find(L"%s");
    if (at != std::wstring::npos) text.replace(at, 2, kind);
    return text;
}

}  // namespace

ZRN_MessageSequenceZovBrennSerialInstall::ZRN_MessageSequenceZovBrennSerialInstall() = default;

// Deletes the firmware buffer that step 1 took over from the argument, so the caller must not
// delete it as well.
ZRN_MessageSequenceZovBrennSerialInstall::~ZRN_MessageSequenceZovBrennSerialInstall() { delete m_file; }

ZRN_Status ZRN_MessageSequenceZovBrennSerialInstall::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageSequenceZovBrennSerialInstall;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// Null when there is no camera or when it is of another class; callers have to check.
ZRN_Camera* ZRN_MessageSequenceZovBrennSerialInstall::GetCameraObject() const {
    return dynamic_cast<ZRN_Camera*>(GetCamera());
}

// Does nothing without a camera object. The steps call it before a message that has to go out in
// the new protocol.
void ZRN_MessageSequenceZovBrennSerialInstall::SetLinkProtocol(int32_t protocol) {
    if (ZRN_Camera* camera = GetCameraObject()) camera->SetProtocol(protocol);
}

// The steps must end here and not in Fail or Succeed, or the link would stay in the protocol that
// was tried last.
ZRN_Status ZRN_MessageSequenceZovBrennSerialInstall::End(ZRN_Status status) {
    ZRN_Camera* camera = GetCameraObject();
    // A link that came as Pelco-D goes back to Pelco-D even when the camera was found with Cohu.
    // One that came in the serial-install protocol keeps, after a success, the protocol in which
    // the camera now answers; after a failure it goes back too.
    if (camera && m_protocol >= 0 && camera->GetProtocol() != m_protocol &&
        (status != ZRN_STATUS_OK || m_protocol != PROTOCOL_SERIAL_INSTALL))
        camera->SetProtocol(m_protocol);
    if (status == ZRN_STATUS_OK) {
        SetPhase(PHASE_END);
        return StepDone(nullptr, true, ZRN_STATUS_OK);
    }
    // A failed install stays at the phase and percent where it stopped, and says what it left.
    int32_t left = kTextUnchanged;
    // Goes from the most progress to the least. With all data read and no failure noted, the
    // transfer itself is not blamed; otherwise a started transfer counts as incomplete, and
    // m_found tells whether the camera still answered. Before the first block just the reset
    // matters.
    if (m_blockSent && m_left == 0 && !m_failed) left = kTextSentNotFound;
    else if (m_blockSent) left = m_found ? kTextNotWhole : kTextNotWholeNotFound;
    else if (m_resetSent) left = kTextUnchangedAfterReset;
    const std::wstring text = SerialLeftWithText(left);
    if (!text.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - The install stopped at %u%%: %S", GetPercent(), text.c_str());
        SetFailureDetail(text);
    }
    return Fail(status);
}

ZRN_Status ZRN_MessageSequenceZovBrennSerialInstall::StartUnlessAborted(ZRN_Message* child) {
    // An abort ends the sequence when the child would start: the protocol goes back first.
    if (IsAborted()) {
        // The child has not been handed over yet, so it is released here.
        if (child) child->Release();
        return End(ZRN_FAIL(ZRN_STATUS_ABORT));
    }
    return StartChild(child);
}

// The send length is passed separately because step 10 sends a single character with no zero after
// it. The expected text does need its closing zero.
ZRN_Status ZRN_MessageSequenceZovBrennSerialInstall::Exchange(const char* send, uint32_t sendLength,
                                                              const char* expect, int32_t tries,
                                                              const wchar_t* label) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = ZRN_MessageTi::CreateTextExchange(GetCamera(), ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT,
                                                           std::string(send, sendLength), expect, tries, label, child);
    if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
    return StartUnlessAborted(child);
}

// The caller sets the link protocol first, since the query tests whether the camera answers in it.
// The step after the call reads the outcome.
ZRN_Status ZRN_MessageSequenceZovBrennSerialInstall::ModelGet() {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = CreateMessage(GetCamera(), ZRN_MESSID_MODEL_GET, child);
    if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
    return StartUnlessAborted(child);
}

ZRN_Status ZRN_MessageSequenceZovBrennSerialInstall::SendBlock() {
    if (!m_resend) {
        // A NAKed block goes again as it was: same number, same data.
        std::memset(m_block, ZRN_MessageZovBrenn::BRENN_PAD, sizeof(m_block));
        // Read changes the length to what it got. The block was filled with padding before, so a
        // short last piece still goes out as a full block.
        uint32_t length = m_left < sizeof(m_block) ? m_left : static_cast<uint32_t>(sizeof(m_block));
        const ZRN_Status st = m_file->Read(m_block, length);
        if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
        if (length == 0) {
            ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - The firmware ended with %u bytes still to send", m_left);
            return End(ZRN_FAIL(ZRN_STATUS_FILE_END_OF_FILE));
        }
        // Taken off when the data is read, not when it is acknowledged. So m_left is already 0
        // while the last block waits for its reply, and step 9 and End rely on that.
        m_left -= length;
        m_lastBlockSize = length;
    }
    // Valid for one send, so step 9 has to ask for each repeat anew.
    m_resend = false;
    ZRN_Message* child = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_BLOCK, child);
    if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
    // The number goes as one byte and wraps: block 256 goes out as 0 and block 257 as 1.
    st = child->AddArgUint(m_packet & 0xFFu);
    if (st == ZRN_STATUS_OK) st = child->AddArgString(std::string(reinterpret_cast<const char*>(m_block), sizeof(m_block)));
    if (st != ZRN_STATUS_OK) {
        child->Release();
        return End(ZRN_FAIL(st));
    }
    // These are the tries of the one child; blocks refused with a NAK are counted apart, in
    // m_retries.
    child->SetMaxTries(10);
    SetPhase(PHASE_TRANSFER);
    // With 750 of 1000 bytes left this gives 100 - 75 = 25, and 100 once the last block is read.
    // The product is taken in 64 bits because m_left * 100 outgrows 32 bits from about 43 million
    // bytes.
    SetPercent(static_cast<uint32_t>(100 - static_cast<uint64_t>(m_left) * 100 / m_size));
    // From here on End no longer picks a text that calls the camera unchanged.
    m_blockSent = true;
    return StartUnlessAborted(child);
}

// The steps run in order except for these jumps: 1 to 3 without a reset, 7 back to 6 until the
// line is quiet, 9 back to 8 for each further block, 11 to 16 after a broken transfer, 13 and 15
// to 18 when the search ends, 15 back to 12 and 17 back to 16 for another search.
ZRN_Status ZRN_MessageSequenceZovBrennSerialInstall::RunStep() {
    for (;;) {
        BeginStep(kStepText);
        ZRN_Status st;
        switch (m_step) {
            case 1: {
                // The firmware is the sequence's from here on, whatever happens.
                void* object = nullptr;
                if (GetArgObject(0, object) == ZRN_STATUS_OK) m_file = static_cast<ZRN_Buffer*>(object);
                ClearArgs();
                // Without a camera the model is -1, which is no variant model, so the lines after
                // this test can use the camera without checking it.
                const int32_t model = GetCamera() ? GetCamera()->GetModelType() : -1;
                if (!IsVariantModel(model)) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - A camera of model type %d takes no serial install", model);
                    return End(ZRN_FAIL(ZRN_STATUS_CAMERA_MODEL_INCORRECT));
                }
                if (!m_file) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - No firmware to install");
                    return End(ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
                }
                // Kept before anything changes the link, for End to put back.
                m_protocol = GetCamera()->GetProtocol();
                st = m_file->GetReadableSize(m_size);
                if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
                if (m_size == 0) {
                    // The percent divides by the size, and an empty image is no firmware.
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - The firmware is empty");
                    return End(ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER));
                }
                ZRN_Message* child = nullptr;
                if (m_protocol == PROTOCOL_PELCOD) {
                    st = CreateMessage2(GetCamera(), ID_PELCOD_COMMAND, PELCOD_REMOTE_RESET, 0, child);
                } else if (m_protocol == PROTOCOL_COHU) {
                    st = CreateMessage(GetCamera(), ID_COHU_TEXT_COMMAND, child);
                    if (st == ZRN_STATUS_OK) st = child->AddArgWString(L"rs");
                } else if (m_protocol == PROTOCOL_SERIAL_INSTALL) {
                    // The link already speaks the protocol of the boot loader, so there is nothing
                    // to reset, and m_resetSent is not set.
                    GoToStep(3);
                    continue;
                } else {
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Link protocol %d cannot reset the camera", m_protocol);
                    return End(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
                }
                if (st != ZRN_STATUS_OK) {
                    // A child exists here when it was created but its argument could not be added.
                    if (child) child->Release();
                    return End(ZRN_FAIL(st));
                }
                child->SetMaxTries(6);
                child->LogText() << L"<Reset>";
                SetPhase(PHASE_RESET);
                SetPercent(1);
                m_resetSent = true;
                return StartUnlessAborted(child);
            }
            case 2:
                // The camera restarts without answering its reset.
                st = GetStatus();
                if (st != ZRN_STATUS_OK && st != ZRN_STATUS_TIME_OUT) return End(ZRN_FAIL(st));
                continue;
            case 3:
                SetLinkProtocol(PROTOCOL_SERIAL_INSTALL);
                continue;
            case 4:
                // Has 45 tries, far more than the other messages of this sequence, because the
                // camera may still be restarting after its reset.
                return Exchange("====", 4, "C", 45, L"Start Download");
            case 5:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
                m_left = m_size;
                continue;
            case 6: {
                ZRN_Message* child = nullptr;
                st = CreateMessage(GetCamera(), ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_FLUSH, child);
                if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
                // One try is enough, as step 7 starts a new flush when it needs one.
                child->SetMaxTries(1);
                SetPhase(PHASE_FLUSH);
                return StartUnlessAborted(child);
            }
            case 7: {
                st = GetStatus();
                auto* flush = dynamic_cast<ZRN_MessageZovBrenn*>(GetFirstChild());
                // Quiet means that the flush ran into its time-out without reading a byte. After
                // any bytes the line is flushed again, as late ones could be mistaken for the
                // reply to a block.
                const bool quiet = st == ZRN_STATUS_TIME_OUT && flush && flush->GetFlushedByteCount() == 0;
                if (quiet) continue;
                if (st != ZRN_STATUS_OK && st != ZRN_STATUS_TIME_OUT) return End(ZRN_FAIL(st));
                // The limit keeps a line that never stops sending from holding the sequence in
                // steps 6 and 7 for good.
                if (++m_flushes >= MAX_FLUSHES) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - The line did not go quiet after %u flushes", m_flushes);
                    return End(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
                }
                GoToStep(6);
                continue;
            }
            case 8:
                return SendBlock();
            case 9: {
                st = GetStatus();
                // With data left, a time-out breaks the transfer, but the sequence does not end
                // yet: it still sends the end of transmission and looks for the camera. After the
                // last block a missing reply is let pass, because the search shows whether the
                // camera came back.
                if (st == ZRN_STATUS_TIME_OUT) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Error while downloading file: %S; %d bytes remaining",
                            GetStatusName(st), static_cast<int>(m_left));
                    if (m_left > 0)
                        m_failed = true;
                    else
                        ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Warning: Last packet was sent; ignoring timeout");
                    continue;
                }
                if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
                uint32_t reply = 0;
                ZRN_Message* block = GetFirstChild();
                st = block ? block->GetResultUint(0, reply) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
                if (st != ZRN_STATUS_OK) return End(ZRN_FAIL(st));
                // With data left, the next block gets a new number and a fresh retry count; with
                // none left, control falls through to step 10.
                if (reply == ZRN_MessageZovBrenn::BRENN_ACK) {
                    if (m_left > 0) {
                        ++m_packet;
                        m_retries = 0;
                        GoToStep(8);
                    }
                } else if (reply == ZRN_MessageZovBrenn::BRENN_NAK) {
                    // The NAK that brings the count to MAX_BLOCK_TRIES gives up; those before it
                    // make SendBlock repeat the block it still holds. An ACK with data left sets
                    // the count back, so the limit applies to a single block.
                    if (++m_retries < MAX_BLOCK_TRIES) {
                        m_resend = true;
                        GoToStep(8);
                    } else {
                        ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Cancelling install due to excessive retry count %d",
                                static_cast<int>(m_retries));
                        m_failed = true;
                    }
                } else if (reply == ZRN_MessageZovBrenn::BRENN_CAN) {
                    ZRN_LOG(ZRN_LOG_ERROR,
                            L"SerInst - Serial install received cancellation response from device; cancelling install");
                    m_failed = true;
                } else {
                    ZRN_LOG(ZRN_LOG_ERROR,
                            L"SerInst - Serial install received unknown response %u from device; cancelling install",
                            reply);
                    m_failed = true;
                }
                continue;
            }
            case 10: {
                const char eot = static_cast<char>(ZRN_MessageZovBrenn::BRENN_EOT);
                const char ack[] = {static_cast<char>(ZRN_MessageZovBrenn::BRENN_ACK), 0};
                return Exchange(&eot, 1, ack, 1, L"<EndOfTransmission>");
            }
            case 11:
                st = GetStatus();
                if (st == ZRN_STATUS_TIME_OUT)
                    ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Warning: The end of transmission was not acknowledged; ignoring timeout");
                else if (st != ZRN_STATUS_OK)
                    return End(ZRN_FAIL(st));
                // After a broken transfer the camera is sought in the serial-install protocol;
                // after a full one control goes on to step 12 and the protocols of normal
                // operation.
                if (m_failed) GoToStep(16);
                continue;
            case 12:
                ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Attempting to find the device using Cohu");
                SetLinkProtocol(PROTOCOL_COHU);
                return ModelGet();
            case 13:
                // An answer ends the search and leaves the link in this protocol until End
                // decides. Any failure just leads on to Pelco-D.
                if (GetStatus() == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Device found using Cohu");
                    m_found = true;
                    GoToStep(18);
                }
                continue;
            case 14:
                ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Attempting to find the device using Pelco-D");
                SetLinkProtocol(PROTOCOL_PELCOD);
                return ModelGet();
            case 15:
                if (GetStatus() == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Device found using Pelco-D");
                    m_found = true;
                    GoToStep(18);
                    continue;
                }
                ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Device not found using Cohu or Pelco-D protocols");
                // One round is Cohu and then Pelco-D. The count is tested before it grows, so from
                // 0 there are MAX_SEARCHES further rounds after the first. When they are used up,
                // m_found is still unset and step 18 reports that.
                if (m_searches < MAX_SEARCHES) {
                    ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Retrying attempt to find device %d", static_cast<int>(m_searches));
                    ++m_searches;
                    GoToStep(12);
                } else {
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Cancelling device search due to excessive retries: %d",
                            static_cast<int>(m_searches));
                    ++m_searches;
                    GoToStep(18);
                }
                continue;
            case 16:
                ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Failed install; attempting to find the device using ZOV Serial Install");
                SetLinkProtocol(PROTOCOL_SERIAL_INSTALL);
                return ModelGet();
            case 17:
                if (GetStatus() == ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Device found using ZOV Serial Install");
                    // Finding the camera here does not undo m_failed; it changes which text End
                    // gives for the incomplete install.
                    m_found = true;
                    continue;
                }
                ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Device not found using ZOV Serial Install protocol");
                // Uses the same counter and limit as step 15. The two searches never mix, because
                // step 11 picks one of them and neither leads to the other.
                if (m_searches < MAX_SEARCHES) {
                    ZRN_LOG(ZRN_LOG_INFO, L"SerInst - Retrying attempt to find device using ZOV Serial Install %d",
                            static_cast<int>(m_searches));
                    ++m_searches;
                    GoToStep(16);
                } else {
                    ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Cancelling device search due to excessive retries: %d",
                            static_cast<int>(m_searches));
                    ++m_searches;
                }
                continue;
            case 18:
                // The model type is set before the outcome is judged, so a failed install carries
                // it too.
                ClearResults();
                AddResultUint(RESULT_MODEL_TYPE);
                // Tested ahead of m_found, because a broken transfer is a failure even when the
                // camera answered again.
                if (m_failed) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"%S step %d. --- Failure", kStepText, static_cast<int>(m_step));
                    return End(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
                }
                if (!m_found) {
                    // Every block went through, but the camera did not come back.
                    ZRN_LOG(ZRN_LOG_ERROR, L"%S step %d. --- The device was not found again", kStepText,
                            static_cast<int>(m_step));
                    return End(ZRN_FAIL(ZRN_STATUS_TIME_OUT));
                }
                ZRN_LOG(ZRN_LOG_INFO, L"%S step %d. --- Success", kStepText, static_cast<int>(m_step));
                return End(ZRN_STATUS_OK);
            default:
                ZRN_LOG(ZRN_LOG_ERROR, L"SerInst - Step %d does not exist", static_cast<int>(m_step));
                return End(ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED));
        }
    }
}
