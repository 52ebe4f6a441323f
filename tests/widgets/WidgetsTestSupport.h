#pragma once
#include <gtest/gtest.h>
#include "platform/ui/Resources.h"
#include "support/TestApplication.h"

// The shared controls' test resources (strings and bitmaps), installed for the object's life.
class WidgetsTestResources {
public:
    WidgetsTestResources() {
        ZrnTestApp();
        EXPECT_EQ(resources.Load(QStringLiteral(":/resources/WidgetsTest.rc")), ZRN_STATUS_OK);
        ZRN_Resources::Install(&resources);
    }
    ~WidgetsTestResources() { ZRN_Resources::Install(nullptr); }
    WidgetsTestResources(const WidgetsTestResources&) = delete;
    WidgetsTestResources& operator=(const WidgetsTestResources&) = delete;
    ZRN_Resources resources;
};
