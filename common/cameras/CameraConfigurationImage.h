#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_BufferRam;
class ZRN_Camera;
class ZRN_MessageCallback;

// The configuration image of a camera of the maker's line: the camera element of its XML in the
// maker's flash image file, as the device takes it for file type 5.
class ZRN_CameraConfigurationImage {
public:
    // The image (a date item and the file "CvConfig" of type 72 holding the camera element)
    // written into buffer, which is rewound.
    static ZRN_Status Build(ZRN_Camera& camera, ZRN_BufferRam& buffer);
    // Builds the image and installs it on the device as file type 5; the device properties are
    // then no longer modified.
    static ZRN_Status Send(ZRN_Camera& camera, ZRN_MessageCallback* callback, uintptr_t cookie);
};
