/*
 * Sends a firmware file to a unit over its serial console as a state machine of sixteen steps, all
 * run from RunStep. A step that talks to the line starts a child message and returns; the step
 * after it reads how that child ended and moves on, goes back or fails. OpenFirmware has to run
 * first, since it sets the size and the count of bytes left that SendBlock works from. SendBlock
 * and step 13 then form the transfer loop, sharing the block buffer, the packet number and the
 * resend flag. Once blocks are flowing, a refusal by the unit is only noted, and the closing steps
 * turn it into the final status.
 */
#include "zov/MessageSequenceZovRavikSerialInstall.h"
#include <cstring>
#include <new>
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "xml/SettingsQuorrel.h"
#include "zov/MessageTi.h"
#include "zov/MessageZovBrenn.h"

ZRN_SOURCE_FILE();

namespace {
const wchar_t kStepText[] = L"ZOV Ravik Serial Install";
}  // namespace

ZRN_MessageSequenceZovRavikSerialInstall::ZRN_MessageSequenceZovRavikSerialInstall() = default;

ZRN_MessageSequenceZovRavikSerialInstall::~ZRN_MessageSequenceZovRavikSerialInstall() = default;

// The id is ignored because only one kind of sequence is made here. The non-throwing new turns a
// lack of memory into a status, with out left null.
ZRN_Status ZRN_MessageSequenceZovRavikSerialInstall::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageSequenceZovRavikSerialInstall;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// Runs before anything is sent, so a missing setting or file ends the sequence while the unit's
// menu is still untouched. It returns a plain status and leaves the call of Fail to RunStep.
ZRN_Status ZRN_MessageSequenceZovRavikSerialInstall::OpenFirmware() {
    m_path = ZRN_SettingsQuorrel::GetInstance().m_ravikFirmwareImage.Value();
    if (m_path.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZOV Ravik Serial Install - The setting RavikFirmwareImage names no firmware file");
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    ZRN_LOG(ZRN_LOG_DEV, L"Opening Ravik Firmware File %S", m_path.c_str());
    ZRN_Status st = m_file.Open(m_path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ,
                                ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = m_file.GetReadableSize(m_size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (m_size == 0) {
        // The percent divides by the size, and an empty file is no firmware.
        ZRN_LOG(ZRN_LOG_ERROR, L"ZOV Ravik Serial Install - The firmware file %S is empty", m_path.c_str());
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    m_left = m_size;
    return ZRN_STATUS_OK;
}

// Starts a child that sends one text and waits for another. Errors have already gone through Fail
// here, so RunStep returns the result as it is; the outcome of the exchange is read in the
// following step.
ZRN_Status ZRN_MessageSequenceZovRavikSerialInstall::Exchange(const std::string& send, const std::string& expect,
                                                              int32_t tries, const wchar_t* label) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = ZRN_MessageTi::CreateTextExchange(GetCamera(), ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_TEXT,
                                                           send, expect, tries, label, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    return StartChild(child);
}

// Takes any status but OK as a failure, a timeout included. Steps 11 and 15 read the status
// themselves because a timeout is acceptable there.
ZRN_Status ZRN_MessageSequenceZovRavikSerialInstall::CheckChild() {
    const ZRN_Status st = GetStatus();
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Sends the next 128 bytes of the file, or the block still in m_block when m_resend is set. New
// data is read only while m_left is above zero: OpenFirmware refuses an empty file, and step 13
// comes back for a new block only if bytes remain.
ZRN_Status ZRN_MessageSequenceZovRavikSerialInstall::SendBlock() {
    if (!m_resend) {
        // A NAKed block goes again as it was: same number, same data.
        std::memset(m_block, ZRN_MessageZovBrenn::BRENN_PAD, sizeof(m_block));
        // The last block may be short and keeps its padding: a file of 300 bytes goes out as 128,
        // 128 and 44 bytes, the last followed by 84 pad bytes.
        uint32_t length = m_left < sizeof(m_block) ? m_left : static_cast<uint32_t>(sizeof(m_block));
        const ZRN_Status st = m_file.Read(m_block, length);
        if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
        if (length == 0) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZOV Ravik Serial Install - The firmware file ended with %u bytes still to send",
                    m_left);
            return Fail(ZRN_FAIL(ZRN_STATUS_FILE_END_OF_FILE));
        }
        m_left -= length;
        m_lastBlockSize = length;
        // Counts the block about to be sent as done. With 300 bytes, the first block leaves 172,
        // and 172 * 100 / 300 is 57, giving 43 percent; the last block gives 100. The 64-bit
        // product keeps files above about 42 MB from overflowing.
        const uint32_t percent = static_cast<uint32_t>(100 - static_cast<uint64_t>(m_left) * 100 / m_size);
        if (percent != m_lastPercent) {
            ZRN_LOG(ZRN_LOG_INFO, L"Downloading software %d percent (%d/%d bytes)", static_cast<int>(percent),
                    static_cast<int>(m_size - m_left), static_cast<int>(m_size));
            m_lastPercent = percent;
        }
        SetPercent(percent);
    }
    // Cleared on each send, otherwise the block after an accepted resend would carry the old data
    // under a new number.
    m_resend = false;
    ZRN_Message* child = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_BLOCK, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    // The counter starts at 1 and only its low byte is sent, so 255 is followed by 0.
    st = child->AddArgUint(m_packet & 0xFFu);
    // The length is passed explicitly because firmware data may hold zero bytes, which would cut a
    // C string short.
    if (st == ZRN_STATUS_OK) st = child->AddArgString(std::string(reinterpret_cast<const char*>(m_block), sizeof(m_block)));
    if (st != ZRN_STATUS_OK) {
        // The child has not been handed to StartChild yet, so it must be released here.
        child->Release();
        return Fail(ZRN_FAIL(st));
    }
    child->SetMaxTries(10);
    return StartChild(child);
}

ZRN_Status ZRN_MessageSequenceZovRavikSerialInstall::RunStep() {
    for (;;) {
        BeginStep(kStepText);
        ZRN_Status st;
        switch (m_step) {
            case 1:
                st = OpenFirmware();
                if (st != ZRN_STATUS_OK) return Fail(st);
                continue;
            case 2:
                return Exchange("\n", "Enter your choice now:", 1, L"Enter Ravik Menu");
            case 4:
                return Exchange("2", "   Q to Quit    C to initiate download sequence:", 1, L"Set Ravik to Dowload Mode");
            case 6:
                return Exchange("c", "ZOV:", 1, L"Wait for Ravik Download Mode");
            case 8:
                // The pause comes before the send within the same step, so "=" goes out only after
                // it.
                st = Wait(DOWNLOAD_PAUSE_MS);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                return Exchange("=", "-SEND FILE NOW-C", 3, L"Start Download");
            case 3:
            case 5:
            case 7:
            case 9:
                st = CheckChild();
                if (st != ZRN_STATUS_OK) return Fail(st);
                continue;
            case 10: {
                ZRN_Message* child = nullptr;
                st = CreateMessage(GetCamera(), ZRN_MessageZovBrenn::ZRN_MESSID_BRENN_FLUSH, child);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                child->SetMaxTries(1);
                return StartChild(child);
            }
            case 11: {
                st = GetStatus();
                auto* flush = dynamic_cast<ZRN_MessageZovBrenn*>(GetFirstChild());
                // Only a flush that timed out without dropping a single byte proves the line
                // quiet. One that dropped bytes, whether it timed out or not, leads to another
                // flush, so that no leftover console text is taken for the answer to a block.
                const bool quiet = st == ZRN_STATUS_TIME_OUT && flush && flush->GetFlushedByteCount() == 0;
                if (quiet) continue;
                if (st != ZRN_STATUS_OK && st != ZRN_STATUS_TIME_OUT) return Fail(ZRN_FAIL(st));
                if (++m_flushes >= MAX_FLUSHES) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"ZOV Ravik Serial Install - The line did not go quiet after %u flushes",
                            m_flushes);
                    return Fail(ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED));
                }
                GoToStep(10);
                continue;
            }
            case 12:
                return SendBlock();
            case 13: {
                st = CheckChild();
                if (st != ZRN_STATUS_OK) return Fail(st);
                uint32_t reply = 0;
                ZRN_Message* block = GetFirstChild();
                st = block ? block->GetResultUint(0, reply) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
                if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                if (reply == ZRN_MessageZovBrenn::BRENN_ACK) {
                    // The limit applies to NAKs in a row for one block, so an accepted block
                    // starts the count afresh.
                    m_retries = 0;
                    if (m_left > 0) {
                        ++m_packet;
                        GoToStep(12);
                    }
                } else if (reply == ZRN_MessageZovBrenn::BRENN_NAK) {
                    // Allows 127 resends; the 128th NAK stops the transfer. m_packet stays the
                    // same, so the unit sees the same number again.
                    if (++m_retries < MAX_BLOCK_TRIES) {
                        m_resend = true;
                        GoToStep(12);
                    } else {
                        ZRN_LOG(ZRN_LOG_ERROR, L"ZOV Ravik Serial Install - Cancelling install due to excessive retry count %d",
                                static_cast<int>(m_retries));
                        m_stopped = true;
                    }
                } else if (reply == ZRN_MessageZovBrenn::BRENN_CAN) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"ZOV Ravik Serial Install - The unit cancelled the install");
                    m_stopped = true;
                } else {
                    ZRN_LOG(ZRN_LOG_ERROR, L"ZOV Ravik Serial Install - The unit answered a block with unknown response %u",
                            reply);
                    m_stopped = true;
                }
                // Goes on to step 14 when the last block was accepted or the transfer was stopped,
                // and otherwise to the step set above.
                continue;
            }
            case 14: {
                const std::string eot(1, static_cast<char>(ZRN_MessageZovBrenn::BRENN_EOT));
                const std::string ack(1, static_cast<char>(ZRN_MessageZovBrenn::BRENN_ACK));
                return Exchange(eot, ack, 3, L"<EndOfTransmission>");
            }
            case 15:
                st = GetStatus();
                // A missing answer to the end of transmission does not spoil an install whose
                // blocks were all accepted. Other errors are kept in m_final instead of failing at
                // once, so that step 16 still sets the result and closes the file.
                if (st != ZRN_STATUS_OK && st != ZRN_STATUS_TIME_OUT) m_final = st;
                continue;
            case 16:
                ClearResults();
                AddResultUint(RESULT_MODEL_TYPE);
                m_file.Close();
                // A stopped transfer fails even when the unit acknowledged the end of
                // transmission.
                if (m_stopped) m_final = ZRN_STATUS_OPERATION_FAILED;
                if (m_final != ZRN_STATUS_OK) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"%S step %d. --- Failure", kStepText, static_cast<int>(m_step));
                    return Fail(ZRN_FAIL(m_final));
                }
                return Succeed(kStepText);
            default:
                return UnknownStep();
        }
    }
}
