// The ONVIF schema records on hand-made documents: each fixture holds records under elements named
// after their types; every record is read and the whole document written back, then a python3
// script compares both over expanded names, attributes and texts, and xmllint checks what was
// written. Together the fixtures reach every class of the catalogue.
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include "core/BufferRam.h"
#include "core/TextUtf.h"
#include "onvif/RecordDescriptor.h"
#include "onvif/RecordEngineAccess.h"
#include "onvif/RecordList.h"
#include "onvif/RecordPtr.h"
#include "onvif/RecordToken.h"
#include "OnvifTypesSupport.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"
#include "xml/NamespaceUris.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// Row 0 names the fixture's root "Fixtures"; row 1 + i the i-th class, after its type name.
class FixtureTable {
public:
    FixtureTable() {
        m_names.push_back(L"Fixtures");
        for (const ZRN_RecordDescriptor* d : onviftypes::AllClasses()) {
            m_names.push_back(std::wstring(d->m_name).substr(std::wstring(L"ZRN_Onvif").size()));
            m_classes.push_back(d);
        }
        // A second pass, because the rows point into the strings of m_names. Were the rows made
        // while names are still being added, a growing vector would move the strings and leave the
        // pointers dangling.
        for (size_t i = 0; i < m_names.size(); ++i) {
            m_rows.push_back({m_names[i].c_str(), static_cast<int32_t>(i), &ZRN_NAMESPACE_ONVIF_SCHEMA});
        }
        // Table walks stop at a null name, so the closing row has to be the last one.
        m_rows.push_back({nullptr, -1, nullptr});
    }
    // Points into this object's own vectors, so the table must outlive each token made with it and
    // must not be copied.
    const TokenTableEntry* Rows() const { return m_rows.data(); }
    // The root's row 0 and the -1 of an unknown element both give null. Row 1 gives m_classes[0],
    // the shift that RowOf undoes.
    const ZRN_RecordDescriptor* ClassOf(int32_t row) const {
        return row >= 1 && static_cast<size_t>(row) <= m_classes.size() ? m_classes[row - 1] : nullptr;
    }
    int32_t RowOf(const ZRN_RecordDescriptor* d) const {
        for (size_t i = 0; i < m_classes.size(); ++i) {
            if (m_classes[i] == d) return static_cast<int32_t>(i + 1);
        }
        return -1;
    }

private:
    std::vector<std::wstring> m_names;
    std::vector<TokenTableEntry> m_rows;
    std::vector<const ZRN_RecordDescriptor*> m_classes;
};

// Built at first use and kept to the end of the program. Reading and writing share it, so a row
// number means the same class in both directions.
const FixtureTable& Table() {
    static const FixtureTable table;
    return table;
}

using Records = std::vector<std::unique_ptr<ZRN_Record>>;

// Reads every record of a fixture; a failure is reported with the record's position.
::testing::AssertionResult ReadFixture(const std::string& xml, Records& records) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(xml.size());
    if (buffer.Write(xml.data(), length) != ZRN_STATUS_OK) return ::testing::AssertionFailure() << "no buffer";
    ZRN_XmlReader reader;
    if (reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_XML) != ZRN_STATUS_OK) {
        return ::testing::AssertionFailure() << "no reader";
    }
    ZRN_RecordToken root(Table().Rows());
    ZRN_Status status = root.Read(reader);
    // Comments may stand ahead of the root; the token is read again until something else comes.
    while (status == ZRN_STATUS_OK && root.GetElement().GetKind() == ZRN_XmlElement::ZRN_KIND_COMMENT) {
        status = root.Read(reader);
    }
    // Identifier 0 is the row "Fixtures", so another root element is reported here, as is an error
    // of the reader.
    if (status != ZRN_STATUS_OK || root.GetIdentifier() != 0) {
        return ::testing::AssertionFailure() << "no Fixtures root: " << status;
    }
    for (;;) {
        ZRN_RecordToken child(Table().Rows());
        status = child.Read(reader);
        if (status != ZRN_STATUS_OK) return ::testing::AssertionFailure() << "reader: " << status;
        const int32_t kind = child.GetElement().GetKind();
        if (kind == ZRN_XmlElement::ZRN_KIND_COMMENT) continue;
        // Has to come before the class lookup: the end of the root has no class either and would
        // be reported as an unknown element.
        if (child.IsEndOf(root)) return ::testing::AssertionSuccess();
        const ZRN_RecordDescriptor* d = Table().ClassOf(child.GetIdentifier());
        if (!d) {
            return ::testing::AssertionFailure() << "no class for <" << ZRN_WideToUtf8(child.GetElement().GetName())
                                                 << ">";
        }
        // Added to the list before it is read, so the list owns the record even if reading fails,
        // and records.size() is its position counted from 1. The record takes over from the start
        // tag held in child.
        records.emplace_back(d->m_create());
        status = records.back()->Read(reader, child);
        if (status != ZRN_STATUS_OK) {
            return ::testing::AssertionFailure() << ZRN_WideToUtf8(d->m_name) << " #" << records.size()
                                                 << " fails to read: " << status;
        }
    }
}

::testing::AssertionResult WriteFixture(const Records& records, std::string& xml) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    writer.SetOptions(ZRN_XmlWriter::ZRN_OPTION_PREFIXED_ELEMENTS);
    ZRN_Status status = writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_NO_HEADER);
    ZRN_RecordToken root(Table().Rows());
    root.SetWriter(&writer);
    root.SetIdentifier(0);
    if (status == ZRN_STATUS_OK) status = root.WriteStart(writer);
    // Does not run at all when the writer or the root's start tag failed; that status then falls
    // through to the last check of the function.
    for (size_t i = 0; i < records.size() && status == ZRN_STATUS_OK; ++i) {
        ZRN_RecordToken child(Table().Rows());
        child.SetWriter(&writer);
        // The row number decides the element's name. It comes from the record's own descriptor, so
        // the record goes back under the name it was read from.
        child.SetIdentifier(Table().RowOf(records[i]->GetDescriptor()));
        status = records[i]->Write(writer, child);
        if (status != ZRN_STATUS_OK) {
            return ::testing::AssertionFailure() << ZRN_WideToUtf8(records[i]->GetDescriptor()->m_name) << " #"
                                                 << i + 1 << " fails to write: " << status;
        }
    }
    // Each step runs only if the one before succeeded, and the first failure is the one reported.
    // The text is fetched after End(), when the document is complete.
    if (status == ZRN_STATUS_OK) status = root.WriteEnd(writer);
    if (status == ZRN_STATUS_OK) status = writer.End();
    if (status != ZRN_STATUS_OK) return ::testing::AssertionFailure() << "write: " << status;
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    xml.assign(reinterpret_cast<const char*>(buffer.GetData()), size);
    return ::testing::AssertionSuccess();
}

// Every class a record and the records it holds belong to.
void Reached(const ZRN_Record& record, std::set<const ZRN_RecordDescriptor*>& seen) {
    const ZRN_RecordDescriptor* d = record.GetDescriptor();
    seen.insert(d);
    // Goes down into a held record even if its class was seen before, since this one may hold
    // members that the earlier one lacked. An absent record is null and is passed over.
    for (uint32_t i = 0; i < d->m_memberCount; ++i) {
        const ZRN_RecordMember& m = d->m_members[i];
        if (m.m_kind == ZRN_RECORD_KIND_RECORD) {
            // The member is found by its offset inside the record. The kind must be checked first,
            // as it tells whether a single pointer or a list lies there.
            const ZRN_Record* held = zrn_record::At<ZRN_RecordPtrBase>(&record, m.m_offset).GetRecord();
            if (held) Reached(*held, seen);
        } else if (m.m_kind == ZRN_RECORD_KIND_RECORD_LIST) {
            const auto& list = zrn_record::At<ZRN_RecordListBase>(&record, m.m_offset);
            for (size_t k = 0; k < list.size(); ++k) Reached(*list.GetRecord(k), seen);
        }
    }
}

std::string FixtureFolder() {
    return std::string(ZRN_SOURCE_DIR) + "/tests/onvif/fixtures";
}

}  // namespace

TEST(OnvifTypesFixtures, EveryFixtureReadsAndWritesBackTheSameDocument) {
    std::vector<std::string> fixtures;
    for (const auto& entry : std::filesystem::directory_iterator(FixtureFolder())) {
        if (entry.path().extension() == ".xml") fixtures.push_back(entry.path().string());
    }
    // A directory is listed in no fixed order; sorting makes every run go through the fixtures
    // alike.
    std::sort(fixtures.begin(), fixtures.end());
    ASSERT_FALSE(fixtures.empty());

    // Has to live until both commands have run, because they read the written files after the
    // loop.
    TempFolder folder;
    // Arguments follow in pairs, first the fixture and then the file written from it, so one run
    // of the script covers them all.
    std::vector<std::string> compare = {"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/onvif/compare_xml.py"};
    std::vector<std::string> lint = {"xmllint", "--noout"};
    std::set<const ZRN_RecordDescriptor*> reached;
    for (const std::string& path : fixtures) {
        SCOPED_TRACE(path);
        const std::string input = TempFolder::ReadAll(ZRN_Utf8ToWide(path));
        Records records;
        ASSERT_TRUE(ReadFixture(input, records));
        std::string output;
        ASSERT_TRUE(WriteFixture(records, output));
        // Only the descriptors are remembered. They are static, so the set stays valid after this
        // fixture's records are gone.
        for (const auto& record : records) Reached(*record, reached);
        const std::string written = folder.Path() + "/" + std::filesystem::path(path).filename().string();
        TempFolder::WriteAll(ZRN_Utf8ToWide(written), output);
        compare.push_back(path);
        compare.push_back(written);
        lint.push_back(written);
    }

    CommandOutput script;
    // Run tells whether the command could be carried out, the exit code what it found. Without a
    // finished run the code would say nothing, hence the ASSERT.
    ASSERT_TRUE(script.Run(compare, 60)) << script.text;
    EXPECT_EQ(0, script.exitCode) << script.text;
    CommandOutput xmllint;
    ASSERT_TRUE(xmllint.Run(lint, 60)) << xmllint.text;
    EXPECT_EQ(0, xmllint.exitCode) << xmllint.text;

    std::string missing;
    // A class added to a catalogue fails here by name until some fixture holds a record of it,
    // directly or nested.
    for (const ZRN_RecordDescriptor* d : onviftypes::AllClasses()) {
        if (!reached.count(d)) missing += " " + ZRN_WideToUtf8(d->m_name);
    }
    EXPECT_EQ("", missing) << "classes that no fixture reaches";
}

// The comparison is not blind: a changed text, QName namespace or order in the written document is
// found, while other prefixes and attribute order are not differences.
TEST(OnvifTypesFixtures, TheComparisonFindsADifference) {
    // Puts the prefix on the elements and on the namespace declaration alike, so a document with
    // another prefix still has the same expanded names. Attributes and children are taken as given
    // and must use the same prefix themselves.
    auto doc = [](const std::string& prefix, const std::string& attributes, const std::string& children) {
        const std::string p = prefix.empty() ? "" : prefix + ":";
        return "<" + p + "F xmlns" + (prefix.empty() ? "" : ":" + prefix) +
               "=\"http://www.onvif.org/ver10/schema\" xmlns:o=\"urn:o\"><" + p + "Config " + attributes + ">" +
               children + "</" + p + "Config></" + p + "F>";
    };
    TempFolder folder;
    const std::string a = folder.Path() + "/a.xml";
    TempFolder::WriteAll(ZRN_Utf8ToWide(a), doc("tt", "Name=\"m\" Type=\"tt:Motion\"", "<tt:X>1</tt:X><tt:Y/>"));
    const struct {
        const char* name;
        std::string written;
        // True for the first case alone, which changes the prefix, the attribute order and the
        // form of the empty element at once. Its Type value changes prefix too and still names the
        // same thing.
        bool same;
    } cases[] = {
        {"other prefixes", doc("ns0", "Type=\"ns0:Motion\" Name=\"m\"", "<ns0:X>1</ns0:X><ns0:Y></ns0:Y>"), true},
        {"a text", doc("tt", "Name=\"m\" Type=\"tt:Motion\"", "<tt:X>2</tt:X><tt:Y/>"), false},
        {"a QName's namespace", doc("tt", "Name=\"m\" Type=\"o:Motion\"", "<tt:X>1</tt:X><tt:Y/>"), false},
        {"the order", doc("tt", "Name=\"m\" Type=\"tt:Motion\"", "<tt:Y/><tt:X>1</tt:X>"), false},
        {"a missing attribute", doc("tt", "Type=\"tt:Motion\"", "<tt:X>1</tt:X><tt:Y/>"), false},
    };
    // One run of the script over every pair; it names the written file of each difference.
    std::vector<std::string> args = {"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/onvif/compare_xml.py"};
    std::vector<std::string> written;
    for (const auto& c : cases) {
        // The size is taken before the name is added, so the first file is case0.xml and the
        // numbers match the index into cases.
        written.push_back(folder.Path() + "/case" + std::to_string(written.size()) + ".xml");
        TempFolder::WriteAll(ZRN_Utf8ToWide(written.back()), c.written);
        args.push_back(a);
        args.push_back(written.back());
    }
    CommandOutput script;
    ASSERT_TRUE(script.Run(args, 30));
    // Four of the five pairs differ, so the run as a whole has to report a difference; which pairs
    // they were is read from the text below.
    EXPECT_EQ(1, script.exitCode) << script.text;
    for (size_t i = 0; i < written.size(); ++i) {
        // The path followed by a colon must appear for each differing pair and must be missing for
        // case0.xml, the equal one.
        EXPECT_EQ(!cases[i].same, script.text.find(written[i] + ":") != std::string::npos)
            << cases[i].name << "\n" << script.text;
    }
}
