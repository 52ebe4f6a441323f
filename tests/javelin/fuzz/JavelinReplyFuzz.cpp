// The Javelin reply side over arbitrary received bytes, as the transport drives it: the request
// finds each frame (ACKs, NAKs, junk), a fresh message parses it, and the request keeps the
// value it asked for. The first byte picks the request.
#include <cstring>
#include "camera/CameraParameters.h"
#include "comm/CameraCommParams.h"
#include "comm/CameraContext.h"
#include "javelin/MessageJavelin.h"
#include "support/FuzzTarget.h"

namespace {

// Stub conversions that succeed for every value, so a reply is never refused by them: the IR type
// pair yields 0, the brightness pair passes the number through.
class Parameters : public ZRN_CameraParameters {
public:
    ZRN_Status IrTypeToRegister(int32_t, int32_t& reg) override { reg = 0; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToIrType(int32_t, int32_t& type) override { type = 0; return ZRN_STATUS_OK; }
    ZRN_Status RegisterToBrightness(int32_t reg, int32_t& b) override { b = reg; return ZRN_STATUS_OK; }
    ZRN_Status BrightnessToRegister(int32_t b, int32_t& reg) override { reg = b; return ZRN_STATUS_OK; }
};

class Link : public ZRN_CameraContext {
public:
    Link() {
        ZRN_Address address;
        address.Parse(L"127.0.0.1:55001;1");
        m_comm.SetAddress(address);
    }
    ZRN_CameraCommParams* GetCommParams() override { return &m_comm; }
    ZRN_CameraParameters* GetCameraParameters() override { return &m_params; }
    int32_t GetProtocol() override { return ZRN_MessageJavelin::ZRN_PROTOCOL_JAVELIN; }
    bool IsFeatureSupported(int32_t) override { return false; }
    int32_t GetModelType() override { return -1; }

private:
    ZRN_CameraCommParams m_comm;
    Parameters m_params;
};

const uint32_t kRequests[] = {84, 100, 173, 128, 129, 235, 0x6801, 0x6802};

}  // namespace

ZRN_FUZZ_TARGET(JavelinReplyFuzz) {
    // One byte picks the request and at most BUFFER_SIZE bytes follow it, so the copy below fits
    // the buffer.
    if (size < 1 || size > ZRN_MessagePhysical::BUFFER_SIZE + 1) return 0;
    static Link& link = *new Link;
    ZRN_MessageJavelin request;
    request.SetCamera(&link);
    // For a first byte of 213, 213 % 8 takes entry 5, which is 235, and the two arguments become 3
    // and 26.
    request.SetMessageId(kRequests[data[0] % (sizeof(kRequests) / sizeof(kRequests[0]))]);
    request.AddArgUint(data[0] >> 6);
    request.AddArgUint(data[0] >> 3);
    request.GenerateRawSendBuffer();

    static uint8_t buffer[ZRN_MessagePhysical::BUFFER_SIZE];
    uint32_t count = static_cast<uint32_t>(size - 1);
    std::memcpy(buffer, data + 1, count);
    for (int frames = 0; frames < 5000 && count > 0; ++frames) {
        uint32_t needed = 0, length = 0;
        if (request.ScanRawReadBufferForNextMessage(buffer, count, needed, length) != ZRN_STATUS_OK) break;
        // No more bytes will come, so a frame that needs more ends the input.
        if (needed != 0 || count == 0) break;
        // A length of 0 or one past the held bytes becomes all of them: with 12 bytes held, 0 and
        // 20 both give 12.
        if (length == 0 || length > count) length = count;
        auto* reply = new ZRN_MessageJavelin;
        reply->SetCamera(&link);
        reply->SetMessageId(request.GetMessageId());
        reply->SetRawBuffer(buffer, length);
        const ZRN_Status st = reply->ParseRawReadBufferForAResponse();
        if (st == ZRN_STATUS_OK) {
            request.AddChild(reply);
            request.ValidateResponse();
            uint32_t results = 0, value = 0;
            request.GetResultCount(results);
            for (uint32_t i = 0; i < results; ++i) request.GetResultUint(i, value);
            // The loop deletes the reply itself on both paths, so the request must let go of it
            // first.
            request.RemoveChild(reply);
            request.DropBytes(buffer, count, length);
        } else {
            // A bad message costs one byte, so the next scan starts at the byte after it; another
            // failure drops all that is held and so ends the loop.
            request.DropBytes(buffer, count, st == ZRN_STATUS_COM_MESSAGE_BAD ? 1 : count);
        }
        delete reply;
    }
    return 0;
}
