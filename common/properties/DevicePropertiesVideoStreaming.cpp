/*
 * Holds the settings of one stream encoder, keeps the bit rate within limits that depend on mode
 * and model, and converts the whole to and from XML. The setters store single values, and those
 * for the rate and its mode clamp at once. Read stores values as they come and calls Repair at the
 * end, because the checks there compare several members. The codec steers much of the rest: it
 * resets the codec profile, selects the model's resolution and decides which elements Write emits.
 * It therefore has to be set before the codec profile and before SetModelType.
 */
#include "properties/DevicePropertiesVideoStreaming.h"
#include <cwchar>
#include <new>
#include "core/LogSite.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenVideoStreaming.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "encoder" table.
enum : int32_t {
    ID_ENCODER = 0,
    ID_VIDEOCODEC = 1,
    ID_VIDEOCODECPROFILE = 2,
    ID_ENABLED = 3,
    ID_RESOLUTION = 4,
    ID_FRAMERATE = 5,
    ID_FRAMERATENOFM = 6,
    ID_TRANSMITMODE = 7,
    ID_BITRATE = 8,
    ID_BITRATEMODE = 9,
    ID_IDRINTERVAL = 10,
    ID_OVERLAYMODE = 11,
    ID_QUALITY = 12,
    ID_DESTINATION = 13,
    ID_CONTAINER = 14,
};

// An unknown codec text reads 0.
const TokenTableEntry kCodecs[] = {
    {L"H264", 2, nullptr}, {L"MJPEG", 3, nullptr}, {L"MPEG4", 1, nullptr}, {nullptr, 0, nullptr},
};
// An unknown text reads -1, which equals ZRN_PROFILE_NONE; for H.264 and MPEG-4 Repair then puts
// in the codec's default.
const TokenTableEntry kProfiles[] = {
    {L"High", 2, nullptr}, {L"Main", 1, nullptr}, {L"Baseline", 0, nullptr}, {L"Simple", 3, nullptr},
    {nullptr, -1, nullptr},
};
const TokenTableEntry kTransmitModes[] = {
    {L"unicast", 0, nullptr}, {L"multicast", 1, nullptr}, {nullptr, -1, nullptr},
};
// An unknown text reads -1, which the limit getters treat like constant, since they test for
// variable only.
const TokenTableEntry kBitRateModes[] = {
    {L"constant", 0, nullptr}, {L"variable", 1, nullptr}, {nullptr, -1, nullptr},
};
const TokenTableEntry kContainers[] = {
    {L"raw", 0, nullptr}, {L"mpeg2ts", 1, nullptr}, {L"mpeg2ts-cbr", 2, nullptr}, {nullptr, -1, nullptr},
};

// Defaults of one camera model. The resolution depends on the codec, the maximum on the bit-rate
// mode, and the one minimum serves both modes.
struct ModelDefaults {
    int32_t m_model;
    int32_t m_resolutionH264;
    int32_t m_resolutionOther;
    int32_t m_constantMax;
    int32_t m_variableMax;
    int32_t m_minimum;
    int32_t m_bitRate;
};

// Model 9 is the row where the constant maximum (16000) lies above the variable one (12000), so
// code must not assume that variable allows more.
constexpr ModelDefaults kModels[] = {
    {6, 0, 0, 3000, 8000, 5, 1000},
    {9, 4, 0, 16000, 12000, 5, 4000},
    {10, 0, 0, 3000, 8000, 5, 1000},
    {12, 0, 0, 3000, 8000, 5, 1000},
};

// Multicast destinations lie in 224.0.1.0 .. 239.255.255.255.
bool IsMulticastDestination(const ZRN_Address& address) {
    const uint32_t a = address.GetIPv4();
    return a >= 0xE0000100u && a <= 0xEFFFFFFFu;
}
}  // namespace

const TokenTableEntry* ZRN_DevicePropertiesVideoStreaming::CodecTable() { return kCodecs; }
const TokenTableEntry* ZRN_DevicePropertiesVideoStreaming::CodecProfileTable() { return kProfiles; }
const TokenTableEntry* ZRN_DevicePropertiesVideoStreaming::TransmitModeTable() { return kTransmitModes; }
const TokenTableEntry* ZRN_DevicePropertiesVideoStreaming::BitRateModeTable() { return kBitRateModes; }
const TokenTableEntry* ZRN_DevicePropertiesVideoStreaming::ContainerTable() { return kContainers; }

ZRN_DevicePropertiesVideoStreaming::~ZRN_DevicePropertiesVideoStreaming() = default;

ZRN_DevicePropertiesBase* ZRN_DevicePropertiesVideoStreaming::Clone() const {
    auto* copy = new (std::nothrow) ZRN_DevicePropertiesVideoStreaming(*this);
    if (!copy) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory copying a video encoder");
    return copy;
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DevicePropertiesVideoStreaming::GetKeyAndCaption() const {
    return {ZRN_KEY_VIDEO_ENCODER.m_key, ZRN_KEY_VIDEO_ENCODER.m_caption};
}

int32_t ZRN_DevicePropertiesVideoStreaming::GetBitRateMin() const {
    return m_bitRateMode == ZRN_BITRATE_VARIABLE ? m_variableMin : m_constantMin;
}

int32_t ZRN_DevicePropertiesVideoStreaming::GetBitRateMax() const {
    return m_bitRateMode == ZRN_BITRATE_VARIABLE ? m_variableMax : m_constantMax;
}

// Moves the rate to the nearer limit of the current mode and leaves a rate inside the limits
// alone. The setters call it silently; SetModelType asks for the log line.
void ZRN_DevicePropertiesVideoStreaming::ClampBitRate(bool logged) {
    const int32_t minimum = GetBitRateMin();
    const int32_t maximum = GetBitRateMax();
    if (m_bitRate < minimum) {
        if (logged) ZRN_LOG(ZRN_LOG_INFO, L"Invalid bit rate %d; setting to minimum: %d", m_bitRate, minimum);
        m_bitRate = minimum;
    } else if (m_bitRate > maximum) {
        if (logged) ZRN_LOG(ZRN_LOG_INFO, L"Invalid bit rate %d; setting to maximum: %d", m_bitRate, maximum);
        m_bitRate = maximum;
    }
}

// Replaces the codec profile with the new codec's default, so a profile chosen by the caller has
// to be set after the codec.
void ZRN_DevicePropertiesVideoStreaming::SetVideoCodec(int32_t codec) {
    m_videoCodec = codec;
    ResetProfileForCodec();
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::ResetProfileForCodec() {
    switch (m_videoCodec) {
    case ZRN_CODEC_MPEG4:
        m_codecProfile = ZRN_PROFILE_SIMPLE;
        break;
    case ZRN_CODEC_H264:
        m_codecProfile = ZRN_PROFILE_HIGH;
        break;
    case ZRN_CODEC_MJPEG:
        m_codecProfile = ZRN_PROFILE_NONE;
        break;
    default:
        ZRN_LOG(ZRN_LOG_ERROR, L"Unknown codec %d; clearing profile", m_videoCodec);
        m_codecProfile = ZRN_PROFILE_NONE;
        break;
    }
}

void ZRN_DevicePropertiesVideoStreaming::SetVideoCodecProfile(int32_t profile) {
    m_codecProfile = profile;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::SetBitRate(int32_t rate) {
    m_bitRate = rate;
    ClampBitRate(false);
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::SetBitRateMode(int32_t mode) {
    m_bitRateMode = mode;
    // The other mode brings other limits: with the initial ones, a variable rate of 8000 becomes
    // 3000 on the change to constant. Changing back does not restore it.
    ClampBitRate(false);
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::SetIdrInterval(int32_t frames) {
    m_idrInterval = frames < 0 ? 0 : frames;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::SetQuality(int32_t quality) {
    m_quality = quality;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::SetTransmitMode(int32_t mode) {
    m_transmitMode = mode;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::SetDestination(const ZRN_Address& destination) {
    m_destination = destination;
    SetModified(true);
}

void ZRN_DevicePropertiesVideoStreaming::SetContainer(int32_t container) {
    m_container = container;
    SetModified(true);
}

// Applies the row of the model. A model without a row keeps its resolution, limits and rate, apart
// from the clamp at the end.
void ZRN_DevicePropertiesVideoStreaming::SetModelType(int32_t modelType) {
    ZRN_DevicePropertiesVideoOutput::SetModelType(modelType);
    for (const ModelDefaults& row : kModels) {
        if (row.m_model != modelType) continue;
        // Uses the codec held at this moment: model 9 gets resolution code 4 with H.264 and 0 with
        // another codec. A later SetVideoCodec does not choose again.
        SetResolution(m_videoCodec == ZRN_CODEC_H264 ? row.m_resolutionH264 : row.m_resolutionOther);
        m_constantMax = row.m_constantMax;
        m_variableMax = row.m_variableMax;
        m_constantMin = m_variableMin = row.m_minimum;
        // Must follow the limits, because SetBitRate clamps against them. Model 9's 4000 would be
        // cut to 3000 under the initial constant maximum.
        SetBitRate(row.m_bitRate);
        break;
    }
    // Matters for a model without a row, where a rate stored by Read may still lie outside the
    // limits; after a matching row the rate is already clamped.
    ClampBitRate(true);
    // The setters used above raise the flag, and defaults of the model are not to count as a
    // change. A change marked before the call is forgotten too.
    SetModified(false);
}

// Replaces values that do not fit the codec or the transmission mode, logging each one, and does
// not fail. Read calls it after the last element, when the members that it compares are all known.
void ZRN_DevicePropertiesVideoStreaming::Repair() {
    // The range is checked for multicast only; with unicast the destination stays as it was read.
    if (m_transmitMode == ZRN_TRANSMIT_MULTICAST && m_destination.IsValid() && !IsMulticastDestination(m_destination)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid multicast address '%S'; using default random SSM address",
                m_destination.GetRawText().c_str());
        m_destination = ZRN_Address();
    }
    if ((m_videoCodec == ZRN_CODEC_MPEG4 || m_videoCodec == ZRN_CODEC_MJPEG) && m_container != ZRN_CONTAINER_RAW) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid MJPEG/MPEG-4 container: %d; using default container", m_container);
        m_container = ZRN_CONTAINER_RAW;
    }
    // The H.264 profiles are the adjacent values 0 to 2, so this catches both none (-1) and Simple
    // (3).
    if (m_videoCodec == ZRN_CODEC_H264 && (m_codecProfile < ZRN_PROFILE_BASELINE || m_codecProfile > ZRN_PROFILE_HIGH)) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid H.264 profile: %d; using default profile", m_codecProfile);
        m_codecProfile = ZRN_PROFILE_HIGH;
    }
    if (m_videoCodec == ZRN_CODEC_MJPEG && m_codecProfile != ZRN_PROFILE_NONE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid MJPEG profile: %d; no profile supported", m_codecProfile);
        m_codecProfile = ZRN_PROFILE_NONE;
    }
    if (m_videoCodec == ZRN_CODEC_MPEG4 && m_codecProfile != ZRN_PROFILE_SIMPLE) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Invalid MPEG-4 profile: %d; using default profile", m_codecProfile);
        m_codecProfile = ZRN_PROFILE_SIMPLE;
    }
}

// Each step runs only while the status is still OK, so the first failure skips the remaining
// children and is returned after the last of them, before the end tag is written.
ZRN_Status ZRN_DevicePropertiesVideoStreaming::Write(ZRN_XmlWriter& writer) {
    ZRN_TokenVideoStreaming token;
    ZRN_Status status = StartElement(token, ID_ENCODER, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Joined by a comma, as Read expects it, unlike the slash of ZRN_FrameRate::ToString.
    const std::wstring rate =
        std::to_wstring(GetFrameRate().GetNumerator()) + L"," + std::to_wstring(GetFrameRate().GetDenominator());
    // MPEG-4 and H.264 are described by a bit rate, its mode and the IDR interval; MJPEG gets the
    // quality instead.
    const bool rated = m_videoCodec == ZRN_CODEC_MPEG4 || m_videoCodec == ZRN_CODEC_H264;
    // The children in their written order, each under its condition.
    status = token.SetValueEnum(ID_RESOLUTION, GetResolution(), ResolutionTable()).Write(writer);
    if (status == ZRN_STATUS_OK) status = token.SetValue(ID_FRAMERATENOFM, rate).Write(writer);
    if (status == ZRN_STATUS_OK)
        status = token.SetValueEnum(ID_OVERLAYMODE, GetOverlayMode(), OverlayModeTable()).Write(writer);
    if (status == ZRN_STATUS_OK) status = token.SetValueEnum(ID_TRANSMITMODE, m_transmitMode, kTransmitModes).Write(writer);
    if (status == ZRN_STATUS_OK && m_destination.IsValid())
        status = token.SetValue(ID_DESTINATION, m_destination.GetRawText()).Write(writer);
    // Must be written before the codec profile: Read resets the profile when it meets the codec,
    // which would discard a profile read earlier.
    if (status == ZRN_STATUS_OK) status = token.SetValueEnum(ID_VIDEOCODEC, m_videoCodec, kCodecs).Write(writer);
    if (status == ZRN_STATUS_OK && m_codecProfile != ZRN_PROFILE_NONE)
        status = token.SetValueEnum(ID_VIDEOCODECPROFILE, m_codecProfile, kProfiles).Write(writer);
    // Raw is left out; a fresh object starts with raw, so reading the element into one gives the
    // same value.
    if (status == ZRN_STATUS_OK && m_container != ZRN_CONTAINER_RAW)
        status = token.SetValueEnum(ID_CONTAINER, m_container, kContainers).Write(writer);
    if (status == ZRN_STATUS_OK && rated) {
        status = token.SetValueInt32(ID_BITRATE, m_bitRate).Write(writer);
        if (status == ZRN_STATUS_OK) status = token.SetValueEnum(ID_BITRATEMODE, m_bitRateMode, kBitRateModes).Write(writer);
        if (status == ZRN_STATUS_OK) status = token.SetValueInt32(ID_IDRINTERVAL, m_idrInterval).Write(writer);
    }
    if (status == ZRN_STATUS_OK && m_videoCodec == ZRN_CODEC_MJPEG)
        status = token.SetValueInt32(ID_QUALITY, m_quality).Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}

// Stores directly into most members, without the setters' clamping. On an error the values read so
// far stay, and neither Repair nor the clearing of the flag is reached.
ZRN_Status ZRN_DevicePropertiesVideoStreaming::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // Set back to true because Write emits no "enabled" element; without this, an earlier false
    // would survive reading an element that does not mention it.
    m_enabled = true;
    ZRN_TokenVideoStreaming token;
    const bool empty = parent && parent->IsEmptyElement();
    while (!empty) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        // The end tag of the parent's element, "encoder" or the older "streaming".
        if (kind == ZRN_XmlElement::ZRN_KIND_END && parent && token.IsEndOf(*parent)) break;
        // Without a parent to compare with, only the end tag of "encoder" closes the element.
        if (kind == ZRN_XmlElement::ZRN_KIND_END && !parent && token.GetIdentifier() == ID_ENCODER) break;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        const std::wstring& value = token.GetElement().GetValue();
        switch (token.GetIdentifier()) {
        case ID_VIDEOCODEC:
            m_videoCodec = token.GetEnum(kCodecs);
            // Gives a file without a codec profile the default of its codec; a profile element
            // that follows overrides it.
            ResetProfileForCodec();
            break;
        case ID_VIDEOCODECPROFILE:
            m_codecProfile = token.GetEnum(kProfiles);
            break;
        case ID_ENABLED:
            m_enabled = token.GetBool();
            break;
        case ID_RESOLUTION:
            SetResolution(token.GetEnum(ResolutionTable()));
            break;
        case ID_OVERLAYMODE:
            SetOverlayMode(token.GetEnum(OverlayModeTable()));
            break;
        case ID_TRANSMITMODE:
            m_transmitMode = token.GetEnum(kTransmitModes);
            break;
        case ID_BITRATEMODE:
            m_bitRateMode = token.GetEnum(kBitRateModes);
            break;
        case ID_CONTAINER:
            m_container = token.GetEnum(kContainers);
            break;
        case ID_FRAMERATE:
            // The older form of the frame rate, an index into a table; Write emits only the "n,m"
            // form.
            SetFrameRate(FrameRateFromLegacyIndex(token.GetEnum(LegacyFrameRateTable())));
            break;
        case ID_FRAMERATENOFM: {
            int numerator = 0;
            int denominator = 0;
            // Both numbers are required: "30" converts one field and fails, and so does an empty
            // text.
            if (std::swscanf(value.c_str(), L"%d,%d", &numerator, &denominator) < 2) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Encoder frame rate is not n,m");
                return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
            }
            // Set leaves the pair alone when it refuses the numbers, so 1/1 remains for a text
            // such as "60,30".
            ZRN_FrameRate rate(1, 1);
            rate.Set(numerator, denominator);
            SetFrameRate(rate);
            break;
        }
        case ID_BITRATE:
            // Not clamped here, because Write puts the rate before its mode: a variable rate of
            // 8000 would be cut to 3000 while the mode still reads constant.
            m_bitRate = token.GetInt32();
            break;
        case ID_IDRINTERVAL:
            m_idrInterval = token.GetInt32();
            break;
        case ID_QUALITY:
            m_quality = token.GetInt32();
            break;
        case ID_DESTINATION:
            status = m_destination.SetText(value);
            if (status != ZRN_STATUS_OK) {
                // A bad address ends the read; the member is reset first, whatever SetText left in
                // it.
                m_destination = ZRN_Address();
                return ZRN_FAIL(status);
            }
            break;
        default:
            // A nested "encoder" or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    Repair();
    SetModified(false);
    return ZRN_STATUS_OK;
}
