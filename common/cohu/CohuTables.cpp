/*
 * Holds the Cohu command, reply and shutter tables and the lookups that walk them from the top and
 * stop at the first hit. A frame is a start byte, an address byte, the body from offset 2 and one
 * checksum byte, which is where the 2 and the 3 in the length tests come from. A request can be
 * looked up as a command or as the query whose reply is expected, and a reply is recognised by how
 * its body begins. The finders return a row index, and the caller reads lengths and kind from that
 * row. The tables are constant and no function keeps state, so calls need no order.
 */
#include "cohu/CohuTables.h"
#include <cstring>
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

// Where a longer text extends a shorter one, the longer row comes first or the data length tells
// the two apart: the lookups take the first row that matches.
const ZRN_CohuCommandRow CohuCommandTable[COHU_COMMAND_COUNT] = {
    {"A?", 2, 0, 0, "A", ZRN_COHU_ADDRESS_GET},
    {"cPS", 3, 0, 0, "cP", ZRN_COHU_PAN_TILT_GET},
    {"L?", 2, 0, 1, nullptr, ZRN_COHU_LATCH_STATUS_GET},
    {"V?", 2, -1, 0, "V", ZRN_COHU_ZOOM_FOCUS_GET},
    {"H?", 2, 0, 1, nullptr, ZRN_COHU_HOME_STATUS_GET},
    {"dL", 2, 25, 0, nullptr, ZRN_COHU_ID_LINE_TEXT_SET},
    {"dIe", 3, 1, 0, nullptr, ZRN_COHU_ID_LINE_ENABLE},
    {"dId", 3, 1, 0, nullptr, ZRN_COHU_ID_LINE_DISABLE},
    {"dI", 2, 1, 0, nullptr, ZRN_COHU_ID_LINE_CONTROL},
    {"dAe", 3, 1, 0, nullptr, ZRN_COHU_ALARM_LINE_ENABLE},
    {"dAd", 3, 1, 0, nullptr, ZRN_COHU_ALARM_LINE_DISABLE},
    {"dA", 2, 1, 0, nullptr, ZRN_COHU_ALARM_LINE_CONTROL},
    {"cdS", 3, 1, 0, "dP", ZRN_COHU_PRESET_NAME_GET},
    {"cdS1", 4, 1, 0, "dL", ZRN_COHU_ID_LINE_TEXT_GET},
    {"*Tp", 3, -1, 0, "*TP", ZRN_COHU_TOUR_PRESETS_GET},
    {"*Td", 3, -1, 0, "*TD", ZRN_COHU_TOUR_DWELLS_GET},
    {"*TP", 3, 33, 0, nullptr, ZRN_COHU_TOUR_PRESETS_SET},
    {"*TD", 3, 33, 0, nullptr, ZRN_COHU_TOUR_DWELLS_SET},
    {"cDS", 3, 0, 0, "c", ZRN_COHU_DSP_STATUS_GET},
    {"cGS", 3, -1, 0, "cG", ZRN_COHU_MAX_AGC_GET},
    {"cES", 3, -1, 0, "cE", ZRN_COHU_EIS_GET},
    {"cEFS", 4, -1, 0, "cEF", ZRN_COHU_EIS_FREQUENCY_GET},
    {"cEPS", 4, -1, 0, "cEP", ZRN_COHU_EIS_PAN_TILT_GET},
    {"cEP", 3, 1, 0, nullptr, ZRN_COHU_EIS_PAN_TILT_SET},
    {"cS", 2, 1, 0, nullptr, ZRN_COHU_SHUTTER_SET},
    {"ck", 2, 1, 0, nullptr, ZRN_COHU_SLOW_SHUTTER_SET},
    {"cPs", 3, 0, 0, "P", ZRN_COHU_PROTOCOL_GET},
    {"cP", 2, 1, 0, nullptr, ZRN_COHU_PROTOCOL_SET},
    {"cWSDS", 5, -1, 0, "cWSD", ZRN_COHU_DAY_SHUTTER_GET},
    {"cWSD", 4, 1, 0, nullptr, ZRN_COHU_DAY_SHUTTER_SET},
    {"cWSNS", 5, -1, 0, "cWSN", ZRN_COHU_NIGHT_SHUTTER_GET},
    {"cWSN", 4, 1, 0, nullptr, ZRN_COHU_NIGHT_SHUTTER_SET},
    {"cWLS", 4, -1, 0, "cWL", ZRN_COHU_LIGHT_LEVEL_GET},
    {"cWL", 3, 1, 0, nullptr, ZRN_COHU_LIGHT_LEVEL_SET},
    {"cFF", 3, 0, 0, nullptr, ZRN_COHU_VIDEO_TOGGLE},
    {"cFO", 3, 0, 0, nullptr, ZRN_COHU_VIDEO_FREEZE},
    {"cFo", 3, 0, 0, nullptr, ZRN_COHU_VIDEO_LIVE},
    {"cE", 2, 1, 0, nullptr, ZRN_COHU_EIS_SET},
    {"cEF", 3, 1, 0, nullptr, ZRN_COHU_EIS_FREQUENCY_SET},
    {"cWG", 3, 0, 0, "cWG", ZRN_COHU_WHITE_BALANCE_GAIN_GET},
    {"cW", 2, 1, 0, nullptr, ZRN_COHU_WHITE_BALANCE_SET},
    {"cY", 2, 1, 0, nullptr, ZRN_COHU_WIDE_DYNAMIC_RANGE_SET},
    {"LP", 2, 0, 0, nullptr, ZRN_COHU_CAMERA_POWER_TOGGLE},
    {"L3", 2, 0, 0, nullptr, ZRN_COHU_WIPER_TOGGLE},
    {"cp", 2, -1, 0, nullptr, ZRN_COHU_PAN_TILT_SET},
    {"PL", 2, -1, 0, nullptr, ZRN_COHU_PAN_LEFT},
    {"PR", 2, -1, 0, nullptr, ZRN_COHU_PAN_RIGHT},
    {"PS", 2, -1, 0, nullptr, ZRN_COHU_PAN_STOP},
    {"TU", 2, -1, 0, nullptr, ZRN_COHU_TILT_UP},
    {"TD", 2, -1, 0, nullptr, ZRN_COHU_TILT_DOWN},
    {"TS", 2, -1, 0, nullptr, ZRN_COHU_TILT_STOP},
    {"ln", 2, 0, 0, nullptr, ZRN_COHU_PAN_LEFT_NUDGE},
    {"rn", 2, 0, 0, nullptr, ZRN_COHU_PAN_RIGHT_NUDGE},
    {"un", 2, 0, 0, nullptr, ZRN_COHU_TILT_UP_NUDGE},
    {"dn", 2, 0, 0, nullptr, ZRN_COHU_TILT_DOWN_NUDGE},
    {"v", 1, 6, 0, nullptr, ZRN_COHU_ZOOM_FOCUS_SET},
    {"ZI", 2, 0, 0, nullptr, ZRN_COHU_ZOOM_TELE},
    {"ZO", 2, 0, 0, nullptr, ZRN_COHU_ZOOM_WIDE},
    {"cz", 2, 1, 0, nullptr, ZRN_COHU_ZOOM_WIDE_SPEED},
    {"cZ", 2, 1, 0, nullptr, ZRN_COHU_ZOOM_TELE_SPEED},
    {"ZS", 2, 0, 0, nullptr, ZRN_COHU_ZOOM_STOP},
    {"LL", 2, 0, 0, nullptr, ZRN_COHU_ZOOM_SPEED_TOGGLE},
    {"FF", 2, 0, 0, nullptr, ZRN_COHU_FOCUS_FAR},
    {"FN", 2, 0, 0, nullptr, ZRN_COHU_FOCUS_NEAR},
    {"FS", 2, 0, 0, nullptr, ZRN_COHU_FOCUS_STOP},
    {"L1", 2, 0, 0, nullptr, ZRN_COHU_AUTO_FOCUS_TOGGLE},
    {"IC", 2, 0, 0, nullptr, ZRN_COHU_IRIS_CLOSE},
    {"IO", 2, 0, 0, nullptr, ZRN_COHU_IRIS_OPEN},
    {"IS", 2, 0, 0, nullptr, ZRN_COHU_IRIS_STOP},
    {"LM", 2, 0, 0, nullptr, ZRN_COHU_AUTO_IRIS_TOGGLE},
    {"cFA", 3, 0, 0, nullptr, ZRN_COHU_AUTO_FOCUS_ON},
    {"cFM", 3, 0, 0, nullptr, ZRN_COHU_MANUAL_FOCUS},
    {"cN", 2, 1, 0, nullptr, ZRN_COHU_FOCUS_NEAR_SPEED},
    {"cF", 2, 1, 0, nullptr, ZRN_COHU_FOCUS_FAR_SPEED},
    {"cIA", 3, 0, 0, nullptr, ZRN_COHU_AUTO_IRIS_ON},
    {"cIM", 3, 0, 0, nullptr, ZRN_COHU_MANUAL_IRIS},
    {"ciS", 3, 0, 0, "ci", ZRN_COHU_IRIS_POSITION_GET},
    {"cIC", 3, 0, 0, nullptr, ZRN_COHU_IRIS_CLOSE},
    {"cIO", 3, 0, 0, nullptr, ZRN_COHU_IRIS_OPEN},
    {"ci", 2, 3, 0, nullptr, ZRN_COHU_IRIS_POSITION_SET},
    {"#WG?", 4, 0, 0, "#WG", ZRN_COHU_GAIN_POSITION_GET},
    {"#WG", 3, 2, 0, nullptr, ZRN_COHU_GAIN_POSITION_SET},
    {"#WN?", 4, 0, 0, "#WN", ZRN_COHU_BRIGHTNESS_GET},
    {"#WN", 3, 2, 0, nullptr, ZRN_COHU_BRIGHTNESS_SET},
    {"dP", 2, 25, 0, nullptr, ZRN_COHU_PRESET_NAME_SET},
    {"P", 1, 1, 0, nullptr, ZRN_COHU_PRESET_SAVE},
    {"H", 1, 1, 0, nullptr, ZRN_COHU_PRESET_GOTO},
    {"*SC", 3, 1, 0, nullptr, ZRN_COHU_SECTOR_CLEAR},
    {"*PC", 3, 1, 0, nullptr, ZRN_COHU_PRIVACY_ZONE_CLEAR},
    {"*PL", 3, 2, 0, nullptr, ZRN_COHU_PRIVACY_ZONE_LIMIT_SET},
    {"*SL", 3, 2, 0, nullptr, ZRN_COHU_SECTOR_LIMIT_SET},
    {"*PS", 3, 2, 0, nullptr, ZRN_COHU_PRIVACY_ZONE_STATE_SET},
    {"dSS", 3, 2, 0, nullptr, ZRN_COHU_SECTOR_ID_STATE_SET},
    {"dST", 3, 25, 0, nullptr, ZRN_COHU_SECTOR_ID_TEXT_SET},
    {"*TS", 3, 2, 0, nullptr, ZRN_COHU_TOUR_STATE_SET},
    {"cD", 2, 1, 0, nullptr, ZRN_COHU_MAX_DIGITAL_ZOOM_SET},
    {"cM", 2, 1, 0, nullptr, ZRN_COHU_DAY_NIGHT_SET},
    {"mN", 2, 1, 0, nullptr, ZRN_COHU_NORTH_OFFSET_SET},
    {"dN", 2, 1, 0, nullptr, ZRN_COHU_DIRECTION_DISPLAY},
    {"dp", 2, 1, 0, nullptr, ZRN_COHU_POSITION_DISPLAY},
    {"mPS", 3, 0, 0, "mP", ZRN_COHU_PRESSURE_GET},
    {"mTS", 3, 0, 0, "mT", ZRN_COHU_TEMPERATURE_GET},
    {"RS", 2, 0, 0, "R", ZRN_COHU_VERSION_GET},
    {"rs", 2, 0, 0, nullptr, ZRN_COHU_REBOOT},
    {"mSs", 3, 0, 0, "mS", ZRN_COHU_SERIAL_NUMBER_GET},
    {"mS", 2, 7, 0, nullptr, ZRN_COHU_SERIAL_NUMBER_SET},
    {"cG", 2, 1, 0, nullptr, ZRN_COHU_MAX_AGC_SET_BYTE},
    {"cG", 2, 2, 0, nullptr, ZRN_COHU_MAX_AGC_SET_HEX},
    {"+E", 2, 0, 0, nullptr, ZRN_COHU_MENU_SHOW},
    {"+e", 2, 0, 0, nullptr, ZRN_COHU_MENU_HIDE},
    {"+s", 2, 0, 0, nullptr, ZRN_COHU_MENU_ENTER},
    {"#WE?", 4, 0, 0, "#WE", ZRN_COHU_EXPOSURE_MODE_GET},
    {"#WE", 3, 1, 0, nullptr, ZRN_COHU_EXPOSURE_MODE_SET},
    {"#WDF", 4, 1, 0, nullptr, ZRN_COHU_DEFOG_SET},
    {"#WP", 3, 2, 0, nullptr, ZRN_COHU_CAMERA_PRESET},
    {"#WV?", 4, 0, 0, "#WV", ZRN_COHU_VIDEO_FORMAT_GET},
    {"#WV", 3, 2, 0, nullptr, ZRN_COHU_VIDEO_FORMAT_SET},
    {"#WX?", 4, 0, 0, "WX", ZRN_COHU_CAMERA_DATA_GET},
    {"dME", 3, 0, 0, nullptr, ZRN_COHU_MAINTENANCE_ON},
    {"dMD", 3, 0, 0, nullptr, ZRN_COHU_MAINTENANCE_OFF},
    {"#WRSD", 5, 0, 0, nullptr, ZRN_COHU_CAMERA_SETTINGS_RESET},
    {"l", 1, 1, 1, nullptr, ZRN_COHU_PAN_LEFT_SPEED},
    {"r", 1, 1, 1, nullptr, ZRN_COHU_PAN_RIGHT_SPEED},
    {"u", 1, 1, 1, nullptr, ZRN_COHU_TILT_UP_SPEED},
    {"d", 1, 1, 1, nullptr, ZRN_COHU_TILT_DOWN_SPEED},
};

// "A?" always finds row 1 by request; a reply starting "L" to it is read by row 2. "mPS" and
// "mTS" find the rows with the minus prefix by request, of the same lengths as the plain ones.
const ZRN_CohuResponseRow CohuResponseTable[COHU_RESPONSE_COUNT] = {
    {"cPS", 3, "GetPanTilt", 3, 10, "cP", 2, ZRN_COHU_REPLY_PAN_TILT},
    {"A?", 2, "GetAdr", 3, 4, "A", 1, ZRN_COHU_REPLY_ADDRESS},
    {"A?", 2, "GetAdrBRENN", 3, 6, "L", 1, ZRN_COHU_REPLY_LATCH_STATUS},
    {"V?", 2, "GetZoomFocus", 3, 7, "V", 1, ZRN_COHU_REPLY_ZOOM_FOCUS},
    {"L?", 2, "GetLatchStatus", 3, 6, "L", 1, ZRN_COHU_REPLY_LATCH_STATUS},
    {"H?", 2, "GetHomeStatus", 3, 2, "H", 1, ZRN_COHU_REPLY_HOME_STATUS},
    {"cWSDS", 5, "GetDayShutter", 3, 5, "cWSD", 4, ZRN_COHU_REPLY_SHUTTER},
    {"cWSNS", 5, "GetNightShutter", 3, 5, "cWSN", 4, ZRN_COHU_REPLY_SHUTTER},
    {"cWLS", 4, "GetLightLevel", 3, 4, "cWL", 3, ZRN_COHU_REPLY_DECIMAL},
    {"cWG", 3, "WhiteBalanceGainGet", 3, 7, "cWG", 3, ZRN_COHU_REPLY_WHITE_BALANCE_GAIN},
    {"cDS", 3, "GetDSPStatus", 3, 34, "cW", 2, ZRN_COHU_REPLY_DSP_STATUS},
    {"cdS", 3, "GetPresetID", 3, 27, "dP", 2, ZRN_COHU_REPLY_INDEXED_TEXT},
    {"cdS1", 4, "GetIDLineText", 3, 27, "dL", 2, ZRN_COHU_REPLY_INDEXED_TEXT},
    {"*Tp", 3, "GetTourPresets", 3, 36, "*TP", 3, ZRN_COHU_REPLY_TOUR_PRESETS},
    {"*Td", 3, "GetTourDwells", 3, 36, "*TD", 3, ZRN_COHU_REPLY_TOUR_DWELLS},
    {"cGS", 3, "GetMaxAGC", 3, 3, "cG", 2, ZRN_COHU_REPLY_MAX_AGC},
    {"cEFS", 4, "GetEISFreq", 3, 4, "cEF", 3, ZRN_COHU_REPLY_DECIMAL},
    {"cEPS", 4, "GetEISPanTilt", 3, 4, "cEP", 3, ZRN_COHU_REPLY_DECIMAL},
    {"cES", 3, "GetEIS", 3, 3, "cE", 2, ZRN_COHU_REPLY_DECIMAL},
    {"mPS", 3, "GetPressureEx", 3, 6, "mP-", 3, ZRN_COHU_REPLY_PRESSURE_NEGATIVE},
    {"mPS", 3, "GetPressure", 3, 6, "mP", 2, ZRN_COHU_REPLY_PRESSURE},
    {"mTS", 3, "GetTemperatureEx", 3, 4, "mT-", 3, ZRN_COHU_REPLY_TEMPERATURE_NEGATIVE},
    {"mTS", 3, "GetTemperature", 3, 4, "mT", 2, ZRN_COHU_REPLY_TEMPERATURE},
    {"RS", 2, "GetVersion", 3, 26, "R", 1, ZRN_COHU_REPLY_TEXT},
    {"mSs", 3, "GetSerialNumber", 3, 9, "mS", 2, ZRN_COHU_REPLY_SERIAL_NUMBER},
    {"#WE?", 4, "ExposureModeGet", 3, 4, "#WE", 3, ZRN_COHU_REPLY_DECIMAL},
    {"ciS", 3, "IrisPositionGet", 3, 5, "ci", 2, ZRN_COHU_REPLY_IRIS_POSITION},
    {"#WG?", 4, "GainPositionGet", 3, 5, "#WG", 3, ZRN_COHU_REPLY_GAIN_POSITION},
    {"#WN?", 4, "BrightnessPositionGet", 3, 5, "#WN", 3, ZRN_COHU_REPLY_BRIGHTNESS_POSITION},
    {"#WV?", 4, "VideoFormatGet", 3, 5, "#WV", 3, ZRN_COHU_REPLY_VIDEO_FORMAT},
    {"#WX?", 4, "CameraDataGet", 3, 36, "WX", 2, ZRN_COHU_REPLY_CAMERA_DATA},
    {"mRTS", 4, "GetRTC", 3, 15, "mRT", 3, ZRN_COHU_REPLY_CLOCK_OR_LOG},
    {"mRTs", 4, "SetRTC", 1, 0, "", 0, ZRN_COHU_REPLY_NONE},
    {"mLSd", 4, "GetLogData", 3, 14, "mL", 2, ZRN_COHU_REPLY_CLOCK_OR_LOG},
    {"mLS", 3, "GetLogStatus", 3, 3, "mL", 2, ZRN_COHU_REPLY_DECIMAL},
    {"mL", 2, "GetLogNextRow", 3, 14, "mL", 2, ZRN_COHU_REPLY_CLOCK_OR_LOG},
};

// Speeds and codes each occur once, so the two conversions below undo each other. The codes run
// without a gap from 48 to 63; speed 60, for example, is code 54, the character "6".
const ZRN_CohuShutterCode CohuShutterCodes[COHU_SHUTTER_CODE_COUNT] = {
    {48, 0},    {49, 2},    {50, 4},    {51, 8},     {52, 15},    {53, 30},    {54, 60},   {55, 120},
    {56, 180},  {57, 250},  {58, 500},  {59, 1000},  {60, 2000},  {61, 4000},  {62, 10000}, {63, 30000},
};

// Two rows can share a text, and then only the data length separates them. "cG" in a 6-byte frame
// leaves 6 - 2 - 3 = 1 data byte and finds the one-byte row, while 7 bytes leave 2 and find the
// hexadecimal row. With the check off, the second "cG" row is never reached. The moreData field is
// not consulted here, so an "L?" frame with extra data is found only with the check off.
int32_t FindCohuCommand(const uint8_t* frame, uint32_t length, bool checkDataLength) {
    // The subtraction of 2 below is unsigned; a length of 0 or 1 would wrap to a huge value and
    // let the compare read past the frame.
    if (!frame || length < 2) return -1;
    for (size_t i = 0; i < COHU_COMMAND_COUNT; ++i) {
        const ZRN_CohuCommandRow& row = CohuCommandTable[i];
        const uint32_t textLength = static_cast<uint32_t>(row.length);
        // The length test comes first, so the compare stays inside the frame. The checksum is not
        // counted here: the 4 bytes of start, address and "A?" already match when the data length
        // is not checked.
        if (length - 2 < textLength || std::memcmp(frame + 2, row.text, textLength) != 0) continue;
        // A data length of -1 accepts any length and skips this test. The sum is signed and 64
        // bits wide because a frame that ends right after its text gives -1, which then equals no
        // fixed length. For "cdS1" as the whole body the length is 7, and the "cdS" row takes it
        // with 7 - 3 - 3 = 1 data byte; with one more byte that row sees 2, is skipped, and the
        // "cdS1" row matches.
        if (checkDataLength && row.dataLength >= 0 &&
            static_cast<int64_t>(row.dataLength) != static_cast<int64_t>(length) - textLength - 3)
            continue;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// The request alone cannot tell which of several reply forms will come back. "mPS" gives row 19,
// the one with the minus prefix, even when the device then answers with a positive value;
// FindCohuResponseByReply on the received frame tells them apart. Data after the command text is
// ignored.
int32_t FindCohuResponseByRequest(const uint8_t* request, uint32_t length) {
    if (!request) return -1;
    for (size_t i = 0; i < COHU_RESPONSE_COUNT; ++i) {
        const ZRN_CohuResponseRow& row = CohuResponseTable[i];
        // Two leading bytes, the text and a checksum must fit, so "A?" needs 5 bytes. This also
        // keeps the compare inside the request.
        if (length < row.requestLength + 3u) continue;
        if (std::memcmp(request + 2, row.requestText, row.requestLength) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// Order decides between overlapping prefixes: "mP-" stands before "mP", which would otherwise take
// the negative replies too. A reply that begins with "L" stops at row 2 and not at the "L?" row;
// both have the same kind and body length, so it is read the same way.
int32_t FindCohuResponseByReply(const uint8_t* reply, uint32_t length) {
    if (!reply) return -1;
    for (size_t i = 0; i < COHU_RESPONSE_COUNT; ++i) {
        const ZRN_CohuResponseRow& row = CohuResponseTable[i];
        // A prefix length of 0 would compare equal to anything, so the "mRTs" row must be passed
        // over. The limit uses the request length, which bounds the compare because no row has a
        // prefix longer than its request text; a new row must keep to that. The limit also
        // separates the "mL" rows: a status reply of 3 + 3 = 6 bytes is too short for "mLSd",
        // which needs 7, and falls to "mLS".
        if (row.prefixLength == 0 || length < row.requestLength + 3u) continue;
        if (std::memcmp(reply + 2, row.replyPrefix, row.prefixLength) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

// The result lies between 0x80 and 0x8F. For address 1 and "A?" the end is 4 and 0x01 ^ 0x41 ^
// 0x3F = 0x7F, which gives 0x8F. The caller must supply at least end readable bytes; an end of 0
// or 1 reads nothing and gives 0x80.
uint8_t CohuChecksum(const uint8_t* frame, uint32_t end) {
    uint32_t x = 0;
    // Starts at 1 because the start byte is not part of the sum.
    for (uint32_t i = 1; i < end; ++i) x ^= frame[i];
    return static_cast<uint8_t>(0x80 | (x & 0x0F));
}

// Only exact table speeds convert, with no rounding to a neighbour: 60 gives 54, but 100 fails.
ZRN_Status ShutterSpeedToCode(int32_t speed, int32_t& code) {
    for (const ZRN_CohuShutterCode& pair : CohuShutterCodes) {
        if (pair.speed != speed) continue;
        code = pair.code;
        return ZRN_STATUS_OK;
    }
    // The output is overwritten on failure too, so the caller never keeps an old code.
    code = -1;
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

// Takes the code as the character's value, not as a digit: 54 gives 60, while 6 fails.
ZRN_Status ShutterCodeToSpeed(int32_t code, int32_t& speed) {
    for (const ZRN_CohuShutterCode& pair : CohuShutterCodes) {
        if (pair.code != code) continue;
        speed = pair.speed;
        return ZRN_STATUS_OK;
    }
    // The failure mark is -1 because 0 is a real speed, the automatic one of code 48.
    speed = -1;
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

// The codes leave out 63 to 95. That gap holds "?", "L", "R" and "S", so a preset code after "H"
// or "P" cannot turn the text into "H?", "PL", "PR" or "PS", which stand earlier in the command
// table.
ZRN_Status PresetIndexToCode(uint32_t index, int32_t& code) {
    // Set first so that the failure path at the end leaves -1.
    code = -1;
    // Index 0 gives 16 and index 46 gives 62, the last code before the gap.
    if (index <= 46) {
        code = static_cast<int32_t>(index) + 16;
        return ZRN_STATUS_OK;
    }
    // Only 47 to 63 arrive here: 47 gives 96 and 63 gives 112. The offset is 33 larger than above,
    // the width of the gap.
    if (index <= 63) {
        code = static_cast<int32_t>(index) + 49;
        return ZRN_STATUS_OK;
    }
    return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
}

// The inverse of PresetIndexToCode. An unknown code is a plain -1 without a failure status, and
// callers must test for it because 0 is a valid index.
int32_t PresetCodeToIndex(uint32_t code) {
    // The range is tested before the subtraction, so a code below 16 cannot yield a negative index
    // other than the -1 at the end.
    if (code >= 16 && code <= 62) return static_cast<int32_t>(code) - 16;
    // 96 gives 47 and 112 gives 63, which continues the first range without a hole in the indices.
    if (code >= 96 && code <= 112) return static_cast<int32_t>(code) - 49;
    return -1;
}
