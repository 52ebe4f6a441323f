// Display files: writing, reading back, the reading rules, and files that carry credentials.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>
#include <string>
#include "core/BufferRam.h"
#include "core/TextUtf.h"
#include "display/ConfigDisplay.h"
#include "display/DisplayTestSupport.h"
#include "display/VistaneDoc.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

void AddElement(ConfigDisplayView& view, int32_t column, int32_t row, const std::wstring& url, bool tcp) {
    auto e = std::make_unique<ConfigDisplayElement>();
    e->column = column;
    e->row = row;
    e->url = url;
    e->streamTcp = tcp;
    view.elements.push_back(std::move(e));
}

// The document's lines from the header to the root's first child, as this program writes them.
std::string Header() {
    TempFolder folder;
    CVistaneDoc doc;
    const std::wstring path = folder.File("h.zovdisplay");
    EXPECT_EQ(doc.WriteDisplayFile(path), ZRN_STATUS_OK);
    const std::string text = ReadBytes(ZRN_WideToUtf8(path));
    return text.substr(0, text.find("<display>"));
}

ZRN_Status ReadText(CVistaneDoc& doc, const std::string& body) {
    const std::string text = Header() + body + "</zov>\r\n";
    ZRN_BufferRam buffer;
    uint32_t size = static_cast<uint32_t>(text.size());
    buffer.Write(text.data(), size);
    return doc.ReadDisplayDocument(buffer);
}

std::string View(const std::string& inner) {
    return "<display><view site=\"mainwindow\">" + inner + "</view></display>";
}

// One cell at (0, 0) of the given size.
std::string Cell(const std::string& size) {
    return "<element><location>0,0</location><size>" + size + "</size><url>u</url></element>";
}

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

const std::string kElement00 = "<element><location>0,0</location><size>1,1</size><url>a.mp4</url>"
                               "<streamtcp>true</streamtcp></element>";

TEST(DisplayFile, WriteReadWriteGivesTheSameBytesThatXmllintAccepts) {
    TempFolder folder;
    const std::string first = folder.Path() + "/first.zovdisplay", second = folder.Path() + "/second.zovdisplay";
    for (int attempt = 0; attempt < 3; ++attempt) {
        CVistaneDoc doc;
        doc.GetWindowPlacement() = DisplayWindowPlacement{100, 100, 1380, 620, false, true, true};
        ConfigDisplayView& view = doc.GetView();
        view.columns = 2;
        view.rows = 1;
        view.autoplay = true;
        AddElement(view, 0, 0, L"rtsp://127.0.0.1:8554/cvVideo", false);
        AddElement(view, 1, 0, L"", true);
        AddElement(view, 1, 0, L"clips/caf\u00e9 & <b>.mp4", true);
        ASSERT_EQ(doc.WriteDisplayFile(ZRN_Utf8ToWide(first)), ZRN_STATUS_OK);
        CVistaneDoc again;
        ASSERT_EQ(again.ReadDisplayFile(ZRN_Utf8ToWide(first)), ZRN_STATUS_OK);
        EXPECT_EQ(again.GetView().elements.size(), 3u);
        EXPECT_TRUE(again.GetView().autoplay);
        EXPECT_EQ(again.GetWindowPlacement().right, 1380);
        ASSERT_EQ(again.WriteDisplayFile(ZRN_Utf8ToWide(second)), ZRN_STATUS_OK);
        // The file date has whole seconds: a second that turned between the two writes is tried again.
        const std::string a = ReadBytes(first), b = ReadBytes(second);
        if (a != b && attempt < 2) continue;
        EXPECT_EQ(a, b);
        EXPECT_NE(a.find("<url></url>"), std::string::npos);
        EXPECT_EQ(a.rfind("<?ZOV internal XML format version 1.0?>", 0), 0u);
        break;
    }
    // The internal header line is a processing instruction, so the whole file is plain XML.
    EXPECT_TRUE(RunQuiet("xmllint --noout '" + first + "'"));
}

struct ReadCase {
    const char* name;
    std::string body;
    ZRN_Status status;
    int32_t columns, rows;
    size_t elements;
    bool sixteenViewsLine;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class DisplayFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(DisplayFileRead, Rules) {
    const ReadCase& c = GetParam();
    LogCapture log;
    CVistaneDoc doc;
    EXPECT_EQ(ReadText(doc, c.body), c.status);
    EXPECT_EQ(doc.GetView().columns, c.columns);
    EXPECT_EQ(doc.GetView().rows, c.rows);
    EXPECT_EQ(doc.GetView().elements.size(), c.elements);
    EXPECT_EQ(log.Count(L"A maximum of 16 camera views is supported"), c.sixteenViewsLine ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFileRead,
    ::testing::Values(
        ReadCase{"FourByFour", View("<matrix>4,4</matrix>" + kElement00), ZRN_STATUS_OK, 4, 4, 1, false},
        ReadCase{"ZeroByZero", View("<matrix>0,0</matrix>"), ZRN_STATUS_OK, 0, 0, 0, false},
        ReadCase{"FiveByFour", View("<matrix>5,4</matrix>"), ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0, true},
        ReadCase{"SeventeenByOne", View(kElement00 + "<matrix>17,1</matrix>"), ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0,
                 true},
        ReadCase{"NegativeSizes", View("<matrix>-4,-4</matrix>"), ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0, true},
        ReadCase{"ProductPast32Bits", View("<matrix>65536,65536</matrix>"), ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0,
                 true},
        ReadCase{"MalformedPair", View("<matrix>4;4</matrix>"), ZRN_STATUS_INVALID_CALL, 0, 0, 0, false},
        ReadCase{"EmptyUrlContentLoads",
                 View("<matrix>1,1</matrix><element><location>0,0</location><url></url></element>"), ZRN_STATUS_OK, 1,
                 1, 1, false},
        ReadCase{"EmptyTagFails", View("<matrix>1,1</matrix><element><url/></element>"),
                 ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0, false},
        ReadCase{"UnknownChildrenIgnored",
                 View("<note>x</note><matrix>3,1</matrix><element><extra>1</extra><url>u</url></element>"),
                 ZRN_STATUS_OK, 3, 1, 1, false},
        ReadCase{"ViewWithoutSite", "<display><view><matrix>1,1</matrix></view></display>",
                 ZRN_STATUS_FILE_INVALID_FORMAT, 2, 2, 0, false},
        ReadCase{"WindowOfAnotherId", "<display><window id=\"other\"></window></display>",
                 ZRN_STATUS_FILE_INVALID_FORMAT, 2, 2, 0, false},
        ReadCase{"NestedDisplay", "<display><display></display></display>", ZRN_STATUS_FILE_INVALID_FORMAT, 2, 2, 0,
                 false},
        ReadCase{"NotADisplayFile", "<layout></layout>", ZRN_STATUS_FILE_INVALID_FORMAT, 2, 2, 0, false},
        // Sizes no screen shows are refused where they are read, not where they are drawn.
        ReadCase{"ZeroColumnsOfManyRows", View("<matrix>0,2147483647</matrix>"), ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0,
                 0, true},
        ReadCase{"SpanOfTheSmallestInt", View("<matrix>2,2</matrix>" + Cell("-2147483648,1")),
                 ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0, false},
        ReadCase{"SpanOfNoCell", View("<matrix>2,2</matrix>" + Cell("1,0")), ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0,
                 false},
        ReadCase{"SpanPastTheWidestGrid", View("<matrix>2,2</matrix>" + Cell("17,1")), ZRN_STATUS_FILE_INVALID_FORMAT,
                 0, 0, 0, false},
        ReadCase{"SpanOfTheWidestGrid", View("<matrix>16,1</matrix>" + Cell("16,1")), ZRN_STATUS_OK, 16, 1, 1, false},
        ReadCase{"SixtyFourCells", View("<matrix>4,4</matrix>" + Repeat(Cell("1,1"), 64)), ZRN_STATUS_OK, 4, 4, 64,
                 false},
        ReadCase{"SixtyFiveCells", View("<matrix>4,4</matrix>" + Repeat(Cell("1,1"), 65)),
                 ZRN_STATUS_FILE_INVALID_FORMAT, 0, 0, 0, false},
        ReadCase{"WindowOffEveryScreen",
                 "<display><window id=\"mainwindow\"><location>-2147483648,0,100,100</location></window>" +
                     View("<matrix>1,1</matrix>").substr(9),
                 ZRN_STATUS_FILE_INVALID_FORMAT, 2, 2, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayFile, AFileLargerThanAnyDisplayIsNotRead) {
    TempFolder folder;
    const std::wstring path = folder.File("large.zovdisplay");
    CVistaneDoc doc;
    ASSERT_EQ(doc.WriteDisplayFile(path), ZRN_STATUS_OK);
    std::string text = ReadBytes(ZRN_WideToUtf8(path));
    const std::string padding(CVistaneDoc::ZRN_MAX_FILE_SIZE - text.size(), ' ');
    text.insert(text.rfind("</zov>"), padding);
    TempFolder::WriteAll(path, text);
    EXPECT_EQ(CVistaneDoc().ReadDisplayFile(path), ZRN_STATUS_OK);
    text.insert(text.rfind("</zov>"), " ");
    TempFolder::WriteAll(path, text);
    LogCapture log;
    EXPECT_EQ(CVistaneDoc().ReadDisplayFile(path), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(log.Count(L"more than the 1048576 it may hold"), 1u);
}

TEST(DisplayFile, FlagsAreTrueOnlyAsLowerCaseTrueAndTheFirstElementOfACellWins) {
    CVistaneDoc doc;
    ASSERT_EQ(ReadText(doc, "<display><window id=\"mainwindow\"><maximized>True</maximized><toolbar>true</toolbar>"
                            "<statusbar>TRUE</statusbar></window><view site=\"mainwindow\"><autoplay>True</autoplay>"
                            "<matrix>2,1</matrix>" +
                                kElement00 +
                                "<element><location>0,0</location><url>b.mp4</url><streamtcp>True</streamtcp>"
                                "</element></view></display>"),
              ZRN_STATUS_OK);
    EXPECT_FALSE(doc.GetWindowPlacement().maximized);
    EXPECT_TRUE(doc.GetWindowPlacement().toolbar);
    EXPECT_FALSE(doc.GetWindowPlacement().statusbar);
    EXPECT_FALSE(doc.GetView().autoplay);
    ASSERT_EQ(doc.GetView().elements.size(), 2u);
    EXPECT_FALSE(doc.GetView().elements[1]->streamTcp);
    std::wstring url;
    bool tcp = false;
    EXPECT_EQ(ConfigDisplay::GetElementUrl(0, 0, doc.GetView(), url, tcp), ZRN_STATUS_OK);
    EXPECT_EQ(url, L"a.mp4");
    EXPECT_TRUE(tcp);
    EXPECT_EQ(ConfigDisplay::GetElementUrl(1, 0, doc.GetView(), url, tcp), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(url.empty());
}

TEST(DisplayFile, CredentialsStayInAPrivateFileAndOutOfTheLog) {
    TempFolder folder;
    const std::wstring path = folder.File("cameras.zovdisplay");
    {
        // A file that existed readable for everyone becomes private when credentials go in.
        std::ofstream(ZRN_WideToUtf8(path)) << "old";
        chmod(ZRN_WideToUtf8(path).c_str(), 0644);
    }
    LogCapture log;
    CVistaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.GetView().elements.clear();
    AddElement(doc.GetView(), 0, 0, L"rtsp://admin:s3cretWord@127.0.0.1:9/cam", false);
    ASSERT_EQ(doc.WriteDisplayFile(path), ZRN_STATUS_OK);
    struct stat info {};
    ASSERT_EQ(stat(ZRN_WideToUtf8(path).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    CVistaneDoc reader;
    ASSERT_TRUE(reader.OnOpenDocument(path));
    ASSERT_NE(reader.GetPipeline(), nullptr);
    reader.DeleteContents();
    EXPECT_EQ(log.Count(L"s3cretWord"), 0u);
}

}  // namespace
