/*
 * Changes the configuration record that a camera holds and packs the record's video settings into
 * one message for the device. A setter takes the camera lock, finds or is handed the object to
 * change, stores the value, leaves the lock and then notifies the camera with that object and a
 * property id. Two local macros carry this sequence for the plain setters; the methods that touch
 * several objects or create some spell it out. SendVideoProperties works the other way: it reads
 * the stored values, fires no property event and keeps the lock until the message is started.
 */
#include "properties/CameraPropertyEdits.h"
#include <iterator>
#include "camera/Camera.h"
#include "comm/Address.h"
#include "comm/Message.h"
#include "comm/MessageFactory.h"
#include "core/LogSite.h"
#include "core/Variant.h"
#include "properties/DeviceProperties.h"
#include "properties/DevicePropertiesVideoDisplay.h"
#include "properties/DevicePropertiesVideoProfile.h"
#include "properties/DevicePropertiesVideoStreaming.h"
#include "properties/FrameRate.h"
#include "properties/TimeZone.h"

ZRN_SOURCE_FILE();

namespace {

// The video-properties set of the maker's protocol and the items it carries.
constexpr uint32_t kVideoPropertiesMessage = 0x2004;
// A name ending in _0 is the id for output 0, and output k uses that id plus k. Outputs 0 to 7
// therefore send their enabled flag as items 141 to 148, and 149 already belongs to the resolution
// of output 0.
enum : uint32_t {
    ZRN_ZMGID_VIDEO_OUTPUT_ENABLED_0 = 141,
    ZRN_ZMGID_VIDEO_OUTPUT_RESOLUTION_0 = 149,
    ZRN_ZMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0 = 157,
    ZRN_ZMGID_VIDEO_OUTPUT_TRANSMIT_MODE_0 = 165,
    ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_0 = 173,
    ZRN_ZMGID_VIDEO_OUTPUT_IDR_PERIOD_0 = 181,
    ZRN_ZMGID_VIDEO_OUTPUT_CODEC_0 = 189,
    ZRN_ZMGID_VIDEO_OUTPUT_QUALITY_0 = 197,
    ZRN_ZMGID_VIDEO_OUTPUT_DESTINATION_0 = 205,
    ZRN_ZMGID_VIDEO_OUTPUT_CONTAINER_0 = 213,
    ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0 = 222,
    ZRN_ZMGID_SNAPSHOT_UPLOAD_ENABLED = 260,
    ZRN_ZMGID_SNAPSHOT_UPLOAD_URL = 261,
    ZRN_ZMGID_VIDEO_OUTPUT_PROFILE_0 = 290,
};
// The item ids set this limit: a ninth output would send its enabled flag as 141 + 8 = 149, which
// is the resolution item of output 0.
constexpr uint32_t kMaxSentOutputs = 8;
// The source that SetVideoOutputEnabled writes into a profile to switch its encoder on.
constexpr const wchar_t* kVideoSourceId = L"VideoSource";

// Turns a full version literal, release letter and build time included, into a value that
// SendVideoProperties can compare with the camera's software version.
ZRN_Version ParsedVersion(const wchar_t* text) {
    ZRN_Version version;
    version.Parse(text, ZRN_Version::ZRN_FORM_FULL);
    return version;
}

}  // namespace

// The cast succeeds only for the editable kind of properties. No lock is taken here, so the
// methods below call it with the camera lock already held. The pointer leads to the camera's own
// object, not to a copy.
ZRN_Status ZRN_CameraPropertyEdits::GetDevicePropertiesRecord(ZRN_DeviceProperties*& record) {
    record = dynamic_cast<ZRN_DeviceProperties*>(m_camera.GetDeviceProperties());
    if (!record) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The camera holds no editable device properties");
        return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    return ZRN_STATUS_OK;
}

// Runs the edit on the record under the camera lock, then tells the owner (outside the lock).
#define ZRN_EDIT_RECORD(propertyId, body)                                   \
    do {                                                                    \
        ZRN_DeviceProperties* record = nullptr;                             \
        {                                                                   \
            ZRN_Lock lock(m_camera.GetLock());                                          \
            const ZRN_Status found = GetDevicePropertiesRecord(record);     \
            if (found != ZRN_STATUS_OK) return found;                       \
            body;                                                           \
        }                                                                   \
        m_camera.NotifyPropertyChanged(record, propertyId);                          \
        return ZRN_STATUS_OK;                                               \
    } while (0)

// The macro declares the variable record, which is why the edit passed to it can use that name,
// and it returns from the method itself, so a statement placed after it would not run. The same
// holds for the setters that follow, up to the #undef.
ZRN_Status ZRN_CameraPropertyEdits::SetDeviceName(const std::wstring& name) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_DEVICE_NAME, record->SetDeviceName(name.c_str()));
}

ZRN_Status ZRN_CameraPropertyEdits::SetIpConfigMode(int32_t mode) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_IP_CONFIG_MODE, record->SetIpConfigMode(mode));
}

namespace {

// The address with its text replaced; its port, kind and device id stay.
ZRN_Address WithText(const ZRN_Address& present, const std::wstring& text) {
    // Works on a copy, so the record does not change until the caller stores the result.
    ZRN_Address address(present);
    const int32_t type = present.GetType();
    const int32_t port = present.GetPort();
    const int32_t deviceId = present.GetDeviceId();
    address.SetText(text);
    // SetText may change more than the text, so the old device id and port are put back, but only
    // when the address was IPv4 before and still is. If either type differs, the copy stays as
    // SetText left it.
    if (address.GetType() == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4 && type == ZRN_Address::ZRN_ADDRESS_TYPE_IPV4) {
        address.SetDeviceId(deviceId);
        address.SetPort(port);
    }
    return address;
}

}  // namespace

// The macro evaluates the whole edit inside the lock, so reading the present address and storing
// the changed one form a single step. Computing the new address before the macro would let another
// edit slip in between and be lost.
ZRN_Status ZRN_CameraPropertyEdits::SetIpAddress(const std::wstring& text) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_IP_ADDRESS, record->SetAddress(WithText(record->GetAddress(), text)));
}

ZRN_Status ZRN_CameraPropertyEdits::SetNetMask(const std::wstring& text) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_NET_MASK, record->SetNetmask(WithText(record->GetNetmask(), text)));
}

ZRN_Status ZRN_CameraPropertyEdits::SetGateway(const std::wstring& text) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_GATEWAY, record->SetGateway(WithText(record->GetGateway(), text)));
}

// The value is handed on without a range check, here and in the other record setters. Once a
// record is found the answer is ZRN_STATUS_OK, whatever the record makes of the value.
ZRN_Status ZRN_CameraPropertyEdits::SetSerialProtocol(int32_t protocol) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_SERIAL_PROTOCOL, record->SetSerialProtocol(protocol));
}

ZRN_Status ZRN_CameraPropertyEdits::SetSerialBaudRate(uint32_t rate) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_SERIAL_BAUD_RATE, record->SetSerialBaudRate(rate));
}

ZRN_Status ZRN_CameraPropertyEdits::SetSerialMode(int32_t mode) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_SERIAL_MODE, record->SetSerialMode(mode));
}

ZRN_Status ZRN_CameraPropertyEdits::SetSerialRxTerm(bool on) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_SERIAL_RX_TERM, record->SetSerialRxTerm(on));
}

ZRN_Status ZRN_CameraPropertyEdits::SetSerialTxTerm(bool on) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_SERIAL_TX_TERM, record->SetSerialTxTerm(on));
}

ZRN_Status ZRN_CameraPropertyEdits::SetSerialExpectResponse(bool on) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_SERIAL_EXPECT_RESPONSE, record->SetSerialExpectResponse(on));
}

ZRN_Status ZRN_CameraPropertyEdits::SetMultidropId(uint32_t id) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_MULTIDROP_ID, record->SetMultidropId(id));
}

ZRN_Status ZRN_CameraPropertyEdits::SetEthernetMtu(uint32_t mtu) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_ETHERNET_MTU, record->SetEthernetMtu(mtu));
}

// Passed on as a C string, so the name ends at the first null character, should the text contain
// one.
ZRN_Status ZRN_CameraPropertyEdits::SetDnsHostName(const std::wstring& name) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_DNS_HOST_NAME, record->SetDnsHostName(name.c_str()));
}

ZRN_Status ZRN_CameraPropertyEdits::SetDnsDomain(const std::wstring& domain) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_DNS_DOMAIN, record->SetDnsDomain(domain.c_str()));
}

ZRN_Status ZRN_CameraPropertyEdits::SetDnsSearchDomains(const std::deque<std::wstring>& domains) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_DNS_SEARCH_DOMAINS, record->SetDnsSearchDomains(domains));
}

ZRN_Status ZRN_CameraPropertyEdits::SetDnsFromDhcp(bool on) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_DNS_FROM_DHCP, record->SetDnsFromDhcp(on));
}

ZRN_Status ZRN_CameraPropertyEdits::SetDnsServers(const std::deque<std::wstring>& servers) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_DNS_SERVERS, record->SetDnsServers(servers));
}

ZRN_Status ZRN_CameraPropertyEdits::SetNtpEnabled(bool on) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_NTP_ENABLED, record->SetNtpEnabled(on));
}

ZRN_Status ZRN_CameraPropertyEdits::SetNtpFromDhcp(bool on) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_NTP_FROM_DHCP, record->SetNtpFromDhcp(on));
}

ZRN_Status ZRN_CameraPropertyEdits::SetNtpServers(const std::deque<std::wstring>& servers) {
    ZRN_EDIT_RECORD(ZRN_Camera::ZRN_PROPERTY_NTP_SERVERS, record->SetNtpServers(servers));
}

#undef ZRN_EDIT_RECORD

// Runs the edit on an object of the record under the camera lock and tells the owner with it.
#define ZRN_EDIT_OBJECT(object, propertyId, body)                             \
    do {                                                                      \
        if (!(object)) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);   \
        {                                                                     \
            ZRN_Lock lock(m_camera.GetLock());                                            \
            body;                                                             \
        }                                                                     \
        m_camera.NotifyPropertyChanged(object, propertyId);                            \
        return ZRN_STATUS_OK;                                                 \
    } while (0)

// Written out instead of using the macro because the output and the overlay must change under one
// hold of the lock. Listeners get one event, for the output; the overlay has none of its own.
ZRN_Status ZRN_CameraPropertyEdits::SetVideoDisplayResolution(ZRN_DevicePropertiesVideoOutput* output, int32_t resolution) {
    if (!output) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    {
        ZRN_Lock lock(m_camera.GetLock());
        output->SetResolution(resolution);
        // Casts directly instead of calling GetDevicePropertiesRecord, since a missing record is
        // no error here: the output keeps its new resolution and just the overlay step is skipped.
        ZRN_DeviceProperties* record = dynamic_cast<ZRN_DeviceProperties*>(m_camera.GetDeviceProperties());
        ZRN_DevicePropertiesVideo* video = record ? record->GetVideo() : nullptr;
        if (video && video->GetOverlay() && resolution != -1) video->GetOverlay()->UpdateNativeHeight(resolution);
    }
    m_camera.NotifyPropertyChanged(output, ZRN_Camera::ZRN_PROPERTY_DISPLAY_RESOLUTION);
    return ZRN_STATUS_OK;
}

// The object setters trust the caller's pointer: they test it for null but do not look it up in
// the record. It must belong to this camera, whose lock guards the edit, and must stay valid until
// the notification, which uses it after the lock is released.
ZRN_Status ZRN_CameraPropertyEdits::SetVideoFrameRate(ZRN_DevicePropertiesVideoOutput* output, const ZRN_FrameRate& rate) {
    ZRN_EDIT_OBJECT(output, ZRN_Camera::ZRN_PROPERTY_FRAME_RATE, output->SetFrameRate(rate));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoOverlayMode(ZRN_DevicePropertiesVideoOutput* output, int32_t mode) {
    ZRN_EDIT_OBJECT(output, ZRN_Camera::ZRN_PROPERTY_OVERLAY_MODE, output->SetOverlayMode(mode));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoCodec(ZRN_DevicePropertiesVideoStreaming* stream, int32_t codec) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_VIDEO_CODEC, stream->SetVideoCodec(codec));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoCodecProfile(ZRN_DevicePropertiesVideoStreaming* stream, int32_t profile) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_VIDEO_CODEC_PROFILE, stream->SetVideoCodecProfile(profile));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoBitRate(ZRN_DevicePropertiesVideoStreaming* stream, int32_t rate) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_BIT_RATE, stream->SetBitRate(rate));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoBitRateMode(ZRN_DevicePropertiesVideoStreaming* stream, int32_t mode) {
    if (!stream) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    {
        ZRN_Lock lock(m_camera.GetLock());
        stream->SetBitRateMode(mode);
    }
    // Both events go out after the mode is stored, so a listener that reads the bit rate again
    // sees the value that goes with the new mode. The second is sent without testing whether the
    // rate moved.
    m_camera.NotifyPropertyChanged(stream, ZRN_Camera::ZRN_PROPERTY_BIT_RATE_MODE);
    m_camera.NotifyPropertyChanged(stream, ZRN_Camera::ZRN_PROPERTY_BIT_RATE);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoIdrInterval(ZRN_DevicePropertiesVideoStreaming* stream, int32_t frames) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_IDR_INTERVAL, stream->SetIdrInterval(frames));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoTransmitMode(ZRN_DevicePropertiesVideoStreaming* stream, int32_t mode) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_TRANSMIT_MODE, stream->SetTransmitMode(mode));
}

// Takes a complete address, unlike SetIpAddress, which replaces only the text of the present one.
ZRN_Status ZRN_CameraPropertyEdits::SetVideoDestination(ZRN_DevicePropertiesVideoStreaming* stream, const ZRN_Address& destination) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_DESTINATION, stream->SetDestination(destination));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoContainer(ZRN_DevicePropertiesVideoStreaming* stream, int32_t container) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_CONTAINER, stream->SetContainer(container));
}

ZRN_Status ZRN_CameraPropertyEdits::SetVideoQuality(ZRN_DevicePropertiesVideoStreaming* stream, int32_t quality) {
    ZRN_EDIT_OBJECT(stream, ZRN_Camera::ZRN_PROPERTY_QUALITY, stream->SetQuality(quality));
}

// The flag is stored whatever software the camera runs; SendVideoProperties leaves it and the URL
// out for versions before 2.4.0.
ZRN_Status ZRN_CameraPropertyEdits::SetSnapshotUploadEnabled(ZRN_DevicePropertiesVideo* video, bool on) {
    ZRN_EDIT_OBJECT(video, ZRN_Camera::ZRN_PROPERTY_SNAPSHOT_UPLOAD_ENABLED, video->SetSnapshotUploadEnabled(on));
}

ZRN_Status ZRN_CameraPropertyEdits::SetSnapshotUploadUrl(ZRN_DevicePropertiesVideo* video, const std::wstring& url) {
    ZRN_EDIT_OBJECT(video, ZRN_Camera::ZRN_PROPERTY_SNAPSHOT_UPLOAD_URL, video->SetSnapshotUploadUrl(url));
}

#undef ZRN_EDIT_OBJECT

ZRN_Status ZRN_CameraPropertyEdits::SetVideoOutputType(int32_t type, int32_t index, ZRN_DevicePropertiesVideoOutput** output) {
    // Cleared before anything can fail, so a caller that passes a pointer finds null after each
    // error return.
    if (output) *output = nullptr;
    // Declared outside the locked block because the notification after it needs the group.
    ZRN_DevicePropertiesVideo* video = nullptr;
    {
        ZRN_Lock lock(m_camera.GetLock());
        ZRN_DeviceProperties* record = nullptr;
        const ZRN_Status found = GetDevicePropertiesRecord(record);
        if (found != ZRN_STATUS_OK) return found;
        video = record->GetVideo();
        if (!video) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The device properties have no video group");
            return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        }
        // An index equal to the count is allowed and means append. With two outputs, 0 and 1 name
        // the present ones, 2 adds a third and 3 is refused. The negative test comes first, so the
        // cast to size_t gets no negative number.
        if (index < 0 || static_cast<size_t>(index) > video->GetOutputCount()) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Video output %d is past the %d outputs", index,
                    static_cast<int32_t>(video->GetOutputCount()));
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        // Remembered so that growth of the list can be recognised after the call below.
        const size_t before = video->GetOutputCount();
        ZRN_DevicePropertiesVideoOutput* made = nullptr;
        const ZRN_Status st = video->GetOrCreateOutput(type, static_cast<size_t>(index), &made);
        // The status of the creation is not passed on: each failure is reported as an invalid
        // parameter, as is a success that yields no object.
        if (st != ZRN_STATUS_OK || !made) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Video output %d of type %d cannot be made", index, type);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        // A changed count shows that an output was added, and it takes over the camera's model
        // type. When the count is the same, the model type is not touched here.
        if (video->GetOutputCount() != before) made->SetModelType(m_camera.GetModelType());
        if (output) *output = made;
    }
    // Names the video group, not the single output, and is sent even when the output already had
    // the wanted type.
    m_camera.NotifyPropertyChanged(video, ZRN_Camera::ZRN_PROPERTY_VIDEO_OUTPUTS);
    return ZRN_STATUS_OK;
}

// Uses the same event and object as SetVideoOutputType, so one handler can reread the list for
// both. The event is also sent when there was nothing to delete.
ZRN_Status ZRN_CameraPropertyEdits::ClearVideoOutputs() {
    ZRN_DevicePropertiesVideo* video = nullptr;
    {
        ZRN_Lock lock(m_camera.GetLock());
        ZRN_DeviceProperties* record = nullptr;
        const ZRN_Status found = GetDevicePropertiesRecord(record);
        if (found != ZRN_STATUS_OK) return found;
        video = record->GetVideo();
        if (!video) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The device properties have no video group");
            return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
        }
        video->DeleteAllOutputs();
    }
    m_camera.NotifyPropertyChanged(video, ZRN_Camera::ZRN_PROPERTY_VIDEO_OUTPUTS);
    return ZRN_STATUS_OK;
}

// A display holds its own enabled flag, but an encoder counts as on through the profiles that
// refer to it. One call can therefore change several objects, and the changes are collected as
// pairs of object and property id.
ZRN_Status ZRN_CameraPropertyEdits::SetVideoOutputEnabled(int32_t output, bool on) {
    // The owner hears of each change after the lock is left.
    std::vector<std::pair<void*, int32_t>> events;
    {
        ZRN_Lock lock(m_camera.GetLock());
        ZRN_DeviceProperties* record = nullptr;
        const ZRN_Status found = GetDevicePropertiesRecord(record);
        if (found != ZRN_STATUS_OK) return found;
        ZRN_DevicePropertiesVideo* video = record->GetVideo();
        // Null stands for three cases at once: no video group, a negative number, or no such
        // output. There is no upper bound test here, so this relies on GetOutput answering null
        // past the end.
        ZRN_DevicePropertiesVideoOutput* item =
            video && output >= 0 ? video->GetOutput(static_cast<size_t>(output)) : nullptr;
        if (!item) {
            ZRN_LOG(ZRN_LOG_ERROR, L"Camera - There is no video output %d", output);
            return ZRN_FAIL(ZRN_STATUS_INVALID_PARAMETER);
        }
        // The type test must come before the cast, because static_cast checks nothing and would
        // treat an encoder as a display.
        if (item->GetOutputType() == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY) {
            static_cast<ZRN_DevicePropertiesVideoDisplay*>(item)->SetEnabled(on);
            // The pair stores an untyped pointer, so the property id has to tell the receiver what
            // kind of object it is.
            events.emplace_back(item, ZRN_Camera::ZRN_PROPERTY_ANALOG_OUTPUT_ENABLED);
        } else {
            bool switchedOn = false;
            // Switching on changes the first profile that names this encoder and stops; switching
            // off goes through all of them. If profiles 0 and 2 name it, on changes profile 0 and
            // records one event, while off changes both and records two.
            for (size_t i = 0; i < video->GetProfileCount(); ++i) {
                ZRN_DevicePropertiesVideoProfile* profile = video->GetProfile(i);
                if (!profile || profile->GetEncoder() != item->GetId()) continue;
                profile->SetSource(on ? kVideoSourceId : L"");
                events.emplace_back(profile, ZRN_Camera::ZRN_PROPERTY_PROFILE_SOURCE);
                if (on) {
                    switchedOn = true;
                    break;
                }
            }
            // Reached with nothing switched on when no profile names the encoder, so one is added
            // for it. This event carries the video group, since the list of profiles changed.
            if (on && !switchedOn && video->AddProfileForEncoder(item, true))
                events.emplace_back(video, ZRN_Camera::ZRN_PROPERTY_PROFILE_ADDED);
        }
    }
    // Sent in the order in which the changes were made. Switching off an encoder that no profile
    // names leaves the list empty: no event is sent and the answer is still ZRN_STATUS_OK.
    for (const auto& event : events) m_camera.NotifyPropertyChanged(event.first, event.second);
    return ZRN_STATUS_OK;
}

namespace {

// The time-zones group of the record, made when it is missing; null (logged) when it cannot be.
ZRN_DevicePropertiesTimeZones* TimeZonesOf(ZRN_DeviceProperties& record) {
    // May change the record, so callers hold the camera lock. The group is asked for again
    // afterwards because ResetTimeZones may not have produced one.
    if (!record.GetTimeZones()) record.ResetTimeZones();
    if (!record.GetTimeZones()) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The device properties have no time zones");
        // Called for its effect alone, as this function returns a pointer and not a status.
        ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
    }
    return record.GetTimeZones();
}

}  // namespace

ZRN_Status ZRN_CameraPropertyEdits::SetTimeZone(const ZRN_TimeZone& zone) {
    ZRN_DevicePropertiesTimeZones* zones = nullptr;
    {
        ZRN_Lock lock(m_camera.GetLock());
        ZRN_DeviceProperties* record = nullptr;
        const ZRN_Status found = GetDevicePropertiesRecord(record);
        if (found != ZRN_STATUS_OK) return found;
        // Returns the bare status without ZRN_FAIL, because TimeZonesOf has already logged and
        // raised the failure.
        if (!(zones = TimeZonesOf(*record))) return ZRN_STATUS_UNEXPECTED_NULL_POINTER;
        zones->SetTimeZone(zone);
    }
    // The object reported is the time-zones group, not the whole record.
    m_camera.NotifyPropertyChanged(zones, ZRN_Camera::ZRN_PROPERTY_TIME_ZONE);
    return ZRN_STATUS_OK;
}

// Can be called before a zone was ever set, since the group is created on demand just as in
// SetTimeZone.
ZRN_Status ZRN_CameraPropertyEdits::SetTimeZoneAutoDst(bool on) {
    ZRN_DevicePropertiesTimeZones* zones = nullptr;
    {
        ZRN_Lock lock(m_camera.GetLock());
        ZRN_DeviceProperties* record = nullptr;
        const ZRN_Status found = GetDevicePropertiesRecord(record);
        if (found != ZRN_STATUS_OK) return found;
        if (!(zones = TimeZonesOf(*record))) return ZRN_STATUS_UNEXPECTED_NULL_POINTER;
        zones->SetAutoDst(on);
    }
    m_camera.NotifyPropertyChanged(zones, ZRN_Camera::ZRN_PROPERTY_TIME_ZONE_AUTO_DST);
    return ZRN_STATUS_OK;
}

// Builds one message as a run of pairs, an item id followed by its value, and starts it as a child
// of the camera. ZRN_STATUS_OK means that StartChild accepted the message; no reply from the
// device is examined here.
ZRN_Status ZRN_CameraPropertyEdits::SendVideoProperties() {
    const int32_t model = m_camera.GetModelType();
    if (model != 6 && model != 9 && model != 10 && model != 12) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - Model %d takes no video properties", model);
        return ZRN_FAIL(ZRN_STATUS_INVALID_CALL);
    }
    // Held to the end of the method, so that all items come from the same state of the record and
    // no edit made under this lock falls between two of them.
    ZRN_Lock lock(m_camera.GetLock());
    // A missing record and a missing video group are treated alike, so the direct cast is enough
    // here.
    ZRN_DeviceProperties* record = dynamic_cast<ZRN_DeviceProperties*>(m_camera.GetDeviceProperties());
    ZRN_DevicePropertiesVideo* video = record ? record->GetVideo() : nullptr;
    if (!video) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The device properties have no video group");
        return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    ZRN_Message* message = nullptr;
    ZRN_Status st = CreateMessage(&m_camera, kVideoPropertiesMessage, message);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The video properties message cannot be made");
        return ZRN_FAIL(st);
    }
    // Both helpers share st by reference. After the first failure they add nothing more and st
    // keeps that error, so the long run of calls below needs just one check at the end.
    auto addInt = [&](uint32_t item, int32_t value) {
        if (st == ZRN_STATUS_OK) st = message->AddArgUint(item);
        if (st == ZRN_STATUS_OK) st = message->AddArg(ZRN_Variant(value));
    };
    auto addText = [&](uint32_t item, const std::wstring& text) {
        if (st == ZRN_STATUS_OK) st = message->AddArgUint(item);
        if (st == ZRN_STATUS_OK) st = message->AddArgWString(text);
    };

    const ZRN_Version software = m_camera.GetVersion(ZRN_Camera::ZRN_VERSION_INDEX_MAIN);
    std::wstring versionText;
    software.ToString(versionText);
    // Older software is not refused: these two items are left out, a line is logged and the rest
    // is still sent.
    if (software >= ParsedVersion(L"2.4.0.r 2012/12/20 00:00:00")) {
        addInt(ZRN_ZMGID_SNAPSHOT_UPLOAD_ENABLED, video->GetSnapshotUploadEnabled() ? 1 : 0);
        addText(ZRN_ZMGID_SNAPSHOT_UPLOAD_URL, video->GetSnapshotUploadUrl());
    } else {
        ZRN_LOG(ZRN_LOG_INFO, L"Camera - Cannot apply Snapshot Upload properties to camera with old software version '%S'",
                versionText.c_str());
    }
    const bool hasProfiles = software >= ParsedVersion(L"2.6.0.r 2013/11/04 00:00:00");
    // Outputs beyond the eighth are left out without an error.
    const size_t outputs = std::min<size_t>(video->GetOutputCount(), kMaxSentOutputs);
    for (uint32_t k = 0; k < outputs; ++k) {
        const ZRN_DevicePropertiesVideoOutput* output = video->GetOutput(k);
        // Item ids follow the output's index, not a running count, so a skipped output leaves a
        // gap and the later ones keep their own ids.
        if (!output) continue;
        const ZRN_FrameRate& rate = output->GetFrameRate();
        // Asked of the group and not of the output, because an encoder is switched through the
        // group's profiles, as in SetVideoOutputEnabled.
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_ENABLED_0 + k, video->IsOutputEnabled(static_cast<int32_t>(k)) ? 1 : 0);
        // Numerator in the upper 16 bits, denominator in the lower. A rate of 30/1 gives 30 x
        // 65536 + 1 = 1966081. The sum is unsigned because 60000/1001 gives 3932161001, too large
        // for int32_t; the cast then sends the same bits as a negative number. A denominator above
        // 65535 would spill into the numerator.
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0 + k,
               static_cast<int32_t>(static_cast<uint32_t>(rate.GetNumerator()) * 65536u +
                                    static_cast<uint32_t>(rate.GetDenominator())));
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_RESOLUTION_0 + k, output->GetResolution());
        // A display has only the three items above. Leaving here is also what makes the cast below
        // valid, as it assumes a streaming output.
        if (output->GetOutputType() == ZRN_DevicePropertiesVideoOutput::ZRN_OUTPUT_DISPLAY) continue;
        const auto* stream = static_cast<const ZRN_DevicePropertiesVideoStreaming*>(output);
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_CODEC_0 + k, stream->GetVideoCodec());
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0 + k, stream->GetBitRateMode());
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_BIT_RATE_0 + k, stream->GetBitRate());
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_IDR_PERIOD_0 + k, stream->GetIdrInterval());
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_QUALITY_0 + k, stream->GetQuality());
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_TRANSMIT_MODE_0 + k, stream->GetTransmitMode());
        // The one item per output that travels as text; the others are numbers.
        addText(ZRN_ZMGID_VIDEO_OUTPUT_DESTINATION_0 + k, stream->GetDestination().GetText());
        addInt(ZRN_ZMGID_VIDEO_OUTPUT_CONTAINER_0 + k, stream->GetContainer());
        // Tested for each encoder, so with older software the log gets one line per encoder sent.
        if (hasProfiles) {
            addInt(ZRN_ZMGID_VIDEO_OUTPUT_PROFILE_0 + k, stream->GetVideoCodecProfile());
        } else {
            ZRN_LOG(ZRN_LOG_INFO,
                    L"Camera - Cannot apply Codec Profile property to camera with old software version '%S'",
                    versionText.c_str());
        }
    }
    // Here st holds the first error from any of the add calls. The message has not been given to
    // StartChild yet, so it is released here, and a half-filled set is not sent.
    if (st != ZRN_STATUS_OK) {
        message->Release();
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The video properties do not fit into one message");
        return ZRN_FAIL(st);
    }
    st = m_camera.StartChild(message);
    if (st != ZRN_STATUS_OK) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Camera - The video properties message cannot be started");
        return ZRN_FAIL(st);
    }
    return ZRN_STATUS_OK;
}
