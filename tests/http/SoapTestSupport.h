/*
 * Builds SOAP envelopes as text, passes them through ZRN_SoapDocument in both directions and
 * checks the text that comes out. Envelope makes input for ReadDocument, and WriteDocument returns
 * text that Lint, Plain and Has can examine. Each read or write uses a buffer of its own, so the
 * helpers share nothing but the constants.
 */
#pragma once
#include <regex>
#include <string>
#include "core/BufferRam.h"
#include "http/SoapDocument.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace soaptest {

inline const std::string kSoap = "http://www.w3.org/2003/05/soap-envelope";
inline const std::string kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
inline const std::string kWsa = "http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline const std::string kWsd = "http://schemas.xmlsoap.org/ws/2005/04/discovery";
inline const std::string kWsse = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline const std::string kWsnt = "http://docs.oasis-open.org/wsn/b-2";

// An envelope (prefix "s") with the given header entries (none: no Header) and body content.
inline std::string Envelope(const std::string& header, const std::string& body, const std::string& soap = kSoap) {
    // The strings go in unescaped so that header and body can be markup. The caller therefore
    // escapes plain text and declares each prefix other than "s" itself.
    std::string xml = "<s:Envelope xmlns:s=\"" + soap + "\">";
    if (!header.empty()) xml += "<s:Header>" + header + "</s:Header>";
    return xml + "<s:Body>" + body + "</s:Body></s:Envelope>";
}

inline ZRN_Status ReadDocument(const std::string& xml, ZRN_SoapDocument& document) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(xml.size());
    if (buffer.Write(xml.data(), length) != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
    ZRN_XmlReader reader;
    ZRN_Status status = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML);
    if (status != ZRN_STATUS_OK) return status;
    return document.Read(reader);
}

// Writes the document; xml gets what was written, also after a failure.
inline ZRN_Status WriteDocument(ZRN_SoapDocument& document, std::string& xml) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    ZRN_Status status = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER);
    if (status == ZRN_STATUS_OK) status = document.Write(writer);
    if (status == ZRN_STATUS_OK) status = writer.End();
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    // The explicit size keeps NUL characters inside the text and does not rely on one at its end.
    xml.assign(reinterpret_cast<const char*>(buffer.GetData()), size);
    return status;
}

// xmllint's verdict on a document: empty when well-formed, else its complaint.
inline std::string Lint(const std::string& xml) {
    TempFolder folder;
    const std::wstring path = folder.File("document.xml");
    TempFolder::WriteAll(path, xml);
    CommandOutput lint;
    lint.Run({"xmllint", "--noout", folder.Path() + "/document.xml"}, 20);
    if (lint.exitCode == 0) return "";
    // A silent failure must not look like the empty verdict for a well-formed document, hence the
    // fixed text.
    return lint.text.empty() ? "xmllint failed" : lint.text;
}

// The written text with the element prefixes ("ns0:" ...) taken out.
inline std::string Plain(const std::string& text) {
    // "</ns12:Body>" becomes "</Body>", as $1 puts back the bracket and slash. A match has to
    // start at "<", so attributes and xmlns:ns12 declarations stay.
    static const std::regex prefix("(</?)ns[0-9]+:");
    return std::regex_replace(text, prefix, "$1");
}

inline bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace soaptest
