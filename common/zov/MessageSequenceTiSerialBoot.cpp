/*
 * Loads a boot loader image into a camera's processor as a chain of text exchanges, driven by a
 * numbered step machine. Step 1 reads the whole image for its size and CRC, the steps up to 15
 * carry the handshake, two loops then send the CRC table and the image, and the last steps wait
 * for the loaded program to speak. A step that starts an exchange returns from RunStep, and the
 * step after it judges that exchange when RunStep is called again. The open file, its size and the
 * CRC object are shared by the steps, so step 1 has to succeed first.
 */
#include "zov/MessageSequenceTiSerialBoot.h"
#include <memory>
#include <new>
#include "core/LogSite.h"
#include "xml/SettingsQuorrel.h"
#include "zov/MessageTi.h"

ZRN_SOURCE_FILE();

namespace {

const wchar_t kStepText[] = L"TISB Serial Boot";

// The texts of the ROM's handshake; those with a terminator end in one zero byte.
const std::string kBootMe(" BOOTME\0", 8);
// The length is given because a string built from the bare literal would stop at the zero byte; 7
// characters, blanks included, and the zero make 8.
const std::string kAck("    ACK\0", 8);
const std::string kBegin("  BEGIN\0", 8);
const std::string kDone("   DONE\0", 8);
const std::string kWhatsNext("???");

// Goes out as the four digits "0100" in step 12.
constexpr uint32_t kStartAddress = 0x100;

}  // namespace

ZRN_MessageSequenceTiSerialBoot::ZRN_MessageSequenceTiSerialBoot() = default;

ZRN_MessageSequenceTiSerialBoot::~ZRN_MessageSequenceTiSerialBoot() = default;

// Leaves out null on failure, since this form of new gives null instead of throwing.
ZRN_Status ZRN_MessageSequenceTiSerialBoot::Create(ZRN_eMessageId, ZRN_Message*& out) {
    out = new (std::nothrow) ZRN_MessageSequenceTiSerialBoot;
    if (!out) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    return ZRN_STATUS_OK;
}

// The width is a minimum: 1000 with width 4 gives "03e8", but 0x12345 with width 4 gives five
// digits, which is why OpenImage bounds the size that step 10 sends. The buffer has room for 15
// digits, more than a 32-bit value needs, so the width must not go above 15.
std::string ZRN_MessageSequenceTiSerialBoot::Hex(uint32_t value, int width) {
    char text[16];
    snprintf(text, sizeof(text), "%0*x", width, value);
    return text;
}

std::string ZRN_MessageSequenceTiSerialBoot::DataText(const uint8_t* data, uint32_t length) {
    std::string text;
    // The bytes of a piece come out in reverse: 01 02 03 04 05 gives the word 04030201 and then
    // 05, so the text is "0403020105". A null pointer or a length of 0 gives an empty text.
    for (uint32_t at = 0; data && at < length; at += 4) {
        // The last piece may be short, and its digits follow its bytes: 2 bytes give 4 digits, not
        // 8.
        const uint32_t piece = length - at < 4 ? length - at : 4;
        uint32_t word = 0;
        for (uint32_t i = 0; i < piece; ++i) word |= static_cast<uint32_t>(data[at + i]) << (8 * i);
        text += Hex(word, static_cast<int>(2 * piece));
    }
    return text;
}

// Leaves the file open on success, because step 22 reads it a second time in small blocks. Nothing
// has been sent yet when this fails, so RunStep ends with the plain Fail and not with FailBoot.
ZRN_Status ZRN_MessageSequenceTiSerialBoot::OpenImage() {
    m_path = ZRN_SettingsQuorrel::GetInstance().m_serialBootImage.Value();
    if (m_path.empty()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"TISB Serial Boot - The setting SerialBootImage names no boot loader image");
        return ZRN_FAIL(ZRN_STATUS_FILE_OPEN_FAILED);
    }
    ZRN_LOG(ZRN_LOG_DEV, L"Opening UBL %S", m_path.c_str());
    ZRN_Status st = m_file.Open(m_path.c_str(), ZRN_BufferDiskFile::ZRN_ACCESS_READ,
                                ZRN_BufferDiskFile::ZRN_DISPOSITION_OPEN_EXISTING);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    st = m_file.GetReadableSize(m_size);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (m_size == 0 || m_size > MAX_IMAGE_SIZE) {
        // The length goes as four hexadecimal digits, and the percent divides by the size.
        ZRN_LOG(ZRN_LOG_ERROR, L"TISB Serial Boot - The boot loader image %S has %u bytes; 1 to %u can be loaded",
                m_path.c_str(), m_size, MAX_IMAGE_SIZE);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[m_size]);
    if (!data) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // Read takes the wanted length and hands back the length it got, so a file that yields less
    // than its reported size is caught below.
    uint32_t length = m_size;
    st = m_file.Read(data.get(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (length != m_size) {
        ZRN_LOG(ZRN_LOG_ERROR, L"TISB Serial Boot - Read %u of the %u bytes of %S", length, m_size, m_path.c_str());
        return ZRN_FAIL(ZRN_STATUS_FILE_END_OF_FILE);
    }
    // The CRC starts from its initial value for this image; the same object later supplies the
    // table entries of step 17.
    m_crc.SetValue(ZRN_Crc32TiRbl::INITIAL_VALUE);
    st = m_crc.Update(data.get(), length);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Builds the child and starts it; how it went is known in the following step, through GetStatus.
// The steps pass an empty send text where they just wait and an empty expected text where they
// just send.
ZRN_Status ZRN_MessageSequenceTiSerialBoot::Exchange(const std::string& send, const std::string& expect, int32_t tries,
                                                     const std::wstring& label) {
    ZRN_Message* child = nullptr;
    const ZRN_Status st = ZRN_MessageTi::CreateTextExchange(GetCamera(), ZRN_MessageTi::ZRN_MESSID_TI_EXCHANGE, send,
                                                           expect, tries, label, child);
    if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
    return StartChild(child);
}

// Takes the failures of the exchanges. m_step is here the step that checks an exchange, not the
// one that started it: 7 checks the acknowledgement of step 6, while a missing " BOOTME" is
// noticed in step 5 and gets no added text.
ZRN_Status ZRN_MessageSequenceTiSerialBoot::FailBoot(ZRN_Status status) {
    // Once the processor took the acknowledgement it loads into its memory: a load that stops
    // there stores nothing, and the processor is back at its ROM boot loader.
    if (m_step > 6) {
        SetFailureReason(L"The camera's processor stopped taking the boot loader image at " +
                         std::to_wstring(GetPercent()) +
                         L"%; nothing was stored in the camera: its processor waits in its ROM boot loader for the "
                         L"serial boot to be run again");
        ZRN_LOG(ZRN_LOG_ERROR, L"TISB Serial Boot - The load stopped at %u%%; nothing was stored", GetPercent());
    }
    return Fail(status);
}

ZRN_Status ZRN_MessageSequenceTiSerialBoot::RunStep() {
    // m_step is 0 until the first BeginStep, so the camera is checked once, before any work.
    if (m_step == 0 && !GetCameraParameters()) return Fail(ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER));
    // Within the loop, continue runs the next step in the same call, while return gives control
    // back until the child has finished.
    for (;;) {
        BeginStep(kStepText);
        ZRN_Status st;
        switch (m_step) {
            case 1:
                st = OpenImage();
                if (st != ZRN_STATUS_OK) return Fail(st);
                continue;
            case 2:
                // The reply never comes: the line is read and emptied until the time-out.
                return Exchange(std::string(), "FLUSH BUFFER", 1, L"Flushing receive Buffer of any BOOTMEs");
            case 3:
                continue;  // the flush's end says nothing
            case 4:
                return Exchange(std::string(), kBootMe, 3, L"Wait for < BOOTME>");
            case 6:
                return Exchange(kAck, std::string(), 3, L"ACK");
            case 8:
                return Exchange(Hex(m_crc.GetValue(), 8), std::string(), 3, L"CRC32 of UBL");
            case 10:
                return Exchange(Hex(m_size, 4), std::string(), 3, L"UBL Length");
            case 12:
                return Exchange(Hex(kStartAddress, 4), std::string(), 3, L"<Start Address>");
            case 14:
                return Exchange("0000", kBegin, 3, L"< Wait for BEGIN>");
            // These checks share one body, so they stand out of order; the number alone decides
            // when each one runs.
            case 5:
            case 7:
            case 9:
            case 11:
            case 13:
            case 15:
            case 20:
            case 25:
            case 27:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return FailBoot(ZRN_FAIL(st));
                continue;
            case 16:
                m_tableIndex = 0;
                m_tableSize = TABLE_SIZE;
                continue;
            // The label counts the entries already sent: entry 128 shows 50 percent and the last
            // one, 255, shows 99.
            case 17:
                return Exchange(Hex(m_crc.GetTableEntry(m_tableIndex), 8), std::string(), 3,
                                L"<Crc32Table " + std::to_wstring(m_tableIndex * 100 / 256) + L" percent done>");
            case 18:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return FailBoot(ZRN_FAIL(st));
                // Step 17 runs again until the index reaches 256; then control falls through to
                // step 19.
                if (++m_tableIndex < m_tableSize) GoToStep(17);
                continue;
            case 19:
                return Exchange("0000", kDone, 3, L"< Wait for DONE");
            case 21: {
                int32_t offset = 0;
                // OpenImage has read the file to its end for the CRC, so the read position must go
                // back to the start before the first block.
                st = m_file.SeekRead(0, offset);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                m_left = m_size;
                continue;
            }
            case 22: {
                // Counts what went out before this text: of 1000 bytes the first text shows 0 and
                // the second 64 * 100 / 1000 = 6.
                const uint32_t percent = static_cast<uint32_t>(static_cast<uint64_t>(m_size - m_left) * 100 / m_size);
                uint8_t data[DATA_BYTES_PER_TEXT];
                uint32_t length = m_left < DATA_BYTES_PER_TEXT ? m_left : DATA_BYTES_PER_TEXT;
                st = m_file.Read(data, length);
                if (st != ZRN_STATUS_OK) return Fail(ZRN_FAIL(st));
                // A read that gives nothing while bytes are left would never bring m_left down to
                // 0, so the loop has to end here.
                if (length == 0) {
                    ZRN_LOG(ZRN_LOG_ERROR, L"TISB Serial Boot - The boot loader image %S ended early", m_path.c_str());
                    return Fail(ZRN_FAIL(ZRN_STATUS_FILE_END_OF_FILE));
                }
                // Takes off what was really read, so a short read makes a shorter text and one
                // more round, not a gap.
                m_left -= length;
                SetPercent(percent);
                return Exchange(DataText(data, length), std::string(), 3,
                                L"<Load UBL " + std::to_wstring(percent) + L" percent done>");
            }
            case 23:
                st = GetStatus();
                if (st != ZRN_STATUS_OK) return FailBoot(ZRN_FAIL(st));
                if (m_left > 0) GoToStep(22);
                continue;
            case 24:
                return Exchange(std::string(), kDone, 3, L"< Wait for DONE");
            case 26:
                return Exchange(std::string(), kWhatsNext, 3, L"<What's Next?>");
            case 28:
                m_file.Close();
                return Succeed(kStepText);
            default:
                return UnknownStep();
        }
    }
}
