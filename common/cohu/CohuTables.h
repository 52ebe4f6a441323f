#pragma once
#include <cstddef>
#include <cstdint>
#include "core/Status.h"

// The vocabulary of the Cohu protocol: every command text with its data length and number, the
// replies to the queries with their lengths and forms, and the shutter codes. Both the controller
// side and the device side read these tables; their row order matters, because every lookup takes
// the first row that matches.

// The numbers of the commands (a command's code in the command table). "IC" and "cIC" share one
// number, and so do "IO" and "cIO".
enum ZRN_eCohuCommand : int32_t {
    ZRN_COHU_ADDRESS_GET = 0,            // "A?"
    ZRN_COHU_VERSION_GET = 1,            // "RS"
    ZRN_COHU_REBOOT = 2,                 // "rs"
    ZRN_COHU_CAMERA_SETTINGS_RESET = 3,  // "#WRSD"
    ZRN_COHU_DSP_STATUS_GET = 4,         // "cDS"
    ZRN_COHU_LATCH_STATUS_GET = 5,       // "L?"
    ZRN_COHU_HOME_STATUS_GET = 6,        // "H?"
    ZRN_COHU_PAN_TILT_GET = 7,           // "cPS"
    ZRN_COHU_PAN_TILT_SET = 8,           // "cp"
    ZRN_COHU_PAN_LEFT = 9,               // "PL"
    ZRN_COHU_PAN_RIGHT = 10,             // "PR"
    ZRN_COHU_PAN_STOP = 11,              // "PS"
    ZRN_COHU_TILT_UP = 12,               // "TU"
    ZRN_COHU_TILT_DOWN = 13,             // "TD"
    ZRN_COHU_TILT_STOP = 14,             // "TS"
    ZRN_COHU_PAN_LEFT_NUDGE = 15,        // "ln"
    ZRN_COHU_PAN_RIGHT_NUDGE = 16,       // "rn"
    ZRN_COHU_TILT_UP_NUDGE = 17,         // "un"
    ZRN_COHU_TILT_DOWN_NUDGE = 18,       // "dn"
    ZRN_COHU_PAN_LEFT_SPEED = 19,        // "l"
    ZRN_COHU_PAN_RIGHT_SPEED = 20,       // "r"
    ZRN_COHU_TILT_UP_SPEED = 21,         // "u"
    ZRN_COHU_TILT_DOWN_SPEED = 22,       // "d"
    ZRN_COHU_ZOOM_FOCUS_GET = 23,        // "V?"
    ZRN_COHU_ZOOM_FOCUS_SET = 24,        // "v"
    ZRN_COHU_MAX_DIGITAL_ZOOM_SET = 25,  // "cD"
    ZRN_COHU_ZOOM_TELE = 26,             // "ZI"
    ZRN_COHU_ZOOM_WIDE = 27,             // "ZO"
    ZRN_COHU_ZOOM_STOP = 28,             // "ZS"
    ZRN_COHU_ZOOM_TELE_SPEED = 29,       // "cZ"
    ZRN_COHU_ZOOM_WIDE_SPEED = 30,       // "cz"
    ZRN_COHU_ZOOM_SPEED_TOGGLE = 31,     // "LL"
    ZRN_COHU_FOCUS_FAR = 32,             // "FF"
    ZRN_COHU_FOCUS_NEAR = 33,            // "FN"
    ZRN_COHU_FOCUS_STOP = 34,            // "FS"
    ZRN_COHU_FOCUS_NEAR_SPEED = 35,      // "cN"
    ZRN_COHU_FOCUS_FAR_SPEED = 36,       // "cF"
    ZRN_COHU_AUTO_FOCUS_ON = 37,         // "cFA"
    ZRN_COHU_MANUAL_FOCUS = 38,          // "cFM"
    ZRN_COHU_AUTO_FOCUS_TOGGLE = 39,     // "L1"
    ZRN_COHU_IRIS_CLOSE = 40,            // "IC", "cIC"
    ZRN_COHU_IRIS_OPEN = 41,             // "IO", "cIO"
    ZRN_COHU_IRIS_STOP = 42,             // "IS"
    ZRN_COHU_AUTO_IRIS_ON = 43,          // "cIA"
    ZRN_COHU_MANUAL_IRIS = 44,           // "cIM"
    ZRN_COHU_AUTO_IRIS_TOGGLE = 45,      // "LM"
    ZRN_COHU_IRIS_POSITION_GET = 46,     // "ciS"
    ZRN_COHU_IRIS_POSITION_SET = 47,     // "ci"
    ZRN_COHU_GAIN_POSITION_GET = 48,     // "#WG?"
    ZRN_COHU_GAIN_POSITION_SET = 49,     // "#WG"
    ZRN_COHU_BRIGHTNESS_GET = 50,        // "#WN?"
    ZRN_COHU_BRIGHTNESS_SET = 51,        // "#WN"
    ZRN_COHU_WHITE_BALANCE_SET = 52,     // "cW" (mode or gain step)
    ZRN_COHU_WHITE_BALANCE_GAIN_GET = 53,  // "cWG"
    ZRN_COHU_CAMERA_POWER_TOGGLE = 54,   // "LP"
    ZRN_COHU_WIPER_TOGGLE = 55,          // "L3"
    ZRN_COHU_MAX_AGC_GET = 56,           // "cGS"
    ZRN_COHU_MAX_AGC_SET_HEX = 57,       // "cG" with two hexadecimal digits
    ZRN_COHU_MAX_AGC_SET_BYTE = 58,      // "cG" with one byte
    ZRN_COHU_EIS_GET = 59,               // "cES"
    ZRN_COHU_EIS_SET = 60,               // "cE"
    ZRN_COHU_EIS_FREQUENCY_GET = 61,     // "cEFS"
    ZRN_COHU_EIS_FREQUENCY_SET = 62,     // "cEF"
    ZRN_COHU_EIS_PAN_TILT_GET = 63,      // "cEPS"
    ZRN_COHU_EIS_PAN_TILT_SET = 64,      // "cEP"
    ZRN_COHU_SHUTTER_SET = 65,           // "cS"
    ZRN_COHU_SLOW_SHUTTER_SET = 66,      // "ck"
    ZRN_COHU_DAY_SHUTTER_GET = 67,       // "cWSDS"
    ZRN_COHU_DAY_SHUTTER_SET = 68,       // "cWSD"
    ZRN_COHU_NIGHT_SHUTTER_GET = 69,     // "cWSNS"
    ZRN_COHU_NIGHT_SHUTTER_SET = 70,     // "cWSN"
    ZRN_COHU_LIGHT_LEVEL_GET = 71,       // "cWLS"
    ZRN_COHU_LIGHT_LEVEL_SET = 72,       // "cWL"
    ZRN_COHU_DAY_NIGHT_SET = 73,         // "cM"
    ZRN_COHU_PROTOCOL_GET = 74,          // "cPs"
    ZRN_COHU_PROTOCOL_SET = 75,          // "cP"
    ZRN_COHU_ID_LINE_TEXT_GET = 76,      // "cdS1"
    ZRN_COHU_ID_LINE_TEXT_SET = 77,      // "dL"
    ZRN_COHU_ID_LINE_ENABLE = 78,        // "dIe"
    ZRN_COHU_ID_LINE_DISABLE = 79,       // "dId"
    ZRN_COHU_ID_LINE_CONTROL = 80,       // "dI"
    ZRN_COHU_ALARM_LINE_ENABLE = 81,     // "dAe"
    ZRN_COHU_ALARM_LINE_DISABLE = 82,    // "dAd"
    ZRN_COHU_ALARM_LINE_CONTROL = 83,    // "dA"
    ZRN_COHU_TOUR_STATE_SET = 84,        // "*TS"
    ZRN_COHU_TOUR_PRESETS_GET = 85,      // "*Tp"
    ZRN_COHU_TOUR_PRESETS_SET = 86,      // "*TP"
    ZRN_COHU_TOUR_DWELLS_GET = 87,       // "*Td"
    ZRN_COHU_TOUR_DWELLS_SET = 88,       // "*TD"
    ZRN_COHU_PRESET_NAME_GET = 89,       // "cdS"
    ZRN_COHU_PRESET_NAME_SET = 90,       // "dP"
    ZRN_COHU_PRESET_SAVE = 91,           // "P"
    ZRN_COHU_PRESET_GOTO = 92,           // "H"
    ZRN_COHU_SECTOR_CLEAR = 93,          // "*SC"
    ZRN_COHU_SECTOR_LIMIT_SET = 94,      // "*SL"
    ZRN_COHU_PRIVACY_ZONE_CLEAR = 95,    // "*PC"
    ZRN_COHU_PRIVACY_ZONE_LIMIT_SET = 96,  // "*PL"
    ZRN_COHU_PRIVACY_ZONE_STATE_SET = 97,  // "*PS"
    ZRN_COHU_SECTOR_ID_STATE_SET = 98,   // "dSS"
    ZRN_COHU_SECTOR_ID_TEXT_SET = 99,    // "dST"
    ZRN_COHU_NORTH_OFFSET_SET = 100,     // "mN"
    ZRN_COHU_DIRECTION_DISPLAY = 101,    // "dN"
    ZRN_COHU_POSITION_DISPLAY = 102,     // "dp"
    ZRN_COHU_VIDEO_TOGGLE = 103,         // "cFF"
    ZRN_COHU_VIDEO_FREEZE = 104,         // "cFO"
    ZRN_COHU_VIDEO_LIVE = 105,           // "cFo"
    ZRN_COHU_PRESSURE_GET = 106,         // "mPS"
    ZRN_COHU_TEMPERATURE_GET = 107,      // "mTS"
    ZRN_COHU_SERIAL_NUMBER_GET = 108,    // "mSs"
    ZRN_COHU_SERIAL_NUMBER_SET = 109,    // "mS"
    ZRN_COHU_MENU_SHOW = 110,            // "+E"
    ZRN_COHU_MENU_HIDE = 111,            // "+e"
    ZRN_COHU_MENU_ENTER = 112,           // "+s"
    ZRN_COHU_EXPOSURE_MODE_GET = 113,    // "#WE?"
    ZRN_COHU_EXPOSURE_MODE_SET = 114,    // "#WE"
    ZRN_COHU_MAINTENANCE_ON = 115,       // "dME"
    ZRN_COHU_MAINTENANCE_OFF = 116,      // "dMD"
    ZRN_COHU_CAMERA_DATA_GET = 117,      // "#WX?"
    ZRN_COHU_DEFOG_SET = 118,            // "#WDF"
    ZRN_COHU_VIDEO_FORMAT_GET = 119,     // "#WV?"
    ZRN_COHU_VIDEO_FORMAT_SET = 120,     // "#WV"
    ZRN_COHU_WIDE_DYNAMIC_RANGE_SET = 121,  // "cY"
    ZRN_COHU_CAMERA_PRESET = 122,        // "#WP" (save, load or reset)
};

// How the payload of a reply is read (the kind of a response-table row).
enum ZRN_eCohuReplyKind : int32_t {
    ZRN_COHU_REPLY_NONE = 0,                   // the acknowledgement alone
    ZRN_COHU_REPLY_ADDRESS = 1,                // three decimal digits
    ZRN_COHU_REPLY_DECIMAL = 2,                // one decimal digit
    ZRN_COHU_REPLY_ZOOM_FOCUS = 3,             // two nibble triples
    ZRN_COHU_REPLY_PAN_TILT = 4,               // two four-digit numbers
    ZRN_COHU_REPLY_INDEXED_TEXT = 5,           // an index and a text
    ZRN_COHU_REPLY_TEXT = 6,                   // a text
    ZRN_COHU_REPLY_MAX_AGC = 7,                // one byte 17..56
    ZRN_COHU_REPLY_SHUTTER = 8,                // one shutter code
    ZRN_COHU_REPLY_TOUR_PRESETS = 9,           // tour index and 32 preset bytes
    ZRN_COHU_REPLY_TOUR_DWELLS = 10,           // tour index and 32 dwell bytes
    ZRN_COHU_REPLY_LATCH_STATUS = 11,          // latch bits
    ZRN_COHU_REPLY_HOME_STATUS = 12,           // a preset code or "I"
    ZRN_COHU_REPLY_DSP_STATUS = 13,            // the DSP status fields
    ZRN_COHU_REPLY_PRESSURE = 14,              // "dd.d" or "d.dd"
    ZRN_COHU_REPLY_PRESSURE_NEGATIVE = 15,     // the same after a minus sign
    ZRN_COHU_REPLY_TEMPERATURE = 16,           // two digits
    ZRN_COHU_REPLY_TEMPERATURE_NEGATIVE = 17,  // the same after a minus sign
    ZRN_COHU_REPLY_SERIAL_NUMBER = 18,         // a text of at most 7 characters
    ZRN_COHU_REPLY_CLOCK_OR_LOG = 19,          // a text of at most 12 characters (14 for the log's empty marker)
    ZRN_COHU_REPLY_WHITE_BALANCE_GAIN = 20,    // two hexadecimal pairs
    ZRN_COHU_REPLY_IRIS_POSITION = 21,         // three hexadecimal digits
    ZRN_COHU_REPLY_GAIN_POSITION = 22,         // two hexadecimal digits
    ZRN_COHU_REPLY_BRIGHTNESS_POSITION = 23,   // two hexadecimal digits
    ZRN_COHU_REPLY_CAMERA_DATA = 24,           // 17 bytes as hexadecimal pairs
    ZRN_COHU_REPLY_VIDEO_FORMAT = 25,          // two hexadecimal digits
};

// One row of the command table.
struct ZRN_CohuCommandRow {
    const char* text;       // the command text, 1 to 5 characters
    int32_t length;         // characters of the text
    int32_t dataLength;     // data bytes after the text; -1 for any number
    uint32_t moreData;      // 1: a request may carry more data than the data length
    const char* replyText;  // how the device side begins its reply frame; null: acknowledgement alone
    int32_t code;           // the command's number (ZRN_eCohuCommand)
};

// One row of the response table.
struct ZRN_CohuResponseRow {
    char requestText[6];   // the query's command text
    uint8_t requestLength;
    char name[23];         // written into the reply's trace text
    uint8_t overhead;      // framing bytes besides the body: 3 for a frame, 1 for the acknowledgement alone
    uint8_t bodyLength;    // bytes between the address and the checksum, prefix included
    char replyPrefix[5];   // how the body begins
    uint8_t prefixLength;  // 0: never matched against a reply
    int32_t kind;          // ZRN_eCohuReplyKind
};

// One pair of the shutter-code table.
struct ZRN_CohuShutterCode {
    int32_t code;   // the character "0" to "?"
    int32_t speed;  // denominator of the exposure time in seconds; 0 automatic
};

constexpr size_t COHU_COMMAND_COUNT = 125;
constexpr size_t COHU_RESPONSE_COUNT = 36;
constexpr size_t COHU_SHUTTER_CODE_COUNT = 16;
// A clock or log reply may run this many characters past its row: the log's empty marker
// "010101010111.1" is 14 characters where a row has 12. Such a reply ends at its checksum.
constexpr uint32_t COHU_LOG_MARKER_EXTRA = 2;

extern const ZRN_CohuCommandRow CohuCommandTable[COHU_COMMAND_COUNT];
extern const ZRN_CohuResponseRow CohuResponseTable[COHU_RESPONSE_COUNT];
extern const ZRN_CohuShutterCode CohuShutterCodes[COHU_SHUTTER_CODE_COUNT];

// The first command row whose text begins the bytes after the start byte and the address of a
// frame of length bytes (the frame may go on after the text). With the data length checked, a
// row of fixed data length that does not give the frame's length is skipped. The row index, or
// -1 when none matches.
int32_t FindCohuCommand(const uint8_t* frame, uint32_t length, bool checkDataLength);
// The response row of a request frame: the first row whose request text begins the request's
// command text, the request holding at least its request length + 3 bytes; -1 when none.
int32_t FindCohuResponseByRequest(const uint8_t* request, uint32_t length);
// The response row of a reply frame: the first row with a prefix whose prefix begins the reply's
// body, the reply holding at least the row's request length + 3 bytes; -1 when none.
int32_t FindCohuResponseByReply(const uint8_t* reply, uint32_t length);

// The checksum of a frame: 0x80 OR the low four bits of the exclusive-or of the bytes from offset
// 1 up to the byte before end (end is the checksum's offset).
uint8_t CohuChecksum(const uint8_t* frame, uint32_t end);

// Shutter speed and code, both ways: 200 (logged) and -1 when the table has no such pair.
ZRN_Status ShutterSpeedToCode(int32_t speed, int32_t& code);
ZRN_Status ShutterCodeToSpeed(int32_t code, int32_t& speed);
// Preset index 0..63 to its code byte (16..62, 96..112); 200 (logged) and -1 above 63.
ZRN_Status PresetIndexToCode(uint32_t index, int32_t& code);
// A received preset code byte to its index (16..62 and 96..112); -1 for any other byte.
int32_t PresetCodeToIndex(uint32_t code);
