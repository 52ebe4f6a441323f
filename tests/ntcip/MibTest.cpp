/*
 * Checks the NTCIP 1205 object table behind ZRN_Mib's static calls: its order, lookup by number
 * and by identifier, loading from several threads, and reloading after an unload. The table is
 * shared by the whole process, so a test must not assume that it starts out loaded or unloaded.
 * Lookups load the table themselves when needed, which is why several tests never call
 * LoadNtcip1205. Objects come back as plain pointers into that shared table.
 */
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>
#include "core/ObjectIdentifier.h"
#include "ntcip/Mib.h"
#include "ntcip/MibObject.h"
#include "support/LogCapture.h"

namespace {

ZRN_ObjectIdentifier Oid(const std::string& tail) {
    ZRN_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromString("1.3.6.1.4.1.1206.4.2." + tail), ZRN_STATUS_OK) << tail;
    return oid;
}

}  // namespace

TEST(NtcipMib, HoldsTheCameraObjectsInAscendingOrderWithoutPrefixes) {
    ASSERT_EQ(ZRN_Mib::GetObjectCount(), 82u);
    EXPECT_EQ(ZRN_Mib::GetObjectAt(0)->GetName(), "globalSetIDParameter");
    EXPECT_EQ(ZRN_Mib::GetObjectAt(81)->GetName(), "menuControl");
    EXPECT_EQ(ZRN_Mib::GetObjectAt(82), nullptr);
    // Comparing neighbours is enough for the whole table: in ascending order, everything between
    // an identifier and a longer one that begins with it also begins with it. Without prefixes, at
    // most one object can match the start of a requested identifier.
    for (size_t i = 1; i < 82; ++i) {
        const ZRN_ObjectIdentifier& a = ZRN_Mib::GetObjectAt(i - 1)->GetIdentifier();
        const ZRN_ObjectIdentifier& b = ZRN_Mib::GetObjectAt(i)->GetIdentifier();
        EXPECT_TRUE(a.IsLessThan(b)) << i;
        EXPECT_FALSE(a.IsPrefixOf(b)) << i;
    }
}

TEST(NtcipMib, FindsObjectsByNumberAndLogsTheMissingOnes) {
    LogCapture log;
    ZRN_MibObject* object = nullptr;
    ASSERT_EQ(ZRN_Mib::FindById(30, object), ZRN_STATUS_OK);
    EXPECT_EQ(object->GetName(), "positionPan");
    // On the first pass object still points to positionPan, so the null check proves that a failed
    // lookup clears it.
    for (uint32_t id : {56u, 84u}) {
        EXPECT_EQ(ZRN_Mib::FindById(id, object), ZRN_STATUS_INTERNAL_ERROR);
        EXPECT_EQ(object, nullptr);
    }
    // The number in brackets is the same one in hexadecimal: 56 is 0x38 and 84 is 0x54.
    EXPECT_EQ(log.Count(L"MIB object with ID of 56 (38) not found"), 1u);
    EXPECT_EQ(log.Count(L"MIB object with ID of 84 (54) not found"), 1u);
}

TEST(NtcipMib, FindsTheObjectThatBeginsAnIdentifierWithTheIndexAfterIt) {
    struct Case {
        const char* tail;
        ZRN_Status status;
        const char* name;  // null: no object
        uint32_t index;
    };
    // Success needs exactly one number after the object's identifier: 7.9.2.1.3.5 is object
    // 7.9.2.1.3 with index 5. With none (7.1.2) or two (7.1.2.0.1) the call fails but still hands
    // back the object; an identifier that no object begins gives none.
    const Case cases[] = {
        {"7.1.2.0", ZRN_STATUS_OK, "rangePanLeftLimit", 0},
        {"7.9.2.1.3.5", ZRN_STATUS_OK, "zonePanLeftLimit", 5},
        {"6.1.3.1.4.2", ZRN_STATUS_OK, "moduleModel", 2},
        {"7.11.2.0", ZRN_STATUS_OK, "menuControl", 0},
        {"7.1.2", ZRN_STATUS_OPERATION_FAILED, "rangePanLeftLimit", 0},
        {"7.1.2.0.1", ZRN_STATUS_INVALID_CALL, "rangePanLeftLimit", 0},
        {"7.1.13.0", ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, nullptr, 0},
        {"7.9.2.1", ZRN_STATUS_SNMP_ERROR_STATUS_NO_SUCH_NAME, nullptr, 0},
    };
    for (const Case& c : cases) {
        ZRN_MibObject* object = nullptr;
        // No case expects 77, so a successful lookup that left the index unwritten would show.
        uint32_t index = 77;
        EXPECT_EQ(ZRN_Mib::FindByOid(Oid(c.tail), object, index), c.status) << c.tail;
        if (!c.name) {
            EXPECT_EQ(object, nullptr) << c.tail;
            continue;
        }
        ASSERT_NE(object, nullptr) << c.tail;
        EXPECT_EQ(object->GetName(), c.name) << c.tail;
        if (c.status == ZRN_STATUS_OK) {
            EXPECT_EQ(index, c.index) << c.tail;
        }
    }
}

TEST(NtcipMib, LoadsOnceWhateverTheThreadsThatAskAndKeepsItsInitialValues) {
    LogCapture log;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { ZRN_Mib::LoadNtcip1205(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ZRN_Mib::GetObjectCount(), 82u);
    // One of them loaded it, unless it was loaded before.
    EXPECT_LE(log.Count(L"Loading NTCIP 1205 MIB"), 1u);
    // Each call logs one of the two lines, so the sum is 4 whether the split is 1 and 3 or 0 and
    // 4.
    EXPECT_EQ(log.Count(L"Loading NTCIP 1205 MIB") + log.Count(L"NTCIP 1205 MIB already loaded"), 4u);

    // Gives null for an unknown number, and the checks below dereference it directly, so use it
    // only with numbers the table holds.
    auto object = [](uint32_t id) {
        ZRN_MibObject* o = nullptr;
        ZRN_Mib::FindById(id, o);
        return o;
    };
    EXPECT_EQ(object(1)->GetValue().GetType(), ZRN_VARIANT_TYPE_UNSET);  // globalTime, a Counter
    EXPECT_EQ(object(1)->GetType(), 0x41);
    int32_t v = 0;
    for (auto [id, expected] : {std::pair{82u, 255}, {83u, 255}, {22u, 1000}, {11u, 65535}}) {
        ASSERT_EQ(object(id)->GetValue().GetInt32(v), ZRN_STATUS_OK);
        EXPECT_EQ(v, expected) << id;
    }
    EXPECT_EQ(object(7)->GetValue().GetType(), ZRN_VARIANT_TYPE_OCTET_STRING);
    EXPECT_EQ(object(7)->GetValue().GetOctetStringCopy(), "");
    EXPECT_TRUE(object(7)->IsReadOnly());
    ZRN_MibObject* zoneLabel = object(66);
    ASSERT_TRUE(zoneLabel->IsTable());
    ASSERT_EQ(zoneLabel->GetRowCount(), 8u);
    for (uint32_t row = 0; row < 8; ++row) {
        ASSERT_EQ(zoneLabel->GetRow(row)->GetInt32(v), ZRN_STATUS_OK);
        EXPECT_EQ(v, 0);
    }
    EXPECT_EQ(object(49)->GetName(), "alarmTemparatureHighLowThreshold");
}

// The controller unloads the table at its exit; a controller started again in the same process
// (or anything that asks after the exit) finds every object again.
TEST(NtcipMib, AnUnloadedTableIsLoadedAgainByItsNextUse) {
    ASSERT_EQ(ZRN_Mib::LoadNtcip1205(), ZRN_STATUS_OK);
    ASSERT_EQ(ZRN_Mib::Unload(), ZRN_STATUS_OK);
    ZRN_MibObject* object = nullptr;
    // No load call comes before this lookup: the lookup itself must bring the table back.
    ASSERT_EQ(ZRN_Mib::FindById(30, object), ZRN_STATUS_OK);
    EXPECT_EQ(object->GetName(), "positionPan");
    ASSERT_EQ(ZRN_Mib::Unload(), ZRN_STATUS_OK);
    EXPECT_EQ(ZRN_Mib::LoadNtcip1205(), ZRN_STATUS_OK);
    EXPECT_EQ(ZRN_Mib::GetObjectCount(), 82u);
}
