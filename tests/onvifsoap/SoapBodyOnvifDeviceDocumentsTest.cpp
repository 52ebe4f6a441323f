// Every device message beyond the controller's own, as a script writes it from the service
// definitions independently of our tables: read through the envelope into its kind, written back,
// read again and found equal member by member; the script then finds our output the same as what
// it wrote (foreign children gone where the class passes them over), and xmllint finds it sound.
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>
#include "core/TextUtf.h"
#include "onvifsoap/DeviceMsgTestSupport.h"

using namespace soaptest;
using namespace devicetest;

namespace {

const std::string kScript = std::string(ZRN_SOURCE_DIR) + "/tests/onvifsoap/device_documents.py";

// The kinds that the controller itself sends and reads, which other tests cover.
const std::set<int32_t> kControllerKinds = {4, 5, 8, 9, 58, 59, 80, 81};

// One scripted message: read into its kind, written into the folder of what comes back, read
// again and compared member by member with what was first read.
void ReadWriteReadBack(int32_t kind, const std::string& name, const TempFolder& given, const TempFolder& back,
                       std::vector<std::string>& written) {
    const std::string input = TempFolder::ReadAll(given.File((name + ".xml").c_str()));
    ASSERT_FALSE(input.empty());
    ZRN_SoapDocument first;
    ASSERT_EQ(ZRN_STATUS_OK, ReceiveEnvelope(input, first));
    ASSERT_EQ(kind, Body(first).GetKind());
    std::string xml;
    ASSERT_EQ(ZRN_STATUS_OK, WriteDocument(first, xml));
    TempFolder::WriteAll(back.File((name + ".xml").c_str()), xml);
    written.push_back(back.Path() + "/" + name + ".xml");

    ZRN_SoapDocument second;
    ASSERT_EQ(ZRN_STATUS_OK, ReceiveEnvelope(xml, second)) << xml;
    ASSERT_EQ(kind, Body(second).GetKind());
    RecordComparer comparer;
    comparer.Compare(Body(first).GetMessage(kind), Body(second).GetMessage(kind), name);
    // A message with members that the script filled compares some values.
    const bool filled = input.find("<tds:" + name + " />") == std::string::npos;
    if (filled && Body(first).GetMessage(kind)->GetDescriptor()->m_memberCount > 0) {
        EXPECT_GT(comparer.Compared(), 0u);
    }
}

TEST(SoapBodyOnvifDeviceDocuments, EveryMessageReadsWritesAndReadsBackTheSame) {
    TempFolder given;
    TempFolder back;
    CommandOutput script;
    ASSERT_TRUE(script.Run({"/usr/bin/python3", kScript, "write", given.Path()}, 60)) << script.text;
    ASSERT_EQ(0, script.exitCode) << script.text;

    ZRN_TokenOnvifDeviceMsg table;
    std::vector<std::string> written;
    for (int32_t kind = 0; kind < ZRN_TokenOnvifDeviceMsg::kKindCount; ++kind) {
        if (kControllerKinds.count(kind)) continue;
        const std::string name = ZRN_WideToUtf8(table.GetName(kind));
        SCOPED_TRACE(name);
        ReadWriteReadBack(kind, name, given, back, written);
    }
    EXPECT_EQ(156u, written.size());

    ASSERT_TRUE(script.Run({"/usr/bin/python3", kScript, "compare", given.Path(), back.Path()}, 60)) << script.text;
    EXPECT_EQ(0, script.exitCode) << script.text;
    std::vector<std::string> lint = {"xmllint", "--noout"};
    lint.insert(lint.end(), written.begin(), written.end());
    CommandOutput xmllint;
    ASSERT_TRUE(xmllint.Run(lint, 60)) << xmllint.text;
    EXPECT_EQ(0, xmllint.exitCode) << xmllint.text;
}

}  // namespace
