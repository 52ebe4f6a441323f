/*
 * Builds file requests as ready-made frame messages and reads numbers out of their answers. Create
 * writes the header, the request kind, the operation and its fields in the order given, while a
 * readable trace grows alongside and reaches the message's log text only once everything is
 * written. ChunkSize gives the size for one step of a transfer, which a caller passes as the last
 * field of a read or write. The functions keep no state between calls, so handles, addresses and
 * progress are the caller's to track.
 */
#include "zov/ZovFileRequest.h"
#include <sstream>
#include "comm/MessageFactory.h"
#include "core/Buffer.h"
#include "core/LogSite.h"
#include "core/Variant.h"
#include "zov/MessageEnumZovStrings.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

namespace {

// Null marks a number that is no file operation; Create uses this as its validity check before it
// makes a message.
const wchar_t* OperationText(uint32_t operation) {
    switch (operation) {
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE: return L"<OpenWrite>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE: return L"<OpenErase>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ: return L"<OpenRead>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_WRITE: return L"<Write>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_READ: return L"<Read>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_COMMIT: return L"<Commit>";
        case ZRN_MessageZov::ZRN_ZOV_FILE_CLOSE: return L"<Close>";
        default: return nullptr;
    }
}

// The names of the fields of each operation, in order.
const wchar_t* FieldName(uint32_t operation, size_t index) {
    static const wchar_t* const open[] = {L"FileId", L"BaseAddress", L"Size"};
    static const wchar_t* const openRead[] = {L"FileId", L"OpLogType"};
    static const wchar_t* const transfer[] = {L"Handle", L"Address", L"Size"};
    switch (operation) {
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_WRITE:
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_ERASE: return index < 3 ? open[index] : nullptr;
        case ZRN_MessageZov::ZRN_ZOV_FILE_OPEN_READ: return index < 2 ? openRead[index] : nullptr;
        case ZRN_MessageZov::ZRN_ZOV_FILE_WRITE:
        case ZRN_MessageZov::ZRN_ZOV_FILE_READ: return index < 3 ? transfer[index] : nullptr;
        // Commit and close end up here with their single field, as Create has already refused
        // unknown operations. Null beyond the known fields means that the value is sent but not
        // traced.
        default: return index < 1 ? L"Handle" : nullptr;
    }
}

}  // namespace

// On success the caller receives the message and has to release it. On every failure out stays
// null and a message already made is released here.
ZRN_Status ZRN_ZovFileRequest::Create(ZRN_CameraContext* camera, uint32_t operation,
                                      std::initializer_list<uint32_t> fields, ZRN_Buffer* data, ZRN_Message*& out) {
    out = nullptr;
    const wchar_t* text = OperationText(operation);
    if (!text) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZovFileRequest - Operation %u is no file operation", operation);
        return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(camera, ZRN_MessageZov::ZRN_MESSID_ZOV_FRAME, created);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    auto* message = dynamic_cast<ZRN_MessageZov*>(created);
    if (!message) {
        created->Release();
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    std::wostringstream trace;
    trace << L"<FileRequest>" << text;
    st = message->WriteFrameHeader();
    if (st == ZRN_STATUS_OK) st = message->WriteVarUint(ZRN_MessageZov::ZRN_ZOV_FILE_REQUEST);
    if (st == ZRN_STATUS_OK) st = message->WriteVarUint(operation);
    size_t index = 0;
    uint32_t last = 0;
    for (uint32_t field : fields) {
        if (st != ZRN_STATUS_OK) break;
        st = message->WriteVarUint(field);
        const wchar_t* name = FieldName(operation, index++);
        // Skips the assignment to last as well, so a surplus field after the named ones is not
        // mistaken for the size of a write.
        if (!name) continue;
        trace << L"<" << name << L"=";
        // index was already advanced above, so 1 stands for the first field.
        if (index == 1 && std::wstring(name) == L"FileId") trace << GetFileTypeText(field);
        else if (std::wstring(name) == L"OpLogType") trace << GetOpLogTypeText(field);
        else trace << field;
        trace << L">";
        last = field;
    }
    // For a write, last now holds the size field. A size of 0 sends no data and leaves the buffer
    // untouched.
    if (st == ZRN_STATUS_OK && operation == ZRN_MessageZov::ZRN_ZOV_FILE_WRITE && last > 0) {
        uint32_t n = last;
        st = message->WriteFromBuffer(data, n);
        // n goes in as the wanted count and comes back as the count written. A short chunk has to
        // fail, because the size field already in the frame promises the full number of bytes.
        if (st == ZRN_STATUS_OK && n != last) {
            ZRN_LOG(ZRN_LOG_ERROR, L"ZovFileRequest - The buffer holds %u of the %u bytes of the chunk", n, last);
            st = ZRN_STATUS_OPERATION_FAILED;
        }
        trace << L"<Data>";
    }
    if (st != ZRN_STATUS_OK) {
        message->Release();
        return ZRN_FAIL(st);
    }
    message->LogText() << trace.str();
    out = message;
    return ZRN_STATUS_OK;
}

uint32_t ZRN_ZovFileRequest::ChunkSize(uint32_t bytesLeft, uint32_t mtu) {
    uint32_t chunk = bytesLeft < MAX_CHUNK ? bytesLeft : MAX_CHUNK;
    // With 5000 bytes left, an MTU of 576 gives 492 and one of 1500 gives 1024. The first test
    // keeps the unsigned subtraction from wrapping when the MTU is 0 or very small; then only the
    // fixed limit applies.
    if (mtu > MTU_OVERHEAD && chunk > mtu - MTU_OVERHEAD) chunk = mtu - MTU_OVERHEAD;
    return chunk;
}

ZRN_Status ZRN_ZovFileRequest::ResultUint(ZRN_Message* message, uint32_t index, uint32_t& value) {
    value = 0;
    ZRN_Variant v;
    // A null message is turned into a status, so it takes the same logged error path as a missing
    // result.
    ZRN_Status st = message ? message->GetResult(index, v) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    int32_t number = 0;
    if (st == ZRN_STATUS_OK) st = v.GetInt32(number);  // unsigned values carry tag 65
    // The cast undoes the signed reading: a result of 4294967295 read as -1 becomes 4294967295
    // again.
    value = static_cast<uint32_t>(number);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZovFileRequest - The answer has no number at %u", index);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_ZovFileRequest::ResultInt(ZRN_Message* message, uint32_t index, int32_t& value) {
    value = 0;
    ZRN_Variant v;
    ZRN_Status st = message ? message->GetResult(index, v) : ZRN_STATUS_UNEXPECTED_NULL_POINTER;
    if (st == ZRN_STATUS_OK) st = v.GetInt32(value);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZovFileRequest - The answer has no integer at %u", index);
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ZRN_STATUS_OK;
}
