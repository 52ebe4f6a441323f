#!/usr/bin/python3
"""An ONVIF camera on 127.0.0.1 that answers device, media and PTZ service requests over HTTP/1.1.

Usage: onvif_responder.py PORT_FILE CAPTURE_DIR [options]

Written from the ONVIF device, media and PTZ service WSDL and schema with the standard library only. It
listens on an ephemeral loopback port (written to PORT_FILE) and stores the raw bytes of every
request as CAPTURE_DIR/request-N.bin (N counting from 1). A request must be a POST with Host,
Content-Type "application/soap+xml; charset=utf-8" and a Content-Length equal to its body, else
it is answered 400 and noted in CAPTURE_DIR/errors.txt. The answer is chosen by the local name of
the Body's element.

It is as strict as the cameras in the field:
  - GetCapabilities names its own device, media and PTZ services (unless --xaddr says otherwise).
  - GetProfiles answers two profiles, "main" with a PTZ configuration and "sub" without one. Every
    PTZ request that names a profile must name "main": another token, an empty one included, is
    refused with the Fault ter:InvalidArgVal/ter:NoProfile.
  - A PTZ request holds only the children that the service description gives it (GotoPreset has
    no PresetName), else the Fault ter:InvalidArgs.
  - Presets carry the responder's own tokens: it starts with "1" (Home) and "20" (Gate); SetPreset
    without a PresetToken makes a preset with the lowest free number as its token and answers it;
    SetPreset, GotoPreset and RemovePreset of a token it does not have are refused with
    ter:InvalidArgVal/ter:NoToken. GetPresets answers Preset elements, GetConfigurations
    PTZConfiguration elements (the names of the service description).
  - AbsoluteMove moves the camera where its Position says (its texts are kept as sent); GotoPreset
    moves it to the preset, SetPreset stores where it stands; GetStatus reports that position.
    Each preset saved or recalled adds a line "saved TOKEN" or "recalled TOKEN" to
    CAPTURE_DIR/presets.txt.
  - Every Fault holds Code, Reason, Node, Role and Detail.

Every request and answer is also noted in CAPTURE_DIR/timeline.txt, a line each:
  received N OPERATION connection C outstanding K   (K: the requests received before on any connection that
                                                     are neither answered nor on a connection the client has
                                                     closed, i.e. what the client still waits for)
  answered N OPERATION                              (written before the answer is sent)
  unheard N OPERATION                               (carried out, but the client had closed its connection)

Options:
  --user NAME --password TEXT  every request must carry a WS-Security UsernameToken of that user
                               whose PasswordDigest is Base64(SHA-1(nonce + Created + password)),
                               Created within five minutes, nonce never seen before; otherwise 401
                               with a NotAuthorized Fault
  --http401                    every request is answered 401 with an HTML body and a Digest challenge
  --digest NAME:PASSWORD       every request must carry an HTTP Digest Authorization (MD5, qop=auth) of
                               that user answering the responder's current nonce with a nonce count above
                               the last one; otherwise 401 with a challenge (stale=true when the nonce
                               named has expired). A nonce stays valid until it answered --nonce-uses
                               requests (default: for good). Each 401 adds a line to CAPTURE_DIR/401.txt
  --nonce-uses N               see --digest
  --profiles A,B               the order of the two profiles (default main,sub)
  --preset TOKEN=NAME          the responder's presets at the start in place of 1=Home and 20=Gate
                               (repeatable; "--preset -" starts with none)
  --fault OPERATION            that operation is answered 500 with a SOAP Fault (repeatable)
  --fault-at OPERATION=N       the Nth request of that operation (counting from 1) is answered 500
                               with a SOAP Fault, the others as usual (repeatable)
  --position X,Y,Z             the position at the start (default 0,0,0); Z "-" leaves Zoom out of GetStatus,
                               an empty X or Y its attribute
  --moving N                   the first N GetStatus answers report MOVING (pan/tilt and zoom);
                               -1 always; FIRST-LAST: the GetStatus requests numbered FIRST to LAST
                               (counting from 1, answered or not) report it
  --no-move-status             GetStatus answers carry no MoveStatus
  --cut-status FIRST-LAST      the GetStatus requests numbered FIRST to LAST (counting from 1) are answered
                               short: the head announces the whole answer, half of its body follows and
                               the connection is closed
  --no-pantilt FIRST-LAST      the GetStatus requests numbered FIRST to LAST (counting from 1) are answered
                               with a Position that holds the Zoom but no PanTilt (both are optional), as
                               cameras answer while they recall a preset
  --no-pantilt-while NAME      while the file CAPTURE_DIR/NAME exists, GetStatus answers hold no PanTilt, as
                               a camera answers that has lost its pan and tilt
  --status-at FIRST-LAST=X,Y,Z the GetStatus requests numbered FIRST to LAST answer this Position in place of
                               where the camera stands, its texts as --position takes them (NaN and INF
                               included); X and Y both "-" leave PanTilt out, and "none" in place of the three
                               leaves the Position out (repeatable)
  --pieces                     answers are written a few bytes at a time with pauses
  --delay S1,S2,...            a slow camera: each request is worked on for the next of these times in turn
                               (seconds, from the first again after the last) before it is carried out and
                               answered, in order on its connection as an HTTP/1.1 server answers; requests that
                               come meanwhile are read at once and wait their turn. A request whose connection
                               the client has closed by then is still carried out, and its answer goes nowhere
  --slow-while NAME            --delay holds only for the requests whose turn comes while the file
                               CAPTURE_DIR/NAME exists; the others are answered at once
  --close                      the connection is closed after every answer
  --idle-close fin|rst         a connection that has been idle for --idle-time seconds (default 0.3) after its
                               answer, with no request begun, is closed (fin) or reset (rst, a close with a zero
                               linger time) without a word, as cameras close kept-alive connections as they
                               please; the timeline notes "closed idle connection C fin" (or rst). Not with --delay
  --idle-time S                see --idle-close
  --bad-answer OPERATION=N:KIND  the Nth request of that operation (counting from 1) is answered with an answer
                               that cannot be read, of the kind: huge-chunk (chunked, its first chunk announces
                               and holds 9437184 bytes, more than a client takes, then the last chunk; the
                               connection stays open), bad-chunk (chunked, its chunk-size line is "zz", then the
                               envelope and the last chunk; the connection stays open) or reset-mid (the head and
                               half of the body, then the connection is reset); repeatable. Not with --delay
  --info FIELD=TEXT            a GetDeviceInformation field (Manufacturer, Model, FirmwareVersion,
                               SerialNumber) in place of the responder's own
  --hwaddress TEXT             the first interface's HwAddress (default 00:0a:0B:0c:0d:0e)
  --ipv4 MODE                  the first interface's IPv4 configuration: manual (192.168.0.20, the
                               default), dhcp (FromDHCP 10.9.8.7) or dhcp-pending (no FromDHCP)
  --utc Y,M,D,h,m,s            the UTCDateTime of GetSystemDateAndTime (default 2026,12,13,17,40,5);
                               "-" leaves it out
  --xaddr SERVICE=URL          the XAddr that GetCapabilities gives for Device, Media or PTZ
                               ("{port}" becomes the responder's port; an empty URL gives an
                               empty XAddr; once one is named, a service never named is left out;
                               without any, the three name the responder's own services)
"""
import base64
import datetime
import hashlib
import os
import re
import select
import signal
import socket
import struct
import sys
import threading
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

SOAP = "http://www.w3.org/2003/05/soap-envelope"
WSSE = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"
WSU = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"
TDS = "http://www.onvif.org/ver10/device/wsdl"
TPTZ = "http://www.onvif.org/ver20/ptz/wsdl"
TT = "http://www.onvif.org/ver10/schema"

args = sys.argv[1:]
PORT_FILE, CAPTURE_DIR = args[0], args[1]
options = {"faults": set(), "faults_at": set(), "position": "0,0,0", "moving": 0, "move_status": True, "xaddrs": None,
           "profiles": "main,sub", "presets": None, "nonce-uses": "0",
           "hwaddress": "00:0a:0B:0c:0d:0e", "ipv4": "manual", "utc": "2026,12,13,17,40,5",
           "info": {"Manufacturer": "Zovarin, Inc.", "Model": "Responder", "FirmwareVersion": "1.2.3",
                    "SerialNumber": "0001"}}
i = 2
while i < len(args):
    a = args[i]
    if a in ("--user", "--password", "--position", "--moving", "--hwaddress", "--ipv4", "--utc", "--digest",
             "--nonce-uses", "--profiles", "--cut-status", "--no-pantilt", "--no-pantilt-while", "--delay",
             "--slow-while", "--idle-close", "--idle-time"):
        options[a[2:]] = args[i + 1]
        i += 2
    elif a == "--status-at":
        span, _, text = args[i + 1].partition("=")
        first, _, last = span.partition("-")
        options.setdefault("status_at", []).append((int(first), int(last or first), text))
        i += 2
    elif a == "--preset":
        options["presets"] = options["presets"] or []
        token, _, name = args[i + 1].partition("=")
        if token != "-":
            options["presets"].append((token, name))
        i += 2
    elif a == "--info":
        field, _, text = args[i + 1].partition("=")
        options["info"][field] = text
        i += 2
    elif a == "--xaddr":
        service, _, url = args[i + 1].partition("=")
        options["xaddrs"] = options["xaddrs"] or {}
        options["xaddrs"][service] = url
        i += 2
    elif a == "--fault":
        options["faults"].add(args[i + 1])
        i += 2
    elif a == "--fault-at":
        operation, _, nth = args[i + 1].partition("=")
        options["faults_at"].add((operation, int(nth)))
        i += 2
    elif a == "--bad-answer":
        spec, _, kind = args[i + 1].partition(":")
        operation, _, nth = spec.partition("=")
        options.setdefault("bad_answers", {})[(operation, int(nth))] = kind
        i += 2
    elif a == "--no-move-status":
        options["move_status"] = False
        i += 1
    else:
        options[a[2:]] = True
        i += 1
moving_span = None
if "-" in str(options["moving"])[1:]:
    first, _, last = str(options["moving"]).partition("-")
    moving_span = (int(first), int(last))
    options["moving"] = 0
moving_left = [int(options["moving"])]
cut_span = None
if "cut-status" in options:
    first, _, last = options["cut-status"].partition("-")
    cut_span = (int(first), int(last or first))
no_pantilt_span = None
if "no-pantilt" in options:
    first, _, last = options["no-pantilt"].partition("-")
    no_pantilt_span = (int(first), int(last or first))
signal.alarm(300)
lock = threading.Lock()
counter = [0]
operation_counts = {}
seen_nonces = set()
listen_port = [0]
if options["xaddrs"] is None:
    options["xaddrs"] = {"Device": "http://127.0.0.1:{port}/onvif/device_service",
                         "Media": "http://127.0.0.1:{port}/onvif/media_service",
                         "PTZ": "http://127.0.0.1:{port}/onvif/ptz_service"}

# The camera's state, under the lock: where it stands (the texts of x, y and zoom) and its presets
# in the order they were made, each {token: (name, position)}.
camera = {"position": options["position"].split(","), "presets": {}}
for token, name in (options["presets"] if options["presets"] is not None else [("1", "Home"), ("20", "Gate")]):
    camera["presets"][token] = (name, ["0", "0", "0"])
PTZ_PROFILE = "main"


def note_error(text):
    with lock:
        with open(os.path.join(CAPTURE_DIR, "errors.txt"), "a") as f:
            f.write(text + "\n")


def envelope(body):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<env:Envelope xmlns:env="%s" xmlns:tds="%s" '
            'xmlns:tptz="%s" xmlns:tt="%s"><env:Body>%s</env:Body></env:Envelope>' % (SOAP, TDS, TPTZ, TT, body))


def fault(code, subcode, reason, detail=None):
    """A SOAP 1.2 Fault as cameras send it: a subcode chain (ter:A/ter:B), the node that failed, its role."""
    subcodes = ""
    for value in reversed(subcode.split("/")):
        subcodes = "<env:Subcode><env:Value>%s</env:Value>%s</env:Subcode>" % (value, subcodes)
    node = "http://127.0.0.1:%d/onvif/device_service" % listen_port[0]
    return envelope('<env:Fault xmlns:ter="http://www.onvif.org/ver10/error"><env:Code><env:Value>env:%s</env:Value>%s'
                    '</env:Code><env:Reason><env:Text xml:lang="en">%s</env:Text></env:Reason><env:Node>%s</env:Node>'
                    '<env:Role>http://www.w3.org/2003/05/soap-envelope/role/ultimateReceiver</env:Role>'
                    '<env:Detail><env:Text>%s</env:Text></env:Detail></env:Fault>'
                    % (code, subcodes, escape(reason), node, escape(detail or reason)))


class Refused(Exception):
    """A request that the camera refuses with a Sender fault."""

    def __init__(self, subcode, reason):
        Exception.__init__(self, reason)
        self.subcode = subcode
        self.reason = reason


def status_body():
    with lock:
        x, y, z = camera["position"]
        nth = operation_counts.get("GetStatus", 0)
    given = [text for first, last, text in options.get("status_at", []) if first <= nth <= last]
    if given:
        x, y, z = given[0].split(",") if given[0] != "none" else (None, None, None)
    # An empty text leaves its attribute out.
    position = "<tt:PanTilt%s%s/>" % (' x="%s"' % x if x else "", ' y="%s"' % y if y else "")
    if x == "-" and y == "-":
        position = ""
    if no_pantilt_span and no_pantilt_span[0] <= nth <= no_pantilt_span[1]:
        position = ""
    if "no-pantilt-while" in options and os.path.exists(os.path.join(CAPTURE_DIR, options["no-pantilt-while"])):
        position = ""
    if z is not None and z != "-":
        position += '<tt:Zoom x="%s"/>' % z
    position = "<tt:Position>%s</tt:Position>" % position if x is not None else ""
    moving = False
    with lock:
        if moving_span:
            moving = moving_span[0] <= operation_counts.get("GetStatus", 0) <= moving_span[1]
        elif moving_left[0] != 0:
            moving = True
            if moving_left[0] > 0:
                moving_left[0] -= 1
    state = "MOVING" if moving else "IDLE"
    move = ""
    if options["move_status"]:
        move = "<tt:MoveStatus><tt:PanTilt>%s</tt:PanTilt><tt:Zoom>%s</tt:Zoom></tt:MoveStatus>" % (state, state)
    now = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return ("<tptz:GetStatusResponse><tptz:PTZStatus>%s%s<tt:UtcTime>%s</tt:UtcTime>"
            "</tptz:PTZStatus></tptz:GetStatusResponse>" % (position, move, now))


# ---- Media service (media WSDL ver10): GetProfiles answers two profiles, the first holding a
# video source, a video encoder and a PTZ configuration; any other media request its empty
# response, all in the media namespace.
TRT = "http://www.onvif.org/ver10/media/wsdl"


def media_profile(token, fixed, full):
    content = "<tt:Name>%s</tt:Name>" % token.capitalize()
    if full:
        content += ('<tt:VideoSourceConfiguration token="vsc0"><tt:Name>Source</tt:Name><tt:UseCount>2</tt:UseCount>'
                    '<tt:SourceToken>vs0</tt:SourceToken><tt:Bounds x="0" y="0" width="1920" height="1080"/>'
                    '</tt:VideoSourceConfiguration>'
                    '<tt:VideoEncoderConfiguration token="vec0"><tt:Name>H.264</tt:Name><tt:UseCount>1</tt:UseCount>'
                    '<tt:Encoding>H264</tt:Encoding><tt:Resolution><tt:Width>1920</tt:Width><tt:Height>1080'
                    '</tt:Height></tt:Resolution><tt:Quality>5</tt:Quality><tt:RateControl><tt:FrameRateLimit>25'
                    '</tt:FrameRateLimit><tt:EncodingInterval>1</tt:EncodingInterval><tt:BitrateLimit>4096'
                    '</tt:BitrateLimit></tt:RateControl><tt:H264><tt:GovLength>50</tt:GovLength><tt:H264Profile>Main'
                    '</tt:H264Profile></tt:H264><tt:Multicast><tt:Address><tt:Type>IPv4</tt:Type><tt:IPv4Address>'
                    '0.0.0.0</tt:IPv4Address></tt:Address><tt:Port>0</tt:Port><tt:TTL>1</tt:TTL><tt:AutoStart>false'
                    '</tt:AutoStart></tt:Multicast><tt:SessionTimeout>PT60S</tt:SessionTimeout>'
                    '</tt:VideoEncoderConfiguration>'
                    '<tt:PTZConfiguration token="ptz0"><tt:Name>PTZ</tt:Name><tt:UseCount>1</tt:UseCount>'
                    '<tt:NodeToken>node0</tt:NodeToken></tt:PTZConfiguration>')
    return '<trt:Profiles token="%s"%s>%s</trt:Profiles>' % (token, ' fixed="true"' if fixed else "", content)


def media_answer(operation):
    if operation == "GetProfiles":
        content = "".join(media_profile(token, token == "main", token == "main") for token in options["profiles"].split(","))
        return '<trt:GetProfilesResponse xmlns:trt="%s">%s</trt:GetProfilesResponse>' % (TRT, content)
    return '<trt:%sResponse xmlns:trt="%s"/>' % (operation, TRT)


# ---- PTZ service (PTZ WSDL ver20): the children each request may hold, in the description's order,
# and those it must hold besides ProfileToken.
PTZ_CHILDREN = {
    "GetConfigurations": ([], []), "GetNodes": ([], []),
    "GetStatus": (["ProfileToken"], []), "GetPresets": (["ProfileToken"], []),
    "SetPreset": (["ProfileToken", "PresetName", "PresetToken"], []),
    "RemovePreset": (["ProfileToken", "PresetToken"], ["PresetToken"]),
    "GotoPreset": (["ProfileToken", "PresetToken", "Speed"], ["PresetToken"]),
    "GotoHomePosition": (["ProfileToken", "Speed"], []), "SetHomePosition": (["ProfileToken"], []),
    "ContinuousMove": (["ProfileToken", "Velocity", "Timeout"], ["Velocity"]),
    "RelativeMove": (["ProfileToken", "Translation", "Speed"], ["Translation"]),
    "AbsoluteMove": (["ProfileToken", "Position", "Speed"], ["Position"]),
    "Stop": (["ProfileToken", "PanTilt", "Zoom"], []),
}


def check_ptz_request(operation, element):
    allowed, required = PTZ_CHILDREN.get(operation, (None, []))
    if allowed is None:
        return
    names = []
    for child in element:
        namespace, _, name = child.tag[1:].partition("}")
        if namespace != TPTZ or name not in allowed:
            raise Refused("ter:InvalidArgs", "%s has no element %s" % (operation, name))
        names.append(name)
    for name in required:
        if name not in names:
            raise Refused("ter:InvalidArgs", "%s needs %s" % (operation, name))
    if "ProfileToken" in allowed:
        token = element.findtext("{%s}ProfileToken" % TPTZ)
        if token != PTZ_PROFILE:
            raise Refused("ter:InvalidArgVal/ter:NoProfile", "no profile %r with PTZ" % (token or ""))


def vector_texts(vector):
    """The x, y and zoom texts of a PTZVector element (None where it has none), checked for range."""
    texts = [None, None, None]
    if vector is None:
        return texts
    pan_tilt = vector.find("{%s}PanTilt" % TT)
    zoom = vector.find("{%s}Zoom" % TT)
    try:
        if pan_tilt is not None:
            texts[0], texts[1] = pan_tilt.attrib["x"], pan_tilt.attrib["y"]
            if not (-1 <= float(texts[0]) <= 1 and -1 <= float(texts[1]) <= 1):
                raise ValueError
        if zoom is not None:
            texts[2] = zoom.attrib["x"]
            if not 0 <= float(texts[2]) <= 1:
                raise ValueError
    except (KeyError, ValueError):
        raise Refused("ter:InvalidArgVal/ter:InvalidPosition", "the position is outside the space")
    return texts


def preset_body(token, name, position):
    return ('<tptz:Preset token="%s"><tt:Name>%s</tt:Name><tt:PTZPosition><tt:PanTilt x="%s" y="%s"/>'
            '<tt:Zoom x="%s"/></tt:PTZPosition></tptz:Preset>' % (escape(token), escape(name), position[0],
                                                                 position[1], position[2]))


def note_preset(what, token):
    with open(os.path.join(CAPTURE_DIR, "presets.txt"), "a") as f:
        f.write("%s %s\n" % (what, token))


def ptz_answer(operation, element):
    """The answer of a PTZ request that changes or reads the presets or the position, else None."""
    find = lambda name: element.findtext("{%s}%s" % (TPTZ, name))
    with lock:
        presets = camera["presets"]
        if operation == "GetPresets":
            return "<tptz:GetPresetsResponse>%s</tptz:GetPresetsResponse>" % "".join(
                preset_body(token, name, position) for token, (name, position) in presets.items())
        if operation in ("SetPreset", "GotoPreset", "RemovePreset"):
            token = find("PresetToken")
            if token is not None and token not in presets:
                raise Refused("ter:InvalidArgVal/ter:NoToken", "no preset %r" % token)
        if operation == "SetPreset":
            if token is None:
                number = 1
                while str(number) in presets:
                    number += 1
                token = str(number)
            name = find("PresetName")
            if name is None:
                name = presets[token][0] if token in presets else "Preset %s" % token
            presets[token] = (name, list(camera["position"]))
            note_preset("saved", token)
            return "<tptz:SetPresetResponse><tptz:PresetToken>%s</tptz:PresetToken></tptz:SetPresetResponse>" % token
        if operation == "GotoPreset":
            camera["position"] = list(presets[token][1])
            note_preset("recalled", token)
            return "<tptz:GotoPresetResponse/>"
        if operation == "RemovePreset":
            del presets[token]
            return "<tptz:RemovePresetResponse/>"
        if operation == "AbsoluteMove":
            texts = vector_texts(element.find("{%s}Position" % TPTZ))
            camera["position"] = [t if t is not None else old for t, old in zip(texts, camera["position"])]
            return "<tptz:AbsoluteMoveResponse/>"
        if operation == "GetConfigurations":
            return ('<tptz:GetConfigurationsResponse><tptz:PTZConfiguration token="ptz0"><tt:Name>PTZ</tt:Name>'
                    '<tt:UseCount>1</tt:UseCount><tt:NodeToken>node0</tt:NodeToken></tptz:PTZConfiguration>'
                    '</tptz:GetConfigurationsResponse>')
    return None


def answer_body(operation, element):
    if element.tag.startswith("{%s}" % TRT):
        return media_answer(operation)
    if element.tag.startswith("{%s}" % TPTZ):
        check_ptz_request(operation, element)
        answer = ptz_answer(operation, element)
        if answer is not None:
            return answer
    if operation == "GetStatus":
        return status_body()
    if operation == "GetDeviceInformation":
        info = options["info"]
        return ("<tds:GetDeviceInformationResponse><tds:Manufacturer>%s</tds:Manufacturer><tds:Model>%s</tds:Model>"
                "<tds:FirmwareVersion>%s</tds:FirmwareVersion><tds:SerialNumber>%s</tds:SerialNumber>"
                "<tds:HardwareId>1</tds:HardwareId></tds:GetDeviceInformationResponse>" % (
                    escape(info["Manufacturer"]), escape(info["Model"]), escape(info["FirmwareVersion"]),
                    escape(info["SerialNumber"])))
    if operation == "GetNetworkInterfaces":
        if options["ipv4"] == "manual":
            config = ("<tt:Manual><tt:Address>192.168.0.20</tt:Address><tt:PrefixLength>24</tt:PrefixLength>"
                      "</tt:Manual><tt:DHCP>false</tt:DHCP>")
        elif options["ipv4"] == "dhcp":
            config = ("<tt:FromDHCP><tt:Address>10.9.8.7</tt:Address><tt:PrefixLength>8</tt:PrefixLength>"
                      "</tt:FromDHCP><tt:DHCP>true</tt:DHCP>")
        else:
            config = "<tt:DHCP>true</tt:DHCP>"
        return ('<tds:GetNetworkInterfacesResponse><tds:NetworkInterfaces token="eth0"><tt:Enabled>true</tt:Enabled>'
                "<tt:Info><tt:Name>eth0</tt:Name><tt:HwAddress>%s</tt:HwAddress></tt:Info>"
                "<tt:IPv4><tt:Enabled>true</tt:Enabled><tt:Config>%s</tt:Config></tt:IPv4>"
                "</tds:NetworkInterfaces></tds:GetNetworkInterfacesResponse>" % (escape(options["hwaddress"]), config))
    if operation == "GetSystemDateAndTime":
        utc = ""
        if options["utc"] != "-":
            y, mo, d, h, mi, se = options["utc"].split(",")
            utc = ("<tt:UTCDateTime><tt:Date><tt:Year>%s</tt:Year><tt:Month>%s</tt:Month><tt:Day>%s</tt:Day></tt:Date>"
                   "<tt:Time><tt:Hour>%s</tt:Hour><tt:Minute>%s</tt:Minute><tt:Second>%s</tt:Second></tt:Time>"
                   "</tt:UTCDateTime>" % (y, mo, d, h, mi, se))
        return ("<tds:GetSystemDateAndTimeResponse><tds:SystemDateAndTime><tt:DateTimeType>NTP</tt:DateTimeType>"
                "<tt:DaylightSavings>false</tt:DaylightSavings>%s</tds:SystemDateAndTime>"
                "</tds:GetSystemDateAndTimeResponse>" % utc)
    if operation == "GetCapabilities":
        parts = ""
        for service in ("Device", "Media", "PTZ"):
            if service in options["xaddrs"]:
                url = options["xaddrs"][service].replace("{port}", str(listen_port[0]))
                parts += "<tt:%s><tt:XAddr>%s</tt:XAddr></tt:%s>" % (service, url, service)
        return "<tds:GetCapabilitiesResponse><tds:Capabilities>%s</tds:Capabilities></tds:GetCapabilitiesResponse>" % parts
    # Every other request of both services: its empty response in the service's namespace.
    prefix = "tptz" if element.tag.startswith("{%s}" % TPTZ) else "tds"
    return "<%s:%sResponse/>" % (prefix, operation)


def check_token(root):
    """None when the request carries a valid UsernameToken of the configured user, else a reason."""
    token = root.find("{%s}Header/{%s}Security/{%s}UsernameToken" % (SOAP, WSSE, WSSE))
    if token is None:
        return "no UsernameToken"
    user = token.findtext("{%s}Username" % WSSE)
    password = token.find("{%s}Password" % WSSE)
    nonce = token.findtext("{%s}Nonce" % WSSE)
    created = token.findtext("{%s}Created" % WSU)
    if user != options["user"] or password is None or not nonce or not created:
        return "incomplete token"
    if not (password.get("Type") or "").endswith("#PasswordDigest"):
        return "password type"
    try:
        raw_nonce = base64.b64decode(nonce, validate=True)
        when = datetime.datetime.strptime(created.split(".")[0].rstrip("Z"), "%Y-%m-%dT%H:%M:%S").replace(
            tzinfo=datetime.timezone.utc)
    except Exception:
        return "malformed nonce or time"
    if abs((datetime.datetime.now(datetime.timezone.utc) - when).total_seconds()) > 300:
        return "stale Created"
    digest = base64.b64encode(hashlib.sha1(raw_nonce + created.encode() + options["password"].encode()).digest())
    if digest.decode() != (password.text or ""):
        return "wrong digest"
    with lock:
        if nonce in seen_nonces:
            return "nonce reused"
        seen_nonces.add(nonce)
    return None


# ---- Secrets a device-management request carries -------------------------------------------------
# CreateUsers and LoadCertificateWithPrivateKey are read as a device reads them, and what the
# responder took from them goes to CAPTURE_DIR/received.txt, one tab-separated line per item:
#   user NAME PASSWORD LEVEL
#   key CERTIFICATE-ID CERTIFICATE-DATA PRIVATE-KEY-DATA
# so that a test sees that the secrets arrived intact where the schema puts them.
def note_received_secrets(operation, element):
    lines = []
    if operation == "CreateUsers":
        for user in element.findall("{%s}User" % TDS):
            lines.append("\t".join(["user", user.findtext("{%s}Username" % TT) or "",
                                    user.findtext("{%s}Password" % TT) or "",
                                    user.findtext("{%s}UserLevel" % TT) or ""]))
    elif operation == "LoadCertificateWithPrivateKey":
        for item in element.findall("{%s}CertificateWithPrivateKey" % TDS):
            lines.append("\t".join(["key", item.findtext("{%s}CertificateID" % TT) or "",
                                    item.findtext("{%s}Certificate/{%s}Data" % (TT, TT)) or "",
                                    item.findtext("{%s}PrivateKey/{%s}Data" % (TT, TT)) or ""]))
    if lines:
        with lock:
            with open(os.path.join(CAPTURE_DIR, "received.txt"), "a") as f:
                f.write("\n".join(lines) + "\n")
# ---- end of the secrets block --------------------------------------------------------------------


# ---- HTTP Digest (RFC 2617, MD5, qop=auth) -----------------------------------------------------
REALM = "onvif-responder"
digest_state = {"nonce": None, "uses": 0, "last_nc": 0, "serial": 0}


def new_nonce():
    digest_state["serial"] += 1
    digest_state["nonce"] = base64.b64encode(os.urandom(12) + bytes([digest_state["serial"] % 256])).decode()
    digest_state["uses"] = 0
    digest_state["last_nc"] = 0


def md5(text):
    return hashlib.md5(text.encode()).hexdigest()


def check_digest(headers, target):
    """None when the request answers the current nonce correctly, else (reason, stale)."""
    value = headers.get("authorization", "")
    if not value.lower().startswith("digest "):
        return ("no Digest Authorization", False)
    fields = dict((m.group(1).lower(), m.group(2) if m.group(2) is not None else m.group(3))
                  for m in re.finditer(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', value[7:]))
    user, _, password = options["digest"].partition(":")
    with lock:
        if digest_state["nonce"] is None:
            new_nonce()
        if fields.get("nonce") != digest_state["nonce"]:
            return ("another nonce", True)
        if fields.get("username") != user or fields.get("realm") != REALM or fields.get("uri") != target:
            return ("wrong user, realm or uri", False)
        if fields.get("qop") != "auth" or fields.get("algorithm", "MD5") != "MD5":
            return ("wrong qop or algorithm", False)
        try:
            nc = int(fields.get("nc", ""), 16)
        except ValueError:
            return ("no nonce count", False)
        expected = md5("%s:%s:%s:%s:%s:%s" % (md5("%s:%s:%s" % (user, REALM, password)), digest_state["nonce"],
                                               fields.get("nc"), fields.get("cnonce", ""), "auth",
                                               md5("POST:" + target)))
        if fields.get("response") != expected:
            return ("wrong response", False)
        if nc <= digest_state["last_nc"]:
            return ("nonce count %d again" % nc, False)
        limit = int(options["nonce-uses"])
        if limit and digest_state["uses"] >= limit:
            new_nonce()
            return ("nonce used up", True)
        digest_state["last_nc"] = nc
        digest_state["uses"] += 1
    return None


def refuse_digest(why, stale):
    with lock:
        if digest_state["nonce"] is None:
            new_nonce()
        challenge = 'Digest realm="%s", qop="auth", algorithm=MD5, nonce="%s"%s' % (
            REALM, digest_state["nonce"], ", stale=true" if stale else "")
        with open(os.path.join(CAPTURE_DIR, "401.txt"), "a") as f:
            f.write(why + "\n")
    return respond(401, "Unauthorized", "", "text/html", "WWW-Authenticate: %s\r\n" % challenge)


def respond(code, reason, body, content_type="application/soap+xml; charset=utf-8", extra=""):
    data = body.encode()
    head = "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n%s" % (
        code, reason, content_type, len(data), extra)
    if options.get("close"):
        head += "Connection: close\r\n"
    return (head + "\r\n").encode() + data


class CutShort(bytes):
    """An answer cut short: its head announces the whole body, and the connection closes after it."""


class BadAnswer(bytes):
    """A whole answer to be sent as an answer that cannot be read (--bad-answer); kind says how."""
    kind = ""


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def send_bad_answer(conn, answer):
    """Sends the answer as its kind says; False when the connection has ended."""
    head, body = bytes(answer).split(b"\r\n\r\n", 1)
    if answer.kind == "reset-mid":
        conn.sendall(head + b"\r\n\r\n" + body[:len(body) // 2])
        reset(conn)
        return False
    lines = [line for line in head.split(b"\r\n") if not line.lower().startswith(b"content-length:")]
    chunked = b"\r\n".join(lines) + b"\r\nTransfer-Encoding: chunked\r\n\r\n"
    if answer.kind == "huge-chunk":
        size = 9437184
        conn.sendall(chunked + b"%x\r\n" % size)
        block = b" " * 65536
        for _ in range(size // len(block)):
            conn.sendall(block)
        conn.sendall(b"\r\n0\r\n\r\n")
    else:
        conn.sendall(chunked + b"zz\r\n")
        time.sleep(0.05)
        conn.sendall(body + b"\r\n0\r\n\r\n")
    return True


def wait_while_idle(conn, cid):
    """--idle-close: True when a request begins; False when the connection was closed for being idle."""
    ready = select.select([conn], [], [], float(options.get("idle-time", "0.3")))[0]
    if ready:
        return True
    how = options["idle-close"]
    if how == "rst":
        reset(conn)
    else:
        conn.close()
    note_timeline("closed idle connection %d %s" % (cid, how))
    return False


def handle_request(head, body):
    lines = head.decode("latin-1").split("\r\n")
    method = lines[0].split(" ")[0]
    target = lines[0].split(" ")[1] if len(lines[0].split(" ")) > 1 else ""
    headers = {}
    for line in lines[1:]:
        if ":" in line:
            name, value = line.split(":", 1)
            headers[name.strip().lower()] = value.strip()
    problems = []
    if method != "POST":
        problems.append("method " + method)
    if "host" not in headers:
        problems.append("no Host")
    if headers.get("content-type") != "application/soap+xml; charset=utf-8":
        problems.append("content type %r" % headers.get("content-type"))
    if headers.get("content-length") != str(len(body)):
        problems.append("content length %r for %d" % (headers.get("content-length"), len(body)))
    if problems:
        note_error("; ".join(problems))
        return respond(400, "Bad Request", "", "text/plain")
    if options.get("http401"):
        return respond(401, "Unauthorized", "<html><body>401</body></html>", "text/html",
                       'WWW-Authenticate: Digest realm="onvif", qop="auth", nonce="abc123"\r\n')
    if "digest" in options:
        refused = check_digest(headers, target)
        if refused:
            return refuse_digest(*refused)
    try:
        root = ET.fromstring(body)
        element = list(root.find("{%s}Body" % SOAP))[0]
    except Exception:
        note_error("no SOAP body")
        return respond(400, "Bad Request", fault("Sender", "ter:WellFormed", "not a SOAP request"))
    if "user" in options:
        why = check_token(root)
        if why:
            note_error("authentication: " + why)
            return respond(401, "Unauthorized", fault("Sender", "ter:NotAuthorized", "not authorized"))
    operation = element.tag.split("}")[-1]
    with lock:
        operation_counts[operation] = operation_counts.get(operation, 0) + 1
        nth = operation_counts[operation]
    if operation in options["faults"] or (operation, nth) in options["faults_at"]:
        return respond(500, "Internal Server Error", fault("Receiver", "ter:Action", operation + " failed"))
    note_received_secrets(operation, element)
    try:
        answer = respond(200, "OK", envelope(answer_body(operation, element)))
        if operation == "GetStatus" and cut_span and cut_span[0] <= nth <= cut_span[1]:
            head_end = answer.index(b"\r\n\r\n") + 4
            return CutShort(answer[:head_end + (len(answer) - head_end) // 2])
        kind = options.get("bad_answers", {}).get((operation, nth))
        if kind:
            answer = BadAnswer(answer)
            answer.kind = kind
        return answer
    except Refused as refused:
        note_error("refused %s: %s" % (operation, refused.reason))
        return respond(400, "Bad Request", fault("Sender", refused.subcode, refused.reason))


# ---- The timeline of requests and answers, and the slow camera of --delay ------------------------
# The requests received and not answered yet, each (its connection's state, its socket).
unanswered = {}
connection_serial = [0]
delays = [float(t) for t in options["delay"].split(",")] if "delay" in options else []
delay_turn = [0]


def note_timeline(text):
    with open(os.path.join(CAPTURE_DIR, "timeline.txt"), "a") as f:
        f.write(text + "\n")


def client_closed(state, conn):
    """True once the client has closed the connection (its end of file is there to read)."""
    if state["closed"]:
        return True
    try:
        # Nothing to read: still open. Something: the end of file, or bytes of a next request.
        if not select.select([conn], [], [], 0)[0]:
            return False
        return conn.recv(1, socket.MSG_PEEK) == b""
    except (BlockingIOError, socket.timeout):
        return False
    except (OSError, ValueError):
        return True


def operation_of(body):
    match = re.search(rb"<(?:[\w.-]+:)?Body\b[^>]*>\s*<(?:[\w.-]+:)?([\w.-]+)", body)
    return match.group(1).decode("latin-1") if match else "?"


def note_received(n, operation, cid, state, conn):
    """Under the lock: the request's line, with what the client still waits for besides it.

    A request read from a connection that the client has closed already was sent before that
    close, so before every request of a newer connection: a loaded machine may read it only after
    those, which the client did not send while it waited for this one."""
    if client_closed(state, conn):
        outstanding = 0
    else:
        outstanding = sum(1 for other, (s, c) in unanswered.items() if not client_closed(s, c))
    unanswered[n] = (state, conn)
    note_timeline("received %d %s connection %d outstanding %d" % (n, operation, cid, outstanding))


def read_request(conn, buffer):
    """The next request (head, body) and the bytes after it, or None at the end of the connection."""
    while b"\r\n\r\n" not in buffer:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        buffer += chunk
    head, buffer = buffer.split(b"\r\n\r\n", 1)
    length = 0
    for line in head.split(b"\r\n")[1:]:
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":", 1)[1].strip() or b"0")
    while len(buffer) < length:
        chunk = conn.recv(65536)
        if not chunk:
            return None
        buffer += chunk
    return head, buffer[:length], buffer[length:]


def serve_slowly(conn):
    """--delay: a reader takes the requests as they come; this thread works on them in order."""
    with lock:
        connection_serial[0] += 1
        cid = connection_serial[0]
    state = {"closed": False, "queue": []}
    turn = threading.Condition()

    def reader():
        buffer = b""
        try:
            while True:
                got = read_request(conn, buffer)
                if got is None:
                    break
                head, body, buffer = got
                with lock:
                    counter[0] += 1
                    n = counter[0]
                    note_received(n, operation_of(body), cid, state, conn)
                with open(os.path.join(CAPTURE_DIR, "request-%d.bin" % n), "wb") as f:
                    f.write(head + b"\r\n\r\n" + body)
                with turn:
                    state["queue"].append((n, head, body))
                    turn.notify()
        except (OSError, ValueError):
            pass
        with turn:
            state["closed"] = True
            turn.notify()

    threading.Thread(target=reader, daemon=True).start()
    try:
        while True:
            with turn:
                while not state["queue"] and not state["closed"]:
                    turn.wait()
                if not state["queue"]:
                    return
                n, head, body = state["queue"].pop(0)
            slow = "slow-while" not in options or os.path.exists(os.path.join(CAPTURE_DIR, options["slow-while"]))
            if slow and delays:
                with lock:
                    wait = delays[delay_turn[0] % len(delays)]
                    delay_turn[0] += 1
                time.sleep(wait)
            answer = handle_request(head, body)
            operation = operation_of(body)
            with lock:
                unanswered.pop(n, None)
                heard = not client_closed(state, conn)
                note_timeline("%s %d %s" % ("answered" if heard else "unheard", n, operation))
            if heard:
                send(conn, answer)
                if options.get("close") or isinstance(answer, CutShort):
                    return
    except (OSError, ValueError):
        return
    finally:
        with lock:
            for n in [n for n, (s, _) in unanswered.items() if s is state]:
                unanswered.pop(n)
        # The reader still waits in recv: a close alone would send nothing until that returns,
        # and the client would wait out its time-out for an answer that was cut short.
        try:
            conn.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        conn.close()


def send(conn, data):
    if not options.get("pieces"):
        conn.sendall(data)
        return
    for at in range(0, len(data), 37):
        conn.sendall(data[at:at + 37])
        time.sleep(0.005)


def serve(conn):
    if "delay" in options:
        conn.settimeout(300)
        serve_slowly(conn)
        return
    conn.settimeout(30)
    with lock:
        connection_serial[0] += 1
        cid = connection_serial[0]
    state = {"closed": False}
    buffer = b""
    try:
        while True:
            if "idle-close" in options and not buffer and not wait_while_idle(conn, cid):
                return
            got = read_request(conn, buffer)
            if got is None:
                return
            head, body, buffer = got
            operation = operation_of(body)
            with lock:
                counter[0] += 1
                n = counter[0]
                note_received(n, operation, cid, state, conn)
            with open(os.path.join(CAPTURE_DIR, "request-%d.bin" % n), "wb") as f:
                f.write(head + b"\r\n\r\n" + body)
            answer = handle_request(head, body)
            with lock:
                unanswered.pop(n, None)
                note_timeline("answered %d %s" % (n, operation))
            if isinstance(answer, BadAnswer):
                if not send_bad_answer(conn, answer):
                    return
                continue
            send(conn, answer)
            if options.get("close") or isinstance(answer, CutShort):
                return
    except (OSError, ValueError):
        return
    finally:
        with lock:
            state["closed"] = True
            for n in [n for n, (s, _) in unanswered.items() if s is state]:
                unanswered.pop(n)
        conn.close()


def main():
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    listen_port[0] = server.getsockname()[1]
    with open(PORT_FILE + ".tmp", "w") as f:
        f.write(str(server.getsockname()[1]))
    os.rename(PORT_FILE + ".tmp", PORT_FILE)
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
