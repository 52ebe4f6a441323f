#pragma once
#include <cstdint>
#include "comm/Address.h"
#include "properties/DevicePropertiesVideoOutput.h"

// One stream encoder of a camera, element "encoder" (the older layout called it "streaming"):
// codec and codec profile, bit rate with its limits per bit-rate mode, IDR interval, JPEG quality,
// transmission mode with a multicast destination, and the transport container. The limits and
// the default resolution follow the camera model. Whether the encoder is on is kept by the
// profiles that name it, not here.
class ZRN_DevicePropertiesVideoStreaming : public ZRN_DevicePropertiesVideoOutput {
public:
    enum : int32_t { ZRN_CODEC_NONE = 0, ZRN_CODEC_MPEG4 = 1, ZRN_CODEC_H264 = 2, ZRN_CODEC_MJPEG = 3 };
    enum : int32_t {
        ZRN_PROFILE_NONE = -1,
        ZRN_PROFILE_BASELINE = 0,
        ZRN_PROFILE_MAIN = 1,
        ZRN_PROFILE_HIGH = 2,
        ZRN_PROFILE_SIMPLE = 3
    };
    enum : int32_t { ZRN_BITRATE_CONSTANT = 0, ZRN_BITRATE_VARIABLE = 1 };
    enum : int32_t { ZRN_TRANSMIT_UNICAST = 0, ZRN_TRANSMIT_MULTICAST = 1 };
    enum : int32_t { ZRN_CONTAINER_RAW = 0, ZRN_CONTAINER_MPEG2TS = 1, ZRN_CONTAINER_MPEG2TS_CBR = 2 };

    // "H264" 2, "MJPEG" 3, "MPEG4" 1; an unknown text reads 0.
    static const TokenTableEntry* CodecTable();
    static const TokenTableEntry* CodecProfileTable();
    static const TokenTableEntry* TransmitModeTable();
    static const TokenTableEntry* BitRateModeTable();
    static const TokenTableEntry* ContainerTable();

    ZRN_DevicePropertiesVideoStreaming() = default;
    ZRN_DevicePropertiesVideoStreaming(const ZRN_DevicePropertiesVideoStreaming& other) = default;
    ZRN_DevicePropertiesVideoStreaming& operator=(const ZRN_DevicePropertiesVideoStreaming& other) = default;
    ~ZRN_DevicePropertiesVideoStreaming() override;

    ZRN_DevicePropertiesBase* Clone() const override;
    // Members without an element keep their values; values are stored as read, then the
    // inconsistent combinations are repaired (logged). The modified flag is cleared at the end.
    ZRN_Status Read(ZRN_XmlReader& reader, ZRN_Token* parent) override;
    // The elements that the codec uses; the first failure is returned and keeps the flag.
    ZRN_Status Write(ZRN_XmlWriter& writer) override;
    std::pair<const wchar_t*, const wchar_t*> GetKeyAndCaption() const override;
    int32_t GetOutputType() const override { return ZRN_OUTPUT_ENCODER; }
    // The model's resolution, bit-rate limits and default bit rate; clears the modified flag.
    void SetModelType(int32_t modelType) override;

    // Store and mark modified.
    void SetVideoCodec(int32_t codec);
    void SetVideoCodecProfile(int32_t profile);
    // Moved into the current mode's limits.
    void SetBitRate(int32_t rate);
    void SetBitRateMode(int32_t mode);
    // A negative count becomes 0.
    void SetIdrInterval(int32_t frames);
    void SetQuality(int32_t quality);
    void SetTransmitMode(int32_t mode);
    void SetDestination(const ZRN_Address& destination);
    void SetContainer(int32_t container);
    // The codec's own profile: Simple for MPEG-4, High for H.264, none otherwise.
    void ResetProfileForCodec();

    bool IsEnabled() const { return m_enabled; }
    int32_t GetVideoCodec() const { return m_videoCodec; }
    int32_t GetVideoCodecProfile() const { return m_codecProfile; }
    int32_t GetBitRate() const { return m_bitRate; }
    int32_t GetBitRateMode() const { return m_bitRateMode; }
    int32_t GetIdrInterval() const { return m_idrInterval; }
    int32_t GetQuality() const { return m_quality; }
    int32_t GetTransmitMode() const { return m_transmitMode; }
    const ZRN_Address& GetDestination() const { return m_destination; }
    int32_t GetContainer() const { return m_container; }
    // The limits of the current mode.
    int32_t GetBitRateMin() const;
    int32_t GetBitRateMax() const;

private:
    void ClampBitRate(bool logged);
    void Repair();

    bool m_enabled = true;
    int32_t m_videoCodec = ZRN_CODEC_H264;
    int32_t m_bitRate = 1000;
    int32_t m_bitRateMode = ZRN_BITRATE_CONSTANT;
    int32_t m_idrInterval = 30;
    int32_t m_variableMin = 5;
    int32_t m_variableMax = 8000;
    int32_t m_constantMin = 5;
    int32_t m_constantMax = 3000;
    int32_t m_codecProfile = ZRN_PROFILE_HIGH;
    int32_t m_quality = 30;
    int32_t m_transmitMode = ZRN_TRANSMIT_UNICAST;
    ZRN_Address m_destination;
    int32_t m_container = ZRN_CONTAINER_RAW;
};
