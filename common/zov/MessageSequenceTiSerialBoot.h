#pragma once
#include <cstdint>
#include <string>
#include "core/BufferDiskFile.h"
#include "zov/Crc32TiRbl.h"
#include "zov/MessageSequenceZov.h"

// Starts a camera's processor through its ROM boot loader over the serial line and loads the
// user boot loader image into it: waits for " BOOTME", acknowledges, sends the image's CRC,
// length and start address, waits for "  BEGIN", sends the CRC table, waits for "   DONE",
// sends the image as hexadecimal texts, waits for "   DONE" and for the loaded program's "???".
// Every exchange is a ZRN_MessageTi child (message 0x7002).
//
// The image is the file that the controller setting "SerialBootImage" names. An empty setting
// fails with 600, an empty image or one above 0xFFFF bytes (its length goes as four digits)
// with 200; nothing is sent then.
class ZRN_MessageSequenceTiSerialBoot : public ZRN_MessageSequenceZov {
public:
    static constexpr uint32_t MAX_IMAGE_SIZE = 0xFFFF;
    static constexpr uint32_t TABLE_SIZE = 256;
    static constexpr uint32_t DATA_BYTES_PER_TEXT = 64;

    ZRN_MessageSequenceTiSerialBoot();
    ~ZRN_MessageSequenceTiSerialBoot() override;

    // A new sequence; 101 when none can be had.
    static ZRN_Status Create(ZRN_eMessageId id, ZRN_Message*& out);

    // A number as lowercase hexadecimal digits, zero-padded to the width (more digits when the
    // value needs them).
    static std::string Hex(uint32_t value, int width);
    // Up to 64 bytes of the image as the text of one data exchange: pieces of up to 4 bytes,
    // each read as a little-endian word and written with 2 digits per byte of the piece.
    static std::string DataText(const uint8_t* data, uint32_t length);

    ZRN_Status RunStep() override;

private:
    ZRN_Status OpenImage();
    // Ends with the failure; one after the acknowledgement says what the processor is left with.
    ZRN_Status FailBoot(ZRN_Status status);
    ZRN_Status Exchange(const std::string& send, const std::string& expect, int32_t tries, const std::wstring& label);

    ZRN_BufferDiskFile m_file;
    uint32_t m_size = 0;
    uint32_t m_left = 0;
    ZRN_Crc32TiRbl m_crc;
    std::wstring m_path;
    uint32_t m_tableIndex = 0;
    uint32_t m_tableSize = TABLE_SIZE;
};
