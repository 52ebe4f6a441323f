#pragma once
#include <cstdint>
#include "core/Status.h"

class ZRN_Message;

// The camera data block: a 17-byte summary of a camera's image settings that the maker's
// cameras send in one answer (Pelco-D's camera data answer, Cohu's camera data reply).

// Appends the 26 values of a received block to the message's results, in the camera model's
// encodings, with one tag each in the message's trace text. A block of another length than 17
// gives ZRN_STATUS_COM_MESSAGE_BAD before anything is appended.
ZRN_Status CamDataGet(ZRN_Message& message, const uint8_t* block, uint32_t length);

// Fills a block from the last known settings of the message's camera, with its tags in the
// message's trace text (the answer of a camera that is asked for its camera data). A block of
// another length than 17 gives ZRN_STATUS_INVALID_PARAMETER and stays as it was.
ZRN_Status BuildCameraDataBlock(ZRN_Message& message, uint8_t* block, uint32_t length);
