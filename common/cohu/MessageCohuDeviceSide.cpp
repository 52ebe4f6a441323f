// ZRN_MessageCohu on the device side: a request frame received from a controller is checked,
// looked up in the command table, applied to the camera and answered with ACK, NAK or response
// frames. The handling of the single commands lives in MessageCohuDevice*.cpp by command group.
#include <cstring>
#include <new>
#include "camera/Camera.h"
#include "camera/IDeviceProperties.h"
#include "cohu/CohuTables.h"
#include "cohu/MessageCohu.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"

// Turns a received frame into a reply message queued as its child. ProcessRequest checks start
// byte and address and passes the frame to ProcessPassThroughRequest or DecodeRequest.
// DecodeRequest finds the table row, verifies the checksum, sets the read index behind the command
// text and lets the group handlers fill a DeviceAnswer, which it turns into bytes. ReadData and
// TakeCommandAtReadIndex move that shared index on and stop before the closing checksum. A reply
// from CreateReply belongs to its caller until it is passed to QueueReply.
ZRN_SOURCE_FILE();

namespace {

uint32_t OwnAddressOf(ZRN_Camera* camera) {
    if (!camera || !camera->GetDeviceProperties()) return 0;
    return camera->GetDeviceProperties()->GetMultidropId() % 256;
}

}  // namespace

ZRN_Status ZRN_MessageCohu::ReadData(uint8_t& value) {
    if (DataLeft() == 0) {
        SetReadIndex(GetByteCount());
        return ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
    }
    return ReadUint8(value);
}

// Counts the bytes between the read index and the closing checksum: a 7-byte frame with the index
// at 4 has 2 left. Comparing first keeps the unsigned subtraction from wrapping at the end of the
// frame.
uint32_t ZRN_MessageCohu::DataLeft() const {
    const uint32_t n = GetByteCount();
    const uint32_t index = GetReadIndex();
    return n > index + 1 ? n - index - 1 : 0;
}

// Appends a whole frame behind whatever the reply already holds, so repeated calls build a
// combined answer. After a failed write the reply may hold part of a frame, and the callers drop
// it.
ZRN_Status ZRN_MessageCohu::WriteResponseFrame(ZRN_MessageCohu& reply, uint32_t address, const std::string& text) {
    const uint32_t start = reply.GetByteCount();
    ZRN_Status st = reply.WriteUint8(COHU_ACK);
    if (st == ZRN_STATUS_OK) st = reply.WriteUint8(COHU_START);
    if (st == ZRN_STATUS_OK) st = reply.WriteUint8(address & 0xFF);
    const size_t length = std::strlen(text.c_str());
    if (st == ZRN_STATUS_OK && length > 0) st = reply.WriteBytes(text.data(), static_cast<uint32_t>(length));
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // The checksum covers this frame from its address byte on: it starts one byte into the frame.
    const uint8_t sum = CohuChecksum(reply.GetRawBuffer() + start + 1, reply.GetByteCount() - start - 1);
    // The sum spans COHU_START up to the end of the text, without the leading ACK. In an empty
    // reply, two characters of text make 5 bytes, of which CohuChecksum gets the last 4.
    st = reply.WriteUint8(sum);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    return ZRN_STATUS_OK;
}

// On success the caller owns an empty reply carrying the request's response address as it is at
// that moment, and must queue or release it. On failure reply is null.
ZRN_Status ZRN_MessageCohu::CreateReply(ZRN_MessageCohu*& reply) {
    reply = nullptr;
    ZRN_Message* created = nullptr;
    ZRN_Status st = CreateMessage(GetCamera(), ZRN_MESSID_COHU, created);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    reply = dynamic_cast<ZRN_MessageCohu*>(created);
    if (!reply) {
        created->Release();
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    reply->SetMessageId(ZRN_MESSID_COHU);
    reply->ClearRawBuffer();
    reply->ClearLogText();
    reply->SetResponseAddress(GetResponseAddress());
    return ZRN_STATUS_OK;
}

// A callback that a handler set on the request, such as the restart, moves to the reply before the
// reply is attached. On failure the reply is released here, so the caller must not release it
// again.
ZRN_Status ZRN_MessageCohu::QueueReply(ZRN_MessageCohu* reply) {
    if (GetCallback()) reply->TakeCallback(*this);
    FlushLogText(ZRN_LOG_MSGPARSED);
    const ZRN_Status st = AddChild(reply);
    if (st != ZRN_STATUS_OK) {
        reply->Release();
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}

// Every way out passes through done, so the parent is notified of ignored and failed frames too.
// The locals stand at the top because a goto may not jump forward past an initialisation into its
// scope.
ZRN_Status ZRN_MessageCohu::ProcessRequest() {
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    ZRN_Status st = ZRN_STATUS_OK;
    int32_t passThrough = 0;
    int32_t blockType = 255;
    uint8_t first = 0;
    uint8_t address = 0;
    uint32_t own = 0;
    if (!camera) {
        st = ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        goto done;
    }
    own = OwnAddressOf(camera);
    SetReadIndex(0);
    camera->GetPassThrough(passThrough);
    if (camera->GetBlockCameraType(blockType) != ZRN_STATUS_OK) blockType = 255;
    st = ReadUint8(first);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        goto done;
    }
    // A block type that cannot be read counts as 255 and so is accepted here. A frame starting
    // with COHU_START leaves this branch and takes the normal path even while pass-through is on.
    if (passThrough != 0 &&
        (blockType == 1 || blockType == 2 || blockType == 3 || blockType == 9 || blockType == 255)) {
        if (first == 0x81 || first == 0x88) {
            st = ProcessPassThroughRequest();
            if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
            goto done;
        }
        if (first != COHU_START) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Cohu: Pass-through message does not start with frame character 0x81 or 0x88");
            st = ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
            goto done;
        }
    } else if (first != COHU_START) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu: Message does not start with frame character 0xF8");
        st = ZRN_FAIL(ZRN_STATUS_OPERATION_FAILED);
        goto done;
    }
    st = ReadUint8(address);
    if (st != ZRN_STATUS_OK) {
        ZRN_FAIL(st);
        goto done;
    }
    m_logText << L"<Adr=" << static_cast<uint32_t>(address) << L">";
    // 255 addresses every device. A frame for another ID counts as handled: with own address 5, a
    // frame for 7 returns ZRN_STATUS_OK and gets no reply.
    if (address != 255 && address != own) {
        ZRN_LOG(ZRN_LOG_MSGPARSED, L"Cohu: Ignoring non-broadcast message meant for device with ID %d",
                static_cast<int>(address));
        st = ZRN_STATUS_OK;
        goto done;
    }
    {
        // This must come before DecodeRequest, because CreateReply copies the response address.
        // Using the own ID instead of the received one makes a broadcast answered under this
        // device's ID. The braces keep this initialisation out of the gotos' way.
        ZRN_Address response = GetResponseAddress();
        response.SetDeviceId(static_cast<int32_t>(own));
        SetResponseAddress(response);
    }
    st = DecodeRequest();
    if (st != ZRN_STATUS_OK) ZRN_FAIL(st);
done:
    NotifyParent();
    return st;
}

ZRN_Status ZRN_MessageCohu::ProcessPassThroughRequest() {
    ZRN_MessageCohu* reply = nullptr;
    ZRN_Status st = CreateReply(reply);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    const uint8_t* frame = GetRawBuffer();
    const uint32_t length = GetByteCount();
    if (length == 3) {
        if (frame[1] != 0x00 || frame[2] != 0xFF) {
            reply->Release();
            return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
        }
        AppendLogText(L"<SetCameraPassThrough=Off>");
        if (ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera())) camera->SetPassThrough(false);
        reply->AppendLogText(L"<ACK>");
        st = reply->WriteUint8(COHU_ACK);
        if (st != ZRN_STATUS_OK) {
            reply->Release();
            return ZRN_FAIL(st);
        }
    } else {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Unhandled camera pass-through command length %u", length);
    }
    return QueueReply(reply);
}

ZRN_Status ZRN_MessageCohu::DecodeRequest() {
    ZRN_Camera* camera = dynamic_cast<ZRN_Camera*>(GetCamera());
    if (!camera) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    DeviceAnswer answer;
    answer.own = OwnAddressOf(camera);
    ZRN_Status st = CreateReply(answer.reply);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    ZRN_MessageCohu& reply = *answer.reply;
    reply.LogText() << L"<ACK><Adr=" << answer.own << L">";

    // 1. The command: the first row whose text the frame holds and whose data length fits.
    uint8_t* raw = GetRawBuffer();
    const ZRN_CohuCommandRow* row = nullptr;
    for (size_t i = 0; i < COHU_COMMAND_COUNT && !row; ++i) {
        const ZRN_CohuCommandRow& candidate = CohuCommandTable[i];
        const uint32_t textLength = static_cast<uint32_t>(candidate.length);
        const uint32_t count = GetByteCount();
        // A frame is start byte, address, command text, data and checksum, hence the offset 2 and
        // the 3 extra bytes. Testing the count first keeps memcmp inside a short frame.
        if (count < textLength + 3 || std::memcmp(raw + 2, candidate.text, textLength) != 0) continue;
        const int64_t data = static_cast<int64_t>(count) - textLength - 3;
        const int64_t wanted = candidate.dataLength;
        // Table order matters, as the first fit wins. With a 2-character text, a 7-byte frame
        // holds 2 data bytes: that fits a row wanting 2, a row wanting 1 only if moreData is set,
        // and a row with -1, which takes any amount.
        if (data == wanted || (data > wanted && candidate.moreData) || (data >= 0 && wanted == -1)) {
            row = &candidate;
            break;
        }
        // 2. A zoom command with the controller's stray checksum byte inserted before its speed.
        if ((candidate.code == ZRN_COHU_ZOOM_TELE_SPEED || candidate.code == ZRN_COHU_ZOOM_WIDE_SPEED) &&
            count == 7 && raw[4] == raw[6] && raw[5] >= '0' && raw[5] <= '2') {
            ZRN_LOG(ZRN_LOG_DEV, L"Cohu - Ignoring extra checksum byte inserted in zoom command by DTC");
            // The 7 bytes are start, address, two of text, a copy of the checksum, speed and
            // checksum. Closing the gap at raw[4] gives a regular 6-byte frame, with speed and
            // checksum where the later steps expect them.
            raw[4] = raw[5];
            raw[5] = raw[6];
            raw[6] = 0;
            SetRawByteCount(6);
            row = &candidate;
        }
    }
    if (!row) {
        reply.Release();
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    // 3. A frame damaged on the line moves nothing: its checksum must hold.
    const uint32_t count = GetByteCount();
    // The count is read anew for this test, as the zoom repair may have cut the frame from 7 bytes
    // to 6.
    if (raw[count - 1] != CohuChecksum(raw, count - 1)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Cohu - Request checksum 0x%02X does not match 0x%02X; request ignored",
                static_cast<unsigned>(raw[count - 1]), static_cast<unsigned>(CohuChecksum(raw, count - 1)));
        reply.Release();
        return ZRN_FAIL(ZRN_STATUS_COM_MESSAGE_BAD);
    }
    SetReadIndex(2 + static_cast<uint32_t>(row->length));
    if (row->replyText) answer.text = row->replyText;

    // 4. The command's handling.
    const int32_t code = row->code;
    if (!DecodeMotionRequest(code, answer) && !DecodePresetRequest(code, answer) &&
        !DecodeImageRequest(code, answer) && !DecodeStatusRequest(code, answer)) {
        answer.None(ZRN_STATUS_COM_MESSAGE_BAD);
    }

    // 5. The answer.
    switch (answer.kind) {
        case ANSWER_ACK:
            st = reply.WriteUint8(COHU_ACK);
            break;
        case ANSWER_RESPONSE:
            st = WriteResponseFrame(reply, answer.own, answer.text);
            break;
        case ANSWER_NAK: {
            const std::wstring kept = reply.LogText().str();
            reply.ClearLogText();
            reply.LogText() << kept << L"<NACK>";
            st = reply.WriteUint8(COHU_NAK);
            break;
        }
        case ANSWER_WRITTEN:
            break;
        // No answer goes out, and the result is an error even if the handler left its status at
        // ZRN_STATUS_OK.
        default:
            reply.Release();
            return ZRN_FAIL(answer.status != ZRN_STATUS_OK ? answer.status : ZRN_STATUS_COM_MESSAGE_BAD);
    }
    if (st != ZRN_STATUS_OK) {
        reply.Release();
        return ZRN_FAIL(st);
    }
    st = QueueReply(answer.reply);
    if (st != ZRN_STATUS_OK) return ZRN_FAIL(st);
    // A failed menu command, for example, has its NAK queued and still returns its error to
    // ProcessRequest.
    return answer.status;
}

ZRN_Status ZRN_MessageCohu::ReadTextField(uint32_t width, std::wstring& text) {
    text.clear();
    std::string bytes;
    for (uint32_t i = 0; i < width; ++i) {
        uint8_t b = 0;
        const ZRN_Status st = ReadData(b);
        if (st != ZRN_STATUS_OK) return st;
        bytes += static_cast<char>(b >= 1 && b <= 127 ? b : '?');
    }
    text.assign(bytes.begin(), bytes.end());
    return ZRN_STATUS_OK;
}

// Gives exactly width characters: AB at width 4 gets two spaces behind it, or in front when
// right-aligned. Longer text is cut, which also keeps the fill length from wrapping below zero.
std::string ZRN_MessageCohu::TextField(const std::wstring& text, uint32_t width, bool rightAligned) {
    std::string ascii;
    for (wchar_t c : text) {
        if (c == 0 || ascii.size() >= width) break;
        ascii += static_cast<char>(c >= 1 && c <= 127 ? c : '?');
    }
    const std::string fill(width - ascii.size(), ' ');
    return rightAligned ? fill + ascii : ascii + fill;
}

// Compares only the command text, not the data length that follows. On a match the index moves
// behind the text; with -1 it stays where it was.
int32_t ZRN_MessageCohu::TakeCommandAtReadIndex() {
    const uint8_t* raw = GetRawBuffer();
    const uint32_t at = GetReadIndex();
    const uint32_t end = GetByteCount() > 0 ? GetByteCount() - 1 : 0;
    for (size_t i = 0; i < COHU_COMMAND_COUNT; ++i) {
        const ZRN_CohuCommandRow& row = CohuCommandTable[i];
        const uint32_t length = static_cast<uint32_t>(row.length);
        if (at + length > end || std::memcmp(raw + at, row.text, length) != 0) continue;
        SetReadIndex(at + length);
        return row.code;
    }
    return -1;
}
