#pragma once
#include "core/Status.h"

// Registers every camera class of this library into the camera factory's table
// (ZRN_CameraFactory): the maker's camera line and the block cameras. Each program's start-up
// calls it once, before any camera is made, and so does every test fixture that makes cameras
// through the factory or finds them on a link. Calling it again changes nothing.
ZRN_Status ZRN_RegisterCameraClasses();
