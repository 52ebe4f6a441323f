#pragma once
#include <string>
#include "onvifsoap/DeviceMsgTestSupport.h"
#include "onvifsoap/SoapBodyOnvifMediaMsg.h"

// Helpers of the media message tests: a media body received from a message element. What a body
// writes and the member-by-member comparison are those of the device message tests.
namespace mediatest {

inline const std::string kMedia = "http://www.onvif.org/ver10/media/wsdl";

// A message element of the media namespace (prefix "m", the schema as "tt", a vendor as "v").
inline std::string Element(const std::string& name, const std::string& content, const std::string& attributes = "") {
    const std::string open = "<m:" + name + " xmlns:m=\"" + kMedia + "\" xmlns:tt=\"" + devicetest::kSchema +
                             "\" xmlns:v=\"urn:example:vendor\"" + (attributes.empty() ? "" : " " + attributes);
    return content.empty() ? open + "/>" : open + ">" + content + "</m:" + name + ">";
}

inline ZRN_SoapBodyOnvifMediaMsg& Body(ZRN_SoapDocument& document) {
    return *static_cast<ZRN_SoapBodyOnvifMediaMsg*>(document.GetEnvelope().GetBody());
}

// Reads a whole envelope into the document's media body (made when missing).
inline ZRN_Status ReceiveEnvelope(const std::string& envelope, ZRN_SoapDocument& document) {
    if (!document.GetEnvelope().GetBody()) document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifMediaMsg);
    return soaptest::ReadDocument(envelope, document);
}

// Reads the Body content through an envelope into the document's media body.
inline ZRN_Status Receive(const std::string& message, ZRN_SoapDocument& document) {
    return ReceiveEnvelope(soaptest::Envelope("", message), document);
}

}  // namespace mediatest
