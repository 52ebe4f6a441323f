#pragma once
#include <cstdint>

// Registers and key codes of the block cameras of protocol 2. Byte registers carry two data
// digits in a request, word registers four.
namespace ZRN_HitachiRegister {

enum : uint32_t {
    // Identity.
    MODEL = 0xE1ED,            // byte: model code
    MODEL_VERSION = 0xE1EE,    // byte: version code
    // Image settings: the value in effect and the power-on default.
    BRIGHTNESS = 0xFD9E,                 // byte
    BRIGHTNESS_DEFAULT = 0xE09E,         // byte (model types 1 and 11)
    BRIGHTNESS_DEFAULT_X35 = 0x1651,     // byte (model type 2)
    IR_TYPE = 0x1356,                    // byte
    IR_TYPE_DEFAULT = 0xF8A4,            // byte
    FOCUS_MODE = 0xFF0E,                 // byte: bit 3 set = auto focus off
    VIDEO_OUTPUT_FORMAT = 0x1701,        // byte (model type 11)
    RESTART = 0xFCAC,                    // byte: a write restarts the camera
    // Lens.
    FOCUS_POSITION = 0xF710,             // word
    ZOOM_POSITION = 0xF714,              // word
    FOCUS_FAR_LIMIT = 0xF718,            // word
    FOCUS_NEAR_LIMIT = 0xF71A,           // word
    ZOOM_WIDE_LIMIT = 0xF71C,            // word
    ZOOM_TELE_LIMIT = 0xF71E,            // word
    LENS_STATE = 0xF751,                 // byte: bit 5 set while the zoom moves
    FOCUS_DATA_1 = 0xF7BE,               // word
    FOCUS_DATA_2 = 0xF7C2,               // word
    FOCUS_DATA_3 = 0xF7C4,               // word
    FOCUS_DATA_4 = 0xF895,               // byte
    DIGITAL_ZOOM_DATA = 0xFC6E,          // word
    KEY = 0xFCBB,                        // byte: the key register
    CONTINUOUS_DIGITAL_ZOOM = 0xFCCB,    // byte: 0 off, 1 on
    DIGITAL_MAGNIFICATION = 0xFC91,      // byte
    DIGITAL_ZOOM_MAXIMUM = 0xFDF0,       // byte: 256 - 256 / m for a maximum of m times
    ZOOM_BY_FACTOR_STATE = 0xFDFC,       // byte: cleared before a zoom-by-factor command
    // Command mailbox and presets.
    MAILBOX = 0xF8B0,                    // word: 0x0201 + n recalls preset n, 0x0400 + n zooms to n times
    MAILBOX_STATUS = 0xF8B2,             // byte: 0 idle or busy, 1 error, 2 done
    PRESET_INFO = 0x11E1,                // byte: bit 7 set once a preset exists
    PRESET_RECORDS = 0x1800,             // 18 bytes per preset
};

// Values of the key register.
enum : uint32_t {
    KEY_ZOOM_TELE = 0x99,
    KEY_ZOOM_WIDE = 0x9B,
    KEY_FOCUS_FAR = 0xA9,
    KEY_FOCUS_NEAR = 0xAA,
    KEY_AUTO_FOCUS = 0xA8,
    KEY_RELEASED = 0xFE,
};

// Lens state: the zoom moves.
constexpr uint32_t LENS_ZOOM_MOVING = 0x20;
// Focus mode: auto focus off.
constexpr uint32_t FOCUS_MODE_MANUAL = 0x08;

// Mailbox states and commands.
enum : uint32_t {
    MAILBOX_IDLE = 0,
    MAILBOX_ERROR = 1,
    MAILBOX_DONE = 2,
    MAILBOX_RECALL_PRESET = 0x0201,
    MAILBOX_ZOOM_BY_FACTOR = 0x0400,
};

// The preset record: size, field offsets and the flag values.
enum : uint32_t {
    PRESET_RECORD_SIZE = 18,
    PRESET_FLAG_OFFSET = 17,
    PRESET_FLAG_SAVED = 2,
    PRESET_FLAG_NOT_SAVED = 255,
};

// The maximum of the continuous digital zoom the camera works with (12 times).
constexpr uint32_t DIGITAL_ZOOM_MAXIMUM_DEFAULT = 235;

}  // namespace ZRN_HitachiRegister
