#!/usr/bin/env python3
"""SOAP 1.2 envelopes of the ONVIF device service, one request and one response per operation
beyond the four that the controller sends, written from the service definitions (device WSDL
ver10, schema ver10) with the standard library alone; and the check of what was read and written
back.

  device_documents.py names                  prints the element names, one a line
  device_documents.py write <folder>         writes <element>.xml for every element into <folder>
  device_documents.py compare <given> <back> exit 0 when every <back>/<element>.xml holds the
                                             same elements, in the same namespaces and order, with
                                             the same texts and attributes as the envelope of that
                                             element, less what the receiving side drops: foreign
                                             children of the classes that pass them over, and the
                                             content of the elements whose content is open

The content is representative: several list items, optional rows present in some messages and
absent in others, and foreign children where the definitions leave the content open.
"""
import os
import sys
import xml.etree.ElementTree as ET

from document_compare import compare, expected


SOAP = 'http://www.w3.org/2003/05/soap-envelope'
TDS = 'http://www.onvif.org/ver10/device/wsdl'
TT = 'http://www.onvif.org/ver10/schema'
XMIME = 'http://www.w3.org/2005/05/xmlmime'
XOP = 'http://www.w3.org/2004/08/xop/include'
VENDOR = 'urn:example:vendor'

# Elements the receiver drops: (element, whole) - the element itself when whole, else its content.
DROPPED = []


def sub(parent, ns, name, text=None, attributes=None):
    element = ET.SubElement(parent, '{%s}%s' % (ns, name), attributes or {})
    if text is not None:
        element.text = text
    return element


def foreign(parent, whole=True):
    """A child of a later version or of a vendor, with content of its own."""
    element = sub(parent, VENDOR, 'Tuning', attributes={'level': '3'})
    sub(sub(element, VENDOR, 'Curve'), VENDOR, 'Point', '0.5')
    DROPPED.append((element, True))
    return element


def texts(parent, ns, name, values):
    for value in values:
        sub(parent, ns, name, value)


def network_host(parent, ns, name, kind, value):
    host = sub(parent, ns, name)
    sub(host, TT, 'Type', kind)
    sub(host, TT, {'IPv4': 'IPv4Address', 'IPv6': 'IPv6Address', 'DNS': 'DNSname'}[kind], value)
    return host


def ip_address(parent, ns, name, kind, value):
    address = sub(parent, ns, name)
    sub(address, TT, 'Type', kind)
    sub(address, TT, kind + 'Address', value)


def prefixed(parent, name, address, length):
    element = sub(parent, TT, name)
    sub(element, TT, 'Address', address)
    sub(element, TT, 'PrefixLength', str(length))


def binary(parent, name, data, content_type=None):
    element = sub(parent, TDS, name, attributes={'{%s}contentType' % XMIME: content_type} if content_type else None)
    sub(element, TT, 'Data', data)


def attachment(parent, ns, name, href):
    element = sub(parent, ns, name, attributes={'{%s}contentType' % XMIME: 'application/octet-stream'})
    sub(element, XOP, 'Include', attributes={'href': href})


def certificate(parent, name, identifier, data):
    element = sub(parent, TDS, name)
    sub(element, TT, 'CertificateID', identifier)
    cert = sub(element, TT, 'Certificate')
    sub(cert, TT, 'Data', data)


def date_time(parent, ns, name, date, time):
    element = sub(parent, ns, name)
    d = sub(element, TT, 'Date')
    for field, value in zip(('Year', 'Month', 'Day'), date):
        sub(d, TT, field, str(value))
    t = sub(element, TT, 'Time')
    for field, value in zip(('Hour', 'Minute', 'Second'), time):
        sub(t, TT, field, str(value))


def ip_filter(parent):
    element = sub(parent, TDS, 'IPAddressFilter')
    sub(element, TT, 'Type', 'Allow')
    prefixed(element, 'IPv4Address', '192.168.1.0', 24)
    prefixed(element, 'IPv4Address', '10.0.0.0', 8)
    prefixed(element, 'IPv6Address', 'fd00::', 64)


def dot1x(parent, name, token, with_method):
    element = sub(parent, TDS, name)
    sub(element, TT, 'Dot1XConfigurationToken', token)
    sub(element, TT, 'Identity', 'camera-' + token)
    if with_method:
        sub(element, TT, 'AnonymousID', 'anonymous')
    sub(element, TT, 'EAPMethod', '13' if with_method else '25')
    texts(element, TT, 'CACertificateID', ['ca-root', 'ca-site'] if with_method else ['ca-root'])
    if with_method:
        method = sub(element, TT, 'EAPMethodConfiguration')
        sub(sub(method, TT, 'TLSConfiguration'), TT, 'CertificateID', 'client-1')
        sub(method, TT, 'Password', 'eap-secret')


def user(parent, name, level, password=None):
    element = sub(parent, TDS, 'User')
    sub(element, TT, 'Username', name)
    if password is not None:
        sub(element, TT, 'Password', password)
    sub(element, TT, 'UserLevel', level)


def relay_settings(parent, ns, name, mode, delay, idle):
    element = sub(parent, ns, name)
    sub(element, TT, 'Mode', mode)
    sub(element, TT, 'DelayTime', delay)
    sub(element, TT, 'IdleState', idle)


# ---- The documents, one function per operation: (request content, response content) ----

def op_GetServices(req, res):
    sub(req, TDS, 'IncludeCapability', 'true')
    device = sub(res, TDS, 'Service')
    sub(device, TDS, 'Namespace', TDS)
    sub(device, TDS, 'XAddr', 'http://127.0.0.1:8080/onvif/device_service')
    caps = sub(device, TDS, 'Capabilities')
    inner = sub(caps, TDS, 'Capabilities')
    sub(inner, TDS, 'Network', attributes={'IPFilter': 'true', 'NTP': '1'})
    DROPPED.append((caps, False))
    foreign(device)
    version = sub(device, TDS, 'Version')
    sub(version, TT, 'Major', '2')
    sub(version, TT, 'Minor', '60')
    media = sub(res, TDS, 'Service')
    sub(media, TDS, 'Namespace', 'http://www.onvif.org/ver10/media/wsdl')
    sub(media, TDS, 'XAddr', '')
    version = sub(media, TDS, 'Version')
    sub(version, TT, 'Major', '2')
    sub(version, TT, 'Minor', '6')


def op_GetServiceCapabilities(req, res):
    caps = sub(res, TDS, 'Capabilities')
    sub(caps, TDS, 'Network', attributes={
        'IPFilter': 'true', 'ZeroConfiguration': 'true', 'IPVersion6': 'true', 'DynDNS': 'true',
        'Dot11Configuration': 'true', 'Dot1XConfigurations': '2', 'HostnameFromDHCP': 'true', 'NTP': '3',
        'DHCPv6': 'true'})
    sub(caps, TDS, 'Security', attributes={
        'TLS1.0': 'true', 'TLS1.1': 'true', 'TLS1.2': 'true', 'OnboardKeyGeneration': 'true',
        'AccessPolicyConfig': 'true', 'X.509Token': 'true', 'UsernameToken': 'true', 'HttpDigest': 'true',
        'SupportedEAPMethods': '13 25'})
    sub(caps, TDS, 'System', attributes={
        'DiscoveryResolve': 'true', 'DiscoveryBye': 'true', 'SystemLogging': 'true',
        'HttpFirmwareUpgrade': 'true', 'HttpSupportInformation': 'true'})
    sub(caps, TDS, 'Misc', attributes={'AuxiliaryCommands': 'tt:Wiper|On tt:Wiper|Off tt:WasherFluid|On'})


def op_SetSystemDateAndTime(req, res):
    sub(req, TDS, 'DateTimeType', 'Manual')
    sub(req, TDS, 'DaylightSavings', 'true')
    sub(sub(req, TDS, 'TimeZone'), TT, 'TZ', 'CET-1CEST,M3.5.0,M10.5.0/3')
    date_time(req, TDS, 'UTCDateTime', (2026, 12, 13), (17, 45, 9))


def op_SetSystemFactoryDefault(req, res):
    sub(req, TDS, 'FactoryDefault', 'Soft')


def op_UpgradeSystemFirmware(req, res):
    attachment(req, TDS, 'Firmware', 'cid:firmware@127.0.0.1')
    sub(res, TDS, 'Message', 'Upgrade done, rebooting in 30 s')


def op_SystemReboot(req, res):
    sub(res, TDS, 'Message', 'Rebooting')


def backup_files(parent):
    first = sub(parent, TDS, 'BackupFiles')
    sub(first, TT, 'Name', 'config.bin')
    attachment(first, TT, 'Data', 'cid:config@127.0.0.1')
    second = sub(parent, TDS, 'BackupFiles')
    sub(second, TT, 'Name', 'users.bin')
    attachment(second, TT, 'Data', 'cid:users@127.0.0.1')


def op_RestoreSystem(req, res):
    backup_files(req)


def op_GetSystemBackup(req, res):
    backup_files(res)


def op_GetSystemLog(req, res):
    sub(req, TDS, 'LogType', 'Access')
    log = sub(res, TDS, 'SystemLog')
    sub(log, TT, 'String', 'Dec 13 17:45:09 login admin from 127.0.0.1')


def op_GetSystemSupportInformation(req, res):
    info = sub(res, TDS, 'SupportInformation')
    attachment(info, TT, 'Binary', 'cid:support@127.0.0.1')
    sub(info, TT, 'String', 'uptime 4 days')


def op_GetScopes(req, res):
    for definition, item in (('Fixed', 'onvif://www.onvif.org/type/video_encoder'),
                             ('Fixed', 'onvif://www.onvif.org/hardware/PT-9'),
                             ('Configurable', 'onvif://www.onvif.org/location/city/Gate%20North')):
        scope = sub(res, TDS, 'Scopes')
        sub(scope, TT, 'ScopeDef', definition)
        sub(scope, TT, 'ScopeItem', item)


def op_SetScopes(req, res):
    texts(req, TDS, 'Scopes', ['onvif://www.onvif.org/location/site/yard', 'onvif://www.onvif.org/name/cam 7',
                               'onvif://www.onvif.org/location/city/Gate%20North'])


def op_AddScopes(req, res):
    texts(req, TDS, 'ScopeItem', ['onvif://www.onvif.org/location/floor/2', 'onvif://www.onvif.org/name/east'])


def op_RemoveScopes(req, res):
    texts(req, TDS, 'ScopeItem', ['onvif://www.onvif.org/location/floor/2', 'onvif://www.onvif.org/name/east'])
    texts(res, TDS, 'ScopeItem', ['onvif://www.onvif.org/location/floor/2'])


def op_GetDiscoveryMode(req, res):
    sub(res, TDS, 'DiscoveryMode', 'Discoverable')


def op_SetDiscoveryMode(req, res):
    sub(req, TDS, 'DiscoveryMode', 'NonDiscoverable')


def op_GetRemoteDiscoveryMode(req, res):
    sub(res, TDS, 'RemoteDiscoveryMode', 'NonDiscoverable')


def op_SetRemoteDiscoveryMode(req, res):
    sub(req, TDS, 'RemoteDiscoveryMode', 'Discoverable')


def op_GetDPAddresses(req, res):
    network_host(res, TDS, 'DPAddress', 'IPv4', '192.168.1.10')
    network_host(res, TDS, 'DPAddress', 'DNS', 'proxy.example.net')


def op_GetEndpointReference(req, res):
    foreign(res)
    sub(res, TDS, 'GUID', 'urn:uuid:6b4c1f52-4c2e-11ee-be56-0242ac120002')
    foreign(res)


def op_GetRemoteUser(req, res):
    remote = sub(res, TDS, 'RemoteUser')
    sub(remote, TT, 'Username', 'relay')
    sub(remote, TT, 'UseDerivedPassword', 'true')


def op_SetRemoteUser(req, res):
    remote = sub(req, TDS, 'RemoteUser')
    sub(remote, TT, 'Username', 'relay')
    sub(remote, TT, 'Password', 'remote-secret')
    sub(remote, TT, 'UseDerivedPassword', 'false')


def op_GetUsers(req, res):
    user(res, 'admin', 'Administrator')
    user(res, 'operator', 'Operator')
    user(res, 'viewer', 'User')


def op_CreateUsers(req, res):
    user(req, 'installer', 'Operator', 'user-secret-1')
    user(req, 'guest', 'Anonymous', 'user-secret-2')


def op_DeleteUsers(req, res):
    texts(req, TDS, 'Username', ['installer', '', 'guest'])


def op_SetUser(req, res):
    user(req, 'operator', 'Administrator', 'user-secret-3')
    user(req, 'viewer', 'User')


def op_GetWsdlUrl(req, res):
    sub(res, TDS, 'WsdlUrl', 'http://www.onvif.org/Documents/Specifications.aspx')


def op_SetDPAddresses(req, res):
    network_host(req, TDS, 'DPAddress', 'IPv6', 'fd00::10')
    network_host(req, TDS, 'DPAddress', 'IPv4', '192.168.1.11')


def op_GetHostname(req, res):
    info = sub(res, TDS, 'HostnameInformation')
    sub(info, TT, 'FromDHCP', 'false')
    sub(info, TT, 'Name', 'cam-gate-north')


def op_SetHostname(req, res):
    sub(req, TDS, 'Name', 'cam-gate-south')


def op_SetHostnameFromDHCP(req, res):
    sub(req, TDS, 'FromDHCP', 'true')
    sub(res, TDS, 'RebootNeeded', 'true')


def op_GetDNS(req, res):
    info = sub(res, TDS, 'DNSInformation')
    sub(info, TT, 'FromDHCP', 'true')
    texts(info, TT, 'SearchDomain', ['example.net', 'site.example.net'])
    ip_address(info, TT, 'DNSFromDHCP', 'IPv4', '192.168.1.1')
    ip_address(info, TT, 'DNSManual', 'IPv6', 'fd00::53')


def op_SetDNS(req, res):
    sub(req, TDS, 'FromDHCP', 'false')
    texts(req, TDS, 'SearchDomain', ['example.net', 'site.example.net'])
    ip_address(req, TDS, 'DNSManual', 'IPv4', '192.168.1.53')
    ip_address(req, TDS, 'DNSManual', 'IPv6', 'fd00::53')


def op_GetNTP(req, res):
    info = sub(res, TDS, 'NTPInformation')
    sub(info, TT, 'FromDHCP', 'false')
    network_host(info, TT, 'NTPManual', 'DNS', 'pool.ntp.example.net')
    network_host(info, TT, 'NTPManual', 'IPv4', '192.168.1.123')


def op_SetNTP(req, res):
    sub(req, TDS, 'FromDHCP', 'false')
    network_host(req, TDS, 'NTPManual', 'DNS', 'pool.ntp.example.net')
    network_host(req, TDS, 'NTPManual', 'IPv6', 'fd00::123')


def op_GetDynamicDNS(req, res):
    info = sub(res, TDS, 'DynamicDNSInformation')
    sub(info, TT, 'Type', 'ClientUpdates')
    sub(info, TT, 'Name', 'cam7.dyn.example.net')
    sub(info, TT, 'TTL', 'PT1H')


def op_SetDynamicDNS(req, res):
    sub(req, TDS, 'Type', 'ClientUpdates')
    sub(req, TDS, 'Name', 'cam7.dyn.example.net')


def op_SetNetworkInterfaces(req, res):
    sub(req, TDS, 'InterfaceToken', 'eth0')
    config = sub(req, TDS, 'NetworkInterface')
    sub(config, TT, 'Enabled', 'true')
    link = sub(config, TT, 'Link')
    sub(link, TT, 'AutoNegotiation', 'false')
    sub(link, TT, 'Speed', '100')
    sub(link, TT, 'Duplex', 'Full')
    sub(config, TT, 'MTU', '1400')
    ipv4 = sub(config, TT, 'IPv4')
    sub(ipv4, TT, 'Enabled', 'true')
    prefixed(ipv4, 'Manual', '192.168.1.64', 24)
    prefixed(ipv4, 'Manual', '10.0.0.64', 8)
    sub(ipv4, TT, 'DHCP', 'false')
    sub(res, TDS, 'RebootNeeded', 'false')


def protocols(parent):
    for name, ports in (('HTTP', ['80', '8080']), ('RTSP', ['554'])):
        protocol = sub(parent, TDS, 'NetworkProtocols')
        sub(protocol, TT, 'Name', name)
        sub(protocol, TT, 'Enabled', 'true')
        texts(protocol, TT, 'Port', ports)


def op_GetNetworkProtocols(req, res):
    protocols(res)


def op_SetNetworkProtocols(req, res):
    protocols(req)


def op_GetNetworkDefaultGateway(req, res):
    gateway = sub(res, TDS, 'NetworkGateway')
    texts(gateway, TT, 'IPv4Address', ['192.168.1.1'])
    texts(gateway, TT, 'IPv6Address', ['fd00::1', 'fe80::1'])


def op_SetNetworkDefaultGateway(req, res):
    texts(req, TDS, 'IPv4Address', ['192.168.1.1', '192.168.1.2'])
    texts(req, TDS, 'IPv6Address', ['fd00::1'])


def op_GetZeroConfiguration(req, res):
    zero = sub(res, TDS, 'ZeroConfiguration')
    sub(zero, TT, 'InterfaceToken', 'eth0')
    sub(zero, TT, 'Enabled', 'true')
    texts(zero, TT, 'Addresses', ['169.254.10.20', '169.254.10.21'])


def op_SetZeroConfiguration(req, res):
    sub(req, TDS, 'InterfaceToken', 'eth0')
    sub(req, TDS, 'Enabled', 'false')


def op_GetIPAddressFilter(req, res):
    ip_filter(res)


def op_SetIPAddressFilter(req, res):
    ip_filter(req)


def op_AddIPAddressFilter(req, res):
    ip_filter(req)


def op_RemoveIPAddressFilter(req, res):
    ip_filter(req)


def op_GetAccessPolicy(req, res):
    binary(res, 'PolicyFile', 'PHBvbGljeS8+', 'application/xml')


def op_SetAccessPolicy(req, res):
    binary(req, 'PolicyFile', 'PHBvbGljeS8+')


def op_CreateCertificate(req, res):
    sub(req, TDS, 'CertificateID', 'https-1')
    sub(req, TDS, 'Subject', 'CN=cam7.example.net')
    sub(req, TDS, 'ValidNotBefore', '2026-12-13T00:00:00Z')
    certificate(res, 'NvtCertificate', 'https-1', 'MIIBszCCAVmgAwIBAgIU')


def op_GetCertificates(req, res):
    certificate(res, 'NvtCertificate', 'https-1', 'MIIBszCCAVmgAwIBAgIU')
    certificate(res, 'NvtCertificate', 'https-2', 'MIIBtDCCAVqgAwIBAgIV')


def statuses(parent):
    for identifier, on in (('https-1', 'true'), ('https-2', 'false')):
        status = sub(parent, TDS, 'CertificateStatus')
        sub(status, TT, 'CertificateID', identifier)
        sub(status, TT, 'Status', on)


def op_GetCertificatesStatus(req, res):
    statuses(res)


def op_SetCertificatesStatus(req, res):
    statuses(req)


def op_DeleteCertificates(req, res):
    texts(req, TDS, 'CertificateID', ['https-1', 'https-2'])


def op_GetPkcs10Request(req, res):
    sub(req, TDS, 'CertificateID', 'https-1')
    sub(req, TDS, 'Subject', 'CN=cam7.example.net, O=Site')
    binary(req, 'Attributes', 'MAA=')
    binary(res, 'Pkcs10Request', 'MIICijCCAXICAQAw', 'application/pkcs10')


def op_LoadCertificates(req, res):
    certificate(req, 'NVTCertificate', 'https-3', 'MIIBtTCCAVugAwIBAgIW')
    certificate(req, 'NVTCertificate', 'https-4', 'MIIBtjCCAVygAwIBAgIX')


def op_GetClientCertificateMode(req, res):
    sub(res, TDS, 'Enabled', 'true')


def op_SetClientCertificateMode(req, res):
    sub(req, TDS, 'Enabled', 'false')


def op_GetRelayOutputs(req, res):
    for token, mode, delay, idle in (('relay-1', 'Monostable', 'PT2S', 'closed'), ('relay-2', 'Bistable', 'PT0S', 'open')):
        relay = sub(res, TDS, 'RelayOutputs', attributes={'token': token})
        relay_settings(relay, TT, 'Properties', mode, delay, idle)


def op_SetRelayOutputSettings(req, res):
    sub(req, TDS, 'RelayOutputToken', 'relay-1')
    relay_settings(req, TDS, 'Properties', 'Monostable', 'PT5S', 'open')


def op_SetRelayOutputState(req, res):
    sub(req, TDS, 'RelayOutputToken', 'relay-2')
    sub(req, TDS, 'LogicalState', 'active')


def op_SendAuxiliaryCommand(req, res):
    sub(req, TDS, 'AuxiliaryCommand', 'tt:Wiper|On')
    sub(res, TDS, 'AuxiliaryCommandResponse', 'tt:Wiper|On')


def op_GetCACertificates(req, res):
    certificate(res, 'CACertificate', 'ca-root', 'MIIBrzCCAVWgAwIBAgIQ')
    certificate(res, 'CACertificate', 'ca-site', 'MIIBsDCCAVagAwIBAgIR')


def op_LoadCertificateWithPrivateKey(req, res):
    for identifier in ('https-5', 'https-6'):
        item = sub(req, TDS, 'CertificateWithPrivateKey')
        sub(item, TT, 'CertificateID', identifier)
        sub(sub(item, TT, 'Certificate'), TT, 'Data', 'MIIBtzCCAV2gAwIBAgIY')
        sub(sub(item, TT, 'PrivateKey'), TT, 'Data', 'private-key-secret')


def op_GetCertificateInformation(req, res):
    sub(req, TDS, 'CertificateID', 'https-1')
    info = sub(res, TDS, 'CertificateInformation')
    sub(info, TT, 'CertificateID', 'https-1')
    sub(info, TT, 'IssuerDN', 'CN=Site CA')
    sub(info, TT, 'SubjectDN', 'CN=cam7.example.net')
    sub(info, TT, 'KeyUsage', 'digitalSignature keyEncipherment', {'Critical': 'true'})
    sub(info, TT, 'ExtendedKeyUsage', 'serverAuth', {'Critical': 'false'})
    sub(info, TT, 'KeyLength', '2048')
    sub(info, TT, 'SerialNum', '01:A3')
    validity = sub(info, TT, 'Validity')
    sub(validity, TT, 'From', '2026-01-01T00:00:00Z')
    sub(validity, TT, 'Until', '2028-01-01T00:00:00Z')


def op_LoadCACertificates(req, res):
    certificate(req, 'CACertificate', 'ca-new', 'MIIBsTCCAVegAwIBAgIS')


def op_CreateDot1XConfiguration(req, res):
    dot1x(req, 'Dot1XConfiguration', 'dot1x-1', True)


def op_SetDot1XConfiguration(req, res):
    dot1x(req, 'Dot1XConfiguration', 'dot1x-1', False)


def op_GetDot1XConfiguration(req, res):
    sub(req, TDS, 'Dot1XConfigurationToken', 'dot1x-1')
    dot1x(res, 'Dot1XConfiguration', 'dot1x-1', True)


def op_GetDot1XConfigurations(req, res):
    dot1x(res, 'Dot1XConfiguration', 'dot1x-1', True)
    dot1x(res, 'Dot1XConfiguration', 'dot1x-2', False)


def op_DeleteDot1XConfiguration(req, res):
    texts(req, TDS, 'Dot1XConfigurationToken', ['dot1x-1', 'dot1x-2'])


def op_GetDot11Capabilities(req, res):
    foreign(req)
    sub(req, TDS, 'InterfaceToken', 'wlan0')
    DROPPED.append((req[-1], True))
    caps = sub(res, TDS, 'Capabilities')
    for name, value in (('TKIP', 'true'), ('ScanAvailableNetworks', 'true'), ('MultipleConfiguration', 'false'),
                        ('AdHocStationMode', 'false'), ('WEP', 'false')):
        sub(caps, TT, name, value)


def op_GetDot11Status(req, res):
    sub(req, TDS, 'InterfaceToken', 'wlan0')
    status = sub(res, TDS, 'Status')
    sub(status, TT, 'SSID', '53697465')
    sub(status, TT, 'BSSID', '00:11:22:33:44:66')
    sub(status, TT, 'PairCipher', 'CCMP')
    sub(status, TT, 'GroupCipher', 'TKIP')
    sub(status, TT, 'SignalStrength', 'Very Good')
    sub(status, TT, 'ActiveConfigAlias', 'site')


def op_ScanAvailableDot11Networks(req, res):
    sub(req, TDS, 'InterfaceToken', 'wlan0')
    for ssid, bssid, strength in (('53697465', '00:11:22:33:44:66', 'Good'), ('4775657374', None, 'Bad')):
        network = sub(res, TDS, 'Networks')
        sub(network, TT, 'SSID', ssid)
        if bssid:
            sub(network, TT, 'BSSID', bssid)
        texts(network, TT, 'AuthAndMangementSuite', ['PSK', 'Dot1X'])
        texts(network, TT, 'PairCipher', ['CCMP'])
        texts(network, TT, 'GroupCipher', ['CCMP', 'TKIP'])
        sub(network, TT, 'SignalStrength', strength)


def op_GetSystemUris(req, res):
    uris = sub(res, TDS, 'SystemLogUris')
    for kind, uri in (('System', 'http://127.0.0.1:8080/log/system'), ('Access', 'http://127.0.0.1:8080/log/access')):
        log = sub(uris, TT, 'SystemLog')
        sub(log, TT, 'Type', kind)
        sub(log, TT, 'Uri', uri)
    sub(res, TDS, 'SupportInfoUri', 'http://127.0.0.1:8080/support')
    extension = sub(res, TDS, 'Extension')
    foreign(extension)


def op_StartFirmwareUpgrade(req, res):
    sub(res, TDS, 'UploadUri', 'http://127.0.0.1:8080/upload/firmware')
    sub(res, TDS, 'UploadDelay', 'PT5S')
    sub(res, TDS, 'ExpectedDownTime', 'PT2M')


def op_StartSystemRestore(req, res):
    sub(res, TDS, 'UploadUri', 'http://127.0.0.1:8080/upload/backup')
    sub(res, TDS, 'ExpectedDownTime', 'PT1M')


OPERATIONS = [
    'GetServices', 'GetServiceCapabilities', 'SetSystemDateAndTime', 'SetSystemFactoryDefault',
    'UpgradeSystemFirmware', 'SystemReboot', 'RestoreSystem', 'GetSystemBackup', 'GetSystemLog',
    'GetSystemSupportInformation', 'GetScopes', 'SetScopes', 'AddScopes', 'RemoveScopes', 'GetDiscoveryMode',
    'SetDiscoveryMode', 'GetRemoteDiscoveryMode', 'SetRemoteDiscoveryMode', 'GetDPAddresses',
    'GetEndpointReference', 'GetRemoteUser', 'SetRemoteUser', 'GetUsers', 'CreateUsers', 'DeleteUsers', 'SetUser',
    'GetWsdlUrl', 'SetDPAddresses', 'GetHostname', 'SetHostname', 'SetHostnameFromDHCP', 'GetDNS', 'SetDNS',
    'GetNTP', 'SetNTP', 'GetDynamicDNS', 'SetDynamicDNS', 'SetNetworkInterfaces', 'GetNetworkProtocols',
    'SetNetworkProtocols', 'GetNetworkDefaultGateway', 'SetNetworkDefaultGateway', 'GetZeroConfiguration',
    'SetZeroConfiguration', 'GetIPAddressFilter', 'SetIPAddressFilter', 'AddIPAddressFilter',
    'RemoveIPAddressFilter', 'GetAccessPolicy', 'SetAccessPolicy', 'CreateCertificate', 'GetCertificates',
    'GetCertificatesStatus', 'SetCertificatesStatus', 'DeleteCertificates', 'GetPkcs10Request', 'LoadCertificates',
    'GetClientCertificateMode', 'SetClientCertificateMode', 'GetRelayOutputs', 'SetRelayOutputSettings',
    'SetRelayOutputState', 'SendAuxiliaryCommand', 'GetCACertificates', 'LoadCertificateWithPrivateKey',
    'GetCertificateInformation', 'LoadCACertificates', 'CreateDot1XConfiguration', 'SetDot1XConfiguration',
    'GetDot1XConfiguration', 'GetDot1XConfigurations', 'DeleteDot1XConfiguration', 'GetDot11Capabilities',
    'GetDot11Status', 'ScanAvailableDot11Networks', 'GetSystemUris', 'StartFirmwareUpgrade', 'StartSystemRestore',
]


def documents():
    """{element name: (envelope, dropped elements)} for every request and response."""
    result = {}
    for operation in OPERATIONS:
        DROPPED.clear()
        roots = []
        messages = []
        for name in (operation, operation + 'Response'):
            root = ET.Element('{%s}Envelope' % SOAP)
            body = sub(root, SOAP, 'Body')
            roots.append(root)
            messages.append(sub(body, TDS, name))
        globals()['op_' + operation](messages[0], messages[1])
        for name, root in zip((operation, operation + 'Response'), roots):
            mine = [(e, whole) for e, whole in DROPPED if any(e is x for x in root.iter())]
            result[name] = (root, mine)
    return result


def main():
    if len(sys.argv) == 2 and sys.argv[1] == 'names':
        for name in documents():
            print(name)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == 'write':
        ET.register_namespace('s', SOAP)
        ET.register_namespace('tds', TDS)
        ET.register_namespace('tt', TT)
        ET.register_namespace('xmime', XMIME)
        ET.register_namespace('xop', XOP)
        ET.register_namespace('v', VENDOR)
        for name, (root, _) in documents().items():
            ET.ElementTree(root).write(os.path.join(sys.argv[2], name + '.xml'), encoding='utf-8',
                                       xml_declaration=True)
        return 0
    if len(sys.argv) == 4 and sys.argv[1] == 'compare':
        failures = 0
        for name, (root, dropped) in documents().items():
            path = os.path.join(sys.argv[3], name + '.xml')
            if not os.path.exists(path):
                print('%s: not written back' % name)
                failures += 1
                continue
            problem = compare(expected(root, dropped), ET.parse(path).getroot())
            if problem:
                print('%s: %s' % (name, problem))
                failures += 1
        return 1 if failures else 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main())
