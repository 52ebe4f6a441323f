// Saved-device configuration documents of the three kinds: round trips through files, the model
// checks, the elements each kind refuses, loads that fail half-way and saves that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <fstream>
#include <iterator>
#include <string>
#include "CameraTestSupport.h"
#include "CorvaneTestSupport.h"
#include "cameras/ConfigSavedDevice.h"
#include "core/BufferRam.h"
#include "core/TextUtf.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

using namespace corvanetest;

namespace {

// An unreadable file gives an empty string rather than an error, because the iterators of a stream
// that failed to open are equal at once. Binary mode keeps the bytes as they are on disk.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The overlay element of the overlay fixture (fonts, an image list, text objects).
std::string OverlayElement() {
    std::string text = ReadSource("tests/properties/fuzz/corpus/VideoOverlayXmlFuzz/fixture.xml");
    // Everything from the opening tag to the end of the fixture is kept, so the overlay has to be
    // its last element; the tests put their own closing tag right after it.
    const size_t start = text.find("<overlay");
    return start == std::string::npos ? std::string() : text.substr(start);
}

// Feeds a document to the loader from memory, so a test can give any body, broken ones too,
// without a file.
ZRN_Status LoadText(ZRN_ConfigSavedDevice& config, const std::string& text) {
    ZRN_BufferRam buffer;
    uint32_t length = static_cast<uint32_t>(text.size());
    buffer.Write(text.data(), length);
    return config.LoadDocument(buffer);
}

// Serves as a snapshot of a camera's configuration: two cameras, or one camera at two times, are
// compared by what they save. The file goes to a folder of its own and the text is cut at the
// configuration element, because the header before it holds the date.
std::string SavedBody(ZRN_Camera& camera, int32_t kind) {
    TempFolder folder;
    ZRN_ConfigSavedDevice config(&camera, kind);
    if (config.Save(folder.File("x.cfg")) != ZRN_STATUS_OK) return "save failed";
    return Body(TempFolder::ReadAll(folder.File("x.cfg")), "<zovconfiguration>");
}

std::string OverlayBody(ZRN_Camera& camera) { return SavedBody(camera, ZRN_ConfigSavedDevice::KIND_OVERLAY); }

class SavedDevice : public ::testing::Test {
protected:
    ScopedDeviceProperties m_properties;
    TempFolder m_folder;
};

TEST_F(SavedDevice, EachKindRoundTripsThroughItsFile) {
    struct Case {
        int32_t kind;
        // The name matters as well as the kind: IsOverlayConfigFile is asked about each path below
        // and should agree for the .zovoverlay one alone.
        const char* file;
    } cases[] = {{0, "DeviceConfiguration.zovcfg"}, {1, "overlay.zovoverlay"}, {2, "camera.xml"}};
    for (const Case& c : cases) {
        CorvanePtr source = MakeCorvane(0, 9);
        // The kind is part of the name, so a name found in the target can only come from the file
        // of the same pass.
        Properties(*source)->EditDeviceName(true) = L"Lobby " + std::to_wstring(c.kind);
        ZRN_ConfigSavedDevice overlayLoad(source.get(), ZRN_ConfigSavedDevice::KIND_OVERLAY);
        ASSERT_EQ(LoadText(overlayLoad, Document("<zovconfiguration>" + OverlayElement() + "</zovconfiguration>")),
                  ZRN_STATUS_OK);
        // Guards the comparison further down: with no overlay objects in the source, two empty
        // overlays would match and prove nothing.
        ASSERT_FALSE(Properties(*source)->GetVideo()->GetOverlay()->GetObjects().empty());

        const std::wstring path = m_folder.File(c.file);
        if (c.kind == 2) {
            // The camera's own report: "corvane" directly under "zov".
            std::string text;
            ASSERT_EQ(WriteCamera(*source, text), ZRN_STATUS_OK);
            std::ofstream(ZRN_WideToUtf8(path), std::ios::binary) << text;
        } else {
            // Kinds 0 and 1 are written by Save itself; kind 2 is only loaded through the class,
            // from text the camera wrote.
            ZRN_ConfigSavedDevice save(source.get(), c.kind);
            ASSERT_EQ(save.Save(path), ZRN_STATUS_OK) << c.kind;
            struct stat st {};
            ASSERT_EQ(stat(ZRN_WideToUtf8(path).c_str(), &st), 0);
            // The mask drops the file type bits and leaves the permissions: the owner may read and
            // write, nobody else anything.
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        EXPECT_EQ(ZRN_ConfigSavedDevice::IsOverlayConfigFile(path), c.kind == 1);

        CorvanePtr target = MakeCorvane(0, 9);
        ZRN_ConfigSavedDevice load(target.get(), c.kind);
        ASSERT_EQ(load.Load(path), ZRN_STATUS_OK) << c.kind;
        // The overlay is compared for all three kinds, since each of the files carries it.
        EXPECT_EQ(OverlayBody(*target), OverlayBody(*source)) << c.kind;
        if (c.kind != 1) {
            EXPECT_EQ(Properties(*target)->GetDeviceName(), L"Lobby " + std::to_wstring(c.kind));
            EXPECT_EQ(SavedBody(*target, 0), SavedBody(*source, 0));
        } else {
            // An overlay file holds no device name, so the target keeps the empty one it was made
            // with, although the source was called "Lobby 1".
            EXPECT_EQ(Properties(*target)->GetDeviceName(), L"");
        }
    }
}

// Each row loads one body into a new camera named "Old" and checks the status and the name
// afterwards. The name tells a load that was applied from one that was refused, or accepted
// without effect.
TEST_F(SavedDevice, ModelChecksAndWhatEachKindRefuses) {
    const std::string corvane = "<zovconfiguration><device><corvane><camera><properties><name>New</name>"
                                "</properties></camera></corvane></device></zovconfiguration>";
    // The camera element sits directly under the device, without the corvane element around it.
    // Such a document loads with status OK, but its name is not taken over.
    const std::string foreign = "<zovconfiguration><device><camera><properties><name>Foreign</name>"
                                "</properties></camera></device></zovconfiguration>";
    const std::string overlay = "<zovconfiguration>" + OverlayElement() + "</zovconfiguration>";
    const std::string passedOver = "<zovconfiguration><version>3</version><!-- saved by hand --><device>"
                                   "<!-- c --><corvane><camera><properties><name>New</name></properties></camera>"
                                   "</corvane></device></zovconfiguration>";
    struct Case {
        const char* name;
        int32_t model;  // the test camera's model; 9 a camera of the line
        bool plainProperties;
        int32_t kind;
        std::string body;
        ZRN_Status expected;
        // Null where the camera has no full properties and so no name to compare.
        const wchar_t* nameAfter;
    } cases[] = {
        {"corvane_into_9", 9, false, 0, corvane, ZRN_STATUS_OK, L"New"},
        {"corvane_into_11", 11, false, 0, corvane, ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL, L"Old"},
        {"corvane_into_1", 1, false, 0, corvane, ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL, L"Old"},
        {"foreign_camera", 9, false, 0, foreign, ZRN_STATUS_OK, L"Old"},
        {"overlay_without_properties", 9, true, 1, overlay, ZRN_STATUS_FILE_INCORRECT_CAMERA_MODEL, nullptr},
        {"overlay_in_kind_0", 9, false, 0, overlay, ZRN_STATUS_FILE_INVALID_FORMAT, L"Old"},
        {"device_in_kind_1", 9, false, 1, corvane, ZRN_STATUS_FILE_INVALID_FORMAT, L"Old"},
        {"version_and_comments", 9, false, 0, passedOver, ZRN_STATUS_OK, L"New"},
        {"not_a_configuration", 9, false, 0, "<device/>", ZRN_STATUS_FILE_INVALID_FORMAT, L"Old"},
    };
    cameratest::RegisterProtocols();
    for (const Case& c : cases) {
        // The factory is taken away only while this row's camera is made and put back right after,
        // so later rows get the full model again.
        if (c.plainProperties) ZRN_IDeviceProperties::SetFactory(nullptr);
        std::unique_ptr<ZRN_Camera> owned;
        // Only one of the two owners is filled. Model 9 needs the deleter that closes the camera
        // and drains the worker; the test camera is simply deleted. The name hides the body string
        // above, which the rows have already copied.
        CorvanePtr corvane;
        ZRN_Camera* camera = nullptr;
        if (c.model == 9) {
            corvane = MakeCorvane(0, 9);
            camera = corvane.get();
        } else {
            owned.reset(new cameratest::TestCamera(3, c.model));
            camera = owned.get();
        }
        if (c.plainProperties) ZRN_DeviceProperties::InstallFactory();
        // Null for the row with plain properties, which is left without a name.
        if (ZRN_DeviceProperties* p = Properties(*camera)) {
            p->EditDeviceName(false) = L"Old";
        }
        ZRN_ConfigSavedDevice config(camera, c.kind);
        EXPECT_EQ(LoadText(config, Document(c.body)), c.expected) << c.name;
        if (c.nameAfter) {
            EXPECT_EQ(Properties(*camera)->GetDeviceName(), c.nameAfter) << c.name;
        }
    }
    // The extension counts only in lower case, after a dot and at the very end; a dot in a folder
    // name does not disturb it.
    EXPECT_FALSE(ZRN_ConfigSavedDevice::IsOverlayConfigFile(L"x.ZOVOVERLAY"));
    EXPECT_FALSE(ZRN_ConfigSavedDevice::IsOverlayConfigFile(L"zovoverlay"));
    EXPECT_FALSE(ZRN_ConfigSavedDevice::IsOverlayConfigFile(L"a.zovoverlay.zovcfg"));
    EXPECT_TRUE(ZRN_ConfigSavedDevice::IsOverlayConfigFile(L"dir.x/a.zovoverlay"));
}

TEST_F(SavedDevice, ALoadThatFailsHalfWayLeavesTheCameraUnchanged) {
    CorvanePtr camera = MakeCorvane(0, 9);
    ZRN_ConfigSavedDevice overlayLoad(camera.get(), ZRN_ConfigSavedDevice::KIND_OVERLAY);
    ASSERT_EQ(LoadText(overlayLoad, Document("<zovconfiguration>" + OverlayElement() + "</zovconfiguration>")),
              ZRN_STATUS_OK);
    Properties(*camera)->EditDeviceName(false) = L"Old";
    // Taken after the overlay and the name are set, so it covers both. All cases run on the same
    // camera, and a change left behind by one would also show in those after it.
    const std::string before = SavedBody(*camera, 0);
    struct Case {
        int32_t kind;
        std::string body;
    } cases[] = {
        // The properties read whole, then an element the camera does not know.
        {0, "<zovconfiguration><device><corvane><camera><properties><name>New</name></properties><bogus/>"
            "</camera></corvane></device></zovconfiguration>"},
        // The whole device read, then the document breaks off.
        {0, "<zovconfiguration><device><corvane><camera><properties><name>New</name></properties></camera>"
            "</corvane></device>"},
        // An empty overlay read whole, then a second overlay start in the wrong place.
        {1, "<zovconfiguration><overlay></overlay><device/></zovconfiguration>"},
    };
    for (const Case& c : cases) {
        ZRN_ConfigSavedDevice config(camera.get(), c.kind);
        // Only failure is asked for, not a particular status, since the cases break off for
        // different reasons.
        EXPECT_NE(LoadText(config, Document(c.body)), ZRN_STATUS_OK) << c.body;
        EXPECT_EQ(Properties(*camera)->GetDeviceName(), L"Old");
        EXPECT_EQ(SavedBody(*camera, 0), before) << c.body;
    }
}

TEST_F(SavedDevice, AFailedSaveLeavesTheOldFileByteIdentical) {
    LogCapture log;
    CorvanePtr camera = MakeCorvane(0, 9);
    const std::wstring path = m_folder.File("DeviceConfiguration.zovcfg");
    ZRN_ConfigSavedDevice config(camera.get(), ZRN_ConfigSavedDevice::KIND_DEVICE);
    ASSERT_EQ(config.Save(path), ZRN_STATUS_OK);
    // Kept as bytes, header included: a file written anew with the same configuration could still
    // differ in its date.
    const std::string old = TempFolder::ReadAll(path);
    // An address that the boot arguments refuse fails the camera's element half-way.
    Properties(*camera)->EditAddress(true).Parse(L"10.0.0.1 init=/bin/sh");
    // The refusal comes while the document is being written, so the old file survives only if
    // nothing reaches it before the whole document is made.
    EXPECT_EQ(config.Save(path), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(TempFolder::ReadAll(path), old);
    // A kind-0 document without a camera fails before anything is written.
    ZRN_ConfigSavedDevice none(nullptr, ZRN_ConfigSavedDevice::KIND_DEVICE);
    EXPECT_EQ(none.Save(path), ZRN_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(TempFolder::ReadAll(path), old);
    // The refused address must not turn up in the log either, whichever call wrote the line.
    for (const auto& line : log.Texts()) EXPECT_EQ(line.find(L"init=/bin/sh"), std::wstring::npos) << ZRN_WideToUtf8(line);
}

}  // namespace
