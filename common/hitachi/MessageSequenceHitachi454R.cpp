/*
 * Supplies what the register sequences of protocol 2 have in common: the choice of a sequence
 * object by operation id, the making of register requests and the ways a step can end. A concrete
 * RunStep makes a child with one of the read or write helpers, which meet in Register, and hands
 * the status and the child to Issue. Once that child has finished, a later step picks up its
 * outcome with GetChildValue or GetStatus. Errors travel back as plain statuses and are logged
 * once, in Fail, at the site of the step that gave up.
 */
#include "hitachi/MessageSequenceHitachi454R.h"
#include <new>
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "hitachi/MessageHitachi454R.h"
#include "hitachi/MessageSequenceHitachi454RBrightnessGet.h"
#include "hitachi/MessageSequenceHitachi454RBrightnessSet.h"
#include "hitachi/MessageSequenceHitachi454RContinousDigitalSet.h"
#include "hitachi/MessageSequenceHitachi454RDefaultsGet.h"
#include "hitachi/MessageSequenceHitachi454RFocusAutoSet.h"
#include "hitachi/MessageSequenceHitachi454RIrTypeGet.h"
#include "hitachi/MessageSequenceHitachi454RIrTypeSet.h"
#include "hitachi/MessageSequenceHitachi454RModelGet.h"
#include "hitachi/MessageSequenceHitachi454RPositionListSet.h"
#include "hitachi/MessageSequenceHitachi454RPresetGoto.h"
#include "hitachi/MessageSequenceHitachi454RPresetSave.h"
#include "hitachi/MessageSequenceHitachi454RZoom.h"
#include "hitachi/MessageSequenceHitachi454RZoomByX.h"
#include "hitachi/MessageSequenceHitachi454RZoomGet.h"
#include "hitachi/MessageSequenceHitachi454RZoomRangeGet.h"
#include "hitachi/MessageSequenceHitachiDisc220VideoOutputFormatGet.h"
#include "hitachi/MessageSequenceHitachiDisc220VideoOutputFormatSet.h"

ZRN_SOURCE_FILE();

ZRN_MessageSequenceHitachi454R::ZRN_MessageSequenceHitachi454R() = default;

ZRN_MessageSequenceHitachi454R::~ZRN_MessageSequenceHitachi454R() = default;

// The output is cleared first, so a caller that gets a failure finds null there and has nothing to
// release.
ZRN_Status ZRN_MessageSequenceHitachi454R::Create(ZRN_eMessageId id, ZRN_Message*& out) {
    out = nullptr;
    ZRN_Message* message = nullptr;
    switch (id) {
        case ZRN_MESSID_MODEL_GET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RModelGet; break;
        case ZRN_MESSID_DEFAULTS_GET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RDefaultsGet; break;
        case ZRN_MESSID_ZOOM_RANGE_GET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RZoomRangeGet; break;
        case ZRN_MESSID_ZOOM_SET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RZoom; break;
        case 67: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RZoomByX; break;
        case ZRN_MESSID_ZOOM_GET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RZoomGet; break;
        case 74: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RContinousDigitalSet; break;
        case ZRN_MESSID_AUTO_FOCUS_ENABLED_SET:
            message = new (std::nothrow) ZRN_MessageSequenceHitachi454RFocusAutoSet;
            break;
        case ZRN_MESSID_POSITION_LIST_SET:
            message = new (std::nothrow) ZRN_MessageSequenceHitachi454RPositionListSet;
            break;
        case ZRN_MESSID_PRESET_SAVE: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RPresetSave; break;
        case ZRN_MESSID_PRESET_GOTO: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RPresetGoto; break;
        case ZRN_MESSID_IR_TYPE_SET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RIrTypeSet; break;
        case ZRN_MESSID_IR_TYPE_GET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RIrTypeGet; break;
        case ZRN_MESSID_BRIGHTNESS_SET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RBrightnessSet; break;
        case ZRN_MESSID_BRIGHTNESS_GET: message = new (std::nothrow) ZRN_MessageSequenceHitachi454RBrightnessGet; break;
        case ZRN_MESSID_VIDEO_OUTPUT_FORMAT_GET:
            message = new (std::nothrow) ZRN_MessageSequenceHitachiDisc220VideoOutputFormatGet;
            break;
        case ZRN_MESSID_VIDEO_OUTPUT_FORMAT_SET:
            message = new (std::nothrow) ZRN_MessageSequenceHitachiDisc220VideoOutputFormatSet;
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
    }
    // This test works because the objects are made with std::nothrow: a lack of memory gives null
    // here instead of an exception.
    if (!message) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    out = message;
    return ZRN_STATUS_OK;
}

// The cast gives null both for a missing context and for one that is not a ZRN_Camera, so one null
// test in a step covers both cases.
ZRN_Camera* ZRN_MessageSequenceHitachi454R::GetCameraObject() const { return dynamic_cast<ZRN_Camera*>(GetCamera()); }

// The -1 for a link without parameters matches none of the model types 1, 2 and 11 that the
// brightness sequences accept, so there it ends as ZRN_STATUS_CAMERA_MODEL_INCORRECT before a
// request is made.
int32_t ZRN_MessageSequenceHitachi454R::GetLinkModelType() const {
    ZRN_CameraCommParams* comm = GetCommParams();
    return comm ? comm->GetModelType() : -1;
}

// The register becomes argument 0 of the message and the value argument 1, the order the codec
// expects. For example, a byte write of 1 to register FCCB is sent as ":WFCCB01".
ZRN_Status ZRN_MessageSequenceHitachi454R::Register(uint32_t id, uint32_t reg, uint32_t value, const std::wstring& tag,
                                                    ZRN_Message*& child) {
    child = nullptr;
    const ZRN_Status st = CreateMessage2(GetCamera(), id, reg, value, child);
    // The failure is passed on unlogged and the child is left as it is, since Issue does both the
    // logging and the release.
    if (st != ZRN_STATUS_OK) return st;
    if (!tag.empty()) child->LogText() << tag;
    return ZRN_STATUS_OK;
}

// A read request carries data digits just as a write does; the value 0 fills them.
ZRN_Status ZRN_MessageSequenceHitachi454R::ReadByte(uint32_t reg, const std::wstring& tag, ZRN_Message*& child) {
    return Register(ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_BYTE, reg, 0, tag, child);
}

// The value is handed on without a range test. A byte register has two hexadecimal digits, so the
// caller keeps the value within 0 to 0xFF, as the brightness sequence does before it writes.
ZRN_Status ZRN_MessageSequenceHitachi454R::WriteByte(uint32_t reg, uint32_t value, const std::wstring& tag,
                                                     ZRN_Message*& child) {
    return Register(ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_WRITE_BYTE, reg, value, tag, child);
}

// Differs from ReadByte in the message id, which makes the codec use four data digits and expect a
// reply of 10 bytes instead of 8.
ZRN_Status ZRN_MessageSequenceHitachi454R::ReadWord(uint32_t reg, const std::wstring& tag, ZRN_Message*& child) {
    return Register(ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_READ_WORD, reg, 0, tag, child);
}

// Four data digits leave room for 0 to 0xFFFF; keeping to that range is again up to the caller.
ZRN_Status ZRN_MessageSequenceHitachi454R::WriteWord(uint32_t reg, uint32_t value, const std::wstring& tag,
                                                     ZRN_Message*& child) {
    return Register(ZRN_MessageHitachi454R::ZRN_MESSID_HITACHI_WRITE_WORD, reg, value, tag, child);
}

// Meant for the step that follows an Issue, when the child has its reply. The status has to be
// tested before the value is used, because a 0 can be a real register value as well as the preset
// one.
ZRN_Status ZRN_MessageSequenceHitachi454R::GetChildValue(uint32_t& value) {
    value = 0;
    return GetResultUint(0, value);
}

// Takes the status and the child together so that a step can pass on the outcome of a create call
// untested. StepDone is told the kind of ending by its arguments: a child with OK here, no child
// with an error in Fail, no child with true in Succeed.
ZRN_Status ZRN_MessageSequenceHitachi454R::Issue(const ZRN_LogSite& site, ZRN_Status created, ZRN_Message* child) {
    if (created != ZRN_STATUS_OK) {
        // A child that exists although its creation failed is never handed to StepDone, so it has
        // to be released here or it would leak.
        if (child) child->Release();
        return Fail(site, created);
    }
    return StepDone(child, false, ZRN_STATUS_OK);
}

// An OK status is replaced because StepDone would otherwise get no child, no success and no error,
// which is none of the three endings.
ZRN_Status ZRN_MessageSequenceHitachi454R::Fail(const ZRN_LogSite& site, ZRN_Status status) {
    if (status == ZRN_STATUS_OK) status = ZRN_STATUS_INTERNAL_ERROR;  // a failure always ends as one
    site.Error(status);
    return StepDone(nullptr, false, status);
}

// Tag(L"SetBrightnessNow", 12) gives "<SetBrightnessNow><12>". The 64-bit parameter takes signed
// and unsigned 32-bit numbers alike without changing them.
std::wstring ZRN_MessageSequenceHitachi454R::Tag(const wchar_t* name, int64_t value) {
    return std::wstring(L"<") + name + L"><" + std::to_wstring(value) + L">";
}
