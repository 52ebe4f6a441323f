#!/usr/bin/env python3
"""Writes a SOAP 1.2 envelope whose header carries a WS-Security UsernameToken as the OASIS
UsernameToken profile 1.0 describes it: a PasswordDigest (Base64 of SHA-1 over the nonce's bytes,
the Created text and the password), a Base64 Nonce with its EncodingType, a wsu:Created time, and
the Type and EncodingType attributes without a prefix, as WS-Security documents write them. The
body is an empty WS-BaseNotification Notify.

Prints the username, the digest, the nonce, the created time, the password type URI and the
encoding type URI, one per line, then the envelope on the remaining lines.
"""

import argparse
import base64
import datetime
import hashlib
import os
import sys
import xml.etree.ElementTree as ET

SOAP = 'http://www.w3.org/2003/05/soap-envelope'
WSSE = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd'
WSU = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd'
WSNT = 'http://docs.oasis-open.org/wsn/b-2'
DIGEST = ('http://docs.oasis-open.org/wss/2004/01/'
          'oasis-200401-wss-username-token-profile-1.0#PasswordDigest')
BASE64 = ('http://docs.oasis-open.org/wss/2004/01/'
          'oasis-200401-wss-soap-message-security-1.0#Base64Binary')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--username', default='operator')
    parser.add_argument('--password', default='pa55 w&rd')
    args = parser.parse_args()

    nonce = os.urandom(16)
    created = datetime.datetime.now(datetime.timezone.utc).strftime('%Y-%m-%dT%H:%M:%S.%f')[:-3] + 'Z'
    digest = base64.b64encode(hashlib.sha1(nonce + created.encode() + args.password.encode()).digest()).decode()
    nonce_text = base64.b64encode(nonce).decode()

    ET.register_namespace('s', SOAP)
    ET.register_namespace('wsse', WSSE)
    ET.register_namespace('wsu', WSU)
    ET.register_namespace('wsnt', WSNT)
    envelope = ET.Element('{%s}Envelope' % SOAP)
    header = ET.SubElement(envelope, '{%s}Header' % SOAP)
    security = ET.SubElement(header, '{%s}Security' % WSSE, {'{%s}mustUnderstand' % SOAP: 'true'})
    token = ET.SubElement(security, '{%s}UsernameToken' % WSSE, {'{%s}Id' % WSU: 'UsernameToken-1'})
    ET.SubElement(token, '{%s}Username' % WSSE).text = args.username
    ET.SubElement(token, '{%s}Password' % WSSE, {'Type': DIGEST}).text = digest
    ET.SubElement(token, '{%s}Nonce' % WSSE, {'EncodingType': BASE64}).text = nonce_text
    ET.SubElement(token, '{%s}Created' % WSU).text = created
    body = ET.SubElement(envelope, '{%s}Body' % SOAP)
    ET.SubElement(body, '{%s}Notify' % WSNT)

    for line in (args.username, digest, nonce_text, created, DIGEST, BASE64):
        print(line)
    print(ET.tostring(envelope, encoding='unicode'))
    return 0


if __name__ == '__main__':
    sys.exit(main())
