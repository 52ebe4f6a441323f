#pragma once
#include <gtest/gtest.h>
#include "platform/ui/Resources.h"
#include "support/TestApplication.h"

// The test resource text, read from Qt's resource system as the programs read theirs, and
// installed (string table included) for the life of the object.
class UiTestResources {
public:
    UiTestResources() {
        ZrnTestApp();
        status = resources.Load(QStringLiteral(":/resources/UiTest.rc"));
        EXPECT_EQ(status, ZRN_STATUS_OK);
        ZRN_Resources::Install(&resources);
    }
    ~UiTestResources() { ZRN_Resources::Install(nullptr); }
    UiTestResources(const UiTestResources&) = delete;
    UiTestResources& operator=(const UiTestResources&) = delete;

    ZRN_Resources resources;
    ZRN_Status status;
};
