// ZRN_Camera: file installs on the device and reads of device buffers.
#include "camera/Camera.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "core/BufferRam.h"
#include "core/LogSite.h"

// Turns requests to install or read camera files into messages started as children of the camera.
// The install and file-read calls check the model and type first, while ReadBuffer checks its kind
// and item count. A request that passes takes m_lock, builds its message argument by argument,
// attaches the optional callback and hands it to StartChild. An OK status therefore means that the
// message was started; how the transfer went is for the callback to learn.
ZRN_SOURCE_FILE();

namespace {

constexpr uint32_t kConfigurationFileType = 72;
constexpr uint32_t kDeviceDataFileType = 73;

// The file type id (its letter) of a caller's type; 0 for none.
uint32_t InstallLetter(int32_t type) {
    switch (type) {
        case 1: return 65;
        case 2: return 66;
        case 3: return 67;
        case 4: return 95;
        case 5: return kConfigurationFileType;
        case 7: return 74;
        default: return 0;
    }
}

// A model in neither list, such as 8 or 11, is refused by InstallFile before its type is looked
// at.
bool IsIpModel(int32_t model) { return model == 6 || model == 9 || model == 10 || model == 12; }
bool IsAnalogModel(int32_t model) { return model == 7 || model == 13 || model == 14 || model == 15; }

}  // namespace

// The buffer stops being the caller's as soon as this is called, whatever the result: a refusal or
// a failed message setup deletes it, and otherwise the message owns it.
ZRN_Status ZRN_Camera::InstallFile(int32_t type, ZRN_BufferRam* buffer, ZRN_MessageCallback* callback,
                                   uintptr_t cookie) {
    const int32_t model = GetModelType();
    ZRN_eMessageId id;
    uint32_t letter = 0;
    if (IsIpModel(model)) {
        letter = type == 6 ? 0 : InstallLetter(type);
        id = ZRN_MESSID_ZOV_FILE_INSTALL;
    } else if (IsAnalogModel(model)) {
        // The serial message carries no letter. For these models the value only marks the type as
        // allowed: type 3 gives 67 and passes, while the others give 0 and are refused below.
        letter = type == 3 ? InstallLetter(type) : 0;
        id = ZRN_MESSID_SERIAL_INSTALL;
    } else {
        delete buffer;
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Model %d takes no file install", model);
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    if (letter == 0) {
        delete buffer;
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Install file type %d not allowed for model %d", type, model);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // Checked after model and type, so a null buffer with a bad type is reported as a bad type.
    // The deletes above do nothing on null.
    if (!buffer) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);

    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(this, id, message);
    // The order of arguments matters: the letter comes first and the buffer second. The serial
    // message gets the buffer alone.
    if (st == ZRN_STATUS_OK && id == ZRN_MESSID_ZOV_FILE_INSTALL) st = message->AddArgUint(letter);
    if (st == ZRN_STATUS_OK) st = message->AddArgObject(buffer);
    // The status chain stops at the first failure, so the buffer has not been taken over here and
    // must be deleted separately from the message. The message is still null if its creation
    // failed.
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        delete buffer;
        return ZRN_FAIL(st);
    }
    // From here the message owns the buffer.
    if (callback) message->SetCallback(callback, cookie, 0, 0, false);
    st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::InstallFileByType(int32_t type, ZRN_BufferRam* buffer, ZRN_MessageCallback* callback,
                                         uintptr_t cookie) {
    // Narrower than InstallFile: type 5, which that method takes for the IP models, is refused
    // here.
    switch (type) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 7:
            return InstallFile(type, buffer, callback, cookie);
        default:
            // InstallFile is not reached on this path, so the buffer it would have taken over is
            // deleted here.
            delete buffer;
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Unknown install file type %d", type);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
}

ZRN_Status ZRN_Camera::ReadDeviceFile(int32_t type, ZRN_MessageCallback* callback, uintptr_t cookie) {
    if (!IsIpModel(GetModelType())) return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    uint32_t flags = 0;
    // Only types with an install letter get past this switch, so InstallLetter cannot return 0
    // below. Type 2, for example, sends 8, 66 and 13, followed by a null object.
    switch (type) {
        case 2:
        case 3:
            flags = 13;
            break;
        case 5:
            flags = 3;
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage3(this, ZRN_MESSID_BUFFER_WRITE, 8, InstallLetter(type), flags, message);
    if (st == ZRN_STATUS_OK) st = message->AddArgObject(nullptr);
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        return ZRN_FAIL(st);
    }
    // Set before the start, so that the message cannot run without its callback.
    if (callback) message->SetCallback(callback, cookie, 0, 0, false);
    st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ReadBuffer(int32_t kind, const std::vector<uint32_t>& items, ZRN_MessageCallback* callback,
                                  uintptr_t cookie) {
    uint32_t letter = 0;
    // Each kind fixes its number of items: kind 5 takes none and kind 6 exactly one. Kind 5 with
    // an item is refused, not trimmed.
    if (kind == 5 && items.empty()) {
        letter = kConfigurationFileType;
    } else if (kind == 6 && items.size() == 1) {
        letter = kDeviceDataFileType;
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Read buffer kind %d with %d items refused", kind,
                static_cast<int32_t>(items.size()));
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Lock lock(m_lock);
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage1(this, ZRN_MESSID_BUFFER_READ, letter, message);
    for (uint32_t item : items) {
        // Tested before the message is used, because a failed creation also enters this loop and
        // may have left the pointer null.
        if (st != ZRN_STATUS_OK) break;
        st = message->AddArgUint(item);
    }
    if (st != ZRN_STATUS_OK) {
        if (message) message->Release();
        return ZRN_FAIL(st);
    }
    if (callback) message->SetCallback(callback, cookie, 0, 0, false);
    st = StartChild(message);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_Camera::ReadConfigurationFromDevice(ZRN_MessageCallback* callback, uintptr_t cookie) {
    return ReadBuffer(5, {}, callback, cookie);
}

ZRN_Status ZRN_Camera::ReadDeviceData(int32_t which, ZRN_MessageCallback* callback, uintptr_t cookie) {
    // The selector becomes the single item after the file type: 2 sends 73 and then 2.
    if (which != 1 && which != 2) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    return ReadBuffer(6, {static_cast<uint32_t>(which)}, callback, cookie);
}
