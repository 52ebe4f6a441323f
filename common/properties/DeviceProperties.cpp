/*
 * Holds a device's whole configuration and moves it to and from the XML element "properties".
 * Simple values are members of the record, while video, access control and time zones are owned
 * groups that may be null and that read, write and track changes for themselves. Reading fills a
 * copy and assigns it back on success, so copying has to cover each value that is read. Writing
 * emits the elements in a fixed order, stops at the first failure and clears the record's modified
 * flag at the end. The interface methods at the end pass on to these or hand out parts of the
 * video settings.
 */
#include "properties/DeviceProperties.h"
#include <new>
#include "core/LogSite.h"
#include "properties/DevicePropertiesKeys.h"
#include "xml/TokenProperties.h"
#include "xml/XmlElement.h"

ZRN_SOURCE_FILE();

namespace {
// Rows of the "properties" table.
enum : int32_t {
    // The same numbers select the element on writing and identify it on reading, so they must stay
    // in step with the rows of the token table.
    ID_PROPERTIES = 0,
    ID_NAME = 1,
    ID_UBOOTCOMMAND = 2,
    // Accepted on reading only; Write uses the four separate argument elements instead.
    ID_UBOOTARGS = 3,
    ID_UBOOTARGSCONSOLE = 4,
    ID_UBOOTARGSNOCONSOLE = 5,
    ID_UBOOTARGSDHCPCONSOLE = 6,
    ID_UBOOTARGSDHCPNOCONSOLE = 7,
    ID_COMMUNICATIONS = 8,
    ID_SCOPELIST = 9,
    ID_VIDEO = 10,
    ID_ACCESSCONTROL = 11,
    ID_DNSHOSTNAME = 12,
    ID_DNSDOMAIN = 13,
    ID_DNSSEARCHDOMAINS = 14,
    ID_DNSFROMDHCP = 15,
    ID_DNSSERVERS = 16,
    ID_NTPENABLED = 17,
    ID_NTPFROMDHCP = 18,
    ID_NTPSERVERS = 19,
    ID_TIMEZONES = 20,
};

// Write puts out scopes of this type alone, and scopes read from XML are given this type.
constexpr int32_t kScopeType = 1;
constexpr int32_t kEncoderModel = 10;
constexpr int32_t kPelcoD = 3;

ZRN_IDeviceProperties* MakeRecord() {
    auto* record = new (std::nothrow) ZRN_DeviceProperties();
    if (!record) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory creating device properties");
    return record;
}

// A copy of a group, or null (logged) when memory runs out.
template <class Group>
Group* CloneGroup(const Group& group) {
    // The cast is right only as long as Clone makes an object of Group's own type.
    return static_cast<Group*>(group.Clone());
}

// Makes mine match theirs in one of three ways: emptied when theirs is absent, assigned in place
// when both exist, cloned when only theirs does. Assigning in place keeps pointers to the existing
// group object valid.
template <class Group>
void AssignGroup(std::unique_ptr<Group>& mine, const std::unique_ptr<Group>& theirs) {
    if (!theirs) {
        mine.reset();
    } else if (mine) {
        *mine = *theirs;
    } else {
        mine.reset(CloneGroup(*theirs));
        // The assignment operator has no status to return, so running out of memory is reported
        // here and the group stays null.
        if (!mine) ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
}
}  // namespace

void ZRN_DeviceProperties::InstallFactory() { ZRN_IDeviceProperties::SetFactory(&MakeRecord); }

// Makes the record directly, so it works whether or not InstallFactory has been called. The result
// is null when memory runs out.
ZRN_IDeviceProperties* ZRN_DeviceProperties::CreateForCamera() { return MakeRecord(); }

// A constructor returns no status, so a group that cannot be allocated is left null; this is one
// reason the methods below test the groups before use.
ZRN_DeviceProperties::ZRN_DeviceProperties() {
    m_video.reset(new (std::nothrow) ZRN_DevicePropertiesVideo());
    if (m_video) {
        m_video->SetDefaultIdName(0);
    } else {
        ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    }
    ResetAccessControl();
    ResetTimeZones();
}

ZRN_DeviceProperties::ZRN_DeviceProperties(const ZRN_DeviceProperties& other)
    : ZRN_DevicePropertiesBase(), ZRN_IDeviceProperties() {
    *this = other;
}

ZRN_DeviceProperties::~ZRN_DeviceProperties() = default;

// Copies the plain values one by one. A new member has to be added here too: a forgotten one would
// be missing from clones, and since Read works on a copy and assigns it back, its value from the
// XML would be lost as well.
void ZRN_DeviceProperties::CopyMembers(const ZRN_DeviceProperties& other) {
    // Goes through load and store, the explicit read and write of the flag, instead of a plain
    // assignment.
    m_loaded.store(other.m_loaded.load());
    m_deviceName = other.m_deviceName;
    m_ipConfigMode = other.m_ipConfigMode;
    m_address = other.m_address;
    m_netmask = other.m_netmask;
    m_gateway = other.m_gateway;
    m_ubootCommand = other.m_ubootCommand;
    m_ubootArgsConsole = other.m_ubootArgsConsole;
    m_ubootArgsNoConsole = other.m_ubootArgsNoConsole;
    m_ubootArgsDhcpConsole = other.m_ubootArgsDhcpConsole;
    m_ubootArgsDhcpNoConsole = other.m_ubootArgsDhcpNoConsole;
    m_multidropId = other.m_multidropId;
    m_serialBaudRate = other.m_serialBaudRate;
    m_serialProtocol = other.m_serialProtocol;
    m_serialMode = other.m_serialMode;
    m_serialRxTerm = other.m_serialRxTerm;
    m_serialTxTerm = other.m_serialTxTerm;
    m_serialExpectResponse = other.m_serialExpectResponse;
    m_portZov = other.m_portZov;
    m_portNtcip = other.m_portNtcip;
    m_portPelcoD = other.m_portPelcoD;
    m_portCohu = other.m_portCohu;
    m_portWeb = other.m_portWeb;
    m_portOnvif = other.m_portOnvif;
    m_portWsDiscovery = other.m_portWsDiscovery;
    m_portRtsp = other.m_portRtsp;
    m_portPassThrough = other.m_portPassThrough;
    m_passThroughExpectResponse = other.m_passThroughExpectResponse;
    m_transportZov = other.m_transportZov;
    m_transportNtcip = other.m_transportNtcip;
    m_transportPelcoD = other.m_transportPelcoD;
    m_transportCohu = other.m_transportCohu;
    m_transportRtsp = other.m_transportRtsp;
    m_ethernetMtu = other.m_ethernetMtu;
    m_dnsHostName = other.m_dnsHostName;
    m_dnsDomain = other.m_dnsDomain;
    m_dnsSearchDomains = other.m_dnsSearchDomains;
    m_dnsFromDhcp = other.m_dnsFromDhcp;
    m_dnsServers = other.m_dnsServers;
    m_ntpEnabled = other.m_ntpEnabled;
    m_ntpFromDhcp = other.m_ntpFromDhcp;
    m_ntpServers = other.m_ntpServers;
    m_scopes = other.m_scopes;
}

ZRN_DeviceProperties& ZRN_DeviceProperties::operator=(const ZRN_DeviceProperties& other) {
    if (this == &other) return *this;
    ZRN_DevicePropertiesBase::operator=(other);
    CopyMembers(other);
    AssignGroup(m_video, other.m_video);
    AssignGroup(m_accessControl, other.m_accessControl);
    AssignGroup(m_timeZones, other.m_timeZones);
    return *this;
}

// The caller owns the copy and must handle null.
ZRN_DevicePropertiesBase* ZRN_DeviceProperties::Clone() const {
    auto* copy = new (std::nothrow) ZRN_DeviceProperties(*this);
    if (!copy) ZRN_LOG(ZRN_LOG_ERROR, L"Out of memory copying device properties");
    return copy;
}

std::pair<const wchar_t*, const wchar_t*> ZRN_DeviceProperties::GetKeyAndCaption() const {
    return {ZRN_KEY_PROPERTIES.m_key, ZRN_KEY_PROPERTIES.m_caption};
}

bool ZRN_DeviceProperties::IsModified(bool deep) const {
    // The record's own flag is asked first; the groups are consulted only for a deep query, and a
    // null group counts as unmodified.
    if (ZRN_DevicePropertiesBase::IsModified(false)) return true;
    if (!deep) return false;
    return (m_video && m_video->IsModified(true)) || (m_accessControl && m_accessControl->IsModified(true)) ||
           (m_timeZones && m_timeZones->IsModified(true));
}

bool ZRN_DeviceProperties::IsModified(bool includeGroups) {
    // The cast to const selects the overload above; without it this method would call itself
    // without end.
    return static_cast<const ZRN_DeviceProperties&>(*this).IsModified(includeGroups);
}

// The groups keep their own flags, so a deep IsModified can still answer true after this is set to
// false.
void ZRN_DeviceProperties::SetModified(bool modified) { ZRN_DevicePropertiesBase::SetModified(modified); }

void ZRN_DeviceProperties::SetModelType(int32_t modelType) {
    ZRN_DevicePropertiesBase::SetModelType(modelType);
    // For this model the protocol is fixed: whatever was stored before is replaced by 3. For other
    // models it is left alone.
    if (modelType == kEncoderModel) m_serialProtocol = kPelcoD;
    if (m_video) m_video->SetModelType(modelType);
    if (m_accessControl) m_accessControl->SetModelType(modelType);
    if (m_timeZones) m_timeZones->SetModelType(modelType);
}

// Without a video group the answer is false.
bool ZRN_DeviceProperties::IsOutputEnabled(int32_t output) { return m_video && m_video->IsOutputEnabled(output); }

ZRN_Status ZRN_DeviceProperties::EditAddress(const ZRN_Address& address) {
    m_address = address;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceProperties::EditGateway(const ZRN_Address& gateway) {
    m_gateway = gateway;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceProperties::EditNetmask(const ZRN_Address& netmask) {
    m_netmask = netmask;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceProperties::EditDeviceName(const std::wstring& name) {
    // Stores the name and leaves the modified flag as it is; SetDeviceName below is the variant
    // that sets it.
    m_deviceName = name;
    return ZRN_STATUS_OK;
}

void ZRN_DeviceProperties::SetDeviceName(const wchar_t* name) {
    // A null name is stored as an empty one, since a wstring must not be assigned from a null
    // pointer.
    m_deviceName = name ? name : L"";
    SetModified(true);
}

ZRN_Status ZRN_DeviceProperties::ResetAccessControl() {
    // The old group is destroyed, so pointers to it obtained earlier are no longer valid. If
    // allocation fails the record has no access control group.
    m_accessControl.reset(new (std::nothrow) ZRN_DevicePropertiesAccessControl());
    if (!m_accessControl) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_accessControl->SetDefaultIdName(0);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceProperties::ResetTimeZones() {
    m_timeZones.reset(new (std::nothrow) ZRN_DevicePropertiesTimeZones());
    if (!m_timeZones) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    m_timeZones->SetDefaultIdName(0);
    return ZRN_STATUS_OK;
}

// The short form includes the boot texts.
ZRN_Status ZRN_DeviceProperties::Write(ZRN_XmlWriter& writer) { return Write(writer, true); }

// Each step runs only while status is still OK, so the first failure skips the remaining elements
// and reaches the common exit. One token object is reused for the simple values; the groups and
// the communications part write their own elements.
ZRN_Status ZRN_DeviceProperties::Write(ZRN_XmlWriter& writer, bool withBootTexts) {
    ZRN_TokenProperties token;
    ZRN_Status status = StartElement(token, ID_PROPERTIES, writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.SetValue(ID_NAME, m_deviceName).Write(writer);
    // Texts left out here are not blanked by a later Read into the same record, because Read
    // starts from a copy of the present values.
    if (status == ZRN_STATUS_OK && withBootTexts) {
        const std::pair<int32_t, const std::wstring*> boot[] = {
            {ID_UBOOTCOMMAND, &m_ubootCommand},
            {ID_UBOOTARGSCONSOLE, &m_ubootArgsConsole},
            {ID_UBOOTARGSNOCONSOLE, &m_ubootArgsNoConsole},
            {ID_UBOOTARGSDHCPCONSOLE, &m_ubootArgsDhcpConsole},
            {ID_UBOOTARGSDHCPNOCONSOLE, &m_ubootArgsDhcpNoConsole},
        };
        for (const auto& [id, text] : boot) {
            status = token.SetValue(id, *text).Write(writer);
            // Leaves the loop only; the failed status then makes the steps below skip themselves.
            if (status != ZRN_STATUS_OK) break;
        }
    }
    if (status == ZRN_STATUS_OK && !m_scopes.empty()) {
        TextList urls;
        for (const ZRN_DeviceScope& scope : m_scopes) {
            // Scopes of other types are passed over: with one scope of type 1 and one of type 2,
            // the list holds a single URL.
            if (scope.GetType() == kScopeType) urls.push_back(scope.GetUrl().GetText());
        }
        status = token.SetValueList(ID_SCOPELIST, urls, 0).Write(writer);
    }
    if (status == ZRN_STATUS_OK) status = token.SetValue(ID_DNSHOSTNAME, m_dnsHostName).Write(writer);
    if (status == ZRN_STATUS_OK) status = token.SetValue(ID_DNSDOMAIN, m_dnsDomain).Write(writer);
    // An empty list is written as no element at all. That reads back correctly because
    // ReadElements clears the lists before it starts.
    if (status == ZRN_STATUS_OK && !m_dnsSearchDomains.empty())
        status = token.SetValueList(ID_DNSSEARCHDOMAINS, m_dnsSearchDomains, 0).Write(writer);
    if (status == ZRN_STATUS_OK) status = token.SetValueBool(ID_DNSFROMDHCP, m_dnsFromDhcp).Write(writer);
    if (status == ZRN_STATUS_OK && !m_dnsServers.empty())
        status = token.SetValueList(ID_DNSSERVERS, m_dnsServers, 0).Write(writer);
    if (status == ZRN_STATUS_OK) status = token.SetValueBool(ID_NTPENABLED, m_ntpEnabled).Write(writer);
    if (status == ZRN_STATUS_OK) status = token.SetValueBool(ID_NTPFROMDHCP, m_ntpFromDhcp).Write(writer);
    if (status == ZRN_STATUS_OK && !m_ntpServers.empty())
        status = token.SetValueList(ID_NTPSERVERS, m_ntpServers, 0).Write(writer);
    if (status == ZRN_STATUS_OK) status = WriteCommunications(writer);
    if (status == ZRN_STATUS_OK && m_video) status = m_video->Write(writer);
    if (status == ZRN_STATUS_OK && m_accessControl) status = m_accessControl->Write(writer);
    if (status == ZRN_STATUS_OK && m_timeZones) status = m_timeZones->Write(writer);
    // On failure the function leaves before the flag is cleared, so a modified record still counts
    // as modified.
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    status = token.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    SetModified(false);
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceProperties::Read(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // Read into a copy, so that a damaged element leaves this record whole.
    std::unique_ptr<ZRN_DeviceProperties> fresh(new (std::nothrow) ZRN_DeviceProperties(*this));
    if (!fresh) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    // The copy brings the current values along, so a simple element absent from the XML keeps its
    // old value. Its groups are clones, so a failure halfway through the video element does not
    // alter this record's video settings either.
    ZRN_Status status = fresh->ReadElements(reader, parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    *this = *fresh;
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceProperties::ReadElements(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // Lists and these two groups are emptied first, so absence from the XML means none. Afterwards
    // either group may be null until it is reset or read again. The video group is kept, because
    // it is read in place.
    m_accessControl.reset();
    m_timeZones.reset();
    m_scopes.clear();
    m_ntpServers.clear();
    m_dnsSearchDomains.clear();
    m_dnsServers.clear();
    ZRN_Status status = ReadAttributes(parent);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // An empty element has no end tag; entering the loop would consume elements that belong to
    // whatever follows.
    if (parent && parent->IsEmptyElement()) {
        SetModified(false);
        return ZRN_STATUS_OK;
    }
    ZRN_TokenProperties token;
    for (;;) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const int32_t kind = token.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        const int32_t id = token.GetIdentifier();
        // This end tag is the regular way out. It has to be tested before the next line, which
        // rejects end tags in general.
        if (id == ID_PROPERTIES && kind == ZRN_XmlElement::ZRN_KIND_END) break;
        // The end tags of child elements are consumed along with the child, so any other one seen
        // here means the nesting is broken.
        if (kind == ZRN_XmlElement::ZRN_KIND_END) return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        // Refers to text inside the token, which the next read replaces; the cases therefore copy
        // it.
        const std::wstring& value = token.GetElement().GetValue();
        // Stays true for elements whose end tag is still to be read after the switch.
        // Communications and the groups read through to their own end and set it to false.
        bool simple = true;
        switch (id) {
        case ID_NAME:
            m_deviceName = value;
            break;
        case ID_UBOOTCOMMAND:
            m_ubootCommand = value;
            break;
        // One text serves both non-DHCP variants, and a later specific element overrides its half.
        // "ubootargs" with A followed by "ubootargsconsole" with B leaves B for console and A for
        // no console; in the reverse order both end up as A.
        case ID_UBOOTARGS:
            m_ubootArgsConsole = value;
            m_ubootArgsNoConsole = value;
            break;
        case ID_UBOOTARGSCONSOLE:
            m_ubootArgsConsole = value;
            break;
        case ID_UBOOTARGSNOCONSOLE:
            m_ubootArgsNoConsole = value;
            break;
        case ID_UBOOTARGSDHCPCONSOLE:
            m_ubootArgsDhcpConsole = value;
            break;
        case ID_UBOOTARGSDHCPNOCONSOLE:
            m_ubootArgsDhcpNoConsole = value;
            break;
        case ID_COMMUNICATIONS:
            // An empty communications element has no content or end tag to read, so the
            // communications values stay as they were.
            if (!token.IsEmptyElement()) {
                status = ReadCommunications(reader);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            }
            simple = false;
            break;
        case ID_SCOPELIST: {
            TextList urls;
            status = token.GetValueList(urls, 0);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            // A repeated scope list replaces the earlier one instead of adding to it.
            m_scopes.clear();
            for (const std::wstring& url : urls) m_scopes.emplace_back(kScopeType, url);
            break;
        }
        case ID_VIDEO:
            // The video group is not created here but read into the existing one, so a record
            // whose group could not be allocated fails at this element.
            if (!m_video) return ZRN_FAIL(ZRN_STATUS_UNEXPECTED_NULL_POINTER);
            status = m_video->Read(reader, &token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            simple = false;
            break;
        case ID_ACCESSCONTROL:
            // A fresh group is made for each such element, so nothing from an earlier one carries
            // over.
            m_accessControl.reset(new (std::nothrow) ZRN_DevicePropertiesAccessControl());
            if (!m_accessControl) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            status = m_accessControl->Read(reader, &token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_accessControl->SetDefaultIdName(0);
            simple = false;
            break;
        case ID_TIMEZONES:
            m_timeZones.reset(new (std::nothrow) ZRN_DevicePropertiesTimeZones());
            if (!m_timeZones) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
            status = m_timeZones->Read(reader, &token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            m_timeZones->SetDefaultIdName(0);
            simple = false;
            break;
        case ID_DNSHOSTNAME:
            m_dnsHostName = value;
            break;
        case ID_DNSDOMAIN:
            m_dnsDomain = value;
            break;
        case ID_DNSSEARCHDOMAINS:
        case ID_DNSSERVERS:
        case ID_NTPSERVERS: {
            // The three lists differ only in their destination, so the identifier picks the list
            // to fill. Clearing it first makes a repeated element replace the earlier entries.
            TextList& list = id == ID_DNSSEARCHDOMAINS ? m_dnsSearchDomains
                             : id == ID_DNSSERVERS     ? m_dnsServers
                                                       : m_ntpServers;
            list.clear();
            status = token.GetValueList(list, 0);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            break;
        }
        case ID_DNSFROMDHCP:
            m_dnsFromDhcp = token.GetBool();
            break;
        case ID_NTPENABLED:
            m_ntpEnabled = token.GetBool();
            break;
        case ID_NTPFROMDHCP:
            m_ntpFromDhcp = token.GetBool();
            break;
        default:
            // A second "properties" or an element of another name.
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        if (simple) {
            // For a name element with text this consumes the end tag, so the loop sees the next
            // element; for an empty element there is nothing to consume.
            status = token.ReadEndIfNotEmpty(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
    }
    SetModified(false);
    return ZRN_STATUS_OK;
}

// ----- What the NTCIP device side reads through the camera's interface.
bool ZRN_DeviceProperties::GetFirstEncoderSummary(ZRN_stEncoderSummary& summary) {
    // Reset first, so a caller that gets false finds default values and not those of an earlier
    // call.
    summary = ZRN_stEncoderSummary();
    const ZRN_DevicePropertiesVideoStreaming* encoder = m_video ? m_video->GetEncoder(0) : nullptr;
    if (!encoder) return false;
    summary.resolution = encoder->GetResolution();
    summary.frameRateNumerator = encoder->GetFrameRate().GetNumerator();
    summary.frameRateDenominator = encoder->GetFrameRate().GetDenominator();
    summary.bitRate = encoder->GetBitRate();
    summary.bitRateMode = encoder->GetBitRateMode();
    summary.idrInterval = encoder->GetIdrInterval();
    return true;
}

ZRN_ITextOverlays* ZRN_DeviceProperties::GetTextOverlays() {
    // Points to a member of this record: the caller must not delete it, and it lives no longer
    // than the record.
    return m_textOverlays.GetOverlay() ? &m_textOverlays : nullptr;
}

// ----- The camera's XML through the camera's interface.
ZRN_Status ZRN_DeviceProperties::ReadXmlElement(ZRN_XmlReader& reader, ZRN_Token* parent) {
    // Must come before the overlay step: a successful Read updates the video group, and the native
    // height has to follow the resolution just read.
    const ZRN_Status st = Read(reader, parent);
    if (st != ZRN_STATUS_OK) return st;
    ZRN_DevicePropertiesVideoOverlay* overlay = m_video ? m_video->GetOverlay() : nullptr;
    ZRN_DevicePropertiesVideoOutput* output = m_video ? m_video->GetOutput(0) : nullptr;
    // The height is derived from the first output, whichever outputs are enabled; without an
    // overlay or a first output the step is skipped.
    if (overlay && output) overlay->UpdateNativeHeight(output->GetResolution());
    return ZRN_STATUS_OK;
}

ZRN_Status ZRN_DeviceProperties::WriteXmlElement(ZRN_XmlWriter& writer, bool withBootTexts) {
    return Write(writer, withBootTexts);
}

ZRN_Status ZRN_DeviceProperties::SetBootTexts(const std::wstring& command, const std::wstring (&lines)[4]) {
    EditUbootCommand(true) = command;
    // The array order is fixed: console, no console, DHCP console, DHCP no console. Swapping two
    // entries would store a boot line under the wrong variant without any error.
    EditUbootArgsConsole(true) = lines[0];
    EditUbootArgsNoConsole(true) = lines[1];
    EditUbootArgsDhcpConsole(true) = lines[2];
    EditUbootArgsDhcpNoConsole(true) = lines[3];
    return ZRN_STATUS_OK;
}
