// The ONVIF enumeration tables: their number, and texts and values as records read and write them.
#include <gtest/gtest.h>
#include <cwchar>
#include <string>
#include "onvif/OnvifEnums.h"
#include "onvif/OnvifEnumsTables.h"
#include "onvif/RecordCatalogue.h"
#include "onvif/TestRecords.h"
#include "RecordTestSupport.h"

namespace {

// A token whose element holds a text, for reading through an enumeration table.
class TextToken : public ZRN_Token {
public:
    // The text goes straight into the element, so GetEnum can be tried on it without a document or
    // a reader.
    explicit TextToken(const wchar_t* text) { GetElement().SetValue(text); }
    const TokenTableEntry* GetTokenTable() const override { return recordtest::RootTable(); }
};

// The opposite direction to the reads: SetValueEnum looks the value up in the table and leaves the
// text in the token's element, where it is picked up again.
std::wstring TextOf(int32_t value, const TokenTableEntry* table) {
    TextToken token(L"");
    token.SetValueEnum(0, value, table);
    return token.GetElement().GetValue();
}

}  // namespace

TEST(OnvifEnums, FiftyThreeTablesWithValuesInRowOrderAndNoNamespace) {
    const ZRN_RecordCatalogue& catalogue = GetRecordCatalogueOnvifEnums();
    ASSERT_EQ(53u, catalogue.m_enumCount);
    EXPECT_EQ(0u, catalogue.m_classCount);
    for (size_t t = 0; t < catalogue.m_enumCount; ++t) {
        const TokenTableEntry* row = catalogue.m_enums[t].m_rows;
        int32_t value = 0;
        // Ends at the closing row, whose name is null. Afterwards value equals the number of rows
        // and row stands on that closing entry; the two checks behind the loop rely on both.
        for (; row->m_name; ++row, ++value) {
            EXPECT_EQ(value, row->m_id) << catalogue.m_enums[t].m_name;
            EXPECT_EQ(nullptr, row->m_namespace) << catalogue.m_enums[t].m_name;
        }
        EXPECT_GE(value, 2) << catalogue.m_enums[t].m_name;
        EXPECT_EQ(-1, row->m_id);
    }
    // The first and the last table pin the ends of the order; a table added or moved there shows
    // up here.
    EXPECT_STREQ(L"ZRN_OnvifRotateMode", catalogue.m_enums[0].m_name);
    EXPECT_STREQ(L"ZRN_OnvifActivityState", catalogue.m_enums[52].m_name);
}

TEST(OnvifEnums, TextsAndValues) {
    const struct {
        const wchar_t* text;
        const TokenTableEntry* table;
        int32_t value;
    } reads[] = {
        {L"ON", ZRN_OnvifWideDynamicMode, 1},
        {L"on", ZRN_OnvifWideDynamicMode, -1},
        {L"ON", ZRN_OnvifIrCutFilterMode, 0},
        {L"OFF", ZRN_OnvifIrCutFilterMode, 1},
        {L"OFF", ZRN_OnvifBacklightCompensationMode, 0},
        {L"Very Bad", ZRN_OnvifDot11SignalStrength, 1},
        {L"Very  Bad", ZRN_OnvifDot11SignalStrength, -1},
        {L"Very Good", ZRN_OnvifDot11SignalStrength, 4},
        {L"inactive", ZRN_OnvifRelayLogicalState, 1},
        {L"open", ZRN_OnvifRelayIdleState, 1},
        {L"Ad-hoc", ZRN_OnvifDot11StationMode, 0},
        {L"Vehical", ZRN_OnvifClassType, 3},
        {L"RTP-Unicast", ZRN_OnvifStreamType, 0},
        {L"Extended", ZRN_OnvifH264Profile, 2},
        {L"Extended", ZRN_OnvifDot11SignalStrength, 5},
        {L"All", ZRN_OnvifCapabilityCategory, 0},
        {L" ON", ZRN_OnvifWideDynamicMode, -1},
    };
    // Matching is exact in case and spaces: "on", " ON" and "Very  Bad" with two spaces all give
    // -1. A number means something only together with its table, as "ON" is 1 for WideDynamicMode
    // and 0 for IrCutFilterMode.
    for (const auto& r : reads) {
        TextToken token(r.text);
        EXPECT_EQ(r.value, token.GetEnum(r.table)) << r.text;
    }
    // A value past the last row or below zero still yields a text, so a bad value stays visible in
    // what is written.
    EXPECT_EQ(L"???", TextOf(7, ZRN_OnvifUserLevel));
    EXPECT_EQ(L"???", TextOf(-1, ZRN_OnvifUserLevel));
    EXPECT_EQ(L"Extended", TextOf(4, ZRN_OnvifUserLevel));
    EXPECT_EQ(L"All", TextOf(0, ZRN_OnvifCapabilityCategory));
}

TEST(OnvifEnums, RecordsReadAndWriteThroughTheirTable) {
    ZRN_TestValues values;
    // A text outside the table does not fail the read; it becomes -1. Mode and Modes use different
    // tables, which is why "ON" is 0 in the list here and 1 in m_Mode below.
    ASSERT_EQ(ZRN_STATUS_OK, recordtest::ReadRecord(recordtest::Doc("<Mode>on</Mode><Modes>ON</Modes>"), values));
    EXPECT_EQ(-1, values.m_Mode);
    ASSERT_EQ(1u, values.m_Modes.size());
    EXPECT_EQ(0, values.m_Modes[0]);
    // Read into the same record on purpose: the single value is replaced, going from -1 to 1.
    ASSERT_EQ(ZRN_STATUS_OK, recordtest::ReadRecord(recordtest::Doc("<Mode>ON</Mode>"), values));
    EXPECT_EQ(1, values.m_Mode);
}
