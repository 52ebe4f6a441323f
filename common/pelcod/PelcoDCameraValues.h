#pragma once
#include <cstdint>

class ZRN_Message;

// What the Pelco-D codec reads of the camera that a message works for: the model's ranges and
// the few camera states that decide how a request is built or a reply read. The values come
// from the camera object; a message whose context is no camera object (a bare link) gets the
// camera parameters' values, and the neutral value noted with each getter for the rest.
class ZRN_PelcoDCameraValues {
public:
    // Optical maximum x digital maximum / 100, as magnification x100 (0 without parameters).
    static int32_t GetMaxZoomMagnification(ZRN_Message& message);
    static void GetBrightnessRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum);
    static void GetIrisRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum);
    static void GetGainRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum);
    // 0..255 unless the camera holds another range.
    static void GetMaxAgcRange(ZRN_Message& message, int32_t& minimum, int32_t& maximum);
    // Presets held in the camera's own memory (0 when unknown).
    static uint32_t GetCameraPresetCount(ZRN_Message& message);
    // The on-screen menu as last read: 1 shown, 0 hidden, -1 never read.
    static int32_t GetOnScreenMenu(ZRN_Message& message);
    static bool IsFeatureSupported(ZRN_Message& message, int32_t feature);
    // The camera's pass-through as last read (false when never read).
    static bool GetPassThrough(ZRN_Message& message);
    // The block camera type as last read (255 when never read).
    static int32_t GetBlockCameraType(ZRN_Message& message);
};
