// The request of each camera operation: ZRN_MessageZov::GenerateRawSendBuffer.
#include <iterator>
#include "camera/Camera.h"
#include "core/LogSite.h"
#include "zov/MessageEnumZov.h"
#include "zov/MessageEnumZovStrings.h"
#include "zov/MessageZov.h"

ZRN_SOURCE_FILE();

namespace {

// Find matches on id. The item goes into the request as it stands, except in the two indexed
// tables, where it is the base that MakeIndexedItemId joins with the index from argument 0.
struct IdItem {
    uint32_t id;
    uint32_t item;
};
// The order of the two items matters for sets: first takes argument 0 and second takes argument 1.
struct IdItems {
    uint32_t id;
    uint32_t first;
    uint32_t second;
};

// Gets of one item.
const IdItem kGetOne[] = {
    {16, 1},    {33, 30},   {49, 38},   {71, 44},   {73, 47},   {84, 61},   {100, 53},  {132, 312}, {167, 68},
    {171, 66},  {173, 79},  {175, 80},  {177, 81},  {187, 83},  {189, 82},  {191, 84},  {193, 85},  {195, 86},
    {197, 87},  {199, 88},  {200, 105}, {203, 108}, {208, 7},   {211, 2},   {212, 117}, {214, 221}, {216, 230},
    {217, 234}, {220, 301}, {222, 247}, {227, 277}, {229, 282}, {232, 58},  {233, 285}, {234, 288}, {237, 289},
    {239, 299}, {240, 300}, {242, 302}, {244, 303}, {248, 306}, {250, 307},
};
// Gets of two items.
const IdItems kGetTwo[] = {
    {35, 24, 25},   {38, 32, 33},   {64, 40, 41},   {202, 106, 107},
    {205, 109, 110}, {225, 278, 279}, {226, 280, 281}, {231, 64, 65},
};
// Sets of one item to argument 0.
const IdItem kSetOne[] = {
    {32, 30},   {48, 38},   {66, 44},   {72, 47},   {83, 61},   {99, 53},   {170, 66},  {172, 79},  {174, 80},
    {186, 83},  {188, 82},  {190, 84},  {192, 85},  {194, 86},  {196, 87},  {198, 88},  {215, 230}, {221, 301},
    {223, 247}, {230, 282}, {235, 288}, {238, 289}, {241, 300}, {243, 302}, {245, 303}, {246, 304}, {249, 306},
};
// Sets of two items to arguments 0 and 1.
const IdItems kSetTwo[] = {{201, 106, 107}, {204, 109, 110}};
// Sets of one indexed item (index = argument 0) to 1.
const IdItem kSetIndexed[] = {{128, 90}, {129, 91}, {146, 94}, {147, 95}, {251, 309}, {252, 308}, {253, 310}};
// Gets of one indexed item (index = argument 0).
const IdItem kGetIndexed[] = {{131, 92}, {145, 115}, {218, 235}, {219, 236}};

// Scans from the top and returns the first match, so a second row with the same id would have no
// effect. Null means that the table does not hold the id; otherwise the pointer leads into the
// constant table and stays valid.
template <typename T, size_t N>
const T* Find(const T (&table)[N], uint32_t id) {
    for (const T& row : table)
        if (row.id == id) return &row;
    return nullptr;
}

// Operations that fit none of the tables because their arguments are packed, scaled, sent as text
// or bytes, or vary in number. All but the last are cases of the switch in WriteOperation;
// GenerateRawSendBuffer turns the last one away before that.
enum : uint32_t {
    ID_WHITE_BALANCE_SET = 176,
    ID_WHITE_BALANCE_GAIN_SET = 228,
    ID_ZOOM_SPEED_DEFAULT_SET = 247,
    ID_PRESET_NAME_SET = 130,
    ID_TIME_SET = 209,
    ID_SERIAL_NUMBER_SET = 213,
    ID_TOUR_SET = 144,
    ID_MENU_COMMAND = 224,
    ID_POSITION_LIST_SET = 112,
    ID_ID_LINE_TEXT_GET = 182,
};

// The movement items of axis and mode: {first item, second item} (0: none); "speed" items take
// the scaled speed, the others the position.
struct MoveRow {
    // In each row stop and speed name the same item: a stop is a speed of 0. CollectMovement
    // relies on this when it keeps a slow zoom from turning into a stop.
    uint32_t stop, seekSpeed, relative, absolute, speed, nudge;
};
// CollectMovement indexes this table with the axis number, so the position of a row is its
// meaning. The zero row has to stay, or gain would no longer be found at axis 6.
const MoveRow kMoveRows[] = {
    {28, 29, 31, 30, 28, 248},   // pan
    {36, 37, 39, 38, 36, 249},   // tilt
    {45, 46, 44, 44, 45, 250},   // zoom
    {51, 52, 50, 50, 51, 0},     // focus
    {59, 60, 58, 58, 59, 0},     // iris
    {0, 0, 0, 0, 0, 0},          // axis 5: not carried
    {286, 287, 285, 285, 286, 0},  // gain
};

}  // namespace

// Fills the raw buffer for this message's id. WriteOperation does the writing and tells through
// known whether it has a rule for the id, which decides between an unrecognized message and a
// failed write.
ZRN_Status ZRN_MessageZov::GenerateRawSendBuffer() {
    const uint32_t id = GetMessageId();
    // Has to come first: WriteOperation has no case for this id, so the message would be reported
    // as unrecognized and ClearRawBuffer would wipe the frame it already holds.
    if (id == ZRN_MESSID_ZOV_FRAME) return ZRN_STATUS_OK;  // written by its creator
    if (id == ID_ID_LINE_TEXT_GET) {
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageZov::GenerateRawSendBuffer message ZRN_MESSID_0x%04X (%d) is not implemented yet",
                id, static_cast<int32_t>(id));
        // Lowers the limit to the tries already counted, which leaves none for repeating a request
        // that cannot be built.
        SetMaxTries(GetTries());
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_NOT_SENT);
    }
    // The status alone cannot tell an unknown id: a tour set with an even argument count also ends
    // in ZRN_STATUS_COM_MESSAGE_BAD, though its id is known.
    bool known = false;
    const ZRN_Status st = WriteOperation(id, known);
    if (!known) {
        ClearRawBuffer();
        ZRN_LOG(ZRN_LOG_ERROR, L"ZRN_MessageZov::GenerateRawSendBuffer does not recognize ZRN_MESSID_0x%04X  %d", id,
                static_cast<int32_t>(id));
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Looks the id up in the tables first and in the switch last, so an id added to a table never
// reaches a case of the same number. known is true from the start and turns false only in the
// default case; a failing argument or write leaves it true.
ZRN_Status ZRN_MessageZov::WriteOperation(uint32_t id, bool& known) {
    known = true;
    uint32_t a0 = 0;
    uint32_t a1 = 0;
    auto arg = [this](uint32_t index, uint32_t& value) -> ZRN_Status {
        const ZRN_Status st = GetArgUint(index, value);
        if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        return ZRN_STATUS_OK;
    };
    // Builds integer items (kind 0) from pairs of item id and value. The value keeps its 32 bits
    // but is carried as signed, so 0xFFFFFFFF goes out as -1.
    auto setInts = [this](std::initializer_list<std::pair<uint32_t, uint32_t>> pairs) -> ZRN_Status {
        std::vector<SetItem> items;
        for (const auto& p : pairs) items.push_back({p.first, 0, static_cast<int32_t>(p.second), {}, {}});
        return WriteSetItems(items);
    };
    ZRN_Status st;

    if (const IdItem* row = Find(kGetOne, id)) return WriteGetItems(&row->item, 1);
    if (const IdItems* row = Find(kGetTwo, id)) {
        const uint32_t items[2] = {row->first, row->second};
        return WriteGetItems(items, 2);
    }
    if (const IdItem* row = Find(kSetOne, id)) {
        if ((st = arg(0, a0)) != ZRN_STATUS_OK) return st;
        return setInts({{row->item, a0}});
    }
    if (const IdItems* row = Find(kSetTwo, id)) {
        // Both arguments are read before anything is written, so a missing second one does not
        // leave half a request in the buffer.
        if ((st = arg(0, a0)) != ZRN_STATUS_OK || (st = arg(1, a1)) != ZRN_STATUS_OK) return st;
        return setInts({{row->first, a0}, {row->second, a1}});
    }
    if (const IdItem* row = Find(kSetIndexed, id)) {
        uint32_t item = 0;
        // Argument 0 is part of the item id here and not a value; the value sent is the fixed 1
        // below.
        if ((st = arg(0, a0)) != ZRN_STATUS_OK || (st = MakeIndexedItemId(row->item, a0, item)) != ZRN_STATUS_OK)
            return st;
        return setInts({{item, 1}});
    }
    if (const IdItem* row = Find(kGetIndexed, id)) {
        uint32_t item = 0;
        if ((st = arg(0, a0)) != ZRN_STATUS_OK || (st = MakeIndexedItemId(row->item, a0, item)) != ZRN_STATUS_OK)
            return st;
        return WriteGetItems(&item, 1);
    }

    switch (id) {
        case ID_WHITE_BALANCE_SET:
            if ((st = arg(0, a0)) != ZRN_STATUS_OK) return st;
            // The argument goes into the upper 16 bits of the item's value: 2 is sent as
            // 0x00020000. Bits of the argument above the lower 16 are shifted out.
            return setInts({{ZRN_ZMGID_WHITE_BALANCE, a0 << 16}});
        case ID_WHITE_BALANCE_GAIN_SET:
            if ((st = arg(0, a0)) != ZRN_STATUS_OK || (st = arg(1, a1)) != ZRN_STATUS_OK) return st;
            // Two 16-bit values share one item, argument 0 in the upper half and argument 1 in the
            // lower: 3 and 5 give 0x00030005. The mask keeps a larger second argument from
            // changing the first.
            return setInts({{ZRN_ZMGID_WHITE_BALANCE_GAIN, (a0 << 16) | (a1 & 0xFFFFu)}});
        case ID_ZOOM_SPEED_DEFAULT_SET:
            if ((st = arg(0, a0)) != ZRN_STATUS_OK) return st;
            // The caller's range of 0 to 65535 is mapped to 0 to 500, the same top value that
            // CollectMovement uses for its speeds.
            return setInts({{ZRN_ZMGID_ZOOM_SPEED_DEFAULT,
                             static_cast<uint32_t>(MapRange(static_cast<int32_t>(a0), 0, 65535, 0, 500))}});
        case ID_PRESET_NAME_SET: {
            uint32_t item = 0;
            std::wstring name;
            if ((st = arg(0, a0)) != ZRN_STATUS_OK) return st;
            if ((st = GetArgWString(1, name)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            if ((st = MakeIndexedItemId(ZRN_ZMGID_PRESET_INDEX_NAME, a0, item)) != ZRN_STATUS_OK) return st;
            // Kind 1 makes WriteSetItems send the text and ignore the number, which is 0 here only
            // to fill the field.
            return WriteSetItems({{item, 1, 0, name, {}}});
        }
        case ID_TIME_SET:
        case ID_SERIAL_NUMBER_SET: {
            std::wstring text;
            if ((st = GetArgWString(0, text)) != ZRN_STATUS_OK) return ZRN_FAIL(st);
            return WriteSetItems({{id == ID_TIME_SET ? ZRN_ZMGID_TIME_UTC : ZRN_ZMGID_SERIAL_NUMBER, 1, 0, text, {}}});
        }
        case ID_TOUR_SET: {
            uint32_t count = 0;
            uint32_t item = 0;
            GetArgCount(count);
            // The index plus whole pairs is always an odd count: 5 arguments are the index and two
            // pairs. No arguments at all is even too, so argument 0 is known to exist after this
            // check.
            if (count % 2 == 0) {
                ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - Tour data needs an index and pairs of values; %u arguments", count);
                return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
            }
            if ((st = arg(0, a0)) != ZRN_STATUS_OK) return st;
            if ((st = MakeIndexedItemId(ZRN_ZMGID_TOUR_INDEX_DATA, a0, item)) != ZRN_STATUS_OK) return st;
            std::string bytes;
            for (uint32_t i = 1; i < count; ++i) {
                uint32_t value = 0;
                if ((st = arg(i, value)) != ZRN_STATUS_OK) return st;
                // Each argument becomes one byte and only its low 8 bits are kept, so 300 (0x12C)
                // is sent as 44 (0x2C).
                bytes += static_cast<char>(value & 0xFFu);
            }
            return WriteSetItems({{item, 2, 0, {}, bytes}});
        }
        case ID_MENU_COMMAND: {
            static const uint32_t kMenuItems[] = {256, 257, 258, 259, 298};
            if ((st = arg(0, a0)) != ZRN_STATUS_OK) return st;
            // Arguments 0 to 4 pick an entry of the table, so 4 sends item 298. A larger argument
            // is itself taken as the item id: 260 sends item 260. The value is 0 in both cases.
            return setInts({{a0 < std::size(kMenuItems) ? kMenuItems[a0] : a0, 0}});
        }
        case ID_POSITION_LIST_SET: {
            std::vector<SetItem> items;
            // The whole list is checked and collected before the first byte is written, so one bad
            // group stops all movements of the message. An empty list still writes a request
            // start, with a count of 0.
            if ((st = CollectMovement(items)) != ZRN_STATUS_OK) return st;
            return WriteSetItems(items);
        }
        case ZRN_MESSID_ZOV_MODE_GET: {
            ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
            if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            // The number of the camera's mode serves directly as the item id, so what is asked for
            // depends on the mode at the moment the request is built.
            const uint32_t item = static_cast<uint32_t>(camera->GetMode());
            return WriteGetItems(&item, 1);
        }
        case ZRN_MESSID_ZOV_GET:
            return WriteGetRequest();
        case ZRN_MESSID_ZOV_SET:
            return WriteGenericSet();
        default:
            known = false;
            return ZRN_STATUS_COM_MESSAGE_BAD;
    }
}

// The start of the request carries the number of items, so it is written first and has to match
// what the loop then writes. The loop ends at the first failing item, leaving the buffer with a
// request shorter than announced; the returned status is the sign of that.
ZRN_Status ZRN_MessageZov::WriteSetItems(const std::vector<SetItem>& items) {
    ZRN_Status st = WriteSetRequestStart(static_cast<uint32_t>(items.size()));
    for (size_t i = 0; st == ZRN_STATUS_OK && i < items.size(); ++i) {
        const SetItem& item = items[i];
        if (item.kind == 1) st = WriteTextItem(item.id, item.text);
        else if (item.kind == 2) st = WriteBytesItem(item.id, item.bytes);
        else st = WriteIntegerItem(item.id, item.value);
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Takes the arguments as pairs of item id and value and lets the type of each value choose the
// encoding.
ZRN_Status ZRN_MessageZov::WriteGenericSet() {
    uint32_t count = 0;
    GetArgCount(count);
    // Rounds up so that an item without a value is counted: 4 arguments announce 2 items, and so
    // do 3. In the second case the loop meets the lone item id and fails the request.
    ZRN_Status st = WriteSetRequestStart((count + 1) / 2);
    for (uint32_t i = 0; st == ZRN_STATUS_OK && i < count; i += 2) {
        uint32_t item = 0;
        ZRN_Variant value;
        if ((st = GetArgUint(i, item)) != ZRN_STATUS_OK) break;
        if (i + 1 >= count) {
            ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - Item %S has no value argument", GetItemIdText(item).c_str());
            st = ZRN_STATUS_INVALID_PARAMETER;
            break;
        }
        GetArg(i + 1, value);
        int32_t number = 0;
        std::wstring text;
        // The integer reading is tried first, so a value that can be read both ways is sent as an
        // integer.
        if (value.GetInt32(number) == ZRN_STATUS_OK) {
            st = WriteIntegerItem(item, number);
        } else if (value.GetUnicode(text) == ZRN_STATUS_OK) {
            st = WriteTextItem(item, text);
        } else {
            ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - Unhandled send arg type: %d", value.GetType());
            st = ZRN_STATUS_OPERATION_FAILED;
        }
    }
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// Turns each group of four arguments (axis, mode, speed, position) into the items of that axis and
// appends them to items. A rest of fewer than four arguments is ignored: 6 arguments are one
// group. On failure items may already hold earlier groups, so the caller must not send it.
ZRN_Status ZRN_MessageZov::CollectMovement(std::vector<SetItem>& items) {
    uint32_t count = 0;
    GetArgCount(count);
    for (uint32_t g = 0; g + 4 <= count; g += 4) {
        uint32_t values[4] = {};
        for (uint32_t k = 0; k < 4; ++k) {
            const ZRN_Status st = GetArgUint(g + k, values[k]);
            if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
        }
        const uint32_t axis = values[0];
        const uint32_t mode = values[1];
        const int32_t speed = static_cast<int32_t>(values[2]);
        const int32_t position = static_cast<int32_t>(values[3]);
        // Also the bounds check for kMoveRows below. The values are unsigned, so a negative axis
        // or mode arrives as a huge number and is refused here.
        if (axis > 6 || mode > 5) {
            ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - Invalid movement axis %u or mode %u", axis, mode);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        if (axis == 5) {
            ZRN_LOG(ZRN_LOG_ERROR, L"MessageZov - Movement of axis %u is not carried", axis);
            return ZRN_FAIL(ZRN_STATUS_NOT_IMPLEMENTED);
        }
        const MoveRow& row = kMoveRows[axis];
        const int32_t scaled = ScaleSpeed(speed, 65535, 500);
        auto add = [&items](uint32_t item, int32_t value) { items.push_back({item, 0, value, {}, {}}); };
        switch (mode) {
            case 1:
                add(row.stop, 0);
                break;
            case 2:
                add(row.seekSpeed, scaled);
                add(row.relative, position);
                break;
            case 3:
                add(row.seekSpeed, scaled);
                add(row.absolute, position);
                break;
            case 4:
                if (axis == 2) {
                    int32_t zoom = MapRange(speed, -65535, 65535, -500, 500);
                    // A small speed such as 50 is about 0.38 on the new scale and can come out as
                    // 0, which for this item means stop. It is raised to 1, or to -1 for the other
                    // direction, so that the zoom still moves.
                    if (zoom == 0 && speed != 0) zoom = speed < 0 ? -1 : 1;
                    add(row.speed, zoom);
                } else {
                    add(row.speed, scaled);
                }
                break;
            case 5:
                // Focus, iris and gain have no nudge item; for them the group adds nothing and is
                // no error.
                if (row.nudge != 0) add(row.nudge, position);
                break;
            // Only mode 0 gets here, since modes above 5 were refused above. It adds no item.
            default:
                break;
        }
    }
    return ZRN_STATUS_OK;
}
