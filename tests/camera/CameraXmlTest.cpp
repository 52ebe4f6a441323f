// The camera element of the maker's line, the configuration image, installs and buffer reads.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "CameraTestSupport.h"
#include "CorvaneTestSupport.h"
#include "cameras/CameraConfigurationImage.h"
#include "core/BufferRam.h"
#include "core/BufferRamFixed.h"
#include "support/TempFolder.h"
#include "xml/TokenCorvane.h"
#include "xml/XmlReader.h"
#include "zov/DataEncodingBinaryDefault.h"
#include "zov/FlashImageFile.h"

using namespace corvanetest;

namespace {

// Reads a "corvane" document (the start tag first) into the camera.
ZRN_Status ReadCamera(ZRN_Camera& camera, const std::string& text) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(text.size());
    buffer.Write(text.data(), length);
    // The reader has to start at the first byte that was just written.
    buffer.RewindRead();
    ZRN_XmlReader reader;
    ZRN_Status st = reader.Begin(&buffer, ZRN_XmlReader::ZRN_FORMAT_NONE);
    if (st != ZRN_STATUS_OK) return st;
    // The token consumes the corvane start tag, because the camera's own ReadXml takes over from
    // the position after it. Calling the two in the other order would hand the camera the wrong
    // element.
    ZRN_TokenCorvane token;
    st = token.Read(reader);
    if (st != ZRN_STATUS_OK) return st;
    st = camera.ReadXml(reader);
    if (st != ZRN_STATUS_OK) return st;
    // The status of End is the result, so a document whose camera element was read well can still
    // fail on what follows it.
    return reader.End();
}

// Checks with an outside parser that the text is well-formed XML, independently of this program's
// own reader.
bool XmllintAccepts(const std::string& text) {
    TempFolder folder;
    const std::string path = folder.Path() + "/camera.xml";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before xmllint opens it.
    std::ofstream(path) << text;
    const std::string command = "timeout 30 xmllint --noout '" + path + "' 2>/dev/null";
    const int rc = std::system(command.c_str());
    // The value from system is a wait status, not an exit code. A timeout (exit 124) or an absent
    // xmllint (exit 127) therefore gives false, just like a rejected document.
    return WIFEXITED(rc) && WEXITSTATUS(rc) == 0;
}

// The test framework builds a new fixture for each test, so the scoped properties are in place
// before the test body makes a camera and outlive the cameras that are local to the body.
class CorvaneXml : public ::testing::Test {
protected:
    ScopedDeviceProperties m_properties;
};

TEST_F(CorvaneXml, WritesCorvaneAroundCameraAndReadsBackEqual) {
    CorvanePtr camera = MakeCorvane(0, 9);
    // The angle brackets, ampersand and quotes must be escaped on writing and restored on reading,
    // which the copy's device name confirms below.
    Properties(*camera)->EditDeviceName(true) = L"Gate <North> & \"East\"";
    Properties(*camera)->EditAddress(true).Parse(L"10.1.2.3");
    std::string text;
    ASSERT_EQ(WriteCamera(*camera, text), ZRN_STATUS_OK);
    const size_t corvane = text.find("<corvane>");
    ASSERT_NE(corvane, std::string::npos);
    EXPECT_LT(corvane, text.find("<camera>"));
    EXPECT_LT(text.find("</camera>"), text.find("</corvane>"));
    // The ip part is built during writing from the address set above, so the boot arguments follow
    // the camera's address.
    EXPECT_NE(text.find("<ubootargsconsole>console=ttyS0,115200n8 ip=10.1.2.3:"), std::string::npos);
    EXPECT_TRUE(XmllintAccepts(text));

    CorvanePtr copy = MakeCorvane(0, 9);
    ASSERT_EQ(ReadCamera(*copy, text), ZRN_STATUS_OK);
    EXPECT_EQ(Properties(*copy)->GetDeviceName(), L"Gate <North> & \"East\"");
    std::string again;
    ASSERT_EQ(WriteCamera(*copy, again), ZRN_STATUS_OK);
    // Reading and writing again must lose nothing: the second text is compared with the first from
    // the corvane tag on, not as a whole document.
    EXPECT_EQ(Body(again, "<corvane>"), Body(text, "<corvane>"));
}

// Three rows put an element where the reader takes none: an unknown name, a zoom after valid
// properties, and a corvane inside a corvane. The last row shows that an XML comment in the same
// place is skipped and not counted as a child.
TEST_F(CorvaneXml, UnknownChildOfCameraIsInvalidFormat) {
    struct Case {
        const char* body;
        ZRN_Status expected;
    } cases[] = {
        {"<corvane><camera><bogus/></camera></corvane>", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"<corvane><camera><properties><name>x</name></properties><zoom>1</zoom></camera></corvane>",
         ZRN_STATUS_FILE_INVALID_FORMAT},
        {"<corvane><corvane/></corvane>", ZRN_STATUS_FILE_INVALID_FORMAT},
        {"<corvane><camera><!-- note --><properties><name>x</name></properties></camera></corvane>", ZRN_STATUS_OK},
    };
    for (const Case& c : cases) {
        // A new camera for each row keeps the properties read from one document out of the next.
        CorvanePtr camera = MakeCorvane(0, 9);
        EXPECT_EQ(ReadCamera(*camera, Document(c.body)), c.expected) << c.body;
    }
}

// Writing a camera normally regenerates its boot command and console arguments. With developer
// flag 1 set, the write leaves both strings as they were and puts no uboot element into the text.
TEST_F(CorvaneXml, DeveloperFlagOneKeepsTheBootSettings) {
    CorvanePtr camera = MakeCorvane(0, 9);
    ZRN_DeviceProperties& properties = *Properties(*camera);
    properties.EditUbootCommand(false) = L"kept-command";
    properties.EditUbootArgsConsole(false) = L"kept-console";
    ZRN_Camera::SetDeveloperFlag(1, true);
    std::string text;
    // The status is kept and asserted only after the flag is cleared. A failing ASSERT leaves the
    // test at once, and the flag is static, so it would stay set for later tests.
    const ZRN_Status st = WriteCamera(*camera, text);
    ZRN_Camera::SetDeveloperFlag(1, false);
    ASSERT_EQ(st, ZRN_STATUS_OK);
    EXPECT_EQ(properties.GetUbootCommand(), L"kept-command");
    EXPECT_EQ(properties.GetUbootArgsConsole(), L"kept-console");
    EXPECT_EQ(text.find("uboot"), std::string::npos);
    // Without the flag they are rebuilt.
    ASSERT_EQ(WriteCamera(*camera, text), ZRN_STATUS_OK);
    // Searching backwards from position 0 can match only at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(properties.GetUbootCommand().rfind(L"setenv readu 'zovfile read uimage';", 0), 0u);
    EXPECT_NE(text.find("<ubootcommand>"), std::string::npos);
}

TEST_F(CorvaneXml, ConfigurationImageHoldsTheDateAndTheCameraElement) {
    CorvanePtr camera = MakeCorvane(0, 9);
    Properties(*camera)->EditDeviceName(true) = L"Image";
    ZRN_BufferRam buffer;
    ASSERT_EQ(ZRN_CameraConfigurationImage::Build(*camera, buffer), ZRN_STATUS_OK);
    ZRN_FlashImageFile image;
    ZRN_DataEncodingBinaryDefault encoding;
    ASSERT_EQ(image.Read(buffer, encoding), ZRN_STATUS_OK);
    const ZRN_FileBaseHeader& header = image.GetHeader();
    EXPECT_TRUE(header.HasItem(1));
    ASSERT_EQ(header.m_fileTypeCount, 1u);
    // File id 72 is also the one that a type 5 install sends and that ReadConfigurationFromDevice
    // asks for in the transfer tests below.
    EXPECT_EQ(header.m_fileTypeIds[0], 72u);
    EXPECT_STREQ(header.m_fileTypeNames[0], "CvConfig");
    ZRN_Buffer* file = nullptr;
    ASSERT_EQ(image.GetFile(72, file), ZRN_STATUS_OK);
    ASSERT_NE(file, nullptr);
    // The string has to be sized before the read, since Read fills its storage directly.
    uint32_t size = 0;
    file->GetReadableSize(size);
    std::string xml(size, '\0');
    file->Read(xml.data(), size);
    EXPECT_NE(xml.find("<corvane>"), std::string::npos);
    EXPECT_NE(xml.find("<name>Image</name>"), std::string::npos);
    EXPECT_NE(xml.find("</camera>"), std::string::npos);
}

// ============================================================================ installs, reads

class CorvaneTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        cameratest::RegisterProtocols();
        // The recorder is one object for the whole process, so sends and answers left by earlier
        // tests are cleared before this test's answer is set.
        cameratest::Recorder::Get().Reset();
        // The install messages own their buffer; the recording codec lets it go when it answers.
        cameratest::Recorder::Get().SetAnswer([](cameratest::RecordingMessage& m) {
            // This runs after the default answer and before the message finishes. Messages other
            // than the two installs return here and keep their default results.
            const uint32_t id = m.GetMessageId();
            if (id != ZRN_MESSID_ZOV_FILE_INSTALL && id != ZRN_MESSID_SERIAL_INSTALL) return;
            void* object = nullptr;
            // The buffer's position depends on the message: a file install carries the file id at
            // 0 and the buffer at 1, while a serial install has the buffer at 0.
            if (m.GetArgObject(id == ZRN_MESSID_ZOV_FILE_INSTALL ? 1 : 0, object) == ZRN_STATUS_OK)
                delete static_cast<ZRN_BufferRam*>(object);
            // Set before Finish is called, so the install ends with the abort status.
            m.SetStatus(ZRN_STATUS_ABORT);
        });
    }
    // Drops the answer, so that later users of the recorder get the default one again.
    void TearDown() override { cameratest::Recorder::Get().Reset(); }

    ScopedDeviceProperties m_properties;
};

// Makes a new buffer on every call, because an install that goes out ends with the answer from
// SetUp deleting it. One shared buffer would be deleted twice.
ZRN_BufferRam* Payload() {
    auto* buffer = new ZRN_BufferRam();
    uint32_t length = 4;
    buffer->Write("data", length);
    return buffer;
}

// Model and type together decide the route. Type 3 shows it: model 6 sends a file install with
// file id 67, models 7 and 13 send a serial install without a number, and model 8 is refused as an
// invalid call. An id of 0 in a row means that nothing may go out.
TEST_F(CorvaneTransfer, InstallFileByModelAndType) {
    struct Case {
        int32_t model;
        int32_t type;
        ZRN_Status expected;
        uint32_t id;
        std::vector<uint32_t> args;
    } cases[] = {
        {9, 1, ZRN_STATUS_OK, ZRN_MESSID_ZOV_FILE_INSTALL, {65}},
        {9, 2, ZRN_STATUS_OK, ZRN_MESSID_ZOV_FILE_INSTALL, {66}},
        {6, 3, ZRN_STATUS_OK, ZRN_MESSID_ZOV_FILE_INSTALL, {67}},
        {10, 4, ZRN_STATUS_OK, ZRN_MESSID_ZOV_FILE_INSTALL, {95}},
        {12, 5, ZRN_STATUS_OK, ZRN_MESSID_ZOV_FILE_INSTALL, {72}},
        {9, 7, ZRN_STATUS_OK, ZRN_MESSID_ZOV_FILE_INSTALL, {74}},
        {9, 6, ZRN_STATUS_INVALID_PARAMETER, 0, {}},
        {9, 8, ZRN_STATUS_INVALID_PARAMETER, 0, {}},
        {7, 3, ZRN_STATUS_OK, ZRN_MESSID_SERIAL_INSTALL, {}},
        {13, 3, ZRN_STATUS_OK, ZRN_MESSID_SERIAL_INSTALL, {}},
        {15, 1, ZRN_STATUS_INVALID_PARAMETER, 0, {}},
        {14, 5, ZRN_STATUS_INVALID_PARAMETER, 0, {}},
        {8, 3, ZRN_STATUS_INVALID_CALL, 0, {}},
    };
    for (const Case& c : cases) {
        // Cleared before the camera is made, so the first entry belongs to this row and not to the
        // one before.
        cameratest::Recorder::Get().ClearSends();
        CorvanePtr camera = MakeCorvane(cameratest::kRecordingProtocol, c.model);
        EXPECT_EQ(camera->InstallFile(c.type, Payload(), nullptr, 0), c.expected) << c.model << " type " << c.type;
        // Messages are recorded on the Worker, so the list is complete enough to judge only after
        // the Worker has run what was posted.
        zrntest::DrainWorker();
        const std::vector<cameratest::Sent> sends = cameratest::Recorder::Get().Sends();
        if (c.id == 0) {
            EXPECT_TRUE(sends.empty()) << c.model << " type " << c.type;
            continue;
        }
        ASSERT_FALSE(sends.empty()) << c.model << " type " << c.type;
        // Only the first message is compared, as the camera may send reads of its own after it.
        // The expected arguments hold just the file id, because the recorder keeps numbers and
        // texts but not the buffer object.
        EXPECT_EQ(sends[0].id, c.id);
        EXPECT_EQ(sends[0].args, c.args);
    }
    // A camera outside the maker's line, such as a Pelco-D block camera.
    cameratest::TestCamera pelco(3, 1);
    // Type 1 is valid for model 9 above, so the refusal here comes from the camera and not from
    // the type.
    EXPECT_EQ(pelco.InstallFile(1, Payload(), nullptr, 0), ZRN_STATUS_INVALID_CALL);
    EXPECT_EQ(pelco.InstallFileByType(6, Payload(), nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
}

TEST_F(CorvaneTransfer, ReadsRefuseWrongKindsAndItemCounts) {
    CorvanePtr camera = MakeCorvane(cameratest::kRecordingProtocol, 9);
    // Kind 5 is refused even with one item, kind 6 with none or with two, and kind 7 with none.
    EXPECT_EQ(camera->ReadBuffer(5, {1}, nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera->ReadBuffer(6, {}, nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera->ReadBuffer(6, {1, 2}, nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera->ReadBuffer(7, {}, nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera->ReadDeviceData(3, nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera->ReadDeviceFile(4, nullptr, 0), ZRN_STATUS_INVALID_PARAMETER);
    // Draining first makes the empty list meaningful: a message that was queued in spite of the
    // refusal would have been recorded by now.
    zrntest::DrainWorker();
    EXPECT_TRUE(cameratest::Recorder::Get().Sends().empty());

    ASSERT_EQ(camera->ReadConfigurationFromDevice(nullptr, 0), ZRN_STATUS_OK);
    ASSERT_EQ(camera->ReadDeviceData(2, nullptr, 0), ZRN_STATUS_OK);
    ASSERT_EQ(camera->ReadDeviceFile(5, nullptr, 0), ZRN_STATUS_OK);
    // The transfers, among the reads the camera's scheduler starts after each completion.
    std::vector<cameratest::Sent> sends;
    // WaitUntil calls this repeatedly, so the list is rebuilt from scratch each time and no
    // transfer is counted twice. The list of the last call is what the checks below index.
    auto transfers = [&] {
        sends.clear();
        for (const cameratest::Sent& s : cameratest::Recorder::Get().Sends())
            if (s.id == ZRN_MESSID_BUFFER_READ || s.id == ZRN_MESSID_BUFFER_WRITE) sends.push_back(s);
        return sends.size() >= 3;
    };
    ASSERT_TRUE(cameratest::WaitUntil(transfers));
    EXPECT_EQ(sends[0].id, static_cast<uint32_t>(ZRN_MESSID_BUFFER_READ));
    EXPECT_EQ(sends[0].args, (std::vector<uint32_t>{72}));
    EXPECT_EQ(sends[1].id, static_cast<uint32_t>(ZRN_MESSID_BUFFER_READ));
    EXPECT_EQ(sends[1].args, (std::vector<uint32_t>{73, 2}));
    // Reading a device file goes out as a buffer write, unlike the other two reads, which is why
    // the filter above accepts both ids.
    EXPECT_EQ(sends[2].id, static_cast<uint32_t>(ZRN_MESSID_BUFFER_WRITE));
    EXPECT_EQ(sends[2].args, (std::vector<uint32_t>{8, 72, 3}));

    CorvanePtr analog = MakeCorvane(cameratest::kRecordingProtocol, 7);
    // The same call succeeded on model 9 above. Model 7, which also installs over the serial
    // message, refuses it.
    EXPECT_EQ(analog->ReadDeviceFile(5, nullptr, 0), ZRN_STATUS_INVALID_CALL);
}

}  // namespace
