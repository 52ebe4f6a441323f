/*
 * Fills a record object from XML by walking its descriptor and storing values at the members' byte
 * offsets. Read takes attributes and own text from the holder's token, then loops over the
 * children with a token of its own, sending simple ones to ReadValue and record ones to
 * ReadRecordChild. A record child's own Read can lead back into the engine, so nesting is
 * recursion, counted per thread. All levels share one reader, so each must consume exactly its own
 * element before it returns. The first failure ends the read and leaves what was already stored.
 */
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include "core/Duration.h"
#include "core/LogSite.h"
#include "core/Timestamp.h"
#include "onvif/RecordEngine.h"
#include "onvif/RecordEngineAccess.h"
#include "onvif/RecordPtr.h"
#include "onvif/RecordList.h"
#include "onvif/RecordToken.h"
#include "xml/XmlBinaryInclude.h"
#include "xml/XmlElement.h"
#include "xml/XsQName.h"

ZRN_SOURCE_FILE();

using zrn_record::At;

namespace {

// Nesting of the records being read on this thread.
thread_local int32_t t_depth = 0;

// Counts one level for the life of a Read call; the destructor gives it back on each way out, so a
// failed read does not leave the thread's count raised.
class DepthGuard {
public:
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// An attribute member from the element of a token; a missing one resets the member.
ZRN_Status ReadAttribute(void* object, const ZRN_RecordMember& member, const ZRN_Token& token) {
    const std::wstring* ns = zrn_record::AttributeNamespace(member);
    const std::wstring* text = token.GetElement().FindAttribute(member.m_name, ns);
    bool present = text != nullptr;
    switch (member.m_kind) {
        case ZRN_RECORD_KIND_STRING:
            At<std::wstring>(object, member.m_offset) = present ? *text : std::wstring();
            break;
        case ZRN_RECORD_KIND_INT:
            At<int32_t>(object, member.m_offset) = present ? ZRN_RecordEngine::ParseInt32(*text) : 0;
            break;
        case ZRN_RECORD_KIND_UNSIGNED:
            token.GetAttributeUint32(member.m_name, ns, At<uint32_t>(object, member.m_offset));
            break;
        case ZRN_RECORD_KIND_FLOAT: {
            // A required number that is missing or no number reads as NaN, which its users refuse
            // as they refuse the text "NaN"; an optional one reads as 0 then.
            float& value = At<float>(object, member.m_offset);
            // ParseFloat leaves the value alone when it fails, so without this fallback the member
            // would keep what an earlier read stored.
            if (!present || !ZRN_RecordEngine::ParseFloat(*text, value))
                value = zrn_record::IsOptional(member) ? 0.0f : std::numeric_limits<float>::quiet_NaN();
            break;
        }
        case ZRN_RECORD_KIND_BOOL:
            // A bool attribute counts as present only when it says true: one that says false is
            // read like a missing one and not written back.
            present = present && ZRN_RecordEngine::ParseAttributeBool(*text);
            At<bool>(object, member.m_offset) = present;
            break;
        case ZRN_RECORD_KIND_QNAME:
            token.GetAttributeQName(member.m_name, ns, At<ZRN_XsQName>(object, member.m_offset));
            break;
        case ZRN_RECORD_KIND_STRINGS:
            // An attribute list is replaced, never appended to.
            token.GetAttributeList(member.m_name, ns, At<std::deque<std::wstring>>(object, member.m_offset), 1);
            break;
        // Enumerations, durations and the other kinds not listed cannot be read as attributes; a
        // descriptor that asks for one fails the whole read.
        default:
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    // Apart from bools, the flag says that the attribute was there, not that its text made sense:
    // an optional int with the text "abc" is stored as 0 with its flag set.
    if (zrn_record::IsOptional(member)) At<bool>(object, member.m_presentOffset) = present;
    return ZRN_STATUS_OK;
}

// A simple value from the text of the token's element (a list member appends it).
ZRN_Status ReadValue(void* object, const ZRN_RecordMember& member, const ZRN_Token& token) {
    const std::wstring& text = token.GetElement().GetValue();
    ZRN_Status status = ZRN_STATUS_OK;
    switch (member.m_kind) {
        case ZRN_RECORD_KIND_STRING:
            At<std::wstring>(object, member.m_offset) = text;
            break;
        case ZRN_RECORD_KIND_INT:
            At<int32_t>(object, member.m_offset) = ZRN_RecordEngine::ParseInt32(text);
            break;
        case ZRN_RECORD_KIND_UNSIGNED:
            At<uint32_t>(object, member.m_offset) = token.GetUint32();
            break;
        case ZRN_RECORD_KIND_FLOAT:
            At<float>(object, member.m_offset) = token.GetFloat();
            break;
        case ZRN_RECORD_KIND_BOOL:
            At<bool>(object, member.m_offset) = ZRN_RecordEngine::ParseElementBool(text);
            break;
        case ZRN_RECORD_KIND_ENUM:
            At<int32_t>(object, member.m_offset) = token.GetEnum(member.m_enum);
            break;
        case ZRN_RECORD_KIND_DURATION:
            status = token.GetDuration(At<ZRN_Duration>(object, member.m_offset), false);
            break;
        case ZRN_RECORD_KIND_DATE_TIME:
            status = token.GetTimestamp(At<ZRN_Timestamp>(object, member.m_offset), 1);
            break;
        case ZRN_RECORD_KIND_QNAME:
            status = token.GetQName(At<ZRN_XsQName>(object, member.m_offset));
            break;
        case ZRN_RECORD_KIND_STRING_LIST:
            // Read does not empty the list beforehand, so reading into the same object again adds
            // after the items it already holds.
            At<std::vector<std::wstring>>(object, member.m_offset).push_back(text);
            break;
        case ZRN_RECORD_KIND_INT_LIST:
            At<std::vector<int32_t>>(object, member.m_offset).push_back(ZRN_RecordEngine::ParseInt32(text));
            break;
        case ZRN_RECORD_KIND_ENUM_LIST:
            At<std::vector<int32_t>>(object, member.m_offset).push_back(token.GetEnum(member.m_enum));
            break;
        case ZRN_RECORD_KIND_STRINGS:
            status = token.GetValueList(At<std::deque<std::wstring>>(object, member.m_offset), 1);
            break;
        case ZRN_RECORD_KIND_QNAMES:
            status = token.GetValueQNameList(At<std::deque<ZRN_XsQName>>(object, member.m_offset), 1);
            break;
        default:
            return ZRN_FAIL(ZRN_STATUS_INTERNAL_ERROR);
    }
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

// A record child: created (replacing a held one, or appended to a list), then read.
ZRN_Status ReadRecordChild(void* object, const ZRN_RecordMember& member, ZRN_XmlReader& reader, ZRN_Token& token) {
    if (member.m_kind == ZRN_RECORD_KIND_INCLUDE) {
        auto& include = At<std::unique_ptr<ZRN_XmlBinaryInclude>>(object, member.m_offset);
        include.reset(new (std::nothrow) ZRN_XmlBinaryInclude);
        if (!include) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
        ZRN_Status status = include->Read(reader, token);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        return ZRN_STATUS_OK;
    }
    ZRN_Record* child = member.m_record->m_create();
    if (!child) return ZRN_FAIL(ZRN_STATUS_MALLOC_FAILED);
    if (member.m_kind == ZRN_RECORD_KIND_RECORD) {
        // The child goes to its holder before it is read, so a read that fails midway leaves it
        // there, partly filled. Going through the base type spares the engine from knowing the
        // record's class.
        At<ZRN_RecordPtrBase>(object, member.m_offset).ResetRecord(child);
    } else {
        ZRN_Status status = At<ZRN_RecordListBase>(object, member.m_offset).AppendRecord(child);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // This is a virtual call: a generated class comes back to the engine with its own descriptor.
    // It must consume the child's end tag, or the holder's loop would meet that tag next.
    ZRN_Status status = child->Read(reader, token);
    if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    return ZRN_STATUS_OK;
}

}  // namespace

// The object must be of the class the descriptor describes, because members are reached by raw
// offset with no check. A simple child that is absent keeps its earlier value; only its present
// flag, if it has one, is cleared.
ZRN_Status ZRN_RecordEngine::Read(void* object, const ZRN_RecordDescriptor& descriptor, ZRN_XmlReader& reader,
                                  ZRN_Token& parent) {
    // The count is tested before it is raised: 64 nested calls see 0 to 63 and pass, and the 65th
    // sees 64 and is refused.
    if (t_depth >= MAX_DEPTH) {
        ZRN_LOG(ZRN_LOG_ERROR, L"Record - %S nested deeper than %d levels", descriptor.m_name, MAX_DEPTH);
        return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
    }
    DepthGuard depth;
    const ZRN_RecordMember* members = descriptor.m_members;
    const uint32_t count = descriptor.m_memberCount;

    for (uint32_t i = 0; i < count; ++i) {
        if (zrn_record::IsOptional(members[i]) && !(members[i].m_flags & ZRN_RECORD_CARRIED)) {
            At<bool>(object, members[i].m_presentOffset) = false;
        }
    }
    ZRN_Status status;
    // This pass comes before the test for an empty-element tag, so attributes and own text are
    // stored for such a tag too.
    for (uint32_t i = 0; i < count; ++i) {
        const ZRN_RecordMember& member = members[i];
        if (member.m_flags & ZRN_RECORD_ATTRIBUTE) {
            status = ReadAttribute(object, member, parent);
        } else if (member.m_flags & ZRN_RECORD_CONTENT) {
            status = ReadValue(object, member, parent);
            if (status == ZRN_STATUS_OK && zrn_record::IsOptional(member)) At<bool>(object, member.m_presentOffset) = true;
        } else {
            continue;
        }
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
    // An empty-element tag has no end tag to wait for; going on would consume what belongs to the
    // holder.
    if (parent.IsEmptyElement()) return ZRN_STATUS_OK;

    ZRN_RecordToken token(descriptor.m_table);
    for (;;) {
        status = token.Read(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        const ZRN_XmlElement& element = token.GetElement();
        const int32_t kind = element.GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        if (kind == ZRN_XmlElement::ZRN_KIND_END) {
            // Children consume their own end tags, so an end tag met here must be the record's
            // own.
            if (token.IsEndOf(parent)) return ZRN_STATUS_OK;
            ZRN_LOG(ZRN_LOG_ERROR, L"Record - %S closed by '%S'", descriptor.m_name, element.GetName().c_str());
            return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
        }
        // The identifier serves as a row number; one outside the table, or a row that no child
        // element reads into, gives null.
        const ZRN_RecordMember* found = descriptor.FindChildMember(token.GetIdentifier());
        if (!found) {
            if (!descriptor.IsSkipping()) {
                ZRN_LOG(ZRN_LOG_ERROR, L"Record - %S has no element '%S'", descriptor.m_name, element.GetName().c_str());
                return ZRN_FAIL(ZRN_STATUS_FILE_INVALID_FORMAT);
            }
            status = token.SkipElement(reader);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
            continue;
        }
        const ZRN_RecordMember& member = *found;
        switch (member.m_kind) {
            case ZRN_RECORD_KIND_RECORD:
            case ZRN_RECORD_KIND_RECORD_LIST:
            case ZRN_RECORD_KIND_INCLUDE:
                status = ReadRecordChild(object, member, reader, token);
                if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
                // A record child has already read its end tag, so the steps below for simple
                // children must not run. No present flag is set for it.
                continue;
            default:
                break;
        }
        status = ReadValue(object, member, token);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        if (zrn_record::IsOptional(member)) At<bool>(object, member.m_presentOffset) = true;
        for (uint32_t c = 1; c <= member.m_carried; ++c) {
            // Carried members follow their element's member in the array: for member 5 with
            // m_carried 2 they are 6 and 7. They are read while the token still holds the child's
            // start tag, before the end tag is fetched below.
            status = ReadAttribute(object, (&member)[c], token);
            if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
        }
        status = token.ReadEndIfNotEmpty(reader);
        if (status != ZRN_STATUS_OK) return ZRN_FAIL(status);
    }
}
