/*
 * Serialises a described C++ object to XML by walking a table of member descriptors, each with a
 * kind, an offset, flags and a token row. Write first puts attributes and text content on the
 * caller's element token, then either writes that token alone or opens it, writes the child
 * elements in table order and closes it. One child token is reused for the simple values, nested
 * records and binary includes, so its namespace and row are set again for each element. The first
 * failing status ends the walk and is returned.
 */
#include <deque>
#include <memory>
#include <string>
#include <vector>
#include "core/Duration.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "onvif/RecordEngine.h"
#include "onvif/RecordEngineAccess.h"
#include "onvif/RecordList.h"
#include "onvif/RecordPtr.h"
#include "onvif/RecordToken.h"
#include "xml/XmlBinaryInclude.h"
#include "xml/XmlWriter.h"
#include "xml/XsQName.h"

ZRN_SOURCE_FILE();

using zrn_record::At;

namespace {

// Sets an attribute member on the element of a token.
ZRN_Status WriteAttribute(const void* object, const ZRN_RecordMember& member, ZRN_Token& token) {
    const std::wstring* ns = zrn_record::AttributeNamespace(member);
    switch (member.m_kind) {
        case ZRN_RECORD_KIND_STRING:
            return token.SetAttribute(member.m_name, ns, At<std::wstring>(object, member.m_offset));
        case ZRN_RECORD_KIND_INT:
            return token.SetAttributeInt32(member.m_name, ns, At<int32_t>(object, member.m_offset));
        case ZRN_RECORD_KIND_UNSIGNED:
            return token.SetAttributeUint32(member.m_name, ns, At<uint32_t>(object, member.m_offset), 0);
        case ZRN_RECORD_KIND_FLOAT:
            return token.SetAttributeFloat(member.m_name, ns, At<float>(object, member.m_offset));
        case ZRN_RECORD_KIND_BOOL:
            return token.SetAttributeBool(member.m_name, ns, At<bool>(object, member.m_offset));
        case ZRN_RECORD_KIND_QNAME:
            return token.SetAttributeQName(member.m_name, ns, At<ZRN_XsQName>(object, member.m_offset));
        case ZRN_RECORD_KIND_STRINGS:
            return token.SetAttributeList(member.m_name, ns, At<std::deque<std::wstring>>(object, member.m_offset), 1);
        // Enum, duration, date-time, record and item-list kinds have no attribute form here; a
        // table that flags one as an attribute fails the write instead of losing the value
        // silently.
        default:
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
}

// Prepares the token with the element of a simple member (item index of a list member).
void PrepareValue(const void* object, const ZRN_RecordMember& member, size_t index, ZRN_Token& token) {
    // The row picks the element's entry in the table that the token was built over, so it must
    // belong to the same descriptor as the member.
    const int32_t row = member.m_row;
    switch (member.m_kind) {
        case ZRN_RECORD_KIND_STRING:
            token.SetValue(row, At<std::wstring>(object, member.m_offset));
            break;
        case ZRN_RECORD_KIND_INT:
            token.SetValueInt32(row, At<int32_t>(object, member.m_offset));
            break;
        case ZRN_RECORD_KIND_UNSIGNED:
            token.SetValueUint32(row, At<uint32_t>(object, member.m_offset), 0);
            break;
        case ZRN_RECORD_KIND_FLOAT:
            token.SetValueFloat(row, At<float>(object, member.m_offset));
            break;
        case ZRN_RECORD_KIND_BOOL:
            token.SetValueBool(row, At<bool>(object, member.m_offset));
            break;
        // Enums are read as int32_t, so a data class must store them at that width; a narrower
        // field would be read past its end.
        case ZRN_RECORD_KIND_ENUM:
            token.SetValueEnum(row, At<int32_t>(object, member.m_offset), member.m_enum);
            break;
        case ZRN_RECORD_KIND_DURATION:
            token.SetValueDuration(row, At<ZRN_Duration>(object, member.m_offset), false);
            break;
        case ZRN_RECORD_KIND_DATE_TIME:
            token.SetValueTimestamp(row, At<ZRN_Timestamp>(object, member.m_offset), 1);
            break;
        case ZRN_RECORD_KIND_QNAME:
            token.SetValueQName(row, At<ZRN_XsQName>(object, member.m_offset));
            break;
        // The index counts for the three item-list kinds alone. It is not range-checked here:
        // Write keeps it below ListSize.
        case ZRN_RECORD_KIND_STRING_LIST:
            token.SetValue(row, At<std::vector<std::wstring>>(object, member.m_offset)[index]);
            break;
        case ZRN_RECORD_KIND_INT_LIST:
            token.SetValueInt32(row, At<std::vector<int32_t>>(object, member.m_offset)[index]);
            break;
        case ZRN_RECORD_KIND_ENUM_LIST:
            token.SetValueEnum(row, At<std::vector<int32_t>>(object, member.m_offset)[index], member.m_enum);
            break;
        // The two deque kinds put the whole list into one element, which is why ListSize counts
        // them as 1, even when the deque is empty.
        case ZRN_RECORD_KIND_STRINGS:
            token.SetValueList(row, At<std::deque<std::wstring>>(object, member.m_offset), 1);
            break;
        case ZRN_RECORD_KIND_QNAMES:
            token.SetValueQNameList(row, At<std::deque<ZRN_XsQName>>(object, member.m_offset), 1);
            break;
        default:
            break;
    }
}

// One element of a simple member, with the attributes it carries.
ZRN_Status WriteValue(const void* object, const ZRN_RecordMember& member, size_t index, ZRN_XmlWriter& writer,
                      ZRN_Token& token) {
    // The token still holds what the previous element left on it, so the namespace is dropped
    // first.
    token.SetNamespace(nullptr);
    PrepareValue(object, member, index, token);
    // Carried attributes are the descriptors that directly follow this one: for entry 5 with
    // m_carried 2, entries 6 and 7 become attributes of its element.
    for (uint32_t c = 1; c <= member.m_carried; ++c) {
        // This steps through memory from the member itself, so the argument must refer into the
        // descriptor table; a copy of the entry would have no neighbours.
        const ZRN_RecordMember& carried = (&member)[c];
        if (zrn_record::IsOptional(carried) && !At<bool>(object, carried.m_presentOffset)) continue;
        ZRN_Status status = WriteAttribute(object, carried, token);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    ZRN_Status status = token.Write(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// Points the shared token at the record's row and lets the record write itself. The record must
// not be null; both call sites check that.
ZRN_Status WriteRecord(ZRN_Record* record, int32_t row, ZRN_XmlWriter& writer, ZRN_Token& token) {
    token.SetNamespace(nullptr);
    token.SetIdentifier(row);
    ZRN_Status status = record->Write(writer, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// The number of elements a member turns into: three strings in a STRING_LIST give 3, an empty list
// gives 0 and so writes nothing, and a kind that is no item list gives 1.
size_t ListSize(const void* object, const ZRN_RecordMember& member) {
    switch (member.m_kind) {
        case ZRN_RECORD_KIND_STRING_LIST:
            return At<std::vector<std::wstring>>(object, member.m_offset).size();
        case ZRN_RECORD_KIND_INT_LIST:
        case ZRN_RECORD_KIND_ENUM_LIST:
            return At<std::vector<int32_t>>(object, member.m_offset).size();
        default:
            return 1;
    }
}

}  // namespace

// The object must be of the class the descriptor describes, because the offsets are applied to it
// unchecked. The table is walked twice, since attributes have to be on the element before its
// start tag goes out.
ZRN_Status ZRN_RecordEngine::Write(const void* object, const ZRN_RecordDescriptor& descriptor,
                                   ZRN_XmlWriter& writer, ZRN_Token& element) {
    if (!element.GetWriter()) element.SetWriter(&writer);
    const ZRN_RecordMember* members = descriptor.m_members;
    const uint32_t count = descriptor.m_memberCount;
    ZRN_Status status;

    for (uint32_t i = 0; i < count; ++i) {
        const ZRN_RecordMember& member = members[i];
        // The bool at m_presentOffset decides, not the value: an optional string that is present
        // but empty is still set.
        if (zrn_record::IsOptional(member) && !At<bool>(object, member.m_presentOffset)) continue;
        if (member.m_flags & ZRN_RECORD_ATTRIBUTE) {
            status = WriteAttribute(object, member, element);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        } else if (member.m_flags & ZRN_RECORD_CONTENT) {
            element.GetElement().SetValue(At<std::wstring>(object, member.m_offset));
        }
    }
    // A class without child elements is finished in one call, with no separate start and end.
    if (!(descriptor.m_flags & ZRN_RECORD_CLASS_ELEMENTS)) {
        status = element.Write(writer);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        return ZRN_STATUS_OK;
    }

    status = element.WriteStart(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    // The rows of the children index this descriptor's own table, not the table of the element
    // token passed in, hence a second token.
    ZRN_RecordToken token(descriptor.m_table);
    token.SetWriter(&writer);
    for (uint32_t i = 0; i < count; ++i) {
        const ZRN_RecordMember& member = members[i];
        if (!zrn_record::IsChildElement(member)) continue;
        if (zrn_record::IsOptional(member) && !At<bool>(object, member.m_presentOffset)) continue;
        switch (member.m_kind) {
            case ZRN_RECORD_KIND_RECORD: {
                // An absent record writes nothing and is no error; status keeps the OK of the step
                // before.
                ZRN_Record* record = At<ZRN_RecordPtrBase>(object, member.m_offset).GetRecord();
                if (record) status = WriteRecord(record, member.m_row, writer, token);
                break;
            }
            case ZRN_RECORD_KIND_RECORD_LIST: {
                const ZRN_RecordListBase& list = At<ZRN_RecordListBase>(object, member.m_offset);
                for (size_t k = 0; k < list.size() && status == ZRN_STATUS_OK; ++k) {
                    if (list.GetRecord(k)) status = WriteRecord(list.GetRecord(k), member.m_row, writer, token);
                }
                break;
            }
            case ZRN_RECORD_KIND_INCLUDE: {
                const auto& include = At<std::unique_ptr<ZRN_XmlBinaryInclude>>(object, member.m_offset);
                if (include) {
                    token.SetNamespace(nullptr);
                    token.SetIdentifier(member.m_row);
                    status = include->Write(writer, token);
                }
                break;
            }
            // Simple members and their lists share this loop; status is OK on entry, so the loop
            // runs until the items end or one fails.
            default: {
                const size_t n = ListSize(object, member);
                for (size_t k = 0; k < n && status == ZRN_STATUS_OK; ++k) {
                    status = WriteValue(object, member, k, writer, token);
                }
                break;
            }
        }
        // One check serves all the branches above, including the ones that stop a list halfway.
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // Reached when all children were written. After an earlier failure the element stays open in
    // the writer, so the output is then incomplete.
    status = element.WriteEnd(writer);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}
