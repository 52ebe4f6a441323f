/*
 * Puts a named creator for each ONVIF media message on top of the generic kind body. A creator
 * passes its kind to Create, which places a default message in that kind's slot and makes it
 * current; the caller then fetches it with Get, fills it in and has Write put it out. Read works
 * the other way and finds the kind from the element it meets. Slots are independent, so a request
 * and its response can be held together, but only the message last created or read is written.
 */
#pragma once
#include "onvif/OnvifMediaMsg.h"
#include "onvif/OnvifMediaMsgTables.h"
#include "onvifsoap/SoapBodyOnvifKinds.h"

// The Body of a media service message: the 142 kinds of ZRN_TokenOnvifMediaMsg (a request X as
// kind 2j, its response XResponse as 2j+1), every one read and written whole, in the media
// service's namespace. No operation of the controller creates it; it serves any caller of the raw
// media message.
class ZRN_SoapBodyOnvifMediaMsg : public ZRN_SoapBodyOnvifKinds {
public:
    using Token = ZRN_TokenOnvifMediaMsg;

    // Hands the media service's record to the base class. No kind is current yet, so Write puts
    // out nothing until a creator or Read has succeeded.
    ZRN_SoapBodyOnvifMediaMsg();
    // The base class deletes the messages held, so pointers obtained from Get or FindCurrentText
    // end with the body.
    ~ZRN_SoapBodyOnvifMediaMsg() override;

    // One setter per kind; Get<class>() gives a message held.
    ZRN_Status CreateGetServiceCapabilities() { return Create(Token::kGetServiceCapabilities); }
    // Read creates responses by itself, so a response creator is needed only by a caller that
    // composes the answer. It leaves the request in its own slot: after both creators of a pair,
    // Get finds both messages, but Write puts out the response.
    ZRN_Status CreateGetServiceCapabilitiesResponse() { return Create(Token::kGetServiceCapabilitiesResponse); }
    // Video sources are the device's inputs themselves. The settings that profiles use for them
    // are separate messages, the source configurations further down.
    ZRN_Status CreateGetVideoSources() { return Create(Token::kGetVideoSources); }
    ZRN_Status CreateGetVideoSourcesResponse() { return Create(Token::kGetVideoSourcesResponse); }
    ZRN_Status CreateGetAudioSources() { return Create(Token::kGetAudioSources); }
    ZRN_Status CreateGetAudioSourcesResponse() { return Create(Token::kGetAudioSourcesResponse); }
    ZRN_Status CreateGetAudioOutputs() { return Create(Token::kGetAudioOutputs); }
    ZRN_Status CreateGetAudioOutputsResponse() { return Create(Token::kGetAudioOutputsResponse); }
    // The first Create is this class's prefix and the second belongs to the operation
    // CreateProfile. The call only prepares a message; a profile comes into being when a device
    // carries the request out.
    ZRN_Status CreateCreateProfile() { return Create(Token::kCreateProfile); }
    ZRN_Status CreateCreateProfileResponse() { return Create(Token::kCreateProfileResponse); }
    // Fetches one profile by its token, whereas GetProfiles below lists them all. The two are
    // separate kinds with separate classes, so after creating one, Get with the other's class does
    // not find it.
    ZRN_Status CreateGetProfile() { return Create(Token::kGetProfile); }
    ZRN_Status CreateGetProfileResponse() { return Create(Token::kGetProfileResponse); }
    ZRN_Status CreateGetProfiles() { return Create(Token::kGetProfiles); }
    ZRN_Status CreateGetProfilesResponse() { return Create(Token::kGetProfilesResponse); }
    // The Add requests attach a configuration that already exists on the device to a profile. Each
    // names the profile and the configuration by token, and a newly created message has neither
    // filled in by the creator, so the caller must set both before Write.
    ZRN_Status CreateAddVideoEncoderConfiguration() { return Create(Token::kAddVideoEncoderConfiguration); }
    ZRN_Status CreateAddVideoEncoderConfigurationResponse() { return Create(Token::kAddVideoEncoderConfigurationResponse); }
    // An encoder works on what a source supplies, so a profile is normally given its source
    // configuration before the encoder configuration, although the encoder's creator stands first
    // here.
    ZRN_Status CreateAddVideoSourceConfiguration() { return Create(Token::kAddVideoSourceConfiguration); }
    ZRN_Status CreateAddVideoSourceConfigurationResponse() { return Create(Token::kAddVideoSourceConfigurationResponse); }
    ZRN_Status CreateAddAudioEncoderConfiguration() { return Create(Token::kAddAudioEncoderConfiguration); }
    ZRN_Status CreateAddAudioEncoderConfigurationResponse() { return Create(Token::kAddAudioEncoderConfigurationResponse); }
    ZRN_Status CreateAddAudioSourceConfiguration() { return Create(Token::kAddAudioSourceConfiguration); }
    ZRN_Status CreateAddAudioSourceConfigurationResponse() { return Create(Token::kAddAudioSourceConfigurationResponse); }
    // PTZ configurations belong to the PTZ service. This service only attaches them to profiles
    // and detaches them, which is why there are no creators here to get or set one.
    ZRN_Status CreateAddPTZConfiguration() { return Create(Token::kAddPTZConfiguration); }
    ZRN_Status CreateAddPTZConfigurationResponse() { return Create(Token::kAddPTZConfigurationResponse); }
    ZRN_Status CreateAddVideoAnalyticsConfiguration() { return Create(Token::kAddVideoAnalyticsConfiguration); }
    ZRN_Status CreateAddVideoAnalyticsConfigurationResponse() { return Create(Token::kAddVideoAnalyticsConfigurationResponse); }
    ZRN_Status CreateAddMetadataConfiguration() { return Create(Token::kAddMetadataConfiguration); }
    ZRN_Status CreateAddMetadataConfigurationResponse() { return Create(Token::kAddMetadataConfigurationResponse); }
    // Audio outputs and decoders serve sound sent to the device, the opposite direction to the
    // audio sources and encoders above.
    ZRN_Status CreateAddAudioOutputConfiguration() { return Create(Token::kAddAudioOutputConfiguration); }
    ZRN_Status CreateAddAudioOutputConfigurationResponse() { return Create(Token::kAddAudioOutputConfigurationResponse); }
    ZRN_Status CreateAddAudioDecoderConfiguration() { return Create(Token::kAddAudioDecoderConfiguration); }
    ZRN_Status CreateAddAudioDecoderConfigurationResponse() { return Create(Token::kAddAudioDecoderConfigurationResponse); }
    // The Remove requests undo the Add requests. They need only the profile's token: a profile
    // holds at most one configuration of each type, and the kind of message already says which
    // type is meant.
    ZRN_Status CreateRemoveVideoEncoderConfiguration() { return Create(Token::kRemoveVideoEncoderConfiguration); }
    ZRN_Status CreateRemoveVideoEncoderConfigurationResponse() { return Create(Token::kRemoveVideoEncoderConfigurationResponse); }
    ZRN_Status CreateRemoveVideoSourceConfiguration() { return Create(Token::kRemoveVideoSourceConfiguration); }
    ZRN_Status CreateRemoveVideoSourceConfigurationResponse() { return Create(Token::kRemoveVideoSourceConfigurationResponse); }
    ZRN_Status CreateRemoveAudioEncoderConfiguration() { return Create(Token::kRemoveAudioEncoderConfiguration); }
    ZRN_Status CreateRemoveAudioEncoderConfigurationResponse() { return Create(Token::kRemoveAudioEncoderConfigurationResponse); }
    ZRN_Status CreateRemoveAudioSourceConfiguration() { return Create(Token::kRemoveAudioSourceConfiguration); }
    ZRN_Status CreateRemoveAudioSourceConfigurationResponse() { return Create(Token::kRemoveAudioSourceConfigurationResponse); }
    // Detaching leaves the configuration itself on the device, so it can be added to a profile
    // again later.
    ZRN_Status CreateRemovePTZConfiguration() { return Create(Token::kRemovePTZConfiguration); }
    ZRN_Status CreateRemovePTZConfigurationResponse() { return Create(Token::kRemovePTZConfigurationResponse); }
    ZRN_Status CreateRemoveVideoAnalyticsConfiguration() { return Create(Token::kRemoveVideoAnalyticsConfiguration); }
    ZRN_Status CreateRemoveVideoAnalyticsConfigurationResponse() { return Create(Token::kRemoveVideoAnalyticsConfigurationResponse); }
    ZRN_Status CreateRemoveMetadataConfiguration() { return Create(Token::kRemoveMetadataConfiguration); }
    ZRN_Status CreateRemoveMetadataConfigurationResponse() { return Create(Token::kRemoveMetadataConfigurationResponse); }
    ZRN_Status CreateRemoveAudioOutputConfiguration() { return Create(Token::kRemoveAudioOutputConfiguration); }
    ZRN_Status CreateRemoveAudioOutputConfigurationResponse() { return Create(Token::kRemoveAudioOutputConfigurationResponse); }
    ZRN_Status CreateRemoveAudioDecoderConfiguration() { return Create(Token::kRemoveAudioDecoderConfiguration); }
    ZRN_Status CreateRemoveAudioDecoderConfigurationResponse() { return Create(Token::kRemoveAudioDecoderConfigurationResponse); }
    // Deletes a whole profile by token, while the Remove requests above take single configurations
    // out of one. A device refuses this for profiles that it marks as fixed.
    ZRN_Status CreateDeleteProfile() { return Create(Token::kDeleteProfile); }
    ZRN_Status CreateDeleteProfileResponse() { return Create(Token::kDeleteProfileResponse); }
    // The plural forms list every configuration of one type on the device and need no token. Their
    // answers supply the tokens that the Add requests and the singular forms below ask for.
    ZRN_Status CreateGetVideoSourceConfigurations() { return Create(Token::kGetVideoSourceConfigurations); }
    ZRN_Status CreateGetVideoSourceConfigurationsResponse() { return Create(Token::kGetVideoSourceConfigurationsResponse); }
    ZRN_Status CreateGetVideoEncoderConfigurations() { return Create(Token::kGetVideoEncoderConfigurations); }
    ZRN_Status CreateGetVideoEncoderConfigurationsResponse() { return Create(Token::kGetVideoEncoderConfigurationsResponse); }
    ZRN_Status CreateGetAudioSourceConfigurations() { return Create(Token::kGetAudioSourceConfigurations); }
    ZRN_Status CreateGetAudioSourceConfigurationsResponse() { return Create(Token::kGetAudioSourceConfigurationsResponse); }
    ZRN_Status CreateGetAudioEncoderConfigurations() { return Create(Token::kGetAudioEncoderConfigurations); }
    ZRN_Status CreateGetAudioEncoderConfigurationsResponse() { return Create(Token::kGetAudioEncoderConfigurationsResponse); }
    ZRN_Status CreateGetVideoAnalyticsConfigurations() { return Create(Token::kGetVideoAnalyticsConfigurations); }
    ZRN_Status CreateGetVideoAnalyticsConfigurationsResponse() { return Create(Token::kGetVideoAnalyticsConfigurationsResponse); }
    ZRN_Status CreateGetMetadataConfigurations() { return Create(Token::kGetMetadataConfigurations); }
    ZRN_Status CreateGetMetadataConfigurationsResponse() { return Create(Token::kGetMetadataConfigurationsResponse); }
    ZRN_Status CreateGetAudioOutputConfigurations() { return Create(Token::kGetAudioOutputConfigurations); }
    ZRN_Status CreateGetAudioOutputConfigurationsResponse() { return Create(Token::kGetAudioOutputConfigurationsResponse); }
    ZRN_Status CreateGetAudioDecoderConfigurations() { return Create(Token::kGetAudioDecoderConfigurations); }
    ZRN_Status CreateGetAudioDecoderConfigurationsResponse() { return Create(Token::kGetAudioDecoderConfigurationsResponse); }
    // The singular forms fetch one configuration by its token. They differ from the plural kinds
    // above by a single letter, so check the constant when adding or changing a line: a mismatch
    // still compiles, and the body then sends a different operation.
    ZRN_Status CreateGetVideoSourceConfiguration() { return Create(Token::kGetVideoSourceConfiguration); }
    ZRN_Status CreateGetVideoSourceConfigurationResponse() { return Create(Token::kGetVideoSourceConfigurationResponse); }
    ZRN_Status CreateGetVideoEncoderConfiguration() { return Create(Token::kGetVideoEncoderConfiguration); }
    ZRN_Status CreateGetVideoEncoderConfigurationResponse() { return Create(Token::kGetVideoEncoderConfigurationResponse); }
    ZRN_Status CreateGetAudioSourceConfiguration() { return Create(Token::kGetAudioSourceConfiguration); }
    ZRN_Status CreateGetAudioSourceConfigurationResponse() { return Create(Token::kGetAudioSourceConfigurationResponse); }
    ZRN_Status CreateGetAudioEncoderConfiguration() { return Create(Token::kGetAudioEncoderConfiguration); }
    ZRN_Status CreateGetAudioEncoderConfigurationResponse() { return Create(Token::kGetAudioEncoderConfigurationResponse); }
    ZRN_Status CreateGetVideoAnalyticsConfiguration() { return Create(Token::kGetVideoAnalyticsConfiguration); }
    ZRN_Status CreateGetVideoAnalyticsConfigurationResponse() { return Create(Token::kGetVideoAnalyticsConfigurationResponse); }
    ZRN_Status CreateGetMetadataConfiguration() { return Create(Token::kGetMetadataConfiguration); }
    ZRN_Status CreateGetMetadataConfigurationResponse() { return Create(Token::kGetMetadataConfigurationResponse); }
    ZRN_Status CreateGetAudioOutputConfiguration() { return Create(Token::kGetAudioOutputConfiguration); }
    ZRN_Status CreateGetAudioOutputConfigurationResponse() { return Create(Token::kGetAudioOutputConfigurationResponse); }
    ZRN_Status CreateGetAudioDecoderConfiguration() { return Create(Token::kGetAudioDecoderConfiguration); }
    ZRN_Status CreateGetAudioDecoderConfigurationResponse() { return Create(Token::kGetAudioDecoderConfigurationResponse); }
    // The compatible lists are asked for a particular profile and hold only configurations that
    // can be added to it. Asking here before an Add request avoids offering the device a
    // combination that it would refuse.
    ZRN_Status CreateGetCompatibleVideoEncoderConfigurations() { return Create(Token::kGetCompatibleVideoEncoderConfigurations); }
    ZRN_Status CreateGetCompatibleVideoEncoderConfigurationsResponse() { return Create(Token::kGetCompatibleVideoEncoderConfigurationsResponse); }
    ZRN_Status CreateGetCompatibleVideoSourceConfigurations() { return Create(Token::kGetCompatibleVideoSourceConfigurations); }
    ZRN_Status CreateGetCompatibleVideoSourceConfigurationsResponse() { return Create(Token::kGetCompatibleVideoSourceConfigurationsResponse); }
    ZRN_Status CreateGetCompatibleAudioEncoderConfigurations() { return Create(Token::kGetCompatibleAudioEncoderConfigurations); }
    ZRN_Status CreateGetCompatibleAudioEncoderConfigurationsResponse() { return Create(Token::kGetCompatibleAudioEncoderConfigurationsResponse); }
    ZRN_Status CreateGetCompatibleAudioSourceConfigurations() { return Create(Token::kGetCompatibleAudioSourceConfigurations); }
    ZRN_Status CreateGetCompatibleAudioSourceConfigurationsResponse() { return Create(Token::kGetCompatibleAudioSourceConfigurationsResponse); }
    ZRN_Status CreateGetCompatibleVideoAnalyticsConfigurations() { return Create(Token::kGetCompatibleVideoAnalyticsConfigurations); }
    ZRN_Status CreateGetCompatibleVideoAnalyticsConfigurationsResponse() { return Create(Token::kGetCompatibleVideoAnalyticsConfigurationsResponse); }
    ZRN_Status CreateGetCompatibleMetadataConfigurations() { return Create(Token::kGetCompatibleMetadataConfigurations); }
    ZRN_Status CreateGetCompatibleMetadataConfigurationsResponse() { return Create(Token::kGetCompatibleMetadataConfigurationsResponse); }
    ZRN_Status CreateGetCompatibleAudioOutputConfigurations() { return Create(Token::kGetCompatibleAudioOutputConfigurations); }
    ZRN_Status CreateGetCompatibleAudioOutputConfigurationsResponse() { return Create(Token::kGetCompatibleAudioOutputConfigurationsResponse); }
    ZRN_Status CreateGetCompatibleAudioDecoderConfigurations() { return Create(Token::kGetCompatibleAudioDecoderConfigurations); }
    ZRN_Status CreateGetCompatibleAudioDecoderConfigurationsResponse() { return Create(Token::kGetCompatibleAudioDecoderConfigurationsResponse); }
    // A Set request carries the complete configuration, not just the changed fields. The usual
    // course is therefore to fetch the configuration, alter it and send it back whole; one built
    // from an empty message would lack the values that were meant to stay.
    ZRN_Status CreateSetVideoSourceConfiguration() { return Create(Token::kSetVideoSourceConfiguration); }
    ZRN_Status CreateSetVideoSourceConfigurationResponse() { return Create(Token::kSetVideoSourceConfigurationResponse); }
    // When values are copied from a Get response held in the same body, creating the Set request
    // leaves that response in place, since it has another slot. Creating or reading the response
    // kind again deletes it, and pointers into it with it.
    ZRN_Status CreateSetVideoEncoderConfiguration() { return Create(Token::kSetVideoEncoderConfiguration); }
    ZRN_Status CreateSetVideoEncoderConfigurationResponse() { return Create(Token::kSetVideoEncoderConfigurationResponse); }
    ZRN_Status CreateSetAudioSourceConfiguration() { return Create(Token::kSetAudioSourceConfiguration); }
    ZRN_Status CreateSetAudioSourceConfigurationResponse() { return Create(Token::kSetAudioSourceConfigurationResponse); }
    ZRN_Status CreateSetAudioEncoderConfiguration() { return Create(Token::kSetAudioEncoderConfiguration); }
    ZRN_Status CreateSetAudioEncoderConfigurationResponse() { return Create(Token::kSetAudioEncoderConfigurationResponse); }
    ZRN_Status CreateSetVideoAnalyticsConfiguration() { return Create(Token::kSetVideoAnalyticsConfiguration); }
    ZRN_Status CreateSetVideoAnalyticsConfigurationResponse() { return Create(Token::kSetVideoAnalyticsConfigurationResponse); }
    ZRN_Status CreateSetMetadataConfiguration() { return Create(Token::kSetMetadataConfiguration); }
    ZRN_Status CreateSetMetadataConfigurationResponse() { return Create(Token::kSetMetadataConfigurationResponse); }
    ZRN_Status CreateSetAudioOutputConfiguration() { return Create(Token::kSetAudioOutputConfiguration); }
    ZRN_Status CreateSetAudioOutputConfigurationResponse() { return Create(Token::kSetAudioOutputConfigurationResponse); }
    ZRN_Status CreateSetAudioDecoderConfiguration() { return Create(Token::kSetAudioDecoderConfiguration); }
    ZRN_Status CreateSetAudioDecoderConfigurationResponse() { return Create(Token::kSetAudioDecoderConfigurationResponse); }
    // The options requests tell which values a device accepts for a configuration, such as ranges
    // and encodings, so they belong before the matching Set request. They change nothing on the
    // device.
    ZRN_Status CreateGetVideoSourceConfigurationOptions() { return Create(Token::kGetVideoSourceConfigurationOptions); }
    ZRN_Status CreateGetVideoSourceConfigurationOptionsResponse() { return Create(Token::kGetVideoSourceConfigurationOptionsResponse); }
    ZRN_Status CreateGetVideoEncoderConfigurationOptions() { return Create(Token::kGetVideoEncoderConfigurationOptions); }
    ZRN_Status CreateGetVideoEncoderConfigurationOptionsResponse() { return Create(Token::kGetVideoEncoderConfigurationOptionsResponse); }
    ZRN_Status CreateGetAudioSourceConfigurationOptions() { return Create(Token::kGetAudioSourceConfigurationOptions); }
    ZRN_Status CreateGetAudioSourceConfigurationOptionsResponse() { return Create(Token::kGetAudioSourceConfigurationOptionsResponse); }
    ZRN_Status CreateGetAudioEncoderConfigurationOptions() { return Create(Token::kGetAudioEncoderConfigurationOptions); }
    ZRN_Status CreateGetAudioEncoderConfigurationOptionsResponse() { return Create(Token::kGetAudioEncoderConfigurationOptionsResponse); }
    // Video analytics has no options request in this service, so the series goes from the audio
    // encoder straight to metadata.
    ZRN_Status CreateGetMetadataConfigurationOptions() { return Create(Token::kGetMetadataConfigurationOptions); }
    ZRN_Status CreateGetMetadataConfigurationOptionsResponse() { return Create(Token::kGetMetadataConfigurationOptionsResponse); }
    ZRN_Status CreateGetAudioOutputConfigurationOptions() { return Create(Token::kGetAudioOutputConfigurationOptions); }
    ZRN_Status CreateGetAudioOutputConfigurationOptionsResponse() { return Create(Token::kGetAudioOutputConfigurationOptionsResponse); }
    ZRN_Status CreateGetAudioDecoderConfigurationOptions() { return Create(Token::kGetAudioDecoderConfigurationOptions); }
    ZRN_Status CreateGetAudioDecoderConfigurationOptionsResponse() { return Create(Token::kGetAudioDecoderConfigurationOptionsResponse); }
    // Asks how many encoders can run at the same time for one video source configuration, so the
    // caller must fill in that configuration's token.
    ZRN_Status CreateGetGuaranteedNumberOfVideoEncoderInstances() { return Create(Token::kGetGuaranteedNumberOfVideoEncoderInstances); }
    ZRN_Status CreateGetGuaranteedNumberOfVideoEncoderInstancesResponse() { return Create(Token::kGetGuaranteedNumberOfVideoEncoderInstancesResponse); }
    // The request names a profile and the wanted stream type and transport. The response brings
    // only an address; the stream itself is opened over RTSP, outside this body.
    ZRN_Status CreateGetStreamUri() { return Create(Token::kGetStreamUri); }
    ZRN_Status CreateGetStreamUriResponse() { return Create(Token::kGetStreamUriResponse); }
    // Starts multicast for a profile without an RTSP session, so nothing ends it when a client
    // goes away: the matching Stop request has to be sent for the same profile.
    ZRN_Status CreateStartMulticastStreaming() { return Create(Token::kStartMulticastStreaming); }
    ZRN_Status CreateStartMulticastStreamingResponse() { return Create(Token::kStartMulticastStreamingResponse); }
    ZRN_Status CreateStopMulticastStreaming() { return Create(Token::kStopMulticastStreaming); }
    ZRN_Status CreateStopMulticastStreamingResponse() { return Create(Token::kStopMulticastStreamingResponse); }
    // Asks the encoder for a key frame, so that a decoder that joined late or lost data can start
    // afresh without waiting for the next regular one.
    ZRN_Status CreateSetSynchronizationPoint() { return Create(Token::kSetSynchronizationPoint); }
    ZRN_Status CreateSetSynchronizationPointResponse() { return Create(Token::kSetSynchronizationPointResponse); }
    // As with the stream, the answer holds an address and not the picture; the image is then
    // fetched over HTTP.
    ZRN_Status CreateGetSnapshotUri() { return Create(Token::kGetSnapshotUri); }
    // A further kind needs its constant and table row, a class from the factory and a kind count
    // that covers it, because Create refuses any number at or above the count: with 142 kinds, 141
    // is the last one accepted.
    ZRN_Status CreateGetSnapshotUriResponse() { return Create(Token::kGetSnapshotUriResponse); }
};
