#pragma once

// Keys and captions of the property groups: a group without an id gets key + "_" + index, one
// without a name caption + " " + (index + 1). The video source and the PTZ configuration are not
// groups; profiles refer to them by their key-based ids.
struct ZRN_DevicePropertiesKey {
    const wchar_t* m_key;
    const wchar_t* m_caption;
};

inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_PROPERTIES{L"Properties", L"Device Properties"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_ACCESS_CONTROL{L"AccessControl", L"Access Control"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_USERS{L"Users", L"User List"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_TIME_ZONES{L"TimeZones", L"Time Zones"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_VIDEO{L"Video", L"Video"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_VIDEO_OVERLAY{L"VideoOverlay", L"Video Overlay"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_VIDEO_ENCODER{L"VideoEncoder", L"Video Encoder"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_VIDEO_DISPLAY{L"VideoDisplay", L"Analog Output"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_VIDEO_STREAM{L"VideoStream", L"Video Stream"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_VIDEO_SOURCE{L"VideoSource", L"Video Source"};
inline constexpr ZRN_DevicePropertiesKey ZRN_KEY_PTZ_CONFIGURATION{L"PtzConfiguration", L"PTZ Configuration"};
