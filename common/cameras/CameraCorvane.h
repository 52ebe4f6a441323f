#pragma once
#include <netinet/in.h>
#include <cstdint>
#include <string>
#include "camera/Camera.h"

// The camera of the maker's own line: the IP cameras and the encoder (models 6, 9, 10, 12), the
// analog cameras (7, 13, 14, 15) and the generic camera on the maker's positioners (8), on any
// protocol such a camera can be reached by. It decides from the protocol, the model, the block
// camera type and the device's software version which features exist, sets the link defaults
// per protocol, checks model replies, wraps the camera element in "corvane", and opens the RTSP
// video source of the IP models.
class ZRN_CameraCorvane : public ZRN_Camera {
public:
    // Developer flag 4: features still in development are offered.
    static constexpr uint32_t DEVELOPER_FLAG_FEATURES = 4;
    static constexpr int32_t DEFAULT_RTSP_PORT = 8554;
    static constexpr int32_t MIN_FRAME_BUFFER = 65536;
    static constexpr int32_t MAX_FRAME_BUFFER = 1048576;

    // Model 6 on the protocol; -1 leaves the link defaults alone.
    explicit ZRN_CameraCorvane(int32_t protocol);
    ~ZRN_CameraCorvane() override;

    ZRN_Status NotifyRefreshAll() override;
    // Models 6 to 10 and 12 to 15; any other is 200 and changes nothing.
    ZRN_Status SetModelType(int32_t modelType) override;
    ZRN_Status CreateVideoSource(ZRN_VideoComponent*& source) override;
    // Reads the content of "corvane" (its start tag just read) up to its end tag.
    ZRN_Status ReadXml(ZRN_XmlReader& reader) override;
    // "corvane" around the camera element.
    ZRN_Status WriteXml(ZRN_XmlWriter& writer) override;
    ZRN_Status VerifyModelReply(ZRN_Message* reply) override;
    ZRN_Status ResetReadStates() override;
    ZRN_Status ResetState(ZRN_Status readState) override;
    ZRN_Status UpdateFeatureFlags() override;

    // The link defaults of the camera's protocol: baud list, serial settings, response time-out
    // (and for NTCIP the object table).
    ZRN_Status SetDefaultCommParams();

    // The feature flags (bit per feature id) for these inputs. ipLink: the camera has no
    // communication parameters or its link address is IPv4. blockType 255 when not read.
    static uint64_t ComputeFeatureFlags(int32_t protocol, int32_t model, int32_t blockType, const ZRN_Version& software,
                                        bool developerFlag4, bool ipLink);
    // Appends "rtsp://", the credentials (percent-encoded as user information) with "@" when
    // there are any, the host, ":" and the port unless it is 554, and "/cvVideo".
    static void BuildRtspUrl(ZRN_Camera* camera, const sockaddr_in& address, const std::wstring& credentials,
                             std::wstring& url);
    // The receive buffer for one frame of an encoder: bit rate (kbit/s) x 1000 / 8 / fps x 10,
    // fps = 30 x first / second (1 when the second is 0 or the quotient below 1), clamped to
    // 65536..1048576.
    static int32_t FrameBufferSize(int32_t first, int32_t second, int32_t bitRateKbps);
};
