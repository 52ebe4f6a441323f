// The video output that a per-output item of the maker's protocol addresses.
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "properties/CameraPropertyEdits.h"
#include "properties/DeviceProperties.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

// Finds the output through the message's camera and its device properties. output is null unless
// the status is ZRN_STATUS_OK, so a caller can rely on either.
ZRN_Status ZRN_MessageZov::GetVideoOutputForItem(ZRN_Message* message, uint32_t itemId, uint32_t first1,
                                                 uint32_t last1, uint32_t first2, uint32_t last2,
                                                 ZRN_DevicePropertiesVideoOutput*& output) {
    output = nullptr;
    ZRN_Camera* camera = message ? dynamic_cast<ZRN_Camera*>(message->GetCamera()) : nullptr;
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    ZRN_DeviceProperties* record = nullptr;
    ZRN_Status st = ZRN_CameraPropertyEdits(*camera).GetDevicePropertiesRecord(record);
    if (st != ZRN_STATUS_OK) return st;
    ZRN_DevicePropertiesVideo* video = record->GetVideo();
    if (!video) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Starts out negative so that an item for which no offset is set fails the range check below.
    int32_t offset = -1;
    GetItemOffset(itemId, first1, last1, first2, last2, offset);
    // An offset past the last output is returned without ZRN_FAIL, as the end of the outputs and
    // not as an error. The sign is tested first because the cast would turn -1 into a huge index.
    if (offset < 0 || static_cast<size_t>(offset) >= video->GetOutputCount()) return ZRN_STATUS_NO_MORE_ITEMS;
    output = video->GetOutput(static_cast<size_t>(offset));
    return output ? ZRN_STATUS_OK : ZRN_STATUS_NO_MORE_ITEMS;
}
