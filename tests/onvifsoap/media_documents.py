#!/usr/bin/env python3
"""SOAP 1.2 envelopes of the ONVIF media service, one request and one response per operation,
written from the service definitions (media WSDL ver10, schema ver10) with the standard library
alone; and the check of what was read and written back.

  media_documents.py names                  prints the element names, one a line
  media_documents.py write <folder>         writes <element>.xml for every element into <folder>
  media_documents.py getprofiles <count>    prints the Body content of a GetProfilesResponse with
                                            <count> full profiles (for the responder and the
                                            benchmark)
  media_documents.py compare <given> <back> exit 0 when every <back>/<element>.xml holds the same
                                            elements, in the same namespaces and order, with the
                                            same texts and attributes as the envelope of that
                                            element, less what the receiving side drops: foreign
                                            children of the capability types and the content of
                                            the elements whose content is open

The content is representative: profiles holding every configuration, options of every kind, a
stream setup with a transport and a tunnel, a media address with its time-out, several list items,
and foreign children where the definitions leave the content open.
"""
import os
import sys
import xml.etree.ElementTree as ET

from document_compare import compare, expected


SOAP = 'http://www.w3.org/2003/05/soap-envelope'
TRT = 'http://www.onvif.org/ver10/media/wsdl'
TT = 'http://www.onvif.org/ver10/schema'
WSNT = 'http://docs.oasis-open.org/wsn/b-2'
VENDOR = 'urn:example:vendor'

# Elements the receiver drops: (element, whole) - the element itself when whole, else its content.
DROPPED = []


def sub(parent, ns, name, text=None, attributes=None):
    element = ET.SubElement(parent, '{%s}%s' % (ns, name), attributes or {})
    if text is not None:
        element.text = text
    return element


def fields(parent, ns, pairs):
    for name, value in pairs:
        sub(parent, ns, name, value)


def foreign(parent):
    """A child of a later version or of a vendor, with content of its own."""
    element = sub(parent, VENDOR, 'Tuning', attributes={'level': '3'})
    sub(sub(element, VENDOR, 'Curve'), VENDOR, 'Point', '0.5')
    DROPPED.append((element, True))
    return element


def int_range(parent, name, low, high):
    element = sub(parent, TT, name)
    fields(element, TT, (('Min', str(low)), ('Max', str(high))))


def float_range(parent, name, low, high):
    element = sub(parent, TT, name)
    fields(element, TT, (('Min', low), ('Max', high)))


def int_list(parent, name, values):
    element = sub(parent, TT, name)
    for value in values:
        sub(element, TT, 'Items', str(value))


def resolution(parent, name, width, height):
    element = sub(parent, TT, name)
    fields(element, TT, (('Width', str(width)), ('Height', str(height))))


def multicast(parent, address, port):
    element = sub(parent, TT, 'Multicast')
    ip = sub(element, TT, 'Address')
    fields(ip, TT, (('Type', 'IPv4'), ('IPv4Address', address)))
    fields(element, TT, (('Port', str(port)), ('TTL', '5'), ('AutoStart', 'false')))


# ---- Configurations (schema ver10), each into an element of the caller's namespace and name ----

def video_source_configuration(parent, ns, name, token, rotate=True):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Source ' + token), ('UseCount', '2'), ('SourceToken', 'vs0')))
    sub(element, TT, 'Bounds', attributes={'x': '0', 'y': '0', 'width': '1920', 'height': '1080'})
    if rotate:
        rotation = sub(sub(element, TT, 'Extension'), TT, 'Rotate')
        fields(rotation, TT, (('Mode', 'ON'), ('Degree', '180')))
    return element


def audio_source_configuration(parent, ns, name, token):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Microphone ' + token), ('UseCount', '1'), ('SourceToken', 'as0')))
    return element


def video_encoder_configuration(parent, ns, name, token, h264=True):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Encoder ' + token), ('UseCount', '1'), ('Encoding', 'H264' if h264 else 'MPEG4')))
    resolution(element, 'Resolution', 1920, 1080)
    sub(element, TT, 'Quality', '4.5')
    rate = sub(element, TT, 'RateControl')
    fields(rate, TT, (('FrameRateLimit', '25'), ('EncodingInterval', '1'), ('BitrateLimit', '4096')))
    if h264:
        fields(sub(element, TT, 'H264'), TT, (('GovLength', '50'), ('H264Profile', 'Main')))
    else:
        fields(sub(element, TT, 'MPEG4'), TT, (('GovLength', '30'), ('Mpeg4Profile', 'ASP')))
    multicast(element, '239.0.0.10', 50000)
    sub(element, TT, 'SessionTimeout', 'PT60S')
    return element


def audio_encoder_configuration(parent, ns, name, token):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Audio ' + token), ('UseCount', '1'), ('Encoding', 'G711'), ('Bitrate', '64'),
                         ('SampleRate', '8')))
    multicast(element, '239.0.0.11', 50002)
    sub(element, TT, 'SessionTimeout', 'PT60S')
    return element


def analytics_module(parent, name, module, kind, items):
    element = sub(parent, TT, name, attributes={'Name': module, 'Type': kind})
    parameters = sub(element, TT, 'Parameters')
    for item, value in items:
        sub(parameters, TT, 'SimpleItem', attributes={'Name': item, 'Value': value})


def video_analytics_configuration(parent, ns, name, token):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Analytics ' + token), ('UseCount', '1')))
    engine = sub(element, TT, 'AnalyticsEngineConfiguration')
    analytics_module(engine, 'AnalyticsModule', 'Motion', 'CellMotionEngine', (('Sensitivity', '50'),))
    rules = sub(element, TT, 'RuleEngineConfiguration')
    analytics_module(rules, 'Rule', 'Door', 'CellMotionDetector', (('MinCount', '5'), ('AlarmOnDelay', '1000')))
    return element


def ptz_configuration(parent, ns, name, token):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'PTZ ' + token), ('UseCount', '1'), ('NodeToken', 'node0'),
                         ('DefaultAbsolutePantTiltPositionSpace',
                          'http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace')))
    speed = sub(element, TT, 'DefaultPTZSpeed')
    sub(speed, TT, 'PanTilt', attributes={'x': '0.5', 'y': '0.25'})
    sub(speed, TT, 'Zoom', attributes={'x': '1'})
    sub(element, TT, 'DefaultPTZTimeout', 'PT5S')
    limits = sub(sub(element, TT, 'PanTiltLimits'), TT, 'Range')
    sub(limits, TT, 'URI', 'http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace')
    float_range(limits, 'XRange', '-1', '1')
    float_range(limits, 'YRange', '-1', '1')
    zoom = sub(sub(element, TT, 'ZoomLimits'), TT, 'Range')
    sub(zoom, TT, 'URI', 'http://www.onvif.org/ver10/tptz/ZoomSpaces/PositionGenericSpace')
    float_range(zoom, 'XRange', '0', '1')
    return element


def metadata_configuration(parent, ns, name, token):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Metadata ' + token), ('UseCount', '1')))
    fields(sub(element, TT, 'PTZStatus'), TT, (('Status', 'true'), ('Position', 'false')))
    events = sub(element, TT, 'Events')
    event_filter = sub(events, TT, 'Filter')
    sub(event_filter, WSNT, 'TopicExpression', 'tns1:VideoSource//.',
        {'Dialect': 'http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet'})
    DROPPED.append((event_filter, False))
    sub(element, TT, 'Analytics', 'true')
    multicast(element, '239.0.0.12', 50004)
    sub(element, TT, 'SessionTimeout', 'PT30S')
    return element


def audio_output_configuration(parent, ns, name, token):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Speaker ' + token), ('UseCount', '1'), ('OutputToken', 'ao0'),
                         ('SendPrimacy', 'www.onvif.org/ver20/HalfDuplex/Auto'), ('OutputLevel', '7')))
    return element


def audio_decoder_configuration(parent, ns, name, token):
    element = sub(parent, ns, name, attributes={'token': token})
    fields(element, TT, (('Name', 'Decoder ' + token), ('UseCount', '1')))
    return element


CONFIGURATIONS = {
    'VideoSource': video_source_configuration,
    'VideoEncoder': video_encoder_configuration,
    'AudioSource': audio_source_configuration,
    'AudioEncoder': audio_encoder_configuration,
    'VideoAnalytics': video_analytics_configuration,
    'Metadata': metadata_configuration,
    'AudioOutput': audio_output_configuration,
    'AudioDecoder': audio_decoder_configuration,
}


def profile(parent, ns, name, token, fixed):
    attributes = {'token': token}
    if fixed:
        attributes['fixed'] = 'true'
    element = sub(parent, ns, name, attributes=attributes)
    sub(element, TT, 'Name', 'Profile ' + token)
    video_source_configuration(element, TT, 'VideoSourceConfiguration', 'vsc-' + token)
    audio_source_configuration(element, TT, 'AudioSourceConfiguration', 'asc-' + token)
    video_encoder_configuration(element, TT, 'VideoEncoderConfiguration', 'vec-' + token)
    audio_encoder_configuration(element, TT, 'AudioEncoderConfiguration', 'aec-' + token)
    video_analytics_configuration(element, TT, 'VideoAnalyticsConfiguration', 'vac-' + token)
    ptz_configuration(element, TT, 'PTZConfiguration', 'ptz-' + token)
    metadata_configuration(element, TT, 'MetadataConfiguration', 'mdc-' + token)
    extension = sub(element, TT, 'Extension')
    audio_output_configuration(extension, TT, 'AudioOutputConfiguration', 'aoc-' + token)
    audio_decoder_configuration(extension, TT, 'AudioDecoderConfiguration', 'adc-' + token)
    return element


# ---- Options, one per kind ----

def options_VideoSource(element):
    bounds = sub(element, TT, 'BoundsRange')
    int_range(bounds, 'XRange', 0, 1920)
    int_range(bounds, 'YRange', 0, 1080)
    int_range(bounds, 'WidthRange', 320, 1920)
    int_range(bounds, 'HeightRange', 240, 1080)
    fields(element, TT, (('VideoSourceTokensAvailable', 'vs0'), ('VideoSourceTokensAvailable', 'vs1')))
    rotate = sub(sub(element, TT, 'Extension'), TT, 'Rotate')
    fields(rotate, TT, (('Mode', 'OFF'), ('Mode', 'ON')))
    int_list(rotate, 'DegreeList', (0, 90, 180, 270))


def codec_options(parent, name, profiles_name, profiles, bitrate):
    element = sub(parent, TT, name)
    resolution(element, 'ResolutionsAvailable', 1920, 1080)
    resolution(element, 'ResolutionsAvailable', 1280, 720)
    if profiles_name:
        int_range(element, 'GovLengthRange', 1, 250)
    int_range(element, 'FrameRateRange', 1, 30)
    int_range(element, 'EncodingIntervalRange', 1, 10)
    if profiles_name:
        fields(element, TT, [(profiles_name, p) for p in profiles])
    if bitrate:
        int_range(element, 'BitrateRange', 64, 16384)


def options_VideoEncoder(element):
    int_range(element, 'QualityRange', 0, 10)
    codec_options(element, 'JPEG', None, (), False)
    codec_options(element, 'MPEG4', 'Mpeg4ProfilesSupported', ('SP', 'ASP'), False)
    codec_options(element, 'H264', 'H264ProfilesSupported', ('Baseline', 'Main', 'High'), False)
    extension = sub(element, TT, 'Extension')
    codec_options(extension, 'JPEG', None, (), True)
    codec_options(extension, 'H264', 'H264ProfilesSupported', ('Main',), True)


def options_AudioSource(element):
    fields(element, TT, (('InputTokensAvailable', 'as0'), ('InputTokensAvailable', 'as1')))


def options_AudioEncoder(element):
    for encoding, bitrates, rates in (('G711', (64,), (8,)), ('AAC', (32, 64, 128), (16, 32, 48))):
        option = sub(element, TT, 'Options')
        sub(option, TT, 'Encoding', encoding)
        int_list(option, 'BitrateList', bitrates)
        int_list(option, 'SampleRateList', rates)


def options_Metadata(element):
    filters = sub(element, TT, 'PTZStatusFilterOptions')
    fields(filters, TT, (('PanTiltStatusSupported', 'true'), ('ZoomStatusSupported', 'true'),
                         ('PanTiltPositionSupported', 'true'), ('ZoomPositionSupported', 'false')))


def options_AudioOutput(element):
    fields(element, TT, (('OutputTokensAvailable', 'ao0'), ('SendPrimacyOptions', 'www.onvif.org/ver20/HalfDuplex/Server'),
                         ('SendPrimacyOptions', 'www.onvif.org/ver20/HalfDuplex/Client')))
    int_range(element, 'OutputLevelRange', 0, 10)


def options_AudioDecoder(element):
    for name in ('AACDecOptions', 'G711DecOptions', 'G726DecOptions'):
        decoder = sub(element, TT, name)
        int_list(decoder, 'Bitrate', (32, 64))
        int_list(decoder, 'SampleRateRange', (8, 16))


def stream_setup(parent, multicast_stream):
    setup = sub(parent, TRT, 'StreamSetup')
    sub(setup, TT, 'Stream', 'RTP-Multicast' if multicast_stream else 'RTP-Unicast')
    transport = sub(setup, TT, 'Transport')
    sub(transport, TT, 'Protocol', 'HTTP')
    sub(sub(transport, TT, 'Tunnel'), TT, 'Protocol', 'RTSP')


def media_uri(parent, uri):
    element = sub(parent, TRT, 'MediaUri')
    fields(element, TT, (('Uri', uri), ('InvalidAfterConnect', 'false'), ('InvalidAfterReboot', 'true'),
                         ('Timeout', 'PT60S')))


# ---- The documents, one function per operation: (request content, response content) ----

def op_GetServiceCapabilities(req, res):
    caps = sub(res, TRT, 'Capabilities', attributes={'SnapshotUri': 'true', 'Rotation': 'true'})
    profiles = sub(caps, TRT, 'ProfileCapabilities', attributes={'MaximumNumberOfProfiles': '16'})
    foreign(profiles)
    sub(caps, TRT, 'StreamingCapabilities', attributes={'RTPMulticast': 'true', 'RTP_TCP': 'true',
                                                        'RTP_RTSP_TCP': 'true', 'NonAggregateControl': 'true'})
    foreign(caps)


def op_GetVideoSources(req, res):
    for token, rate in (('vs0', '25'), ('vs1', '12.5')):
        source = sub(res, TRT, 'VideoSources', attributes={'token': token})
        sub(source, TT, 'Framerate', rate)
        resolution(source, 'Resolution', 1920, 1080)


def op_GetAudioSources(req, res):
    for token, channels in (('as0', '1'), ('as1', '2')):
        sub(sub(res, TRT, 'AudioSources', attributes={'token': token}), TT, 'Channels', channels)


def op_GetAudioOutputs(req, res):
    sub(res, TRT, 'AudioOutputs', attributes={'token': 'ao0'})
    sub(res, TRT, 'AudioOutputs', attributes={'token': 'ao1'})


def op_CreateProfile(req, res):
    fields(req, TRT, (('Name', 'Night'), ('Token', 'night')))
    profile(res, TRT, 'Profile', 'night', False)


def op_GetProfile(req, res):
    sub(req, TRT, 'ProfileToken', 'main')
    profile(res, TRT, 'Profile', 'main', True)


def op_GetProfiles(req, res):
    profile(res, TRT, 'Profiles', 'main', True)
    profile(res, TRT, 'Profiles', 'sub', False)
    sub(sub(res, TRT, 'Profiles', attributes={'token': 'bare'}), TT, 'Name', 'Bare')


def op_DeleteProfile(req, res):
    sub(req, TRT, 'ProfileToken', 'night')


def op_GetGuaranteedNumberOfVideoEncoderInstances(req, res):
    sub(req, TRT, 'ConfigurationToken', 'vsc-main')
    fields(res, TRT, (('TotalNumber', '4'), ('JPEG', '2'), ('H264', '4')))


def op_GetStreamUri(req, res):
    stream_setup(req, False)
    sub(req, TRT, 'ProfileToken', 'main')
    media_uri(res, 'rtsp://127.0.0.1:8554/main')


def op_GetSnapshotUri(req, res):
    sub(req, TRT, 'ProfileToken', 'main')
    media_uri(res, 'http://127.0.0.1:8080/snapshot.jpg')


def profile_only(req, res):
    sub(req, TRT, 'ProfileToken', 'main')


KINDS = ['VideoSource', 'VideoEncoder', 'AudioSource', 'AudioEncoder', 'VideoAnalytics', 'Metadata', 'AudioOutput',
         'AudioDecoder']
ATTACHABLE = ['VideoEncoder', 'VideoSource', 'AudioEncoder', 'AudioSource', 'PTZ', 'VideoAnalytics', 'Metadata',
              'AudioOutput', 'AudioDecoder']
COMPATIBLE = ['VideoEncoder', 'VideoSource', 'AudioEncoder', 'AudioSource', 'VideoAnalytics', 'Metadata',
              'AudioOutput', 'AudioDecoder']
WITH_OPTIONS = ['VideoSource', 'VideoEncoder', 'AudioSource', 'AudioEncoder', 'Metadata', 'AudioOutput', 'AudioDecoder']
CONFIGURATIONS['PTZ'] = ptz_configuration


def add(kind):
    def op(req, res):
        fields(req, TRT, (('ProfileToken', 'main'), ('ConfigurationToken', kind.lower() + '-1')))
    return op


def listed(kind):
    def op(req, res):
        CONFIGURATIONS[kind](res, TRT, 'Configurations', kind.lower() + '-1')
        CONFIGURATIONS[kind](res, TRT, 'Configurations', kind.lower() + '-2')
    return op


def single(kind):
    def op(req, res):
        sub(req, TRT, 'ConfigurationToken', kind.lower() + '-1')
        CONFIGURATIONS[kind](res, TRT, 'Configuration', kind.lower() + '-1')
    return op


def compatible(kind):
    def op(req, res):
        sub(req, TRT, 'ProfileToken', 'main')
        CONFIGURATIONS[kind](res, TRT, 'Configurations', kind.lower() + '-3')
    return op


def setting(kind):
    def op(req, res):
        CONFIGURATIONS[kind](req, TRT, 'Configuration', kind.lower() + '-1')
        sub(req, TRT, 'ForcePersistence', 'true')
    return op


def options(kind):
    def op(req, res):
        fields(req, TRT, (('ConfigurationToken', kind.lower() + '-1'), ('ProfileToken', 'main')))
        globals()['options_' + kind](sub(res, TRT, 'Options'))
    return op


OPERATIONS = [
    ('GetServiceCapabilities', op_GetServiceCapabilities), ('GetVideoSources', op_GetVideoSources),
    ('GetAudioSources', op_GetAudioSources), ('GetAudioOutputs', op_GetAudioOutputs),
    ('CreateProfile', op_CreateProfile), ('GetProfile', op_GetProfile), ('GetProfiles', op_GetProfiles)]
OPERATIONS += [('Add%sConfiguration' % k, add(k)) for k in ATTACHABLE]
OPERATIONS += [('Remove%sConfiguration' % k, profile_only) for k in ATTACHABLE]
OPERATIONS += [('DeleteProfile', op_DeleteProfile)]
OPERATIONS += [('Get%sConfigurations' % k, listed(k)) for k in KINDS]
OPERATIONS += [('Get%sConfiguration' % k, single(k)) for k in KINDS]
OPERATIONS += [('GetCompatible%sConfigurations' % k, compatible(k)) for k in COMPATIBLE]
OPERATIONS += [('Set%sConfiguration' % k, setting(k)) for k in KINDS]
OPERATIONS += [('Get%sConfigurationOptions' % k, options(k)) for k in WITH_OPTIONS]
OPERATIONS += [('GetGuaranteedNumberOfVideoEncoderInstances', op_GetGuaranteedNumberOfVideoEncoderInstances),
               ('GetStreamUri', op_GetStreamUri), ('StartMulticastStreaming', profile_only),
               ('StopMulticastStreaming', profile_only), ('SetSynchronizationPoint', profile_only),
               ('GetSnapshotUri', op_GetSnapshotUri)]


def documents():
    """{element name: (envelope, dropped elements)} for every request and response."""
    result = {}
    for operation, build in OPERATIONS:
        DROPPED.clear()
        roots = []
        messages = []
        for name in (operation, operation + 'Response'):
            root = ET.Element('{%s}Envelope' % SOAP)
            body = sub(root, SOAP, 'Body')
            roots.append(root)
            messages.append(sub(body, TRT, name))
        build(messages[0], messages[1])
        for name, root in zip((operation, operation + 'Response'), roots):
            mine = [(e, whole) for e, whole in DROPPED if any(e is x for x in root.iter())]
            result[name] = (root, mine)
    return result


def register():
    ET.register_namespace('s', SOAP)
    ET.register_namespace('trt', TRT)
    ET.register_namespace('tt', TT)
    ET.register_namespace('wsnt', WSNT)
    ET.register_namespace('v', VENDOR)


def get_profiles(count):
    """A GetProfilesResponse element with <count> full profiles."""
    DROPPED.clear()
    response = ET.Element('{%s}GetProfilesResponse' % TRT)
    for n in range(count):
        profile(response, TRT, 'Profiles', 'p%d' % n, n == 0)
    return response


def main():
    if len(sys.argv) == 2 and sys.argv[1] == 'names':
        for name in documents():
            print(name)
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == 'getprofiles':
        register()
        sys.stdout.write(ET.tostring(get_profiles(int(sys.argv[2])), encoding='unicode'))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == 'write':
        register()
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
