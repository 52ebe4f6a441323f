#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include "core/Status.h"

class ZRN_Address;
class ZRN_Camera;
class ZRN_DeviceProperties;
class ZRN_DevicePropertiesVideo;
class ZRN_DevicePropertiesVideoOutput;
class ZRN_DevicePropertiesVideoStreaming;
class ZRN_FrameRate;
class ZRN_TimeZone;

// Local edits of the configuration of the maker's cameras, made through the camera that owns
// the record: each stores into the camera's ZRN_DeviceProperties (marking it modified) under the
// camera lock and then tells the camera's owner through OnPropertyChanged with the object that
// changed and the property id (ZRN_Camera::ZRN_eCameraProperty). They reach the device when the
// configuration or the video properties are sent. A camera whose properties are the plain
// stand-in has nothing to edit: each edit logs and answers 102. Made on the stack for the edits
// at hand; the camera outlives it.
class ZRN_CameraPropertyEdits {
public:
    explicit ZRN_CameraPropertyEdits(ZRN_Camera& camera) : m_camera(camera) {}

    // The configuration record, or null (logged, 102) when the camera holds the plain stand-in.
    ZRN_Status GetDevicePropertiesRecord(ZRN_DeviceProperties*& record);
    ZRN_Status SetDeviceName(const std::wstring& name);
    ZRN_Status SetIpConfigMode(int32_t mode);
    // A copy of the present address (or mask, gateway) whose text is replaced: port, kind and
    // device id stay.
    ZRN_Status SetIpAddress(const std::wstring& text);
    ZRN_Status SetNetMask(const std::wstring& text);
    ZRN_Status SetGateway(const std::wstring& text);
    ZRN_Status SetSerialProtocol(int32_t protocol);
    ZRN_Status SetSerialBaudRate(uint32_t rate);
    ZRN_Status SetSerialMode(int32_t mode);
    ZRN_Status SetSerialRxTerm(bool on);
    ZRN_Status SetSerialTxTerm(bool on);
    ZRN_Status SetSerialExpectResponse(bool on);
    ZRN_Status SetMultidropId(uint32_t id);
    // The output's resolution; when the video group has an overlay and the code is not -1, the
    // overlay's coordinate space follows it.
    ZRN_Status SetVideoDisplayResolution(ZRN_DevicePropertiesVideoOutput* output, int32_t resolution);
    ZRN_Status SetVideoFrameRate(ZRN_DevicePropertiesVideoOutput* output, const ZRN_FrameRate& rate);
    ZRN_Status SetVideoOverlayMode(ZRN_DevicePropertiesVideoOutput* output, int32_t mode);
    ZRN_Status SetVideoCodec(ZRN_DevicePropertiesVideoStreaming* stream, int32_t codec);
    ZRN_Status SetVideoCodecProfile(ZRN_DevicePropertiesVideoStreaming* stream, int32_t profile);
    ZRN_Status SetVideoBitRate(ZRN_DevicePropertiesVideoStreaming* stream, int32_t rate);
    // Fires 19, then 18 (the bit rate moves into the mode's limits).
    ZRN_Status SetVideoBitRateMode(ZRN_DevicePropertiesVideoStreaming* stream, int32_t mode);
    ZRN_Status SetVideoIdrInterval(ZRN_DevicePropertiesVideoStreaming* stream, int32_t frames);
    ZRN_Status SetVideoTransmitMode(ZRN_DevicePropertiesVideoStreaming* stream, int32_t mode);
    ZRN_Status SetVideoDestination(ZRN_DevicePropertiesVideoStreaming* stream, const ZRN_Address& destination);
    ZRN_Status SetVideoContainer(ZRN_DevicePropertiesVideoStreaming* stream, int32_t container);
    ZRN_Status SetVideoQuality(ZRN_DevicePropertiesVideoStreaming* stream, int32_t quality);
    // Output index of the video group (at most the count; equal appends) made of the type (0
    // encoder, 1 display), or kept when it has that type; a new output of a changed count gets
    // the camera's model type. 200 when the index is above the count or creation fails.
    ZRN_Status SetVideoOutputType(int32_t type, int32_t index, ZRN_DevicePropertiesVideoOutput** output);
    ZRN_Status ClearVideoOutputs();
    // A display takes the flag (22); an encoder is switched through the profiles that name it
    // (70 per profile changed; 69 when a profile had to be added).
    ZRN_Status SetVideoOutputEnabled(int32_t output, bool on);
    // Stored without marking the record modified.
    ZRN_Status SetSnapshotUploadEnabled(ZRN_DevicePropertiesVideo* video, bool on);
    ZRN_Status SetSnapshotUploadUrl(ZRN_DevicePropertiesVideo* video, const std::wstring& url);
    ZRN_Status SetEthernetMtu(uint32_t mtu);
    ZRN_Status SetDnsHostName(const std::wstring& name);
    ZRN_Status SetDnsDomain(const std::wstring& domain);
    ZRN_Status SetDnsSearchDomains(const std::deque<std::wstring>& domains);
    ZRN_Status SetDnsFromDhcp(bool on);
    ZRN_Status SetDnsServers(const std::deque<std::wstring>& servers);
    ZRN_Status SetNtpEnabled(bool on);
    ZRN_Status SetNtpFromDhcp(bool on);
    ZRN_Status SetNtpServers(const std::deque<std::wstring>& servers);
    // Both create the time-zones group when it is missing; 102 (logged) when it still is.
    ZRN_Status SetTimeZone(const ZRN_TimeZone& zone);
    ZRN_Status SetTimeZoneAutoDst(bool on);
    // Sends the video group's settings as one set (0x2004) to models 6, 9, 10 and 12 (else 201):
    // the snapshot upload items from software 2.4.0, then per output (at most 8) enabled, frame
    // rate (N x 65536 + M), resolution and, for encoders, codec, bit-rate mode, bit rate, IDR
    // period, quality, transmit mode, destination, container and, from 2.6.0, the profile.
    ZRN_Status SendVideoProperties();

private:
    ZRN_Camera& m_camera;
};
