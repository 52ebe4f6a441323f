#pragma once
#include <cstdint>
#include <string>
#include "core/Status.h"

class ZRN_Token;
class ZRN_XmlReader;
class ZRN_XmlWriter;
struct ZRN_RecordDescriptor;
struct ZRN_RecordMember;

// Reads and writes every described record from its descriptor (see RecordDescriptor.h); the
// generated classes call it from their Read and Write, and hand-written departures may call it
// for the part they share.
//
// Read (the parent token has just read the record's start or empty-element tag):
//   1. every present flag is cleared (not those of carried attributes, which tell what the last
//      element that carries them held);
//   2. the attributes, in table order: a missing one resets its member (empty, 0, false) and
//      leaves its flag clear, and so does a bool attribute that does not say true;
//   3. the element's own text, when the class keeps it;
//   4. unless the tag was empty, the children up to the record's end tag: a simple child sets its
//      member (a list member appends), takes the attributes it carries and must be followed by its
//      own end tag; a record child is created (a second one replaces the first, a list item is
//      appended) and reads itself; comments are passed over. An unknown child (no row, or the row
//      of an attribute) is skipped with all its content by a skipping class and refused with 602
//      by any other.
//   Nested records deeper than MAX_DEPTH levels are refused with 602.
// Write (the element token is prepared with the record's element):
//   attributes first, in table order (an optional one only while its flag is set); a class
//   without child elements is then written as one complete element; otherwise the start tag, the
//   children in table order (an optional simple child only while its flag is set, a record only
//   when held, a list once per item; every other simple child always), the end tag. The first
//   failure ends the write and is returned.
class ZRN_RecordEngine {
public:
    static constexpr int32_t MAX_DEPTH = 64;

    static ZRN_Status Read(void* object, const ZRN_RecordDescriptor& descriptor, ZRN_XmlReader& reader,
                           ZRN_Token& parent);
    static ZRN_Status Write(const void* object, const ZRN_RecordDescriptor& descriptor, ZRN_XmlWriter& writer,
                            ZRN_Token& element);

    // Value texts of the records. An int is decimal (white space, a sign, digits; a leading zero
    // stays decimal), or hexadecimal after "0x"; text that is no number gives 0, and the value
    // saturates at the int range.
    static int32_t ParseInt32(const std::wstring& text);
    // An xs:float of the whole text (white space around it allowed): false for text that is no
    // number, value unchanged then.
    static bool ParseFloat(const std::wstring& text, float& value);
    // An element's xs:boolean: "true" or "1".
    static bool ParseElementBool(const std::wstring& text);
    // An attribute: "true" in any case, or "1".
    static bool ParseAttributeBool(const std::wstring& text);
};
