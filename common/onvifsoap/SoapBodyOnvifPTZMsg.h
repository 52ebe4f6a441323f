/*
 * Gives the generic SOAP body one typed setter per PTZ message, so that calling code names an
 * operation and not a token number. Each setter hands its kind to the inherited Create and returns
 * that status unchanged; no state is added here. The service description that gives the kinds
 * their meaning is passed to the base class by the constructor.
 */
#pragma once
#include "onvif/OnvifPTZMsg.h"
#include "onvif/OnvifPTZMsgTables.h"
#include "onvifsoap/SoapBodyOnvifKinds.h"

// The Body of a PTZ service message: the 38 kinds of ZRN_TokenOnvifPTZMsg (a request X and its
// response XResponse per operation; StopRequest reads as Stop, kind 36). Elements are written in
// the service's namespace and read in it or in that of its first version.
class ZRN_SoapBodyOnvifPTZMsg : public ZRN_SoapBodyOnvifKinds {
public:
    using Token = ZRN_TokenOnvifPTZMsg;

    // Takes no arguments because the service is fixed; a Create call is still needed to choose the
    // message.
    ZRN_SoapBodyOnvifPTZMsg();
    ~ZRN_SoapBodyOnvifPTZMsg() override;

    // One setter per kind; Get<class>() gives a message held.
    ZRN_Status CreateGetConfigurations() { return Create(Token::kGetConfigurations); }
    ZRN_Status CreateGetConfigurationsResponse() { return Create(Token::kGetConfigurationsResponse); }
    // The plural and singular forms, GetPresets and GetPreset, are separate kinds with separate
    // responses. The names differ by one letter, so a mix-up compiles without complaint.
    ZRN_Status CreateGetPresets() { return Create(Token::kGetPresets); }
    ZRN_Status CreateGetPresetsResponse() { return Create(Token::kGetPresetsResponse); }
    ZRN_Status CreateSetPreset() { return Create(Token::kSetPreset); }
    ZRN_Status CreateSetPresetResponse() { return Create(Token::kSetPresetResponse); }
    ZRN_Status CreateGetPreset() { return Create(Token::kGetPreset); }
    ZRN_Status CreateGetPresetResponse() { return Create(Token::kGetPresetResponse); }
    ZRN_Status CreateRemovePreset() { return Create(Token::kRemovePreset); }
    ZRN_Status CreateRemovePresetResponse() { return Create(Token::kRemovePresetResponse); }
    ZRN_Status CreateGotoPreset() { return Create(Token::kGotoPreset); }
    ZRN_Status CreateGotoPresetResponse() { return Create(Token::kGotoPresetResponse); }
    ZRN_Status CreateGetStatus() { return Create(Token::kGetStatus); }
    ZRN_Status CreateGetStatusResponse() { return Create(Token::kGetStatusResponse); }
    // Not the same kind as GetConfigurations above: each of the two has its own token, and a
    // response must be made with the setter that matches its request.
    ZRN_Status CreateGetConfiguration() { return Create(Token::kGetConfiguration); }
    ZRN_Status CreateGetConfigurationResponse() { return Create(Token::kGetConfigurationResponse); }
    ZRN_Status CreateGetNodes() { return Create(Token::kGetNodes); }
    ZRN_Status CreateGetNodesResponse() { return Create(Token::kGetNodesResponse); }
    ZRN_Status CreateGetNode() { return Create(Token::kGetNode); }
    ZRN_Status CreateGetNodeResponse() { return Create(Token::kGetNodeResponse); }
    ZRN_Status CreateSetConfiguration() { return Create(Token::kSetConfiguration); }
    // Request and response setters come in pairs. A new operation needs both tokens in the token
    // class first, then both setters here.
    ZRN_Status CreateSetConfigurationResponse() { return Create(Token::kSetConfigurationResponse); }
    ZRN_Status CreateGetConfigurationOptions() { return Create(Token::kGetConfigurationOptions); }
    ZRN_Status CreateGetConfigurationOptionsResponse() { return Create(Token::kGetConfigurationOptionsResponse); }
    ZRN_Status CreateGotoHomePosition() { return Create(Token::kGotoHomePosition); }
    ZRN_Status CreateGotoHomePositionResponse() { return Create(Token::kGotoHomePositionResponse); }
    ZRN_Status CreateSetHomePosition() { return Create(Token::kSetHomePosition); }
    ZRN_Status CreateSetHomePositionResponse() { return Create(Token::kSetHomePositionResponse); }
    ZRN_Status CreateContinuousMove() { return Create(Token::kContinuousMove); }
    ZRN_Status CreateContinuousMoveResponse() { return Create(Token::kContinuousMoveResponse); }
    ZRN_Status CreateRelativeMove() { return Create(Token::kRelativeMove); }
    ZRN_Status CreateRelativeMoveResponse() { return Create(Token::kRelativeMoveResponse); }
    ZRN_Status CreateSendAuxiliaryCommand() { return Create(Token::kSendAuxiliaryCommand); }
    ZRN_Status CreateSendAuxiliaryCommandResponse() { return Create(Token::kSendAuxiliaryCommandResponse); }
    ZRN_Status CreateAbsoluteMove() { return Create(Token::kAbsoluteMove); }
    ZRN_Status CreateAbsoluteMoveResponse() { return Create(Token::kAbsoluteMoveResponse); }
    // There is no separate setter for StopRequest: that spelling is accepted when reading, while a
    // body made here has the kind kStop.
    ZRN_Status CreateStop() { return Create(Token::kStop); }
    ZRN_Status CreateStopResponse() { return Create(Token::kStopResponse); }
};
