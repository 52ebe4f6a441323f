/*
 * Turns a message id into a ready message through one process-wide table of rows. CreateMessage
 * looks for a direct row first, then for a row of the camera's protocol, and takes the first match
 * of each search. Resolve turns the protocol's row into a create function or a failure status. The
 * search runs under a shared lock, while Register and Unregister take the same lock exclusively;
 * the create functions run after it is dropped. CreateMessage1, CreateMessage2 and CreateMessage3
 * build on CreateMessage and then fill in the arguments.
 */
#include "comm/MessageFactory.h"
#include <algorithm>
#include <atomic>
#include <shared_mutex>
#include <vector>
#include "comm/CameraContext.h"
#include "core/LogSite.h"

ZRN_SOURCE_FILE();

namespace {

// The lock guards rows; unsupported is atomic and is read and stored without relying on the lock.
struct Table {
    std::shared_mutex lock;
    std::vector<ZRN_MessageFactoryRow> rows;
    std::atomic<ZRN_MessageCreateFunction> unsupported{nullptr};
};

Table& GetTable() {
    // Built on the first call, so rows can be registered during static initialisation whatever the
    // order in which source files are initialised.
    static Table table;
    return table;
}

bool Matches(const ZRN_MessageFactoryRow& row, int32_t protocol, ZRN_eMessageId id) {
    // Both ends are inclusive, so a row from ZRN_ANY_FIRST to ZRN_ANY_LAST takes every id of its
    // protocol.
    return row.protocol == protocol && id >= row.firstId && id <= row.lastId;
}

// What one row decides for a camera: the create function to call, or a failure status.
ZRN_Status Resolve(const ZRN_MessageFactoryRow& row, ZRN_CameraContext* camera, ZRN_MessageCreateFunction& create) {
    create = nullptr;
    bool unsupported = row.kind == ZRN_MessageFactoryRow::ZRN_UNSUPPORTED;
    if (row.kind == ZRN_MessageFactoryRow::ZRN_FAIL) return row.failure;
    if (row.kind == ZRN_MessageFactoryRow::ZRN_CREATE && camera) {
        // A negative feature or model type switches its test off. With feature 5, a camera lacking
        // that feature gets the unsupported-operation function instead of row.create.
        if (row.feature >= 0 && !camera->IsFeatureSupported(row.feature)) unsupported = true;
        if (row.unsupportedModelType >= 0 && camera->GetModelType() == row.unsupportedModelType) unsupported = true;
    }
    if (unsupported) {
        create = GetTable().unsupported.load();
        return create ? ZRN_STATUS_OK : ZRN_STATUS_NOT_IMPLEMENTED;
    }
    create = row.create;
    // A row that names no create function was registered wrongly: no memory ran short.
    return create ? ZRN_STATUS_OK : ZRN_STATUS_INTERNAL_ERROR;
}

}  // namespace

ZRN_Status ZRN_MessageFactory::Register(const ZRN_MessageFactoryRow* rows, size_t count) {
    // Null rows with a count of zero pass and add nothing.
    if (!rows && count) return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    Table& table = GetTable();
    std::unique_lock<std::shared_mutex> lock(table.lock);
    // Appending keeps registration order, which is also priority: a row is not reached for ids
    // that an earlier row of the same protocol covers. Overlaps are not checked.
    table.rows.insert(table.rows.end(), rows, rows + count);
    return ZRN_STATUS_OK;
}

void ZRN_MessageFactory::Unregister(int32_t protocol) {
    Table& table = GetTable();
    std::unique_lock<std::shared_mutex> lock(table.lock);
    // remove_if keeps the remaining rows in their order, so the priorities of other protocols stay
    // as they were.
    table.rows.erase(std::remove_if(table.rows.begin(), table.rows.end(),
                                    [&](const ZRN_MessageFactoryRow& r) { return r.protocol == protocol; }),
                     table.rows.end());
}

void ZRN_MessageFactory::SetUnsupportedCreate(ZRN_MessageCreateFunction create) { GetTable().unsupported.store(create); }

ZRN_MessageFactoryRow ZRN_MessageFactory::Create(int32_t protocol, ZRN_eMessageId first, ZRN_eMessageId last,
                                                 ZRN_MessageCreateFunction create, int32_t feature,
                                                 int32_t unsupportedModelType) {
    return {protocol, first, last, ZRN_MessageFactoryRow::ZRN_CREATE, create, feature, unsupportedModelType,
            ZRN_STATUS_OK};
}

ZRN_MessageFactoryRow ZRN_MessageFactory::Unsupported(int32_t protocol, ZRN_eMessageId first, ZRN_eMessageId last) {
    // The create function stays null because Resolve takes the shared one from the table when it
    // meets this kind.
    return {protocol, first, last, ZRN_MessageFactoryRow::ZRN_UNSUPPORTED, nullptr, -1, -1, ZRN_STATUS_OK};
}

ZRN_MessageFactoryRow ZRN_MessageFactory::Fail(int32_t protocol, ZRN_eMessageId first, ZRN_eMessageId last,
                                               ZRN_Status failure) {
    return {protocol, first, last, ZRN_MessageFactoryRow::ZRN_FAIL, nullptr, -1, -1, failure};
}

ZRN_Status CreateMessage(ZRN_CameraContext* camera, ZRN_eMessageId id, ZRN_Message*& out) {
    // Cleared first, so every failure below leaves the caller with null.
    out = nullptr;
    Table& table = GetTable();
    ZRN_MessageCreateFunction direct = nullptr;
    ZRN_MessageCreateFunction create = nullptr;
    ZRN_Status decided = ZRN_STATUS_OK;
    int32_t protocol = -1;
    bool protocolKnown = false;
    bool rowFound = false;
    {
        // Held for the search alone. A create function called under this lock would deadlock if it
        // registered rows, and a slow one would hold up registration.
        std::shared_lock<std::shared_mutex> lock(table.lock);
        for (const auto& row : table.rows) {
            if (Matches(row, ZRN_MessageFactoryRow::ZRN_DIRECT, id)) {
                direct = row.create;
                break;
            }
        }
        if (camera) {
            protocol = camera->GetProtocol();
            for (const auto& row : table.rows) {
                if (row.protocol != protocol) continue;
                // Set before the id is tested, to tell an unknown protocol from a missing id: if
                // protocol 3 has just the ids 10 to 19, id 25 leaves protocolKnown true and
                // rowFound false.
                protocolKnown = true;
                if (!Matches(row, protocol, id)) continue;
                rowFound = true;
                decided = Resolve(row, camera, create);
                break;
            }
        }
    }

    ZRN_Message* message = nullptr;
    if (direct) {
        ZRN_Status st = direct(id, message);
        if (st != ZRN_STATUS_OK) {
            // A create function may fail and still hand over an object; it is released here, since
            // the caller gets null.
            if (message) message->Release();
            return ZRN_FAIL(st);
        }
    }
    // Also reached when a direct function answers success without an object; the camera's protocol
    // then gets its turn.
    if (!message) {
        if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        // A protocol without rows, or without a row for the id: the program does not carry that
        // message, which is no shortage of memory.
        if (!protocolKnown) {
            ZRN_LOG(ZRN_LOG_ERROR, L"The Message protocol %d is unknown", protocol);
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
        }
        if (!rowFound) {
            ZRN_LOG(ZRN_LOG_ERROR, L"The Message protocol %d has no message %u", protocol, id);
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
        }
        // Reported this late so that a message from a direct row wins over a failing protocol row.
        if (decided != ZRN_STATUS_OK) return ZRN_FAIL(decided);
        ZRN_Status st = create(id, message);
        if (st != ZRN_STATUS_OK) {
            if (message) message->Release();
            return ZRN_FAIL(st);
        }
        // Success without an object breaks the create function's contract.
        if (!message) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    // The camera may be null here for a message from a direct row.
    message->SetCamera(camera);
    message->SetMessageId(id);
    message->ClearArgs();
    out = message;
    return ZRN_STATUS_OK;
}

ZRN_Status CreateMessage1(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t a, ZRN_Message*& out) {
    ZRN_Status st = CreateMessage(camera, id, out);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A successful CreateMessage comes with an object, so out needs no null test. The count must
    // equal the number of values that follow it.
    out->SetRequest(camera, id, 1, a);
    return ZRN_STATUS_OK;
}

ZRN_Status CreateMessage2(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t a, uint32_t b, ZRN_Message*& out) {
    ZRN_Status st = CreateMessage(camera, id, out);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    out->SetRequest(camera, id, 2, a, b);
    return ZRN_STATUS_OK;
}

ZRN_Status CreateMessage3(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t a, uint32_t b, uint32_t c,
                          ZRN_Message*& out) {
    ZRN_Status st = CreateMessage(camera, id, out);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    out->SetRequest(camera, id, 3, a, b, c);
    return ZRN_STATUS_OK;
}
