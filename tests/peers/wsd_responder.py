#!/usr/bin/env python3
"""A WS-Discovery (2005/04) target service for tests, written from the public description of the
protocol with the standard library alone: it joins 239.255.255.250 on port 3702 over the loopback
interface, checks every datagram it receives with its own XML parser, and answers a valid Probe
with ProbeMatches sent back to the sender.

A Probe is valid when: it is a SOAP 1.2 envelope without an XML declaration; its header carries
the WS-Addressing Action of a Probe, a MessageID and the discovery To, and no AppSequence (a Probe
carries none); its body holds exactly one Probe whose Types name the ONVIF network video
transmitter. Anything else is answered with one datagram "FAIL: <reason>".

Run it inside a network namespace whose loopback carries multicast; it never ends by itself (the
test kills it, and an alarm ends it after --timeout seconds).
"""

import argparse
import io
import signal
import socket
import struct
import sys
import xml.etree.ElementTree as ET

GROUP = '239.255.255.250'
PORT = 3702
SOAP = 'http://www.w3.org/2003/05/soap-envelope'
WSA = 'http://schemas.xmlsoap.org/ws/2004/08/addressing'
WSD = 'http://schemas.xmlsoap.org/ws/2005/04/discovery'
DN = 'http://www.onvif.org/ver10/network/wsdl'
TDS = 'http://www.onvif.org/ver10/device/wsdl'
PROBE_ACTION = WSD + '/Probe'
MATCHES_ACTION = WSD + '/ProbeMatches'
DISCOVERY_TO = 'urn:schemas-xmlsoap-org:ws:2005:04:discovery'

# The answer: two matches; Types are qualified names whose prefixes the envelope declares.
MATCHES = '''<s:Envelope xmlns:s="{soap}" xmlns:a="{wsa}" xmlns:d="{wsd}" xmlns:dn="{dn}" xmlns:tds="{tds}">
<s:Header><a:MessageID>urn:uuid:7f1c0a2e-0000-4000-8000-000000000002</a:MessageID>
<a:RelatesTo>{relates}</a:RelatesTo><a:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</a:To>
<a:Action>{action}</a:Action><d:AppSequence InstanceId="17" MessageNumber="3"/></s:Header>
<s:Body><d:ProbeMatches>
<d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:7f1c0a2e-0000-4000-8000-00000000cafe</a:Address></a:EndpointReference>
<d:Types>dn:NetworkVideoTransmitter tds:Device</d:Types>
<d:Scopes>onvif://www.onvif.org/type/video_encoder onvif://www.onvif.org/name/Gate%20North</d:Scopes>
<d:XAddrs>http://127.0.0.1/onvif/device_service http://[::1]/onvif/device_service</d:XAddrs>
<d:MetadataVersion>4</d:MetadataVersion></d:ProbeMatch>
<d:ProbeMatch><a:EndpointReference><a:Address>urn:uuid:second</a:Address></a:EndpointReference>
<d:Types>dn:NetworkVideoTransmitter</d:Types><d:Scopes/><d:XAddrs>http://127.0.0.2/</d:XAddrs>
<d:MetadataVersion>1</d:MetadataVersion></d:ProbeMatch>
</d:ProbeMatches></s:Body></s:Envelope>'''


def parse(data):
    """The root element and every prefix the document declares (prefix -> URI)."""
    prefixes = {}
    root = None
    for event, item in ET.iterparse(io.BytesIO(data), events=('start-ns', 'start')):
        if event == 'start-ns':
            prefix, uri = item
            if prefixes.get(prefix, uri) != uri:
                raise ValueError('prefix %s bound to two namespaces' % prefix)
            prefixes[prefix] = uri
        elif root is None:
            root = item
    return root, prefixes


def check_probe(data):
    """The MessageID of a valid Probe; raises ValueError with the reason otherwise."""
    if data.lstrip().startswith(b'<?xml'):
        raise ValueError('the datagram has an XML declaration')
    try:
        root, prefixes = parse(data)
    except ET.ParseError as e:
        raise ValueError('not well-formed: %s' % e)
    if root.tag != '{%s}Envelope' % SOAP:
        raise ValueError('the root is %s' % root.tag)
    header = root.find('{%s}Header' % SOAP)
    body = root.find('{%s}Body' % SOAP)
    if header is None or body is None:
        raise ValueError('no Header or no Body')
    if root.find('.//{%s}AppSequence' % WSD) is not None:
        raise ValueError('a Probe with an AppSequence')

    def text(name):
        element = header.find('{%s}%s' % (WSA, name))
        if element is None or not (element.text or '').strip():
            raise ValueError('no %s in the header' % name)
        return element.text.strip()

    if text('Action') != PROBE_ACTION:
        raise ValueError('Action is %s' % text('Action'))
    if text('To') != DISCOVERY_TO:
        raise ValueError('To is %s' % text('To'))
    message_id = text('MessageID')
    children = list(body)
    if len(children) != 1 or children[0].tag != '{%s}Probe' % WSD:
        raise ValueError('the body holds %s' % [c.tag for c in children])
    types = children[0].find('{%s}Types' % WSD)
    if types is None or not types.text:
        raise ValueError('the Probe has no Types')
    names = set()
    for item in types.text.split():
        prefix, _, local = item.rpartition(':')
        if prefix not in prefixes:
            raise ValueError('the prefix of %s is not declared' % item)
        names.add((prefixes[prefix], local))
    if (DN, 'NetworkVideoTransmitter') not in names:
        raise ValueError('Types %s lack the network video transmitter' % types.text)
    return message_id


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--timeout', type=int, default=60)
    args = parser.parse_args()
    signal.alarm(args.timeout)

    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_UDP)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(('', PORT))
    membership = struct.pack('4s4s', socket.inet_aton(GROUP), socket.inet_aton('127.0.0.1'))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
    while True:
        data, sender = sock.recvfrom(65536)
        try:
            message_id = check_probe(data)
        except ValueError as e:
            sock.sendto(('FAIL: %s' % e).encode('utf-8'), sender)
            continue
        answer = MATCHES.format(soap=SOAP, wsa=WSA, wsd=WSD, dn=DN, tds=TDS, relates=message_id,
                                action=MATCHES_ACTION)
        ET.fromstring(answer)  # the answer itself is well-formed
        sock.sendto(answer.encode('utf-8'), sender)


if __name__ == '__main__':
    sys.exit(main())
