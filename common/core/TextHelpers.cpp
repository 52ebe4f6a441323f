/*
 * Turns numeric codes into texts for a user. A function for one kind of value passes its row table
 * to TableText, which finds the string id and has LoadStringResource copy the text from the
 * installed table; an unlisted value goes to UnknownValueText. EnumValueText chooses among these
 * functions by a type number. System error codes take another path, through strerror_r. A string
 * table must be installed before the row tables are used, or listed values come out empty.
 */
#include "core/TextHelpers.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "core/Status.h"
#include "core/StringTable.h"
#include "core/TextUtf.h"

namespace {

// One value and the id of its text. Rows are searched, not indexed, so values may be negative or
// have gaps.
struct Row {
    int32_t value;
    int32_t stringId;
};

// N comes from the array itself, so a row can be added without a count to update. The first row
// with the value wins. The search ends at that row even when the installed table lacks its id: the
// text is then empty and not the "Unknown" fallback.
template <size_t N>
void TableText(const Row (&rows)[N], const wchar_t* what, int32_t value, std::wstring& text) {
    for (const Row& row : rows) {
        if (row.value == value) {
            LoadStringResource(row.stringId, text);
            return;
        }
    }
    UnknownValueText(what, value, text);
}

// Value 0 has no row and reads "Unknown address validation error: 0".
const Row kAddressValidationErrors[] = {
    {1, ZRN_IDS(175)}, {2, ZRN_IDS(176)}, {3, ZRN_IDS(179)}, {4, ZRN_IDS(360)},
    {5, ZRN_IDS(177)}, {6, ZRN_IDS(178)}, {7, ZRN_IDS(180)},
};

// The ids do not follow the order of the values (1 has 174, 2 has 173), so an id cannot be
// computed from a value and each pair must stay together.
const Row kConfigurationErrors[] = {
    {0, ZRN_IDS(172)},  {1, ZRN_IDS(174)},  {2, ZRN_IDS(173)},  {3, ZRN_IDS(420)},  {4, ZRN_IDS(433)},
    {5, ZRN_IDS(422)},  {6, ZRN_IDS(423)},  {7, ZRN_IDS(424)},  {8, ZRN_IDS(439)},  {9, ZRN_IDS(449)},
    {10, ZRN_IDS(444)}, {11, ZRN_IDS(445)}, {12, ZRN_IDS(473)}, {13, ZRN_IDS(479)}, {14, ZRN_IDS(480)},
    {15, ZRN_IDS(482)}, {16, ZRN_IDS(483)}, {17, ZRN_IDS(481)},
};

const Row kConfigurationWarnings[] = {{0, ZRN_IDS(419)}, {1, ZRN_IDS(534)}};

const Row kMessageProtocols[] = {
    {0, ZRN_IDS(336)},  {1, ZRN_IDS(337)},  {2, ZRN_IDS(343)},  {3, ZRN_IDS(344)},  {4, ZRN_IDS(339)},
    {5, ZRN_IDS(340)},  {6, ZRN_IDS(341)},  {7, ZRN_IDS(338)},  {8, ZRN_IDS(342)},  {9, ZRN_IDS(353)},
    {10, ZRN_IDS(378)}, {11, ZRN_IDS(369)}, {12, ZRN_IDS(415)}, {13, ZRN_IDS(489)}, {14, ZRN_IDS(551)},
};

const Row kEthernetTransports[] = {{0, ZRN_IDS(404)}, {1, ZRN_IDS(405)}, {2, ZRN_IDS(409)}};

const Row kCameraModels[] = {
    {0, ZRN_IDS(132)},  {1, ZRN_IDS(133)},  {2, ZRN_IDS(134)},  {3, ZRN_IDS(136)},
    {4, ZRN_IDS(137)},  {5, ZRN_IDS(138)},  {6, ZRN_IDS(154)},  {7, ZRN_IDS(352)},
    {8, ZRN_IDS(376)},  {9, ZRN_IDS(416)},  {10, ZRN_IDS(441)}, {11, ZRN_IDS(458)},
    {12, ZRN_IDS(472)}, {13, ZRN_IDS(490)}, {14, ZRN_IDS(491)}, {15, ZRN_IDS(519)},
};

const Row kFileStates[] = {
    {1, ZRN_IDS(411)}, {2, ZRN_IDS(385)}, {3, ZRN_IDS(380)}, {4, ZRN_IDS(379)},  {5, ZRN_IDS(381)},
    {6, ZRN_IDS(436)}, {7, ZRN_IDS(382)}, {8, ZRN_IDS(383)}, {9, ZRN_IDS(384)}, {10, ZRN_IDS(386)},
};

// Here -1 is a listed value with a text of its own, as in the exposure and video format tables,
// and does not reach the fallback.
const Row kDeviceModes[] = {{-1, ZRN_IDS(400)}, {0, ZRN_IDS(396)}, {1, ZRN_IDS(397)}, {2, ZRN_IDS(398)}};

// Values 2 to 6 have no row: 3 gives "Unknown white balance: 3".
const Row kWhiteBalanceModes[] = {
    {1, ZRN_IDS(251)},  {7, ZRN_IDS(224)},  {8, ZRN_IDS(249)},  {9, ZRN_IDS(250)},
    {10, ZRN_IDS(492)}, {11, ZRN_IDS(493)}, {12, ZRN_IDS(494)}, {13, ZRN_IDS(495)},
    {14, ZRN_IDS(496)}, {15, ZRN_IDS(497)},
};

const Row kExposureModes[] = {
    {-1, ZRN_IDS(499)}, {0, ZRN_IDS(500)}, {1, ZRN_IDS(506)}, {2, ZRN_IDS(501)}, {3, ZRN_IDS(502)},
    {4, ZRN_IDS(503)},  {5, ZRN_IDS(504)}, {6, ZRN_IDS(505)}, {7, ZRN_IDS(507)}, {8, ZRN_IDS(508)},
};

const Row kVideoFormats[] = {
    {-1, ZRN_IDS(359)}, {0, ZRN_IDS(459)},  {1, ZRN_IDS(460)},  {2, ZRN_IDS(461)},  {3, ZRN_IDS(535)},
    {4, ZRN_IDS(536)},  {5, ZRN_IDS(537)},  {6, ZRN_IDS(538)},  {7, ZRN_IDS(539)},  {8, ZRN_IDS(462)},
    {9, ZRN_IDS(463)},  {10, ZRN_IDS(464)}, {11, ZRN_IDS(540)}, {12, ZRN_IDS(470)}, {13, ZRN_IDS(465)},
    {14, ZRN_IDS(541)}, {15, ZRN_IDS(466)}, {16, ZRN_IDS(467)}, {17, ZRN_IDS(469)}, {18, ZRN_IDS(468)},
};

// From value 2 to 7 the ids run downwards, 299 to 294.
const Row kSlowShutterSettings[] = {
    {0, ZRN_IDS(542)}, {1, ZRN_IDS(543)}, {2, ZRN_IDS(299)}, {3, ZRN_IDS(298)},
    {4, ZRN_IDS(297)}, {5, ZRN_IDS(296)}, {6, ZRN_IDS(295)}, {7, ZRN_IDS(294)},
};

const Row kEisModes[] = {{0, ZRN_IDS(290)}, {1, ZRN_IDS(291)}, {2, ZRN_IDS(292)}};

}  // namespace

void LoadStringResource(int32_t id, std::wstring& text) {
    text.clear();
    const ZRN_StringTable* table = ZRN_StringTable::GetInstalled();
    if (!table) return;
    const std::wstring* found = table->Find(id);
    // The text is copied, so the caller's string does not depend on the table afterwards.
    if (found) text = *found;
}

void StatusNameText(std::wstring& text, int32_t status) { text = GetStatusName(status); }

// For L"camera model" and 99 the result is "Unknown camera model: 99"; a null name leaves its
// place empty, "Unknown : 99".
void UnknownValueText(const wchar_t* what, int32_t value, std::wstring& text) {
    text = L"Unknown ";
    if (what) text += what;
    text += L": ";
    text += std::to_wstring(value);
}

void AddressValidationErrorText(std::wstring& text, int32_t value) {
    TableText(kAddressValidationErrors, L"address validation error", value, text);
}
void ConfigurationErrorText(std::wstring& text, int32_t value) {
    TableText(kConfigurationErrors, L"configuration error", value, text);
}
void ConfigurationWarningText(std::wstring& text, int32_t value) {
    TableText(kConfigurationWarnings, L"configuration warning", value, text);
}
void MessageProtocolText(std::wstring& text, int32_t value) {
    TableText(kMessageProtocols, L"message protocol", value, text);
}
void EthernetTransportText(std::wstring& text, int32_t value) {
    TableText(kEthernetTransports, L"ethernet transport", value, text);
}
void CameraModelText(std::wstring& text, int32_t value) { TableText(kCameraModels, L"camera model", value, text); }
void FileStateText(std::wstring& text, int32_t value) { TableText(kFileStates, L"file state", value, text); }
void DeviceModeText(std::wstring& text, int32_t value) { TableText(kDeviceModes, L"device mode", value, text); }
void WhiteBalanceText(std::wstring& text, int32_t value) {
    TableText(kWhiteBalanceModes, L"white balance", value, text);
}
void ExposureModeText(std::wstring& text, int32_t value) { TableText(kExposureModes, L"exposure mode", value, text); }
void VideoFormatText(std::wstring& text, int32_t value) { TableText(kVideoFormats, L"video format", value, text); }
void SlowShutterText(std::wstring& text, int32_t value) {
    TableText(kSlowShutterSettings, L"slow shutter", value, text);
}
void EisModeText(std::wstring& text, int32_t value) { TableText(kEisModes, L"EIS mode", value, text); }

// Stored records carry these type numbers, so a case must keep its number or old records would be
// read with the wrong table. Type 12 has no case and takes the default: with value 3 it gives
// "Unknown string type: 12; value: 3".
void EnumValueText(std::wstring& text, int32_t type, int32_t value) {
    switch (type) {
        case 0: StatusNameText(text, value); return;
        case 1: AddressValidationErrorText(text, value); return;
        case 2: ConfigurationErrorText(text, value); return;
        case 3: ConfigurationWarningText(text, value); return;
        case 4: MessageProtocolText(text, value); return;
        case 5: EthernetTransportText(text, value); return;
        case 6: CameraModelText(text, value); return;
        case 7: FileStateText(text, value); return;
        case 8: DeviceModeText(text, value); return;
        case 9: WhiteBalanceText(text, value); return;
        case 10: ExposureModeText(text, value); return;
        case 11: VideoFormatText(text, value); return;
        case 13: EisModeText(text, value); return;
        default:
            text = L"Unknown string type: " + std::to_wstring(type) + L"; value: " + std::to_wstring(value);
            return;
    }
}

void WindowsErrorText(std::wstring& text, int32_t code) {
    text.clear();
    char buffer[1024];
    // The GNU form: the answer may or may not point into the buffer.
    const char* message = strerror_r(code, buffer, sizeof(buffer));
    // For a number it does not know, the GNU strerror_r answers with a text that begins with
    // "Unknown error", 13 characters. Such an answer, like an empty one, is passed over for the
    // hexadecimal form below.
    if (message && *message && std::strncmp(message, "Unknown error", 13) != 0) {
        // The message may lie in the local buffer, so it is copied before it is cut and decoded.
        std::string line(message);
        size_t cut = line.find_first_of("\r\n");
        if (cut != std::string::npos) line.resize(cut);
        text = ZRN_Utf8ToWide(line);
        return;
    }
    char hex[16];
    // The cast to unsigned shows a negative code by its 32 bits: -1 gives FFFFFFFF, 5000 gives
    // 00001388. Eight digits and the terminator fit in the 16 bytes.
    std::snprintf(hex, sizeof(hex), "%08X", static_cast<unsigned>(static_cast<uint32_t>(code)));
    text = L"Unknown error code (" + ZRN_Utf8ToWide(hex) + L")";
}

// Call this directly after the call that failed: a library call in between may change errno. The
// value is taken before any other work here for the same reason.
void GetLastErrorText(std::wstring& text) {
    const int code = errno;
    WindowsErrorText(text, code);
}
