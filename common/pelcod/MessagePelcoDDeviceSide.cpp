// The device side of the Pelco-D codec: a request received on a link is checked, applied to the
// camera and answered as a Pelco-D camera would answer it.
#include <cstdio>
#include <new>
#include <string>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "core/Version.h"
#include "pelcod/MessagePelcoD.h"

// Turns a received frame into camera actions and one answer message. ProcessRequest reads and
// checks the bytes, stores them in the m_ fields and picks a handler by start byte and command
// type. The handlers below create an answer first, act on the camera, then call a writer on the
// request with the answer as target, and attach it last. m_checksum links these steps: the general
// and data writers add it to their own sum, so it must be set before they run.
ZRN_SOURCE_FILE();

namespace {

std::wstring Hex2(uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%02X", value);
    return text;
}

// The answer message for a request: id 0x4001 for the same camera, to the request's response
// address.
ZRN_Status CreateAnswer(ZRN_MessagePelcoD& request, ZRN_MessagePelcoD*& answer) {
    // Stays null on failure, so a caller has an answer to release only after OK.
    answer = nullptr;
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(request.GetCamera(), ZRN_MessagePelcoD::ZRN_MESSID_PELCOD_RAW, created);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    answer = dynamic_cast<ZRN_MessagePelcoD*>(created);
    if (!answer) {
        // The factory's object is owned here until it is handed out, so a message of another class
        // is released before the call fails.
        created->Release();
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    answer->SetResponseAddress(request.GetResponseAddress());
    return ZRN_STATUS_OK;
}

// The answered request's end: the answer takes over the request's completion callback (when
// asked), the request's trace goes to the log and the answer becomes its child.
ZRN_Status AttachAnswer(ZRN_MessagePelcoD& request, ZRN_MessagePelcoD* answer, bool takeCallback) {
    // From this call on the caller must not release the answer: it becomes the request's child, or
    // is released here when AddChild fails.
    if (takeCallback && request.GetCallback()) answer->TakeCallback(request);
    request.FlushLogText(ZRN_LOG_MSGPARSED);
    const ZRN_Status st = request.AddChild(answer);
    if (st != ZRN_STATUS_OK) {
        answer->Release();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

ZRN_Camera* CameraOf(ZRN_Message& message) { return dynamic_cast<ZRN_Camera*>(message.GetCamera()); }

uint32_t OwnAddress(ZRN_Camera* camera) {
    if (!camera || !camera->GetDeviceProperties()) return 0;
    // The modulo brings the id into the one address byte of a frame: 257 becomes 1.
    return camera->GetDeviceProperties()->GetMultidropId() % 256;
}

}  // namespace

// ------------------------------------------------------------------------------------ writers

ZRN_Status ZRN_MessagePelcoD::WriteGeneralResponse(ZRN_MessagePelcoD& answer, uint32_t address, uint32_t alarm) {
    // The sum uses the request's m_checksum, not the answer's. For the request FF 01 00 08 00 20
    // 29 the base is 0x29, so alarm 0 gives FF 01 00 29.
    const uint8_t bytes[4] = {0xFF, static_cast<uint8_t>(address), static_cast<uint8_t>(alarm),
                              static_cast<uint8_t>((alarm + m_checksum) % 256)};
    const ZRN_Status st = answer.WriteBytes(bytes, 4);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    if (alarm == 0)
        answer.AppendLogText(L"<OK>");
    else
        answer.LogText() << L"<Alarm=" << Hex2(alarm) << L">";
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePelcoD::WriteExtendedAnswer(ZRN_MessagePelcoD& answer, uint32_t code, uint32_t address,
                                                  uint32_t data1, uint32_t data2) {
    const uint8_t a = static_cast<uint8_t>(address), c = static_cast<uint8_t>(code);
    const uint8_t d1 = static_cast<uint8_t>(data1), d2 = static_cast<uint8_t>(data2);
    // This form sums only its own bytes and leaves m_checksum out. Address 0x02, code 0x10 and
    // data 0xF0, 0x05 add up to 0x107, so the last byte is 0x07.
    const uint8_t bytes[7] = {0xFF, a, 0x00, c, d1, d2, static_cast<uint8_t>((a + c + d1 + d2) % 256)};
    const ZRN_Status st = answer.WriteBytes(bytes, 7);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePelcoD::WriteDataAnswer(ZRN_MessagePelcoD& answer, uint32_t address, const uint8_t* data,
                                              uint32_t n) {
    // The start byte stays out of the sum. The frame is n + 3 bytes long, so the 15 bytes of the
    // model text give an 18-byte reply; data is not read when n is 0.
    uint32_t sum = address + m_checksum;
    ZRN_Status st = answer.WriteUint8(0xFF);
    if (st == ZRN_STATUS_OK) st = answer.WriteUint8(address % 256);
    if (st == ZRN_STATUS_OK && n > 0) st = answer.WriteBytes(data, n);
    for (uint32_t i = 0; i < n; ++i) sum += data[i];
    if (st == ZRN_STATUS_OK) st = answer.WriteUint8(sum % 256);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_MessagePelcoD::WriteModelAnswer(ZRN_MessagePelcoD& answer, uint32_t address) {
    uint8_t text[15] = {};
    const char* name = nullptr;
    // Without a camera the value -1 matches no case, so the generic name is used.
    switch (GetCamera() ? GetCamera()->GetModelType() : -1) {
        case 6: name = "CV390P-H.264"; break;
        case 9: name = "CV390HDH.264"; break;
        case 10: name = "CVVEnc-H.264"; break;
        case 12: name = "CVThrm-H.264"; break;
        default: break;
    }
    if (name) {
        // Each listed name has exactly 12 characters, and the limit keeps bytes 12 to 14 free for
        // the version digits.
        for (size_t i = 0; name[i] && i < 12; ++i) text[i] = static_cast<uint8_t>(name[i]);
    } else {
        // This form contains zero bytes, so it is copied by count; stopping at a zero, as the loop
        // above does, would end it after "CV".
        const char generic[12] = {'C', 'V', 0, 0, 0, '?', '?', 'H', '.', '2', '6', '4'};
        for (size_t i = 0; i < 12; ++i) text[i] = static_cast<uint8_t>(generic[i]);
    }
    const ZRN_Version version;
    // Each version part takes one ASCII byte, which is a digit for parts 0 to 9: 4 becomes 0x34.
    text[12] = static_cast<uint8_t>('0' + version.m_major);
    text[13] = static_cast<uint8_t>('0' + version.m_minor);
    text[14] = static_cast<uint8_t>('0' + version.m_build);
    const ZRN_Status st = WriteDataAnswer(answer, address, text, 15);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    answer.AppendLogText(L"<Model=");
    for (uint8_t c : text)
        if (c) answer.LogText() << static_cast<wchar_t>(c);
    answer.AppendLogText(L">");
    return ZRN_STATUS_OK;
}

// ----------------------------------------------------------------------------------- requests

ZRN_Status ZRN_MessagePelcoD::ProcessRequest() {
    ZRN_Status st = ZRN_STATUS_OK;
    ZRN_Camera* camera = CameraOf(*this);
    const uint32_t own = OwnAddress(camera);
    // Declared ahead of the first goto, because C++ forbids a jump past an initialized variable
    // into its scope.
    uint8_t start = 0, address = 0, c1 = 0, c2 = 0, d1 = 0, d2 = 0, sum = 0;
    bool passThrough = false;
    if (camera) {
        int32_t on = 0, type = 255;
        camera->GetPassThrough(on);
        // A camera type that cannot be read counts as 255, which is in the accepted list, so
        // pass-through then depends on the on flag alone.
        if (camera->GetBlockCameraType(type) != ZRN_STATUS_OK) type = 255;
        passThrough = on != 0 && (type == 1 || type == 2 || type == 3 || type == 9 || type == 255);
    }
    st = ReadUint8(start);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        goto done;
    }
    // These frames have no Pelco-D checksum or address, so they branch off before the fields are
    // read. A 0xFF frame is still handled as a normal request during pass-through.
    if (passThrough && (start == 0x81 || start == 0x88)) {
        st = ProcessPassThroughFrame(own);
        if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
        goto done;
    }
    if (passThrough && start != 0xFF) {
        ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD: Pass-through message does not start with frame character 0x81 or 0x88");
        st = ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        goto done;
    }
    if (start != 0xFF) {
        st = ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        goto done;
    }
    for (uint8_t* field : {&address, &c1, &c2, &d1, &d2, &sum}) {
        st = ReadUint8(*field);
        if (st != ZRN_STATUS_OK) {
            ZRN_FAIL(st);
            goto done;
        }
    }
    m_command1 = c1;
    m_command2 = c2;
    m_data1 = d1;
    m_data2 = d2;
    // Uses the address as received, before it may be replaced below, because the sender's checksum
    // covers that byte. FF 01 00 08 00 20 gives 0x29. Nothing is applied to the camera until this
    // sum matches.
    m_checksum = (c1 + c2 + d1 + d2 + address) % 256;
    if (m_checksum != sum) {
        st = ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        goto done;
    }
    // Bit 0 of command 2 separates the two kinds: 0x45 is extended, 0x08 is standard.
    SetMessageId((c2 & 1) ? ZRN_MESSID_PELCOD_EXTENDED : ZRN_MESSID_PELCOD_STANDARD);
    if (address != own) {
        // Command 0x45 is accepted whatever address it carries, and is answered under the device's
        // own address. m_checksum keeps the address that was received.
        if ((c2 & 1) && c2 == 0x45) {
            address = static_cast<uint8_t>(own);
        } else {
            ZRN_LOG(ZRN_LOG_MSGPARSED, L"PelcoD: Ignoring non-broadcast message meant for device with ID %d",
                    static_cast<int>(address));
            // A request for another device is no error: it ends with OK and no answer.
            st = ZRN_STATUS_OK;
            goto done;
        }
    }
    {
        // Must come before the handlers, since CreateAnswer copies the response address into the
        // answer. The braces end this variable's scope before the done label, which the gotos
        // above need.
        ZRN_Address response = GetResponseAddress();
        response.SetDeviceId(address);
        SetResponseAddress(response);
    }
    st = GetMessageId() == ZRN_MESSID_PELCOD_STANDARD ? ProcessStandardCommand(address) : ProcessExtendedCommand(address);
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
done:
    // Reached on success, on failure and for ignored requests alike, so the parent is told in
    // every case.
    NotifyParent();
    return st;
}

ZRN_Status ZRN_MessagePelcoD::ProcessPassThroughFrame(uint32_t ownAddress) {
    ZRN_MessagePelcoD* answer = nullptr;
    ZRN_Status st = CreateAnswer(*this, answer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // ProcessRequest has already read the start byte, so the frame is checked through the raw
    // buffer, where index 0 is still that byte.
    const uint8_t* frame = GetRawBuffer();
    const uint32_t length = GetByteCount();
    if (length == 3) {
        // The only accepted content is 00 FF after the start byte; it switches pass-through off.
        if (frame[1] != 0x00 || frame[2] != 0xFF) {
            answer->Release();
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        AppendLogText(L"<SetCameraPassThrough=Off>");
        if (ZRN_Camera* camera = CameraOf(*this)) camera->SetPassThrough(false);
        answer->AppendLogText(L"<GeneralResponse>");
        // This path leaves ProcessRequest before m_checksum is assigned, so the address is added
        // here. From a base of 0 and address 1 the answer is FF 01 00 01.
        m_checksum += ownAddress;
        st = WriteGeneralResponse(*answer, ownAddress, 0);
        if (st != ZRN_STATUS_OK) {
            answer->Release();
            return ZRN_FAIL(st);
        }
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"PelcoD - Unhandled camera pass-through command length %u", length);
    }
    return AttachAnswer(*this, answer, true);
}

ZRN_Status ZRN_MessagePelcoD::ProcessStandardCommand(uint32_t ownAddress) {
    ZRN_Camera* camera = CameraOf(*this);
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    // Marks the log's length before this command adds entries, so the hide-menu case can cut them
    // off again.
    const size_t logMark = m_logText.str().size();
    // With -1 for an unreadable menu state, none of the menu branches is taken and the bits act as
    // lens commands.
    int32_t menu = -1;
    if (camera->GetOnScreenMenu(menu) != ZRN_STATUS_OK) menu = -1;
    ZRN_MessagePelcoD* answer = nullptr;
    ZRN_Status st = CreateAnswer(*this, answer);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    m_logText << L"<Adr=" << ownAddress << L">";

    const uint32_t c1 = m_command1;
    // A working copy: the menu branches clear bits in it, while m_command2 keeps the received
    // value.
    uint32_t c2 = m_command2;
    // Bit 0x80 gives the direction for both switches below: command 1 of 0x88 turns the power on,
    // 0x08 turns it off.
    const bool sense = (c1 & 0x80) != 0;
    if (c1 & 0x10) m_logText << L"<AutoScan=" << (sense ? L"On" : L"Off") << L">";
    if (c1 & 0x08) {
        m_logText << L"<CameraPower=" << (sense ? L"On" : L"Off") << L">";
        camera->SetCameraPower(sense ? 1 : 2);
    }
    ZRN_CameraAxisState* axes = camera->GetAxisStates();
    auto idle = [&](int axis) {
        // Without axis states every axis counts as idle, so no stop is sent for iris, focus or
        // zoom.
        if (!axes) return true;
        const int32_t mode = axes[axis].m_mode.load();
        return mode == 0 || mode == 1;
    };
    // A lens command runs at the axis's speed setting: its current speed is 0 once it stopped.
    auto speedOf = [&](int axis) { return axes ? axes[axis].m_speedSetting.load() : 0; };
    // One slot for each axis: 4 iris, 3 focus, 2 zoom, 1 tilt, 0 pan. Each section below adds at
    // most one record, so five suffice; the second value is 4 to run and 1 to stop.
    ZRN_Camera::ZRN_stMotionCommand records[5];
    int32_t count = 0;
    bool hideMenu = false;
    bool skipFocus = false;
    bool skipZoom = false;

    // Iris.
    if ((c1 & 0x02) && menu == 1) {
        m_logText << L"<OnScreenMenuEnter>";
        camera->SendOnScreenMenuCommand(4);
        c2 &= ~0x7Eu;  // zoom, tilt and pan bits
        skipFocus = true;
    } else if (c1 & 0x06) {
        const bool open = (c1 & 0x02) != 0;
        m_logText << (open ? L"<IrisOpen>" : L"<IrisClose>");
        const int32_t speed = speedOf(4);
        // Open is the negative direction, and it wins when both iris bits are set.
        records[count++] = {4, 4, open ? -speed : speed, 0};
    } else if (!idle(4)) {
        m_logText << L"<IrisStop>";
        records[count++] = {4, 1, 0, 0};
    }
    // Focus.
    const bool near = (c1 & 0x01) != 0;
    const bool far = (c2 & 0x80) != 0;
    // Focus far closes an open menu, also when near is set with it. The records gathered so far
    // are then dropped, because MoveAxes is not called.
    if (!skipFocus && (near || far) && menu == 1 && far) {
        hideMenu = true;
    } else if (!skipFocus && near && menu == 1 && [&] {
                   bool toRead = false;
                   int32_t type = -1;
                   camera->GetModelRecord(toRead, type);
                   return type == 8;
               }()) {
        m_logText << L"<OnScreenMenuEnter>";
        camera->SendOnScreenMenuCommand(4);
        c2 &= ~0x1Eu;  // tilt and pan bits
        // The mask 0x1E leaves the zoom bits 0x60 in place, so this flag is what keeps them from
        // starting a zoom.
        skipZoom = true;
    } else if (!skipFocus && (near || far)) {
        m_logText << (near ? L"<FocusNear>" : L"<FocusFar>");
        const int32_t speed = speedOf(3);
        records[count++] = {3, 4, near ? -speed : speed, 0};
    } else if (!idle(3)) {
        m_logText << L"<FocusStop>";
        records[count++] = {3, 1, 0, 0};
    }
    // Zoom.
    if (!skipZoom && (c2 & 0x60)) {
        // Wide wins when both zoom bits are set, and runs in the negative direction.
        const bool wide = (c2 & 0x40) != 0;
        m_logText << (wide ? L"<ZoomWide>" : L"<ZoomTele>");
        const int32_t speed = camera->GetZoomSpeed();
        records[count++] = {2, 4, wide ? -speed : speed, 0};
    } else if (!idle(2)) {
        m_logText << L"<ZoomStop>";
        records[count++] = {2, 1, 0, 0};
    }
    // Tilt and pan, always.
    if (c2 & 0x18) {
        const bool down = (c2 & 0x10) != 0;
        m_logText << (down ? L"<TiltDown>" : L"<TiltUp>");
        // The signed copy is needed because negating the unsigned field would wrap. Down with data
        // 2 of 0x20 passes -32 to ScaleSpeed.
        const int32_t d = static_cast<int32_t>(m_data2);
        records[count++] = {1, 4, ScaleSpeed(down ? -d : d, 64, 65535), 0};
    } else {
        // Sent without an idle check, unlike the lens axes, so a frame with no motion bits, such
        // as FF 01 00 00 00 00 01, stops both tilt and pan.
        m_logText << L"<TiltStop>";
        records[count++] = {1, 1, 0, 0};
    }
    if (c2 & 0x06) {
        const bool left = (c2 & 0x04) != 0;
        m_logText << (left ? L"<PanLeft>" : L"<PanRight>");
        // Pan takes its speed from data 1, tilt from data 2; left is negative and wins over right.
        const int32_t d = static_cast<int32_t>(m_data1);
        records[count++] = {0, 4, ScaleSpeed(left ? -d : d, 64, 65535), 0};
    } else {
        m_logText << L"<PanStop>";
        records[count++] = {0, 1, 0, 0};
    }

    if (hideMenu) {
        // The logged motions are not carried out in this case, so only the text from before the
        // command is kept. It must be copied before the log is cleared.
        const std::wstring kept = m_logText.str().substr(0, logMark);
        ClearLogText();
        m_logText << kept << L"<HideOnScreenMenu>";
        camera->SetOnScreenMenu(0);
    } else {
        camera->MoveAxes(records, count);
    }
    st = WriteGeneralResponse(*answer, ownAddress, 0);
    if (st != ZRN_STATUS_OK) {
        answer->Release();
        return ZRN_FAIL(st);
    }
    // Unlike the pass-through answer, this one leaves the completion callback with the request.
    return AttachAnswer(*this, answer, false);
}
