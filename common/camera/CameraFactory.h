#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_Camera;

// Makes the camera object of the right class for a device found on a link, by protocol and
// model: the maker's camera line (models 6 to 10 and 12 to 15) gets a ZRN_CameraCorvane on the
// protocol with the model set.
class ZRN_CameraFactory {
public:
    // 0 and the new camera (the caller owns it); 200 (logged) for a model no class serves; 101
    // when memory runs out.
    static ZRN_Status Create(int32_t protocol, int32_t model, ZRN_Camera*& camera);
};
