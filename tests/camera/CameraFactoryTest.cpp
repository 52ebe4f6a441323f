/*
 * Checks the camera factory's table, which leads from a class number to the code that makes that
 * camera. One test makes registered classes and compares type, model and protocol; the other
 * empties entries and checks the refusals. The table is shared by the whole program, so the
 * fixture registers the classes before and after each test. Without that, an emptied entry would
 * carry over into the next test.
 */
#include <gtest/gtest.h>
#include <memory>
#include <typeinfo>
#include "CorvaneTestSupport.h"
#include "camera/CameraFactory.h"
#include "cameras/CameraClasses.h"
#include "cameras/CameraHitachi454R.h"
#include "cameras/CameraHitachi654R.h"
#include "cameras/CameraHitachiDisc220.h"
#include "support/LogCapture.h"

using namespace corvanetest;

namespace {

using F = ZRN_CameraFactory;

// A camera the factory made, closed before it goes.
struct MadeDeleter {
    // The order matters: the worker is drained after Close and before the delete, so work still
    // queued can run while the camera exists. unique_ptr does not call its deleter for null, so no
    // check is needed.
    void operator()(ZRN_Camera* camera) const {
        camera->Close();
        zrntest::DrainWorker();
        delete camera;
    }
};
using MadePtr = std::unique_ptr<ZRN_Camera, MadeDeleter>;

// The table as the programs leave it, whatever a test emptied.
class CameraFactoryTable : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZRN_RegisterCameraClasses(), ZRN_STATUS_OK); }
    void TearDown() override { EXPECT_EQ(ZRN_RegisterCameraClasses(), ZRN_STATUS_OK); }
};

}  // namespace

TEST_F(CameraFactoryTable, RegisteredClassesAreMadeByNumberOnTheProtocol) {
    ScopedDeviceProperties properties;
    EXPECT_TRUE(F::IsComplete());
    struct Row {
        int32_t cameraClass;
        int32_t protocol;
        const std::type_info& type;
        int32_t model;
        int32_t protocolMade;  // the block cameras stay on the internal-camera protocol
    };
    // Both Corvane rows keep the protocol they ask for, 3 and 10. The last row asks for 3 and is
    // made on 2.
    const Row rows[] = {
        {F::ZRN_CLASS_CORVANE, 3, typeid(ZRN_CameraCorvane), 6, 3},
        {F::ZRN_CLASS_CORVANE, 10, typeid(ZRN_CameraCorvane), 6, 10},
        {F::ZRN_CLASS_HITACHI_454R, 2, typeid(ZRN_CameraHitachi454R), 1, 2},
        {F::ZRN_CLASS_HITACHI_654R, 2, typeid(ZRN_CameraHitachi654R), 2, 2},
        {F::ZRN_CLASS_HITACHI_DISC220, 3, typeid(ZRN_CameraHitachiDisc220), 11, 2},
    };
    for (const Row& r : rows) {
        ZRN_Camera* made = nullptr;
        ASSERT_EQ(F::CreateOfClass(r.cameraClass, r.protocol, made), ZRN_STATUS_OK) << r.cameraClass;
        // Owned before the first check, so a failing one still closes and deletes the camera.
        MadePtr camera(made);
        ASSERT_TRUE(camera);
        // typeid of the dereferenced pointer gives the object's actual class, so a base or derived
        // class would not pass.
        EXPECT_EQ(typeid(*camera), r.type) << r.cameraClass;
        EXPECT_EQ(camera->GetModelType(), r.model) << r.cameraClass;
        EXPECT_EQ(camera->GetProtocol(), r.protocolMade) << r.cameraClass;
    }
}

TEST_F(CameraFactoryTable, AClassNobodyRegisteredFailsWithAStatusAndALogLine) {
    ScopedDeviceProperties properties;
    LogCapture log;
    // Registering null empties the entry.
    ASSERT_EQ(F::Register(F::ZRN_CLASS_HITACHI_654R, nullptr), ZRN_STATUS_OK);
    EXPECT_FALSE(F::IsRegistered(F::ZRN_CLASS_HITACHI_654R));
    EXPECT_FALSE(F::IsComplete());

    ZRN_Camera* camera = nullptr;
    EXPECT_EQ(F::CreateOfClass(F::ZRN_CLASS_HITACHI_654R, 2, camera), ZRN_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(camera, nullptr);
    EXPECT_EQ(log.Count(L"Camera class 2 is not registered"), 1u);

    // The classes still registered are made as before.
    ASSERT_EQ(F::CreateOfClass(F::ZRN_CLASS_HITACHI_454R, 2, camera), ZRN_STATUS_OK);
    MadePtr kept(camera);
    EXPECT_EQ(typeid(*kept), typeid(ZRN_CameraHitachi454R));

    // The maker's line by model goes through the same table.
    ASSERT_EQ(F::Register(F::ZRN_CLASS_CORVANE, nullptr), ZRN_STATUS_OK);
    // kept owns the camera made above, and this pointer still refers to it; cleared, it can show
    // that the failing call made nothing.
    camera = nullptr;
    EXPECT_EQ(F::Create(3, 9, camera), ZRN_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(camera, nullptr);
    EXPECT_EQ(log.Count(L"Camera class 0 is not registered"), 1u);

    // Numbers outside the table are refused, registered or asked for.
    EXPECT_EQ(F::CreateOfClass(-1, 3, camera), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(F::CreateOfClass(F::ZRN_CLASS_COUNT, 3, camera), ZRN_STATUS_INVALID_PARAMETER);
    // Null is accepted for a number inside the table, so the refusal here is about the number.
    EXPECT_EQ(F::Register(F::ZRN_CLASS_COUNT, nullptr), ZRN_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera, nullptr);

    // The programs' registration fills the table again.
    ASSERT_EQ(ZRN_RegisterCameraClasses(), ZRN_STATUS_OK);
    EXPECT_TRUE(F::IsComplete());
}
