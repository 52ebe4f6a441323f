#!/usr/bin/env python3
"""SOAP 1.2 envelopes of ONVIF device and PTZ service answers, written from the service
definitions (device WSDL ver10, PTZ WSDL ver20 and ver10, schema ver10) with the standard
library alone, and the check of a document that was read and written back.

  onvif_documents.py write <folder>     writes every envelope into <folder>, as <name>.xml
  onvif_documents.py compare <folder>   exit 0 when each <folder>/<name>.xml holds the same
                                        elements, in the same namespaces and order, with the same
                                        texts and attributes as the envelope <name> (a PTZ answer in
                                        ver10 is expected back in ver20); prints "<name>: <problem>"
                                        for each one that differs
"""
import os
import sys
import xml.etree.ElementTree as ET

SOAP = 'http://www.w3.org/2003/05/soap-envelope'
TDS = 'http://www.onvif.org/ver10/device/wsdl'
TT = 'http://www.onvif.org/ver10/schema'
TPTZ = 'http://www.onvif.org/ver20/ptz/wsdl'
TPTZ10 = 'http://www.onvif.org/ver10/ptz/wsdl'


def sub(parent, ns, name, text=None, **attributes):
    element = ET.SubElement(parent, '{%s}%s' % (ns, name), attributes)
    if text is not None:
        element.text = text
    return element


def envelope():
    root = ET.Element('{%s}Envelope' % SOAP)
    return root, sub(root, SOAP, 'Body')


def capabilities():
    root, body = envelope()
    caps = sub(sub(body, TDS, 'GetCapabilitiesResponse'), TDS, 'Capabilities')
    device = sub(caps, TT, 'Device')
    sub(device, TT, 'XAddr', 'http://127.0.0.1:8080/onvif/device_service')
    network = sub(device, TT, 'Network')
    for name, value in (('IPFilter', 'false'), ('ZeroConfiguration', 'true'), ('IPVersion6', 'false'),
                        ('DynDNS', 'false')):
        sub(network, TT, name, value)
    media = sub(caps, TT, 'Media')
    sub(media, TT, 'XAddr', 'http://127.0.0.1:8080/onvif/media_service')
    streaming = sub(media, TT, 'StreamingCapabilities')
    for name, value in (('RTPMulticast', 'false'), ('RTP_TCP', 'true'), ('RTP_RTSP_TCP', 'true')):
        sub(streaming, TT, name, value)
    sub(sub(caps, TT, 'PTZ'), TT, 'XAddr', 'http://127.0.0.1:8080/onvif/ptz_service')
    return root


def interface(parent, token, name, mac, dhcp):
    item = sub(parent, TDS, 'NetworkInterfaces', token=token)
    sub(item, TT, 'Enabled', 'true')
    info = sub(item, TT, 'Info')
    sub(info, TT, 'Name', name)
    sub(info, TT, 'HwAddress', mac)
    sub(info, TT, 'MTU', '1500')
    ipv4 = sub(item, TT, 'IPv4')
    sub(ipv4, TT, 'Enabled', 'true')
    config = sub(ipv4, TT, 'Config')
    if dhcp:
        address = sub(config, TT, 'FromDHCP')
        sub(address, TT, 'Address', '192.168.1.64')
        sub(address, TT, 'PrefixLength', '24')
    else:
        address = sub(config, TT, 'Manual')
        sub(address, TT, 'Address', '10.0.0.9')
        sub(address, TT, 'PrefixLength', '16')
    sub(config, TT, 'DHCP', 'true' if dhcp else 'false')


def interfaces():
    root, body = envelope()
    response = sub(body, TDS, 'GetNetworkInterfacesResponse')
    interface(response, 'eth0', 'eth0', '00:11:22:33:44:55', True)
    interface(response, 'eth1', 'eth1', '00:11:22:33:44:56', False)
    return root


def date_time(parent, name, date, time):
    element = sub(parent, TT, name)
    d = sub(element, TT, 'Date')
    for field, value in zip(('Year', 'Month', 'Day'), date):
        sub(d, TT, field, str(value))
    t = sub(element, TT, 'Time')
    for field, value in zip(('Hour', 'Minute', 'Second'), time):
        sub(t, TT, field, str(value))


def datetime():
    root, body = envelope()
    system = sub(sub(body, TDS, 'GetSystemDateAndTimeResponse'), TDS, 'SystemDateAndTime')
    sub(system, TT, 'DateTimeType', 'NTP')
    sub(system, TT, 'DaylightSavings', 'true')
    sub(sub(system, TT, 'TimeZone'), TT, 'TZ', 'CET-1CEST,M3.5.0,M10.5.0/3')
    date_time(system, 'UTCDateTime', (2026, 12, 13), (15, 4, 59))
    date_time(system, 'LocalDateTime', (2026, 12, 13), (16, 4, 59))
    return root


def information():
    root, body = envelope()
    response = sub(body, TDS, 'GetDeviceInformationResponse')
    for name, value in (('Manufacturer', 'Maker & Co'), ('Model', 'PT-9 <outdoor>'), ('FirmwareVersion', '2.4.1'),
                        ('SerialNumber', 'SN0042'), ('HardwareId', '1A')):
        sub(response, TDS, name, value)
    return root


def status(ns):
    root, body = envelope()
    status = sub(sub(body, ns, 'GetStatusResponse'), ns, 'PTZStatus')
    position = sub(status, TT, 'Position')
    sub(position, TT, 'PanTilt', x='0.5', y='-0.25',
        space='http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace')
    sub(position, TT, 'Zoom', x='0.125', space='http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace')
    move = sub(status, TT, 'MoveStatus')
    sub(move, TT, 'PanTilt', 'IDLE')
    sub(move, TT, 'Zoom', 'MOVING')
    sub(status, TT, 'UtcTime', '2026-12-13T15:04:59Z')
    return root


DOCUMENTS = {
    'capabilities': capabilities,
    'interfaces': interfaces,
    'datetime': datetime,
    'information': information,
    'status20': lambda: status(TPTZ),
    'status10': lambda: status(TPTZ10),
}


def same_text(a, b):
    a, b = (a or '').strip(), (b or '').strip()
    if a == b:
        return True
    try:
        return float(a) == float(b)
    except ValueError:
        return False


def walk(element):
    """Elements in document order: (namespace, local name, text, attributes)."""
    for e in element.iter():
        ns, name = e.tag[1:].split('}', 1)
        if ns == TPTZ10:
            ns = TPTZ
        yield ns, name, (e.text or '').strip() if len(e) == 0 else '', e.attrib


def compare(expected, found):
    a, b = list(walk(expected)), list(walk(found))
    if len(a) != len(b):
        return 'expected %d elements, found %d: %s' % (len(a), len(b), [x[1] for x in b])
    for x, y in zip(a, b):
        if x[0] != y[0] or x[1] != y[1]:
            return 'expected {%s}%s, found {%s}%s' % (x[0], x[1], y[0], y[1])
        if not same_text(x[2], y[2]):
            return '%s: expected text "%s", found "%s"' % (x[1], x[2], y[2])
        if set(x[3]) != set(y[3]) or any(not same_text(x[3][k], y[3][k]) for k in x[3]):
            return '%s: expected attributes %s, found %s' % (x[1], x[3], y[3])
    return None


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ('write', 'compare'):
        sys.stderr.write(__doc__)
        return 2
    failures = 0
    for name, make in DOCUMENTS.items():
        path = os.path.join(sys.argv[2], name + '.xml')
        if sys.argv[1] == 'write':
            ET.register_namespace('s', SOAP)
            ET.register_namespace('tds', TDS)
            ET.register_namespace('tt', TT)
            ET.register_namespace('tptz', TPTZ if name != 'status10' else TPTZ10)
            ET.ElementTree(make()).write(path, encoding='utf-8', xml_declaration=True)
            continue
        if not os.path.exists(path):
            print('%s: not written back' % name)
            failures += 1
            continue
        problem = compare(make(), ET.parse(path).getroot())
        if problem:
            print('%s: %s' % (name, problem))
            failures += 1
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
