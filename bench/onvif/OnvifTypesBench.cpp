// A configuration document of about 1 MB of ONVIF schema records (a capabilities tree, network
// interfaces and many media profiles holding every configuration kind) read into records and
// written back through the record engine, against libxml2 parsing the same bytes into a tree
// (xmlReadMemory) and dumping it (xmlDocDumpMemory) in the same run.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <string>
#include <vector>
#include "core/BufferRam.h"
#include "onvif/OnvifTypesCommon.h"
#include "onvif/OnvifTypesMedia.h"
#include "onvif/OnvifTypesNetwork.h"
#include "onvif/RecordList.h"
#include "onvif/RecordPtr.h"
#include "onvif/RecordToken.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Text adds the profile template once for each number from 0 to 105; this count is the main means
// of setting the document's size.
constexpr int kProfiles = 106;
// The interfaces are numbered from 0, so their tokens run from eth0 to eth15.
constexpr int kInterfaces = 16;

// "@" stands for the item's number.
const char* const kCapabilities = R"xml(
<tt:Capabilities>
  <tt:Analytics>
    <tt:XAddr>http://192.168.0.20/onvif/analytics_service</tt:XAddr>
    <tt:RuleSupport>true</tt:RuleSupport>
    <tt:AnalyticsModuleSupport>true</tt:AnalyticsModuleSupport>
  </tt:Analytics>
  <tt:Device>
    <tt:XAddr>http://192.168.0.20/onvif/device_service</tt:XAddr>
    <tt:Network>
      <tt:IPFilter>false</tt:IPFilter>
      <tt:ZeroConfiguration>true</tt:ZeroConfiguration>
      <tt:IPVersion6>true</tt:IPVersion6>
      <tt:DynDNS>false</tt:DynDNS>
      <tt:Extension>
        <tt:Dot11Configuration>false</tt:Dot11Configuration>
        <tt:Extension/>
      </tt:Extension>
    </tt:Network>
    <tt:System>
      <tt:DiscoveryResolve>true</tt:DiscoveryResolve>
      <tt:DiscoveryBye>true</tt:DiscoveryBye>
      <tt:RemoteDiscovery>false</tt:RemoteDiscovery>
      <tt:SystemBackup>false</tt:SystemBackup>
      <tt:SystemLogging>true</tt:SystemLogging>
      <tt:FirmwareUpgrade>true</tt:FirmwareUpgrade>
      <tt:SupportedVersions>
        <tt:Major>2</tt:Major>
        <tt:Minor>40</tt:Minor>
      </tt:SupportedVersions>
      <tt:SupportedVersions>
        <tt:Major>2</tt:Major>
        <tt:Minor>20</tt:Minor>
      </tt:SupportedVersions>
      <tt:Extension>
        <tt:HttpFirmwareUpgrade>true</tt:HttpFirmwareUpgrade>
        <tt:HttpSystemBackup>false</tt:HttpSystemBackup>
        <tt:HttpSystemLogging>true</tt:HttpSystemLogging>
        <tt:HttpSupportInformation>true</tt:HttpSupportInformation>
        <tt:Extension/>
      </tt:Extension>
    </tt:System>
    <tt:IO>
      <tt:InputConnectors>1</tt:InputConnectors>
      <tt:RelayOutputs>2</tt:RelayOutputs>
      <tt:Extension>
        <tt:Auxiliary>true</tt:Auxiliary>
        <tt:AuxiliaryCommands>tt:Wiper|On</tt:AuxiliaryCommands>
        <tt:AuxiliaryCommands>tt:Wiper|Off</tt:AuxiliaryCommands>
        <tt:Extension/>
      </tt:Extension>
    </tt:IO>
    <tt:Security>
      <tt:TLS1.1>true</tt:TLS1.1>
      <tt:TLS1.2>true</tt:TLS1.2>
      <tt:OnboardKeyGeneration>false</tt:OnboardKeyGeneration>
      <tt:AccessPolicyConfig>false</tt:AccessPolicyConfig>
      <tt:X.509Token>false</tt:X.509Token>
      <tt:SAMLToken>false</tt:SAMLToken>
      <tt:KerberosToken>false</tt:KerberosToken>
      <tt:RELToken>false</tt:RELToken>
      <tt:Extension>
        <tt:TLS1.0>false</tt:TLS1.0>
        <tt:Extension>
          <tt:Dot1X>true</tt:Dot1X>
          <tt:SupportedEAPMethod>13</tt:SupportedEAPMethod>
          <tt:SupportedEAPMethod>25</tt:SupportedEAPMethod>
          <tt:RemoteUserHandling>false</tt:RemoteUserHandling>
        </tt:Extension>
      </tt:Extension>
    </tt:Security>
    <tt:Extension/>
  </tt:Device>
  <tt:Events>
    <tt:XAddr>http://192.168.0.20/onvif/event_service</tt:XAddr>
    <tt:WSSubscriptionPolicySupport>true</tt:WSSubscriptionPolicySupport>
    <tt:WSPullPointSupport>true</tt:WSPullPointSupport>
    <tt:WSPausableSubscriptionManagerInterfaceSupport>false</tt:WSPausableSubscriptionManagerInterfaceSupport>
  </tt:Events>
  <tt:Imaging>
    <tt:XAddr>http://192.168.0.20/onvif/imaging_service</tt:XAddr>
  </tt:Imaging>
  <tt:Media>
    <tt:XAddr>http://192.168.0.20/onvif/media_service</tt:XAddr>
    <tt:StreamingCapabilities>
      <tt:RTPMulticast>true</tt:RTPMulticast>
      <tt:RTP_TCP>true</tt:RTP_TCP>
      <tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP>
      <tt:Extension/>
    </tt:StreamingCapabilities>
    <tt:Extension>
      <tt:ProfileCapabilities>
        <tt:MaximumNumberOfProfiles>8</tt:MaximumNumberOfProfiles>
      </tt:ProfileCapabilities>
    </tt:Extension>
  </tt:Media>
  <tt:PTZ>
    <tt:XAddr>http://192.168.0.20/onvif/ptz_service</tt:XAddr>
  </tt:PTZ>
  <tt:Extension>
    <tt:DeviceIO>
      <tt:XAddr>http://192.168.0.20/onvif/deviceio_service</tt:XAddr>
      <tt:VideoSources>1</tt:VideoSources>
      <tt:VideoOutputs>0</tt:VideoOutputs>
      <tt:AudioSources>1</tt:AudioSources>
      <tt:AudioOutputs>1</tt:AudioOutputs>
      <tt:RelayOutputs>2</tt:RelayOutputs>
    </tt:DeviceIO>
    <tt:Display>
      <tt:XAddr>http://192.168.0.20/onvif/display_service</tt:XAddr>
      <tt:FixedLayout>false</tt:FixedLayout>
    </tt:Display>
    <tt:Recording>
      <tt:XAddr>http://192.168.0.20/onvif/recording_service</tt:XAddr>
      <tt:ReceiverSource>false</tt:ReceiverSource>
      <tt:MediaProfileSource>true</tt:MediaProfileSource>
      <tt:DynamicRecordings>false</tt:DynamicRecordings>
      <tt:DynamicTracks>false</tt:DynamicTracks>
      <tt:MaxStringLength>64</tt:MaxStringLength>
    </tt:Recording>
    <tt:Search>
      <tt:XAddr>http://192.168.0.20/onvif/search_service</tt:XAddr>
      <tt:MetadataSearch>false</tt:MetadataSearch>
    </tt:Search>
    <tt:Replay>
      <tt:XAddr>http://192.168.0.20/onvif/replay_service</tt:XAddr>
    </tt:Replay>
    <tt:Receiver>
      <tt:XAddr>http://192.168.0.20/onvif/receiver_service</tt:XAddr>
      <tt:RTP_Multicast>false</tt:RTP_Multicast>
      <tt:RTP_TCP>true</tt:RTP_TCP>
      <tt:RTP_RTSP_TCP>true</tt:RTP_RTSP_TCP>
      <tt:SupportedReceivers>4</tt:SupportedReceivers>
      <tt:MaximumRTSPURILength>256</tt:MaximumRTSPURILength>
    </tt:Receiver>
    <tt:AnalyticsDevice>
      <tt:XAddr>http://192.168.0.20/onvif/analyticsdevice_service</tt:XAddr>
      <tt:RuleSupport>true</tt:RuleSupport>
      <tt:Extension/>
    </tt:AnalyticsDevice>
    <tt:Extensions/>
  </tt:Extension>
</tt:Capabilities>
)xml";

// Only the token holds the placeholder, so the copies differ in that attribute alone; the name
// inside stays eth0 in all of them. The two Manual entries under IPv4 give the reader a repeated
// element to collect.
const char* const kInterface = R"xml(
<tt:NetworkInterface token="eth@">
  <tt:Enabled>true</tt:Enabled>
  <tt:Info>
    <tt:Name>eth0</tt:Name>
    <tt:HwAddress>00:1A:2B:3C:4D:5E</tt:HwAddress>
    <tt:MTU>1500</tt:MTU>
  </tt:Info>
  <tt:Link>
    <tt:AdminSettings>
      <tt:AutoNegotiation>true</tt:AutoNegotiation>
      <tt:Speed>100</tt:Speed>
      <tt:Duplex>Full</tt:Duplex>
    </tt:AdminSettings>
    <tt:OperSettings>
      <tt:AutoNegotiation>true</tt:AutoNegotiation>
      <tt:Speed>10</tt:Speed>
      <tt:Duplex>Half</tt:Duplex>
    </tt:OperSettings>
    <tt:InterfaceType>6</tt:InterfaceType>
  </tt:Link>
  <tt:IPv4>
    <tt:Enabled>true</tt:Enabled>
    <tt:Config>
      <tt:Manual>
        <tt:Address>192.168.0.20</tt:Address>
        <tt:PrefixLength>24</tt:PrefixLength>
      </tt:Manual>
      <tt:Manual>
        <tt:Address>10.0.0.20</tt:Address>
        <tt:PrefixLength>8</tt:PrefixLength>
      </tt:Manual>
      <tt:LinkLocal>
        <tt:Address>169.254.12.34</tt:Address>
        <tt:PrefixLength>16</tt:PrefixLength>
      </tt:LinkLocal>
      <tt:FromDHCP>
        <tt:Address>192.168.0.57</tt:Address>
        <tt:PrefixLength>24</tt:PrefixLength>
      </tt:FromDHCP>
      <tt:DHCP>false</tt:DHCP>
    </tt:Config>
  </tt:IPv4>
  <tt:IPv6>
    <tt:Enabled>true</tt:Enabled>
    <tt:Config>
      <tt:AcceptRouterAdvert>true</tt:AcceptRouterAdvert>
      <tt:DHCP>Stateless</tt:DHCP>
      <tt:Manual>
        <tt:Address>2001:db8::20</tt:Address>
        <tt:PrefixLength>64</tt:PrefixLength>
      </tt:Manual>
      <tt:LinkLocal>
        <tt:Address>fe80::21a:2bff:fe3c:4d5e</tt:Address>
        <tt:PrefixLength>64</tt:PrefixLength>
      </tt:LinkLocal>
      <tt:FromDHCP>
        <tt:Address>2001:db8::57</tt:Address>
        <tt:PrefixLength>128</tt:PrefixLength>
      </tt:FromDHCP>
      <tt:FromRA>
        <tt:Address>2001:db8:0:1:21a:2bff:fe3c:4d5e</tt:Address>
        <tt:PrefixLength>64</tt:PrefixLength>
      </tt:FromRA>
      <tt:Extension/>
    </tt:Config>
  </tt:IPv6>
  <tt:Extension>
    <tt:InterfaceType>71</tt:InterfaceType>
    <tt:Dot3/>
    <tt:Dot11>
      <tt:SSID>53697465574C414E</tt:SSID>
      <tt:Mode>Infrastructure</tt:Mode>
      <tt:Alias>site-wlan</tt:Alias>
      <tt:Priority>1</tt:Priority>
      <tt:Security>
        <tt:Mode>PSK</tt:Mode>
        <tt:Algorithm>CCMP</tt:Algorithm>
        <tt:PSK>
          <tt:Key>0F1E2D3C4B5A69788796A5B4C3D2E1F00F1E2D3C4B5A69788796A5B4C3D2E1F0</tt:Key>
          <tt:Passphrase>not the real one</tt:Passphrase>
          <tt:Extension/>
        </tt:PSK>
        <tt:Dot1X>dot1x_0</tt:Dot1X>
        <tt:Extension/>
      </tt:Security>
    </tt:Dot11>
    <tt:Extension/>
  </tt:Extension>
</tt:NetworkInterface>
)xml";

// Only the profile's own token is numbered. The tokens of the configurations inside, such as
// vsc_1, are the same in every copy, which does no harm here, as Read fills records and does not
// look anything up by token.
const char* const kProfile = R"xml(
<tt:Profile token="profile_@" fixed="true">
  <tt:Name>MainStream</tt:Name>
  <tt:VideoSourceConfiguration token="vsc_1">
    <tt:Name>VideoSourceConfig</tt:Name>
    <tt:UseCount>2</tt:UseCount>
    <tt:SourceToken>vs_1</tt:SourceToken>
    <tt:Bounds x="0" y="0" width="1920" height="1080"/>
    <tt:Extension>
      <tt:Rotate>
        <tt:Mode>ON</tt:Mode>
        <tt:Degree>180</tt:Degree>
        <tt:Extension/>
      </tt:Rotate>
      <tt:Extension/>
    </tt:Extension>
  </tt:VideoSourceConfiguration>
  <tt:AudioSourceConfiguration token="asc_1">
    <tt:Name>AudioSourceConfig</tt:Name>
    <tt:UseCount>1</tt:UseCount>
    <tt:SourceToken>as_1</tt:SourceToken>
  </tt:AudioSourceConfiguration>
  <tt:VideoEncoderConfiguration token="vec_1">
    <tt:Name>H264_1080p</tt:Name>
    <tt:UseCount>1</tt:UseCount>
    <tt:Encoding>H264</tt:Encoding>
    <tt:Resolution>
      <tt:Width>1920</tt:Width>
      <tt:Height>1080</tt:Height>
    </tt:Resolution>
    <tt:Quality>4.500000</tt:Quality>
    <tt:RateControl>
      <tt:FrameRateLimit>25</tt:FrameRateLimit>
      <tt:EncodingInterval>1</tt:EncodingInterval>
      <tt:BitrateLimit>4096</tt:BitrateLimit>
    </tt:RateControl>
    <tt:MPEG4>
      <tt:GovLength>30</tt:GovLength>
      <tt:Mpeg4Profile>SP</tt:Mpeg4Profile>
    </tt:MPEG4>
    <tt:H264>
      <tt:GovLength>50</tt:GovLength>
      <tt:H264Profile>Main</tt:H264Profile>
    </tt:H264>
    <tt:Multicast>
      <tt:Address>
        <tt:Type>IPv4</tt:Type>
        <tt:IPv4Address>239.1.2.3</tt:IPv4Address>
      </tt:Address>
      <tt:Port>5004</tt:Port>
      <tt:TTL>5</tt:TTL>
      <tt:AutoStart>false</tt:AutoStart>
    </tt:Multicast>
    <tt:SessionTimeout>PT1M</tt:SessionTimeout>
  </tt:VideoEncoderConfiguration>
  <tt:AudioEncoderConfiguration token="aec_1">
    <tt:Name>G711</tt:Name>
    <tt:UseCount>1</tt:UseCount>
    <tt:Encoding>G711</tt:Encoding>
    <tt:Bitrate>64</tt:Bitrate>
    <tt:SampleRate>8</tt:SampleRate>
    <tt:Multicast>
      <tt:Address>
        <tt:Type>IPv6</tt:Type>
        <tt:IPv6Address>ff15::1</tt:IPv6Address>
      </tt:Address>
      <tt:Port>5006</tt:Port>
      <tt:TTL>1</tt:TTL>
      <tt:AutoStart>true</tt:AutoStart>
    </tt:Multicast>
    <tt:SessionTimeout>PT30S</tt:SessionTimeout>
  </tt:AudioEncoderConfiguration>
  <tt:VideoAnalyticsConfiguration token="vac_1">
    <tt:Name>Analytics</tt:Name>
    <tt:UseCount>1</tt:UseCount>
    <tt:AnalyticsEngineConfiguration>
      <tt:AnalyticsModule Name="MotionDetector" Type="tt:CellMotionEngine">
        <tt:Parameters>
          <tt:SimpleItem Name="Sensitivity" Value="60"/>
          <tt:SimpleItem Name="Columns" Value="22"/>
          <tt:ElementItem Name="Layout"/>
          <tt:Extension/>
        </tt:Parameters>
      </tt:AnalyticsModule>
      <tt:Extension/>
    </tt:AnalyticsEngineConfiguration>
    <tt:RuleEngineConfiguration>
      <tt:Rule Name="MotionRule" Type="tt:CellMotionDetector">
        <tt:Parameters>
          <tt:SimpleItem Name="MinCount" Value="5"/>
        </tt:Parameters>
      </tt:Rule>
      <tt:Extension/>
    </tt:RuleEngineConfiguration>
  </tt:VideoAnalyticsConfiguration>
  <tt:PTZConfiguration token="ptz_config_1">
    <tt:Name>PTZ</tt:Name>
    <tt:UseCount>1</tt:UseCount>
    <tt:NodeToken>ptz_node_1</tt:NodeToken>
    <tt:DefaultAbsolutePantTiltPositionSpace>http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace</tt:DefaultAbsolutePantTiltPositionSpace>
    <tt:DefaultAbsoluteZoomPositionSpace>http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace</tt:DefaultAbsoluteZoomPositionSpace>
    <tt:DefaultRelativePanTiltTranslationSpace>http://www.onvif.org/ver10/tptz/PanTiltSpaces/TranslationGenericSpace</tt:DefaultRelativePanTiltTranslationSpace>
    <tt:DefaultRelativeZoomTranslationSpace>http://www.onvif.org/ver10/tptz/ZoomSpaces/TranslationGenericSpace</tt:DefaultRelativeZoomTranslationSpace>
    <tt:DefaultContinuousPanTiltVelocitySpace>http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace</tt:DefaultContinuousPanTiltVelocitySpace>
    <tt:DefaultContinuousZoomVelocitySpace>http://www.onvif.org/ver10/tptz/ZoomSpaces/VelocityGenericSpace</tt:DefaultContinuousZoomVelocitySpace>
    <tt:DefaultPTZSpeed>
      <tt:PanTilt x="0.500000" y="0.500000" space="http://www.onvif.org/ver10/tptz/PanTiltSpaces/GenericSpeedSpace"/>
      <tt:Zoom x="1.000000" space="http://www.onvif.org/ver10/tptz/ZoomSpaces/ZoomGenericSpeedSpace"/>
    </tt:DefaultPTZSpeed>
    <tt:DefaultPTZTimeout>PT5S</tt:DefaultPTZTimeout>
    <tt:PanTiltLimits>
      <tt:Range>
        <tt:URI>http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace</tt:URI>
        <tt:XRange>
          <tt:Min>-1.000000</tt:Min>
          <tt:Max>1.000000</tt:Max>
        </tt:XRange>
        <tt:YRange>
          <tt:Min>-0.500000</tt:Min>
          <tt:Max>1.000000</tt:Max>
        </tt:YRange>
      </tt:Range>
    </tt:PanTiltLimits>
    <tt:ZoomLimits>
      <tt:Range>
        <tt:URI>http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace</tt:URI>
        <tt:XRange>
          <tt:Min>0.000000</tt:Min>
          <tt:Max>1.000000</tt:Max>
        </tt:XRange>
      </tt:Range>
    </tt:ZoomLimits>
    <tt:Extension>
      <tt:PTControlDirection>
        <tt:EFlip>
          <tt:Mode>OFF</tt:Mode>
        </tt:EFlip>
        <tt:Reverse>
          <tt:Mode>AUTO</tt:Mode>
        </tt:Reverse>
        <tt:Extension/>
      </tt:PTControlDirection>
      <tt:Extension/>
    </tt:Extension>
  </tt:PTZConfiguration>
  <tt:MetadataConfiguration token="metadata_1">
    <tt:Name>Metadata</tt:Name>
    <tt:UseCount>1</tt:UseCount>
    <tt:PTZStatus>
      <tt:Status>true</tt:Status>
      <tt:Position>true</tt:Position>
    </tt:PTZStatus>
    <tt:Events>
      <tt:Filter/>
      <tt:SubscriptionPolicy/>
    </tt:Events>
    <tt:Analytics>true</tt:Analytics>
    <tt:Multicast>
      <tt:Address>
        <tt:Type>IPv4</tt:Type>
        <tt:IPv4Address>239.1.2.4</tt:IPv4Address>
      </tt:Address>
      <tt:Port>5008</tt:Port>
      <tt:TTL>5</tt:TTL>
      <tt:AutoStart>false</tt:AutoStart>
    </tt:Multicast>
    <tt:SessionTimeout>PT1M</tt:SessionTimeout>
    <tt:AnalyticsEngineConfiguration>
      <tt:AnalyticsModule Name="Tamper" Type="tt:TamperEngine">
        <tt:Parameters/>
      </tt:AnalyticsModule>
    </tt:AnalyticsEngineConfiguration>
    <tt:Extension/>
  </tt:MetadataConfiguration>
  <tt:Extension>
    <tt:AudioOutputConfiguration token="aoc_1">
      <tt:Name>AudioOutput</tt:Name>
      <tt:UseCount>1</tt:UseCount>
      <tt:OutputToken>ao_1</tt:OutputToken>
      <tt:SendPrimacy>www.onvif.org/ver20/HalfDuplex/Auto</tt:SendPrimacy>
      <tt:OutputLevel>8</tt:OutputLevel>
    </tt:AudioOutputConfiguration>
    <tt:AudioDecoderConfiguration token="adc_1">
      <tt:Name>AudioDecoder</tt:Name>
      <tt:UseCount>1</tt:UseCount>
    </tt:AudioDecoderConfiguration>
    <tt:Extension/>
  </tt:Extension>
</tt:Profile>
)xml";

// Serves the root and its children alike, in both directions: Read switches on these numbers and
// Write passes them to SetIdentifier to choose the element. A new kind of child needs a row here,
// a case in Read and a loop or call in Write.
const TokenTableEntry kTable[] = {
    {L"Configuration", 0, &ZRN_NAMESPACE_ONVIF_SCHEMA},
    {L"Capabilities", 1, &ZRN_NAMESPACE_ONVIF_SCHEMA},
    {L"NetworkInterface", 2, &ZRN_NAMESPACE_ONVIF_SCHEMA},
    {L"Profile", 3, &ZRN_NAMESPACE_ONVIF_SCHEMA},
    {nullptr, -1, nullptr},
};

// What the document holds, as records.
struct Configuration {
    // Empty until Read meets a Capabilities element. Write follows it without a test, so a
    // configuration must have been read from a document with that element before it is written.
    ZRN_RecordPtr<ZRN_OnvifCapabilities> capabilities;
    // Filled in the order in which the elements arrive. Write puts all interfaces before all
    // profiles, so a document that mixes the two kinds comes out grouped.
    ZRN_RecordList<ZRN_OnvifNetworkInterface> interfaces;
    // Each successful read of the benchmark document adds 106 entries here.
    ZRN_RecordList<ZRN_OnvifProfile> profiles;
};

// Copies the template and puts the number in place of every "@": "eth@" with 12 becomes "eth12". A
// template without the sign comes back unchanged. The text must not be null and must end with a
// zero, which stops the loop.
std::string Numbered(const char* text, int number) {
    // Converted once before the loop, as the same digits serve every placeholder in the template.
    const std::string digits = std::to_string(number);
    std::string out;
    for (const char* p = text; *p; ++p) {
        if (*p == '@') {
            out += digits;
        } else {
            out += *p;
        }
    }
    return out;
}

// Puts together the source text: the root element, one capabilities tree, 16 interfaces and 106
// profiles. The root declares the tt prefix that the templates use without declaring it, so they
// are not valid documents by themselves.
std::string Text() {
    std::string text = "<tt:Configuration xmlns:tt=\"http://www.onvif.org/ver10/schema\">";
    // Added as it stands, without Numbered, since the capabilities occur once and hold no
    // placeholder.
    text += kCapabilities;
    for (int i = 0; i < kInterfaces; ++i) text += Numbered(kInterface, i);
    for (int i = 0; i < kProfiles; ++i) text += Numbered(kProfile, i);
    return text + "</tt:Configuration>";
}

// Reads the root element, then takes one child after the other and lets a record of the matching
// kind read itself from the child's token. Ends with ZRN_STATUS_OK only when the end of the root
// is reached; any other status ends the loop and is returned. Records are added to what the
// configuration already holds, so callers pass a new one.
ZRN_Status Read(ZRN_BufferRam& bytes, Configuration& configuration) {
    // The benchmarks read the same buffer again and again, and each read leaves its position
    // further on, so it has to go back to the start.
    bytes.RewindRead();
    ZRN_XmlReader reader;
    ZRN_Status status = reader.Begin(&bytes, ZRN_XmlReader::ZRN_FORMAT_XML);
    ZRN_RecordToken root(kTable);
    if (status == ZRN_STATUS_OK) status = root.Read(reader);
    // The table also knows the names of the children, so a document that starts with a Profile,
    // for instance, is recognized by the token and has to be turned away here.
    if (status == ZRN_STATUS_OK && root.GetIdentifier() != 0) status = ZRN_STATUS_FILE_INVALID_FORMAT;
    // A second token, because the root's must stay as it was read: the loop compares each child
    // against it to find the closing tag.
    ZRN_RecordToken child(kTable);
    while (status == ZRN_STATUS_OK) {
        status = child.Read(reader);
        // Both ways out share this line, and status tells them apart: it is still ZRN_STATUS_OK at
        // the end of the root and holds the error otherwise.
        if (status != ZRN_STATUS_OK || child.IsEndOf(root)) break;
        // Set back to null for each child, so that the check after the switch sees only what this
        // pass has created.
        ZRN_Record* record = nullptr;
        switch (child.GetIdentifier()) {
            case 1:
                // If creation fails, its status is kept, and the check after the switch then skips
                // the read.
                status = CreateObject(configuration.capabilities);
                record = configuration.capabilities.get();
                break;
            case 2:
                // The record joins the list before it is read, so a read that fails halfway leaves
                // a partly filled entry behind. The callers give up on the configuration in that
                // case.
                record = configuration.interfaces.Add();
                break;
            case 3:
                record = configuration.profiles.Add();
                break;
            default:
                // Anything but the three known children makes the whole read fail, including a
                // Configuration nested in the root, whose number 0 has no case. Nothing is skipped
                // silently, so a timed read has covered all top-level elements.
                return ZRN_STATUS_FILE_INVALID_FORMAT;
        }
        // A null record with a good status means that Add had nothing to give, which is reported
        // as a failed allocation. The record gets the child token because the start of its element
        // has already been taken from the reader.
        if (status == ZRN_STATUS_OK) status = record ? record->Read(reader, child) : ZRN_STATUS_MALLOC_FAILED;
    }
    return status;
}

// Writes the root, the capabilities, the interfaces and the profiles in that order. Each step
// depends on the status so far, so after a failure nothing more is written and the first error is
// returned.
ZRN_Status Write(Configuration& configuration, ZRN_BufferRam& bytes) {
    ZRN_XmlWriter writer;
    // The option is set before Begin, so that it is in place when the first element is written.
    writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS);
    ZRN_Status status = writer.Begin(&bytes, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER);
    ZRN_RecordToken root(kTable);
    // Both tokens are given the writer and a number before they are used for output; in Read they
    // get their number from the input instead.
    root.SetWriter(&writer);
    root.SetIdentifier(0);
    if (status == ZRN_STATUS_OK) status = root.WriteStart(writer);
    // One token serves all children: SetIdentifier switches it to the next element name and yields
    // the token that the record's Write expects.
    ZRN_RecordToken child(kTable);
    child.SetWriter(&writer);
    if (status == ZRN_STATUS_OK) status = configuration.capabilities->Write(writer, child.SetIdentifier(1));
    // After a failure the loop still runs to its end, but the test inside keeps it from writing
    // and from replacing the status.
    for (ZRN_OnvifNetworkInterface* item : configuration.interfaces) {
        if (status == ZRN_STATUS_OK) status = item->Write(writer, child.SetIdentifier(2));
    }
    for (ZRN_OnvifProfile* item : configuration.profiles) {
        if (status == ZRN_STATUS_OK) status = item->Write(writer, child.SetIdentifier(3));
    }
    // Closes the element opened by WriteStart, so it has to come after the last profile and before
    // the writer is ended.
    if (status == ZRN_STATUS_OK) status = root.WriteEnd(writer);
    if (status == ZRN_STATUS_OK) status = writer.End();
    return status;
}

// The document as the writer puts it: the text above read once and written.
ZRN_BufferRam& Document() {
    // The lambda runs on the first call only, and all benchmarks then share its result. The buffer
    // is never deleted, so the data pointer used by the libxml2 benchmark stays usable to the end
    // of the run.
    static ZRN_BufferRam* bytes = [] {
        const std::string text = Text();
        ZRN_BufferRam source;
        uint32_t length = static_cast<uint32_t>(text.size());
        source.Write(text.data(), length);
        // Needed only as a stage between source text and final bytes; it is gone when the lambda
        // returns, and each benchmark reads its own records from the buffer.
        Configuration configuration;
        auto* buffer = new ZRN_BufferRam();
        // The write is tried only after a successful read, so Write does not meet a configuration
        // that was cut short by an error.
        if (Read(source, configuration) != ZRN_STATUS_OK || Write(configuration, *buffer) != ZRN_STATUS_OK) {
            // Discards any part that was already written. An empty buffer is the sign of failure
            // for the benchmarks that test DocumentSize for 0.
            buffer->Resize(0);
        }
        return buffer;
    }();
    return *bytes;
}

// Goes back to the start before asking for the size, so the result does not depend on how much an
// earlier read has consumed. The first call also builds the document, which keeps that work out of
// the timed loops.
uint32_t DocumentSize() {
    uint32_t size = 0;
    Document().RewindRead();
    Document().GetReadableSize(size);
    return size;
}

// Times reading alone. Each pass also pays for creating and destroying all the records, since the
// configuration lives inside the loop.
void BM_ReadConfigurationRecords(benchmark::State& state) {
    const uint32_t size = DocumentSize();
    if (size == 0) state.SkipWithError("the document does not read");
    for (auto _ : state) {
        // Has to be new on each pass, because Read appends to the lists: with one kept across
        // passes, the second would end with 212 profiles and memory would grow steadily.
        Configuration configuration;
        if (Read(Document(), configuration) != ZRN_STATUS_OK) state.SkipWithError("read failed");
        // Using a value that depends on the finished read keeps the compiler from treating the
        // records as unused.
        benchmark::DoNotOptimize(configuration.profiles.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// Times writing alone: the records are read once before the loop and written again on each pass,
// which works because Write only walks through the lists and adds nothing to them.
void BM_WriteConfigurationRecords(benchmark::State& state) {
    const uint32_t size = DocumentSize();
    Configuration configuration;
    // The size is tested first, so an empty document is not even tried; either failure gives the
    // same message.
    if (size == 0 || Read(Document(), configuration) != ZRN_STATUS_OK) state.SkipWithError("read failed");
    for (auto _ : state) {
        ZRN_BufferRam out;
        // Asks for the size of the document plus 4096 bytes. The document came from the same
        // Write, so the output should be about as long as size, and the rest is a margin.
        out.Resize(size + 4096);
        if (Write(configuration, out) != ZRN_STATUS_OK) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.GetData());
    }
    // The document's size stands for the bytes written, which are not counted separately.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// The comparison: the engine reads the document into records and writes it back.
void BM_ReadAndWriteConfigurationRecords(benchmark::State& state) {
    // Taken before the loop, since it is needed for the output buffer on every pass as well as for
    // the rate at the end.
    const uint32_t size = DocumentSize();
    if (size == 0) state.SkipWithError("the document does not read");
    for (auto _ : state) {
        // Records and output belong to one pass, so the time covers the whole way from bytes to
        // records and back to bytes, together with freeing both.
        Configuration configuration;
        if (Read(Document(), configuration) != ZRN_STATUS_OK) state.SkipWithError("read failed");
        ZRN_BufferRam out;
        out.Resize(size + 4096);
        if (Write(configuration, out) != ZRN_STATUS_OK) state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.GetData());
    }
    // The libxml2 benchmark reports the same counter, so it shows at a glance that both rows
    // worked on input of the same size.
    state.counters["bytes"] = size;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// libxml2 parses the same bytes into its tree and dumps it.
void BM_ReadAndDumpConfigurationLibxml2(benchmark::State& state) {
    // Called before the data pointer is fetched, so the document is already built and the pointer
    // and the size belong to the same finished buffer.
    const uint32_t size = DocumentSize();
    const char* data = reinterpret_cast<const char*>(Document().GetData());
    for (auto _ : state) {
        // Parses straight from the shared buffer, whose length is passed along, so no closing zero
        // is needed. The 0 at the end means no parser options, so white space between elements is
        // kept as text nodes. The size must fit into an int, which about 1 MB does easily.
        xmlDocPtr document = xmlReadMemory(data, static_cast<int>(size), nullptr, nullptr, 0);
        // Also the way out when the document could not be built: libxml2 returns no tree for empty
        // input. The break leaves before the null pointer is used.
        if (!document) {
            state.SkipWithError("libxml2 could not read the document");
            break;
        }
        // Starts as null, so that freeing it below is harmless if the dump gives no text.
        xmlChar* text = nullptr;
        int length = 0;
        // Stores a newly allocated text and its length through the two pointers. The text does not
        // belong to the tree, so it is freed on its own with libxml2's function, and the tree
        // after it.
        xmlDocDumpMemory(document, &text, &length);
        benchmark::DoNotOptimize(text);
        xmlFree(text);
        xmlFreeDoc(document);
    }
    state.counters["bytes"] = size;
    // Counts the same bytes per pass as the record benchmarks do, so the rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

}  // namespace

// A pass covers about 1 MB, so the times of these four benchmarks are shown in milliseconds and
// not in the library's default of nanoseconds.
BENCHMARK(BM_ReadConfigurationRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteConfigurationRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndWriteConfigurationRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndDumpConfigurationLibxml2)->Unit(benchmark::kMillisecond);
