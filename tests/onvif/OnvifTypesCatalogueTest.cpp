// The ONVIF schema catalogue's own counts and names: classes per section, token classes, empty
// tables, enumeration tables, namespaces of the rows, and the rows that bases and second forms
// repeat.
#include <gtest/gtest.h>
#include <cwchar>
#include <map>
#include <memory>
#include <set>
#include <string>
#include "core/TextUtf.h"
#include "onvif/OnvifEnums.h"
#include "onvif/OnvifTypesCommonTables.h"
#include "onvif/OnvifTypesEncoderTables.h"
#include "onvif/OnvifTypesMediaTables.h"
#include "onvif/OnvifTypesNetworkTables.h"
#include "onvif/OnvifTypesPtzTables.h"
#include "onvif/OnvifTypesSystemTables.h"
#include "onvif/RecordDescriptor.h"
#include "OnvifTypesSupport.h"
#include "xml/NamespaceUris.h"

namespace {

// The names of a token's rows, in row order.
std::vector<std::wstring> RowNames(const ZRN_Token& token) {
    std::vector<std::wstring> names;
    int32_t id = 0;
    // The id must equal the row's place, counted from 0. This suits tables in which no row is
    // repeated under a second namespace, since a repeated row keeps its number and would break the
    // count. A mismatch is reported and the names are still collected, as a function with a result
    // cannot use ASSERT.
    for (const TokenTableEntry* row = token.GetTokenTable(); row->m_name; ++row, ++id) {
        EXPECT_EQ(id, row->m_id) << ZRN_WideToUtf8(row->m_name);
        names.push_back(row->m_name);
    }
    return names;
}

}  // namespace

TEST(OnvifTypesCatalogue, CountsOfClassesTokenClassesAndEmptyTables) {
    // One number per catalogue, in the order Catalogues() returns them, so a new catalogue needs
    // its entry here. The sum is the total checked below: 58 + 38 + 32 + 27 + 29 + 34 + 23 = 241.
    const size_t perSection[] = {58, 38, 32, 27, 29, 34, 23};
    size_t classes = 0, tables = 0, section = 0;
    for (const ZRN_RecordCatalogue* catalogue : onviftypes::Catalogues()) {
        EXPECT_EQ(perSection[section++], catalogue->m_classCount) << ZRN_WideToUtf8(catalogue->m_name);
        EXPECT_EQ(0u, catalogue->m_enumCount);
        classes += catalogue->m_classCount;
        tables += catalogue->m_tableCount;
    }
    EXPECT_EQ(241u, classes);
    // One token class of its own: the certificate usage, whose one row is "Critical".
    EXPECT_EQ(242u, classes + tables);
    std::set<std::wstring> tokenClasses;
    for (const ZRN_RecordDescriptor* d : onviftypes::AllClasses()) {
        // Cuts the nine characters of the common prefix: ZRN_OnvifUser leaves "User", and the
        // token class must then be ZRN_TokenOnvifUser.
        const std::wstring type = std::wstring(d->m_name).substr(std::wstring(L"ZRN_Onvif").size());
        EXPECT_EQ(L"ZRN_TokenOnvif" + type, d->m_tokenName);
        tokenClasses.insert(d->m_tokenName);
    }
    // Token classes without a record of their own come from the catalogues' table lists. The set
    // drops duplicates, so its size of 242 also shows that no two names are the same.
    for (const ZRN_RecordCatalogue* catalogue : onviftypes::Catalogues()) {
        for (size_t i = 0; i < catalogue->m_tableCount; ++i) tokenClasses.insert(catalogue->m_tables[i].m_name);
    }
    EXPECT_EQ(242u, tokenClasses.size());
    EXPECT_TRUE(tokenClasses.count(L"ZRN_TokenOnvifCertificateUsage"));
    ZRN_TokenOnvifCertificateUsage usage;
    EXPECT_EQ(std::vector<std::wstring>{L"Critical"}, RowNames(usage));
    EXPECT_EQ(nullptr, usage.FindTableEntry(0)->m_namespace);

    size_t empty = 0;
    for (const ZRN_RecordDescriptor* d : onviftypes::AllClasses()) {
        // A class without rows knows no child by name. It has to be a skipping class, or it would
        // refuse whatever a device puts into it.
        if (d->m_rowCount == 0) {
            ++empty;
            EXPECT_TRUE(d->IsSkipping()) << ZRN_WideToUtf8(d->m_name);
        }
    }
    EXPECT_EQ(56u, empty);
}

TEST(OnvifTypesCatalogue, EnumerationsAreTheSchemaTablesAndRowsSpreadOverNamespaces) {
    // Tables are told apart by the address of their first row. A member that pointed to a copy
    // with the same texts would not be found in this set.
    std::set<const TokenTableEntry*> enums;
    const ZRN_RecordCatalogue& tables = GetRecordCatalogueOnvifEnums();
    for (size_t i = 0; i < tables.m_enumCount; ++i) enums.insert(tables.m_enums[i].m_rows);
    ASSERT_EQ(53u, enums.size());

    // Counted by the address of the namespace string, not by its text, because rows refer to the
    // shared namespace objects by pointer.
    std::map<const std::wstring*, size_t> rows;
    std::set<std::wstring> names;
    for (const ZRN_RecordDescriptor* d : onviftypes::AllClasses()) {
        // A row read in a second namespace too stands again under that namespace with its number.
        std::set<int32_t> ids;
        for (const TokenTableEntry* row = d->m_table; row->m_name; ++row) {
            // Taken before the device namespace is sorted out, so the repeated rows take part. The
            // set keeps a repeated number once, and m_rowCount has to match that: it counts
            // distinct numbers, not table entries.
            ids.insert(row->m_id);
            // Only the user class may have rows in the device namespace. They are kept out of both
            // the row counts and the names, so the totals below do not include them.
            if (row->m_namespace == &ZRN_NAMESPACE_ONVIF_DEVICE) {
                EXPECT_EQ(L"ZRN_OnvifUser", std::wstring(d->m_name)) << ZRN_WideToUtf8(row->m_name);
                continue;
            }
            ++rows[row->m_namespace];
            names.insert(row->m_name);
        }
        EXPECT_EQ(ids.size(), d->m_rowCount) << ZRN_WideToUtf8(d->m_name);
        for (uint32_t i = 0; i < d->m_memberCount; ++i) {
            const ZRN_RecordMember& m = d->m_members[i];
            // m_enum is looked at for these two kinds alone; for a member of another kind it is
            // not checked.
            if (m.m_kind == ZRN_RECORD_KIND_ENUM || m.m_kind == ZRN_RECORD_KIND_ENUM_LIST) {
                EXPECT_TRUE(enums.count(m.m_enum)) << ZRN_WideToUtf8(d->m_name) << " " << ZRN_WideToUtf8(m.m_name);
            }
        }
    }
    // Looking up with [] adds a missing namespace with a count of zero, which then fails its own
    // line. The size checked last is therefore these three plus anything else the loop came
    // across.
    EXPECT_EQ(672u, rows[&ZRN_NAMESPACE_ONVIF_SCHEMA]);
    EXPECT_EQ(2u, rows[&ZRN_NAMESPACE_XMLMIME]);
    EXPECT_EQ(1u, rows[&ZRN_NAMESPACE_XOP]);
    EXPECT_EQ(3u, rows.size()) << "no row of another namespace or of none (the users' rows in the device namespace aside)";

    // Names as devices send them, spelling included.
    for (const wchar_t* name : {L"AuthAndMangementSuite", L"DefaultAbsolutePantTiltPositionSpace", L"TLS1.1",
                                L"TLS1.0", L"X.509Token", L"RTP_RTSP_TCP", L"RTP_Multicast", L"Extension",
                                L"Extensions"}) {
        EXPECT_TRUE(names.count(name)) << ZRN_WideToUtf8(name);
    }
}

TEST(OnvifTypesCatalogue, DerivedTablesRepeatTheBaseRowsWhereTheyBelong) {
    // Whole row lists are compared, order included, because records are written in table order.
    // H264Options2, for example, has to list the rows of its first form and then BitrateRange, and
    // a base's rows do not simply stand in front: PTZNode has token ahead of its last row,
    // FixedHomePosition.
    const struct {
        std::unique_ptr<ZRN_Token> token;
        std::vector<std::wstring> rows;
    } cases[] = {
        {std::make_unique<ZRN_TokenOnvifVideoSourceConfiguration>(),
         {L"Name", L"UseCount", L"SourceToken", L"Bounds", L"Extension", L"token"}},
        {std::make_unique<ZRN_TokenOnvifPTZNode>(),
         {L"Name", L"SupportedPTZSpaces", L"MaximumNumberOfPresets", L"HomeSupported", L"AuxiliaryCommands",
          L"Extension", L"token", L"FixedHomePosition"}},
        {std::make_unique<ZRN_TokenOnvifNetworkInterface>(),
         {L"Enabled", L"Info", L"Link", L"IPv4", L"IPv6", L"Extension", L"token"}},
        {std::make_unique<ZRN_TokenOnvifRelayOutput>(), {L"Properties", L"token"}},
        {std::make_unique<ZRN_TokenOnvifAudioOutput>(), {L"token"}},
        {std::make_unique<ZRN_TokenOnvifJpegOptions2>(),
         {L"ResolutionsAvailable", L"FrameRateRange", L"EncodingIntervalRange", L"BitrateRange"}},
        {std::make_unique<ZRN_TokenOnvifH264Options2>(),
         {L"ResolutionsAvailable", L"GovLengthRange", L"FrameRateRange", L"EncodingIntervalRange",
          L"H264ProfilesSupported", L"BitrateRange"}},
        {std::make_unique<ZRN_TokenOnvifMpeg4Options2>(),
         {L"ResolutionsAvailable", L"GovLengthRange", L"FrameRateRange", L"EncodingIntervalRange",
          L"Mpeg4ProfilesSupported", L"BitrateRange"}},
        {std::make_unique<ZRN_TokenOnvifAttachmentData>(), {L"Include", L"contentType"}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rows, RowNames(*c.token));

    // Each class has one static descriptor, so the link to the base is compared by address.
    EXPECT_EQ(&ZRN_OnvifDeviceEntity::s_descriptor, ZRN_OnvifPTZNode::s_descriptor.m_base);
    EXPECT_EQ(&ZRN_OnvifConfigurationEntity::s_descriptor, ZRN_OnvifPTZConfiguration::s_descriptor.m_base);
    EXPECT_EQ(&ZRN_OnvifH264Options::s_descriptor, ZRN_OnvifH264Options2::s_descriptor.m_base);
    ZRN_TokenOnvifAttachmentData attachment;
    // The two rows of one token may belong to different namespaces; FindTableEntry takes the row
    // number, here 0 for Include and 1 for contentType.
    EXPECT_EQ(&ZRN_NAMESPACE_XOP, attachment.FindTableEntry(0)->m_namespace);
    EXPECT_EQ(&ZRN_NAMESPACE_XMLMIME, attachment.FindTableEntry(1)->m_namespace);
}

TEST(OnvifTypesCatalogue, SecretsAreMarked) {
    // The mark belongs to the member and not to the class. The last two checks take classes that
    // do have a secret and ask for another member of theirs, so marking everything would fail.
    EXPECT_TRUE(ZRN_OnvifUser::s_descriptor.IsSecret(L"Password"));
    EXPECT_TRUE(ZRN_OnvifRemoteUser::s_descriptor.IsSecret(L"Password"));
    EXPECT_TRUE(ZRN_OnvifEAPMethodConfiguration::s_descriptor.IsSecret(L"Password"));
    EXPECT_TRUE(ZRN_OnvifDot11PSKSet::s_descriptor.IsSecret(L"Key"));
    EXPECT_TRUE(ZRN_OnvifDot11PSKSet::s_descriptor.IsSecret(L"Passphrase"));
    EXPECT_TRUE(ZRN_OnvifCertificateWithPrivateKey::s_descriptor.IsSecret(L"PrivateKey"));
    EXPECT_FALSE(ZRN_OnvifUser::s_descriptor.IsSecret(L"Username"));
    EXPECT_FALSE(ZRN_OnvifCertificateWithPrivateKey::s_descriptor.IsSecret(L"Certificate"));
}
