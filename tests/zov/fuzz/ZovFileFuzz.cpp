// The maker's file transfers against a far end whose replies come from the input: a camera of the
// maker's line on UDP (or a pseudo terminal) reads a file of the chosen type (configuration,
// operations log or console-command results: each delivered as the program takes it, the last
// through the console command "read") or writes or erases one, through its file requests (open,
// chunks, close) and their answers. The first byte chooses the link, the second the transfer; the
// rest is the far end's replies (FuzzLinkedCamera.h tells their layout).
#include <new>
#include "camera/MessageIds.h"
#include "core/BufferRam.h"
#include "properties/DeviceOperationsLog.h"
#include "properties/DeviceProperties.h"
#include "support/FuzzLinkedCamera.h"
#include "support/FuzzTarget.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageZov.h"

namespace {

// The message with a buffer of the bytes as its argument object (a file to write, a console
// command), or none when either is missing.
ZRN_Message* WithBuffer(ZRN_Message* message, const char* bytes, uint32_t length) {
    auto* buffer = new (std::nothrow) ZRN_BufferRam;
    if (!message || !buffer) {
        if (message) message->Release();
        delete buffer;
        return nullptr;
    }
    buffer->Write(bytes, length);
    buffer->RewindRead();
    message->AddArgObject(buffer);
    return message;
}

ZRN_Message* Transfer(FuzzLinkedCamera& linked, uint8_t choice) {
    switch (choice % 5) {
    case 0: return linked.Make(ZRN_MESSID_BUFFER_READ, {ZRN_ZMFTID_CONFIGURATION});
    case 1: return linked.Make(ZRN_MESSID_BUFFER_READ, {ZRN_ZMFTID_OPERATIONS_LOG, 1u + static_cast<uint32_t>(choice >> 7)});
    // The console's results are read as the program reads them: its console command "read",
    // which takes the results the read delivers and lets them go.
    case 2: return WithBuffer(linked.Make(ZRN_MESSID_ZOV_CONSOLE_COMMAND), "read", 4);
    case 3: return linked.Make(ZRN_MESSID_BUFFER_WRITE, {ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE, ZRN_ZMFTID_CONFIGURATION, static_cast<uint32_t>(choice >> 3)});
    default: {
        // A small file, written in chunks of the link's size.
        static const char bytes[2500] = {'<', '?', 'Z'};
        return WithBuffer(linked.Make(ZRN_MESSID_BUFFER_WRITE, {ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE, ZRN_ZMFTID_CONFIGURATION, static_cast<uint32_t>(choice >> 3)}),
                          bytes, sizeof(bytes));
    }
    }
}

}  // namespace

ZRN_FUZZ_TARGET(ZovFileFuzz) {
    RegisterFuzzProtocol(&ZRN_MessageZov::RegisterFactoryRows);
    ZRN_DeviceProperties::InstallFactory();
    ZRN_DeviceOperationsLog::InstallFactory();
    FuzzInput input(data, size);
    const FuzzFarLink::Kind kind = (input.Byte() & 1) ? FuzzFarLink::SERIAL : FuzzFarLink::UDP;
    ZRN_Camera* camera = MakeFuzzCameraOfLine(ZRN_MessageZov::ZRN_PROTOCOL_ZOV);
    if (!camera) return 0;
    FuzzLinkedCamera linked(camera, SharedFuzzFarLink(kind), kind);
    ZRN_Message* message = Transfer(linked, input.Byte());
    linked.Run(message, FuzzLinkedCamera::Replies(input));
    return 0;
}
