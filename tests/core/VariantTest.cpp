/*
 * Checks ZRN_Variant, a value that carries a type tag and one payload, through its setters, typed
 * getters, comparison, copying and stream output. Make and Oid build the table entries, and
 * Printed gives the text that the stream operator writes. Much of the checking turns on two
 * distinctions: equal bits under different tags are different values, and a payload set from a
 * null pointer is absent, which is not the same as empty.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include "core/ObjectIdentifier.h"
#include "core/Variant.h"

namespace {

// Goes through a new stream each time, so format flags from earlier output cannot affect the
// result.
std::wstring Printed(const ZRN_Variant& value) {
    std::wostringstream stream;
    stream << value;
    return stream.str();
}

ZRN_ObjectIdentifier Oid(const char* text) {
    ZRN_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromString(text), ZRN_STATUS_OK);
    return oid;
}

// Runs one setter on an unset variant and returns it, so that kinds without a constructor in use
// here can still be written inline in a table.
ZRN_Variant Make(const std::function<void(ZRN_Variant&)>& set) {
    ZRN_Variant v;
    set(v);
    return v;
}

}  // namespace

TEST(CoreVariant, TypedGettersCheckTheTag) {
    // GetInt32 also accepts the unsigned tag and hands back the same 32 bits, so 0xFFFFFFFF reads
    // as -1.
    ZRN_Variant v(0xFFFFFFFFu);
    int32_t i = 0;
    EXPECT_EQ(v.GetType(), ZRN_VARIANT_TYPE_UINT32);
    EXPECT_EQ(v.GetInt32(i), ZRN_STATUS_OK);
    EXPECT_EQ(i, -1);

    // Every getter on every other kind: 201 and the variable untouched.
    const ZRN_Variant kinds[] = {
        ZRN_Variant(),
        ZRN_Variant(int32_t(7)),
        Make([](ZRN_Variant& x) { x.SetNull(); }),
        Make([](ZRN_Variant& x) { x.SetFloat(1.5f); }),
        Make([](ZRN_Variant& x) { x.SetOctetString(std::string("\x01\x02", 2)); }),
        ZRN_Variant("ascii"),
        Make([](ZRN_Variant& x) { x.SetUnicode(L"wide"); }),
        Make([](ZRN_Variant& x) { x.SetOid(Oid("1.3.6")); }),
        Make([](ZRN_Variant& x) { x.SetObject(&x); }),
        Make([](ZRN_Variant& x) { x.SetStatus(ZRN_STATUS_TIME_OUT); }),
    };
    for (const ZRN_Variant& k : kinds) {
        const int32_t t = k.GetType();
        // Each variable starts with a value that no entry in the table holds, so a getter that
        // wrote to it in spite of a wrong tag would be seen.
        int32_t n = 99;
        float f = 9.0f;
        std::string s = "keep", a = "keep";
        std::wstring w = L"keep";
        ZRN_ObjectIdentifier o = Oid("1.3.9");
        void* p = &n;
        ZRN_Status st = ZRN_STATUS_BUSY;
        // Both sides are booleans, so each line demands success on the matching tag and failure on
        // the others.
        EXPECT_EQ(k.GetInt32(n) == ZRN_STATUS_OK, t == 2 || t == 65) << t;
        EXPECT_EQ(k.GetFloat(f) == ZRN_STATUS_OK, t == 66) << t;
        EXPECT_EQ(k.GetOctetString(s) == ZRN_STATUS_OK, t == 4) << t;
        EXPECT_EQ(k.GetAscii(a) == ZRN_STATUS_OK, t == 67) << t;
        EXPECT_EQ(k.GetUnicode(w) == ZRN_STATUS_OK, t == 68) << t;
        EXPECT_EQ(k.GetOid(o) == ZRN_STATUS_OK, t == 69) << t;
        EXPECT_EQ(k.GetObject(p) == ZRN_STATUS_OK, t == 70) << t;
        EXPECT_EQ(k.GetStatus(st) == ZRN_STATUS_OK, t == 71) << t;
        EXPECT_TRUE(t == 2 || n == 99) << t;
        EXPECT_TRUE(t == 66 || f == 9.0f) << t;
        EXPECT_TRUE(t == 4 || s == "keep") << t;
        EXPECT_TRUE(t == 67 || a == "keep") << t;
        EXPECT_TRUE(t == 68 || w == L"keep") << t;
        EXPECT_TRUE(t == 69 || o.GetLength() == 2u) << t;
        EXPECT_TRUE(t == 70 || p == &n) << t;
        EXPECT_TRUE(t == 71 || st == ZRN_STATUS_BUSY) << t;
        EXPECT_TRUE(t == 2 || k.GetInt32(n) == ZRN_STATUS_INVALID_CALL) << t;
    }
}

TEST(CoreVariant, SettersMoveBetweenKinds) {
    ZRN_Variant v;
    // The length is given because the data ends in a zero byte, which a plain C string would lose.
    v = std::string("\x0A\xFF\x00", 3);
    EXPECT_EQ(v.GetType(), ZRN_VARIANT_TYPE_OCTET_STRING);
    v = int32_t(-5);
    EXPECT_EQ(v.GetType(), ZRN_VARIANT_TYPE_INT32);
    // The raw word of -5 is 2^32 - 5, or 0xFFFFFFFB.
    EXPECT_EQ(v.GetFirstWord(), 0xFFFFFFFBu);
    // The copying getters return no status; on another kind they give an empty value.
    EXPECT_EQ(v.GetOctetStringCopy(), "");
    EXPECT_FALSE(v.IsPayloadAbsent());

    // Reused payloads hold the new value only.
    v.SetAscii("a longer text first");
    // A shorter text after a longer one would show any characters left over from the first.
    v.SetAscii("short");
    std::string ascii;
    ASSERT_EQ(v.GetAscii(ascii), ZRN_STATUS_OK);
    EXPECT_EQ(ascii, "short");
    v = std::wstring(L"\u00e9t\u00e9");
    v.SetUnicode(L"x");
    EXPECT_EQ(v.GetUnicodeCopy(), L"x");

    v.SetOid(Oid("1.3.6.1.4.1.1206"));
    v.SetOid(Oid("1.3.6.1"));
    EXPECT_TRUE(v.GetOidCopy().Equals(Oid("1.3.6.1")));
    EXPECT_EQ(v.GetObjectIdentifier().GetLength(), 3u);
    v.Clear();
    EXPECT_EQ(v.GetType(), ZRN_VARIANT_TYPE_UNSET);
    EXPECT_EQ(v.GetFirstWord(), 0u);
    EXPECT_EQ(v.GetOidCopy().GetLength(), 0u);
}

TEST(CoreVariant, Equality) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const auto f = [](float x) { return Make([x](ZRN_Variant& v) { v.SetFloat(x); }); };
    const auto bytes = [](const char* p, size_t n) { return Make([p, n](ZRN_Variant& v) { v.SetOctetString(p, n); }); };
    const auto oid = [](const char* t) { return Make([t](ZRN_Variant& v) { v.SetOid(Oid(t)); }); };
    int a = 0, b = 0;
    // Floats compare as numbers and not as bits, so NaN differs from itself while 0.0 equals -0.0.
    // Strings compare with their length, so a trailing zero byte counts.
    const struct {
        ZRN_Variant left, right;
        bool equal;
    } cases[] = {
        {ZRN_Variant(), ZRN_Variant(), true},
        {Make([](ZRN_Variant& v) { v.SetNull(); }), Make([](ZRN_Variant& v) { v.SetNull(); }), true},
        {f(nan), f(nan), false},
        {f(0.0f), f(-0.0f), true},
        {ZRN_Variant(int32_t(-1)), ZRN_Variant(0xFFFFFFFFu), false},
        {ZRN_Variant(int32_t(3)), ZRN_Variant(int32_t(3)), true},
        {bytes("ab", 2), bytes("ab", 2), true},
        {bytes("ab", 2), bytes("ab\0", 3), false},
        {bytes(nullptr, 0), bytes(nullptr, 0), true},
        {bytes(nullptr, 0), bytes("", 0), false},
        {ZRN_Variant("x"), ZRN_Variant("x"), true},
        {ZRN_Variant(static_cast<const char*>(nullptr)), ZRN_Variant(""), false},
        {bytes("x", 1), ZRN_Variant("x"), false},
        {oid("1.3.6.1.2"), oid("1.3.6.1.2"), true},
        {oid("1.3.6.1.2"), oid("1.3.6.1.7"), false},
        {Make([&a](ZRN_Variant& v) { v.SetObject(&a); }), Make([&b](ZRN_Variant& v) { v.SetObject(&b); }), false},
        {Make([](ZRN_Variant& v) { v.SetStatus(ZRN_STATUS_OK); }), ZRN_Variant(int32_t(0)), false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << i;
        // The comparison must give the same answer with its sides exchanged, and != must be its
        // exact opposite.
        EXPECT_EQ(cases[i].right == cases[i].left, cases[i].equal) << i;
        EXPECT_EQ(cases[i].left != cases[i].right, !cases[i].equal) << i;
    }
}

TEST(CoreVariant, CopiesAreDeep) {
    ZRN_Variant original;
    original = std::string("abc");
    ZRN_Variant copy(original);
    original.SetOctetString(std::string("xyz"));
    EXPECT_EQ(copy.GetOctetStringCopy(), "abc");

    // An absent payload stays absent in the copy and compares equal to the source.
    ZRN_Variant absent;
    // A null pointer makes the payload absent even with a length of 4.
    absent.SetOctetString(nullptr, 4);
    ZRN_Variant absentCopy;
    absentCopy = absent;
    EXPECT_EQ(absentCopy.GetType(), ZRN_VARIANT_TYPE_OCTET_STRING);
    EXPECT_TRUE(absentCopy.IsPayloadAbsent());
    EXPECT_TRUE(absentCopy == absent);
    std::string s = "old";
    // Reading an absent payload succeeds and replaces the old text with an empty one, unlike a
    // read with the wrong tag.
    EXPECT_EQ(absentCopy.GetOctetString(s), ZRN_STATUS_OK);
    EXPECT_EQ(s, "");

    // The identifier is copied through its text: the copy holds the shortest encoding.
    ZRN_ObjectIdentifier padded;
    // 0x80 is a leading group of zero bits with the continuation flag set, so the bytes mean
    // 1.3.6. Written again from text they become 0x2B 0x06, two bytes instead of three.
    const uint8_t bytes[] = {0x2B, 0x80, 0x06};
    ASSERT_EQ(padded.SetEncoded(bytes, 3), ZRN_STATUS_OK);
    ZRN_Variant withOid;
    withOid = padded;
    EXPECT_EQ(withOid.GetOidCopy().GetLength(), 2u);
    ZRN_Variant oidCopy = withOid;
    withOid.SetOid(Oid("1.3.7"));
    EXPECT_TRUE(oidCopy.GetOidCopy().Equals(Oid("1.3.6")));

    ZRN_Variant self("self");
    ZRN_Variant& alias = self;
    // Assigning a variant to itself must keep its payload; releasing the old one before copying
    // would lose the text.
    self = alias;
    EXPECT_EQ(Printed(self), L"self");

    ZRN_Variant moved(std::move(copy));
    EXPECT_EQ(moved.GetOctetStringCopy(), "abc");
    // A moved-from variant is left unset, which is a definite state that callers can test.
    EXPECT_EQ(copy.GetType(), ZRN_VARIANT_TYPE_UNSET);
}

TEST(CoreVariant, PrintedForTheTraces) {
    int object = 0;
    // Floats and objects have no printed form and show only their tag number. Unicode content is
    // replaced by a fixed word, and a byte outside ASCII becomes a question mark. The literal
    // "A\xE9" "B" is split because the B would otherwise be read as part of the hex escape.
    const struct {
        ZRN_Variant value;
        const wchar_t* text;
    } cases[] = {
        {ZRN_Variant(int32_t(-2147483647 - 1)), L"-2147483648"},
        {ZRN_Variant(0xFFFFFFFFu), L"4294967295"},
        {Make([](ZRN_Variant& v) { v.SetOctetString(std::string("\x0A\xFF\x00", 3)); }), L"0A FF 00"},
        {Make([](ZRN_Variant& v) { v.SetOctetString(std::string()); }), L""},
        {Make([](ZRN_Variant& v) { v.SetOctetString(nullptr, 0); }), L"<Null pointer c_poOctetString>"},
        {Make([](ZRN_Variant& v) { v.SetNull(); }), L"NULL"},
        {ZRN_Variant("A\xE9" "B"), L"A?B"},
        {ZRN_Variant(static_cast<const char*>(nullptr)), L"<Null pointer c_psStringAscii>"},
        {Make([](ZRN_Variant& v) { v.SetUnicode(L"secret"); }), L"<UNICODE>"},
        {Make([](ZRN_Variant& v) { v.SetOid(Oid("1.3.6.1.4.1.1206")); }), L"1.3.6.1.4.1.1206"},
        {Make([](ZRN_Variant& v) { v.SetStatus(ZRN_STATUS_TIME_OUT); }), L"ZRN_STATUS_TIME_OUT"},
        {ZRN_Variant(), L"UNKNOWN"},
        {Make([](ZRN_Variant& v) { v.SetFloat(2.5f); }), L"<UnknownType(66))>"},
        {Make([&object](ZRN_Variant& v) { v.SetObject(&object); }), L"<UnknownType(70))>"},
    };
    for (const auto& c : cases) EXPECT_EQ(Printed(c.value), c.text);

    // Numbers stay decimal on a stream left in hexadecimal by an earlier trace.
    std::wostringstream stream;
    // std::hex stays set on a stream; without a switch back to decimal, 255 would print as ff.
    stream << std::hex << ZRN_Variant(int32_t(255));
    EXPECT_EQ(stream.str(), L"255");
}
