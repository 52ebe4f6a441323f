#pragma once
#include <cstddef>
#include <cstdint>
#include "comm/Message.h"
#include "core/Status.h"

class ZRN_CameraContext;

// A protocol's create function: 0 and an object without a parent (new, or reset by its pool),
// or a status (logged by the function). It need not set camera or id.
using ZRN_MessageCreateFunction = ZRN_Status (*)(ZRN_eMessageId id, ZRN_Message*& out);

// One row of the factory's table.
struct ZRN_MessageFactoryRow {
    enum : int32_t {
        ZRN_DIRECT = -1,  // protocol: ids that go to one create function whatever the camera
    };
    enum ZRN_eKind : int32_t {
        ZRN_CREATE = 0,       // the create function (see feature and model type)
        ZRN_UNSUPPORTED = 1,  // the unsupported-operation sequence
        ZRN_FAIL = 2,         // no message: the failure status
    };
    static constexpr ZRN_eMessageId ZRN_ANY_FIRST = 0;
    static constexpr ZRN_eMessageId ZRN_ANY_LAST = 0xFFFFFFFFu;

    int32_t protocol;
    ZRN_eMessageId firstId;  // inclusive range of ids
    ZRN_eMessageId lastId;
    int32_t kind;
    ZRN_MessageCreateFunction create;
    int32_t feature;               // >= 0: created only when the camera has this feature, else unsupported
    int32_t unsupportedModelType;  // >= 0: unsupported on a camera of this model type
    ZRN_Status failure;            // kind ZRN_FAIL
};

// The one place that turns a message id into a message. Direct ids go to one create function;
// every other id is dispatched by the camera's protocol number through the rows that protocol
// registered, tried in registration order. Each protocol registers its rows when the program
// starts (its "other ids" row last); a protocol without rows is unknown.
class ZRN_MessageFactory {
public:
    static ZRN_Status Register(const ZRN_MessageFactoryRow* rows, size_t count);
    // Removes every row of a protocol (ZRN_DIRECT: the direct rows).
    static void Unregister(int32_t protocol);
    // The unsupported-operation sequence's create function (null: unsupported ids fail with 202).
    static void SetUnsupportedCreate(ZRN_MessageCreateFunction create);

    // Row builders.
    static ZRN_MessageFactoryRow Create(int32_t protocol, ZRN_eMessageId first, ZRN_eMessageId last,
                                        ZRN_MessageCreateFunction create, int32_t feature = -1,
                                        int32_t unsupportedModelType = -1);
    static ZRN_MessageFactoryRow Unsupported(int32_t protocol, ZRN_eMessageId first, ZRN_eMessageId last);
    static ZRN_MessageFactoryRow Fail(int32_t protocol, ZRN_eMessageId first, ZRN_eMessageId last, ZRN_Status failure);
};

// 0 and a message with its camera and id set and no arguments, or a status with out null. The
// camera is needed for every id outside the direct rows.
ZRN_Status CreateMessage(ZRN_CameraContext* camera, ZRN_eMessageId id, ZRN_Message*& out);
// CreateMessage, then one, two or three unsigned arguments.
ZRN_Status CreateMessage1(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t a, ZRN_Message*& out);
ZRN_Status CreateMessage2(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t a, uint32_t b, ZRN_Message*& out);
ZRN_Status CreateMessage3(ZRN_CameraContext* camera, ZRN_eMessageId id, uint32_t a, uint32_t b, uint32_t c,
                          ZRN_Message*& out);
