/*
 * Builds ONVIF device messages as text, reads them through a SOAP envelope into a document's
 * device body, and checks what came of it. A test goes on from there in two ways: it has the
 * document written back and reduced to plain text without prefixes, or it compares two records
 * through the member tables of their descriptors. The document carries the state between the
 * steps, so a message has to be received before its body is asked for. Mismatches are reported as
 * test failures rather than returned.
 */
#pragma once
#include <gtest/gtest.h>
#include <deque>
#include <memory>
#include <regex>
#include <string>
#include <vector>
#include "core/Duration.h"
#include "core/TextUtf.h"
#include "core/Timestamp.h"
#include "http/SoapTestSupport.h"
#include "onvif/Record.h"
#include "onvif/RecordDescriptor.h"
#include "onvif/RecordEngineAccess.h"
#include "onvif/RecordList.h"
#include "onvif/RecordPtr.h"
#include "onvifsoap/SoapBodyOnvifDeviceMsg.h"
#include "xml/XmlBinaryInclude.h"
#include "xml/XsQName.h"

// Helpers of the device message tests: a device body received from a message element, what it
// writes, and two records compared member by member through their descriptors.
namespace devicetest {

inline const std::string kDevice = "http://www.onvif.org/ver10/device/wsdl";
inline const std::string kSchema = "http://www.onvif.org/ver10/schema";

// A message element of the device namespace (prefix "m", the schema as "tt").
inline std::string Element(const std::string& name, const std::string& content, const std::string& attributes = "") {
    // Name, content and attributes go in as they are, without escaping, so content may itself be
    // markup, and a caller can pass broken XML on purpose. Both prefixes are declared here, so
    // content may use them freely.
    const std::string open = "<m:" + name + " xmlns:m=\"" + kDevice + "\" xmlns:tt=\"" + kSchema + "\"" +
                             (attributes.empty() ? "" : " " + attributes);
    return content.empty() ? open + "/>" : open + ">" + content + "</m:" + name + ">";
}

// The cast is unchecked and the pointer is dereferenced: the document must already hold a device
// body, as it does after Receive or ReceiveEnvelope.
inline ZRN_SoapBodyOnvifDeviceMsg& Body(ZRN_SoapDocument& document) {
    return *static_cast<ZRN_SoapBodyOnvifDeviceMsg*>(document.GetEnvelope().GetBody());
}

// Reads the message element through an envelope into the document's device body (made when
// missing).
inline ZRN_Status Receive(const std::string& message, ZRN_SoapDocument& document) {
    // The body has to be in place before the read, since it is what the content is read into. One
    // that is already there is kept, so a second message goes into the same object.
    if (!document.GetEnvelope().GetBody()) document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifDeviceMsg);
    return soaptest::ReadDocument(soaptest::Envelope("", message), document);
}

// Reads a whole envelope into the document's device body (made when missing).
inline ZRN_Status ReceiveEnvelope(const std::string& envelope, ZRN_SoapDocument& document) {
    if (!document.GetEnvelope().GetBody()) document.GetEnvelope().SetBody(new ZRN_SoapBodyOnvifDeviceMsg);
    return soaptest::ReadDocument(envelope, document);
}

// The Body's content as written, element prefixes and their declarations, indentation taken out,
// an element without content as one empty tag; xmllint checks every envelope.
inline std::string BodyText(ZRN_SoapDocument& document, ZRN_Status expected = ZRN_STATUS_OK) {
    std::string xml;
    EXPECT_EQ(expected, soaptest::WriteDocument(document, xml));
    // A write that is expected to fail may leave incomplete XML, so only a successful one is
    // linted. The text is reduced in both cases.
    if (expected == ZRN_STATUS_OK) {
        EXPECT_EQ("", soaptest::Lint(xml)) << xml;
    }
    // Searching for "Body>" finds the tag under any prefix. In "<s:Body><m:A/></s:Body>" start is
    // 3 and end is 18; the last "<" at or before 18 is at 14, so 14 - 3 - 5 = 6 characters remain,
    // "<m:A/>". Without any match the whole text is used, and with a single one all that follows
    // it.
    const size_t start = xml.find("Body>");
    const size_t end = xml.rfind("Body>");
    std::string inside = (start == std::string::npos || end == start)
                             ? xml.substr(start == std::string::npos ? 0 : start + 5)
                             : xml.substr(start + 5, xml.rfind("<", end) - start - 5);
    static const std::regex declaration(" xmlns:[A-Za-z0-9]+=\"[^\"]*\"");
    // Matches only right after "<" or "</", so prefixes of attributes and those inside values stay
    // in the text.
    static const std::regex prefix("(</?)[A-Za-z0-9]+:");
    static const std::regex between(">\\s+<");
    // The name pattern has no colon, so this works only once the prefixes are gone. Whitespace
    // between tags must be out as well: "<A> </A>" first becomes "<A></A>" and then "<A/>".
    static const std::regex empty("<([A-Za-z0-9.]+)([^<>]*)></\\1>");
    inside = std::regex_replace(std::regex_replace(inside, declaration, ""), prefix, "$1");
    inside = std::regex_replace(inside, between, "><");
    const size_t first = inside.find_first_not_of(" \t\r\n");
    const size_t last = inside.find_last_not_of(" \t\r\n");
    inside = first == std::string::npos ? std::string() : inside.substr(first, last - first + 1);
    return std::regex_replace(inside, empty, "<$1$2/>");
}

// Compares two records of one class member by member, nested records and list items included;
// counts the values compared. Failures name the path of the member.
class RecordComparer {
public:
    size_t Compared() const { return m_compared; }

    // Two null records count as equal and add nothing to the count; one null fails. Descriptors
    // are compared by address, because the member offsets are valid for both records only if they
    // share one class. On a mismatch the assertion leaves just this call, and an outer comparison
    // goes on with its next member.
    void Compare(const ZRN_Record* a, const ZRN_Record* b, const std::string& path) {
        if (!a || !b) {
            EXPECT_EQ(a == nullptr, b == nullptr) << path;
            return;
        }
        const ZRN_RecordDescriptor* d = a->GetDescriptor();
        ASSERT_EQ(d, b->GetDescriptor()) << path;
        for (uint32_t i = 0; i < d->m_memberCount; ++i) Member(a, b, d->m_members[i], path);
    }

private:
    // T must be the member's real type, since the offset says nothing about it. The count rises on
    // a mismatch too: it tells how many values were looked at, not how many agreed.
    template <class T>
    void Same(const void* a, const void* b, uint32_t offset, const std::string& path) {
        EXPECT_TRUE(zrn_record::At<T>(a, offset) == zrn_record::At<T>(b, offset)) << path;
        ++m_compared;
    }

    void Member(const ZRN_Record* a, const ZRN_Record* b, const ZRN_RecordMember& m, const std::string& parent) {
        const std::string path = parent + "." + ZRN_WideToUtf8(m.m_field);
        // The presence flag is a value of its own, and the member is compared even when both flags
        // are false. An optional integer therefore counts two.
        if (zrn_record::IsOptional(m)) Same<bool>(a, b, m.m_presentOffset, path + "Present");
        switch (m.m_kind) {
            case ZRN_RECORD_KIND_STRING: Same<std::wstring>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_INT:
            case ZRN_RECORD_KIND_ENUM: Same<int32_t>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_UNSIGNED: Same<uint32_t>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_FLOAT: Same<float>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_BOOL: Same<bool>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_DURATION: Same<ZRN_Duration>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_DATE_TIME: Same<ZRN_Timestamp>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_QNAME: Same<ZRN_XsQName>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_STRING_LIST: Same<std::vector<std::wstring>>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_INT_LIST:
            case ZRN_RECORD_KIND_ENUM_LIST: Same<std::vector<int32_t>>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_STRINGS: Same<std::deque<std::wstring>>(a, b, m.m_offset, path); break;
            case ZRN_RECORD_KIND_QNAMES: Same<std::deque<ZRN_XsQName>>(a, b, m.m_offset, path); break;
            // Only the members inside are counted, so a nested record that is null on both sides
            // adds nothing.
            case ZRN_RECORD_KIND_RECORD:
                Compare(zrn_record::At<ZRN_RecordPtrBase>(a, m.m_offset).GetRecord(),
                        zrn_record::At<ZRN_RecordPtrBase>(b, m.m_offset).GetRecord(), path);
                break;
            case ZRN_RECORD_KIND_RECORD_LIST: {
                const auto& x = zrn_record::At<ZRN_RecordListBase>(a, m.m_offset);
                const auto& y = zrn_record::At<ZRN_RecordListBase>(b, m.m_offset);
                EXPECT_EQ(x.size(), y.size()) << path;
                ++m_compared;
                // Stops at the shorter list: with 3 and 2 items the size check fails, and items 0
                // and 1 are still compared, which shows where the lists part.
                for (size_t k = 0; k < x.size() && k < y.size(); ++k) {
                    Compare(x.GetRecord(k), y.GetRecord(k), path + "[" + std::to_string(k) + "]");
                }
                break;
            }
            // Compares whether an include is there and its reference, not the binary content it
            // refers to.
            case ZRN_RECORD_KIND_INCLUDE: {
                const auto& x = zrn_record::At<std::unique_ptr<ZRN_XmlBinaryInclude>>(a, m.m_offset);
                const auto& y = zrn_record::At<std::unique_ptr<ZRN_XmlBinaryInclude>>(b, m.m_offset);
                EXPECT_EQ(x == nullptr, y == nullptr) << path;
                if (x && y) {
                    EXPECT_EQ(x->GetHref(), y->GetHref()) << path;
                }
                ++m_compared;
                break;
            }
            // A kind without a case above adds no value and raises no failure, so a new kind needs
            // its own case to be compared.
            default: break;
        }
    }

    // Never reset, so it adds up over all Compare calls on one object.
    size_t m_compared = 0;
};

}  // namespace devicetest
