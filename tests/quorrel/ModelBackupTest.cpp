// The per-device backup and loading a configuration into the connected camera.
#include <sys/stat.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include "ModelTestSupport.h"
#include "cameras/ConfigSavedDevice.h"
#include "core/BufferRam.h"
#include "properties/DevicePropertiesAccessControl.h"
#include "properties/DevicePropertiesVideo.h"
#include "properties/DevicePropertiesVideoOverlay.h"
#include "properties/PropertiesTestSupport.h"
#include "xml/TokenVideoOverlay.h"

namespace {

// Binary mode keeps the CR LF pairs of the files as they are. A file that cannot be opened gives
// an empty string, because the iterator of a failed stream equals the end iterator, so a missing
// file shows only in the checks of the caller.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Gives each test a model with one camera whose overlay came from a fixture file. The tests write
// a backup or build a configuration, disturb either the overlay or the stored text, load it, and
// compare the object count with m_objects to see whether the overlay was restored or left alone.
class ModelBackup : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        m_camera = MakeModelCamera("00-1A-2B-3C-4D-5E");
        m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION, true);
        ASSERT_EQ(m_model->AddCamera(m_camera), ZRN_STATUS_OK);
        // The camera hands out an interface, while the tests need the concrete class. The
        // assertion comes before the next line dereferences the result; a fatal failure in SetUp
        // keeps the test body from running.
        m_properties = dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties());
        ASSERT_NE(m_properties, nullptr);
        m_overlay = m_properties->GetVideo()->GetOverlay();
        const std::string fixture = ReadFile(std::string(ZRN_SOURCE_DIR) + "/tests/quorrel/fixtures/overlay.xml");
        ASSERT_EQ(ReadDocument<ZRN_TokenVideoOverlay>(*m_overlay, fixture), ZRN_STATUS_OK);
        // Counted after the fixture is read. With a count of zero, a restored overlay could not be
        // told from an emptied one, so an empty fixture stops the test.
        m_objects = m_overlay->GetObjects().size();
        ASSERT_GT(m_objects, 0u);
        // The same id as the camera and the backup folder carry. The test with a foreign
        // configuration expects to find it unchanged after loading.
        m_properties->GetAccessControl()->SetAuthDeviceId(L"00-1A-2B-3C-4D-5E");
    }
    std::string BackupPath() { return m_home.Path() + "/data/ZOV/Devices/00-1A-2B-3C-4D-5E/LastConfig.zovcfg"; }
    // Assigns a default overlay into the existing object instead of replacing the object, so
    // m_overlay stays valid. A failed assertion here leaves only this helper, not the calling
    // test.
    void EmptyOverlay() {
        ZRN_DevicePropertiesVideoOverlay empty;
        *m_overlay = empty;
        ASSERT_EQ(m_overlay->GetObjects().size(), 0u);
    }

    ZRN_Camera* m_camera = nullptr;
    ZRN_DeviceProperties* m_properties = nullptr;
    ZRN_DevicePropertiesVideoOverlay* m_overlay = nullptr;
    size_t m_objects = 0;
};

}  // namespace

TEST_F(ModelBackup, IsWrittenPrivateWithoutAccessControlAndRestoresTheOverlay) {
    ASSERT_EQ(m_model->RefreshBackup(m_camera), ZRN_STATUS_OK);
    struct stat file {}, folder {};
    ASSERT_EQ(stat(BackupPath().c_str(), &file), 0);
    // The mask drops the file type bits of st_mode, leaving just the permissions to compare.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((m_home.Path() + "/data/ZOV/Devices/00-1A-2B-3C-4D-5E").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    const std::string text = ReadFile(BackupPath());
    EXPECT_EQ(text.find("accesscontrol"), std::string::npos);
    EXPECT_NE(text.find("<overlay"), std::string::npos);
    // xmllint exits with 0 only for well-formed XML. The path is quoted because std::system hands
    // the line to a shell; a machine without xmllint fails here too.
    EXPECT_EQ(std::system(("xmllint --noout '" + BackupPath() + "' 2>/dev/null").c_str()), 0);

    // Emptied first, so that the count after loading can come only from the backup.
    EmptyOverlay();
    EXPECT_EQ(m_model->GetLocalDeviceStorage().LoadOverlayBackup(m_camera), ZRN_STATUS_OK);
    EXPECT_EQ(m_overlay->GetObjects().size(), m_objects);
}

namespace {

struct BadBackupCase {
    const char* name;
    const char* content;
    ZRN_Status status;
    const wchar_t* line;  // a log line the failure gives, or null
};

// Takes WithParamInterface rather than TestWithParam, since the fixture already derives from
// testing::Test and a second such base would be ambiguous.
class ModelBadBackup : public ModelBackup, public testing::WithParamInterface<BadBackupCase> {};

}  // namespace

TEST_P(ModelBadBackup, LeavesTheOverlayAsItWas) {
    const BadBackupCase& c = GetParam();
    // A good backup is written first, so the folder and the file exist and only the content is bad
    // in what follows.
    ASSERT_EQ(m_model->RefreshBackup(m_camera), ZRN_STATUS_OK);
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(BackupPath(), std::ios::trunc) << c.content;
    EXPECT_EQ(m_model->GetLocalDeviceStorage().LoadOverlayBackup(m_camera), c.status);
    // The overlay was not emptied in this test, so the full count means that the failed load
    // removed nothing.
    EXPECT_EQ(m_overlay->GetObjects().size(), m_objects);
    if (c.line) {
        EXPECT_EQ(m_log.Count(c.line), 1u);
    }
}

// The first case is a readable configuration with an empty device, which gives a failed operation
// and a log line. The other two give an invalid format: one breaks off inside the font tag, the
// other has no zovconfiguration element.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelBadBackup,
    testing::Values(
        BadBackupCase{"WithoutOverlay",
                      "<?ZOV internal XML format version 1.0?>\r\n<zov>\r\n<softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\r\n<filedate>2026/01/01 00:00:00</filedate>\r\n<zovconfiguration><device></device></zovconfiguration>\r\n</zov>\r\n",
                      ZRN_STATUS_OPERATION_FAILED,
                      L"The backup configuration for the device does not contain an overlay section"},
        BadBackupCase{"Truncated", "<?ZOV internal XML format version 1.0?>\r\n<zov>\r\n<softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\r\n<filedate>2026/01/01 00:00:00</filedate>\r\n<zovconfiguration><device><corvane><camera><properties><video><overlay><font",
                      ZRN_STATUS_FILE_INVALID_FORMAT, nullptr},
        BadBackupCase{"NotAConfiguration", "<?ZOV internal XML format version 1.0?>\r\n<zov>\r\n<softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\r\n<filedate>2026/01/01 00:00:00</filedate>\r\n<other></other>\r\n</zov>\r\n",
                      ZRN_STATUS_FILE_INVALID_FORMAT, nullptr}),
    [](const testing::TestParamInfo<BadBackupCase>& info) { return info.param.name; });

TEST_F(ModelBackup, AForeignConfigurationKeepsAccessControlAndTheRecordsBootTexts) {
    // A configuration saved from another device, with boot texts of its own.
    ZRN_Camera* other = MakeModelCamera("00-00-00-00-00-01");
    auto* otherProperties = dynamic_cast<ZRN_DeviceProperties*>(other->GetDeviceProperties());
    otherProperties->GetAccessControl()->SetAuthDeviceId(L"00-00-00-00-00-01");
    otherProperties->GetAccessControl()->SetAuthRealm("foreign");
    ZRN_BufferRam file;
    {
        // The inner block ends the life of this object before the camera it was built from is
        // deleted. The bytes stay in the buffer, which outlives both.
        ZRN_ConfigSavedDevice config(other, ZRN_ConfigSavedDevice::KIND_DEVICE);
        ASSERT_EQ(config.WriteDocument(file, true), ZRN_STATUS_OK);
    }
    delete other;
    // Without a backup to write: writing one makes the camera rebuild its boot texts.
    m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION, false);
    // The edit function returns something assignable, and the chained assignment puts the same
    // text into the record and into the local for the later comparison.
    const std::wstring command = m_properties->EditUbootCommand(false) = L"the record's own command";
    ASSERT_EQ(m_model->LoadDeviceConfiguration(m_camera, file, ZRN_ConfigSavedDevice::KIND_DEVICE, nullptr),
              ZRN_STATUS_OK);
    // The file carries the id of the other camera, so this shows that loading kept the connected
    // one's, and the single message box tells the user about it.
    EXPECT_EQ(m_properties->GetAccessControl()->GetAuthDeviceId(), L"00-1A-2B-3C-4D-5E");
    ASSERT_EQ(m_hooks.boxes.size(), 1u);
    EXPECT_NE(m_hooks.boxes[0].text.find(L"Access Control information from a different device"), std::wstring::npos);
    EXPECT_EQ(m_properties->GetUbootCommand(), command);
    EXPECT_EQ(m_sink.heard, std::vector<std::string>{"setting:3"});
}

// The text breaks off after a complete name element, so a loader that applied values while reading
// would already have changed the name. The name, the overlay and the silence of the sink together
// show that nothing was applied.
TEST_F(ModelBackup, ADamagedConfigurationLeavesTheRecord) {
    ZRN_BufferRam file;
    const std::string text = "<?ZOV internal XML format version 1.0?>\r\n<zov>\r\n<softwareversion>2.7.0.r 2014/09/24 00:00:00</softwareversion>\r\n<filedate>2026/01/01 00:00:00</filedate>\r\n"
                             "<zovconfiguration><device><corvane><camera><properties><name>changed</name><nonsense/>";
    uint32_t length = static_cast<uint32_t>(text.size());
    file.Write(text.data(), length);
    const std::wstring name = m_properties->GetDeviceName();
    // Any failure status will do here; the test is about the record, not the kind of error.
    EXPECT_NE(m_model->LoadDeviceConfiguration(m_camera, file, ZRN_ConfigSavedDevice::KIND_DEVICE, nullptr),
              ZRN_STATUS_OK);
    EXPECT_EQ(m_properties->GetDeviceName(), name);
    EXPECT_EQ(m_overlay->GetObjects().size(), m_objects);
    EXPECT_TRUE(m_sink.heard.empty());
}
