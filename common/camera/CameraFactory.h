#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_Camera;

// Makes the camera object of the right class for a device found on a link. The camera model
// knows no camera class: the classes register their makers into this table by class number
// (ZRN_RegisterCameraClasses, called by each program's start-up and by the tests' fixtures that
// make cameras; never by a static initialiser, which a static library drops). A class nobody
// registered fails with 202 and a log line.
class ZRN_CameraFactory {
public:
    // The classes of the table.
    enum ZRN_eCameraClass : int32_t {
        ZRN_CLASS_CORVANE = 0,          // the maker's camera line, on any protocol it is reached by
        ZRN_CLASS_HITACHI_454R = 1,     // the block cameras, always on the internal-camera protocol (2)
        ZRN_CLASS_HITACHI_654R = 2,
        ZRN_CLASS_HITACHI_DISC220 = 3,
        ZRN_CLASS_COUNT = 4,
    };
    // A new camera of the class on the protocol, or null when memory runs out.
    using Maker = ZRN_Camera* (*)(int32_t protocol);

    // Fills the class's row (a null maker empties it). 200 (logged) for a number outside the table.
    static ZRN_Status Register(int32_t cameraClass, Maker maker);
    static bool IsRegistered(int32_t cameraClass);
    // Whether every class of the table has its maker; a program checks it at its start.
    static bool IsComplete();

    // 0 and the new camera of the class on the protocol (the caller owns it); 200 (logged) for a
    // number outside the table, 202 (logged) for a class nobody registered, 101 when memory runs out.
    static ZRN_Status CreateOfClass(int32_t cameraClass, int32_t protocol, ZRN_Camera*& camera);
    // By protocol and model: the maker's camera line (models 6 to 10 and 12 to 15) gets a camera
    // of ZRN_CLASS_CORVANE on the protocol with the model set. 200 (logged) for a model no class
    // serves; else as CreateOfClass.
    static ZRN_Status Create(int32_t protocol, int32_t model, ZRN_Camera*& camera);
};
