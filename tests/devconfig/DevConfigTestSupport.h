#pragma once
#include <gtest/gtest.h>
#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include "ComponentHost.h"
#include "ComponentModelViewDialog.h"
#include "core/BufferRam.h"
#include "platform/ui/Dialog.h"
#include "properties/DeviceProperties.h"
#include "properties/PropertiesTestSupport.h"
#include "quorrel/ModelTestSupport.h"
#include "xml/TokenProperties.h"

// The plain password the tests type; it must reach no log line.
inline const char* const kTestPassword = "Plain-Pa55word!";

inline std::string DevConfigFixture(const char* name) {
    std::ifstream in(std::string(ZRN_SOURCE_DIR) + "/tests/devconfig/fixtures/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The record's whole document, to compare before and after an edit.
inline std::string PropertiesText(ZRN_DeviceProperties& record) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    EXPECT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_XML));
    EXPECT_EQ(ZRN_STATUS_OK, record.Write(writer, true));
    EXPECT_EQ(ZRN_STATUS_OK, writer.End());
    return BufferText(buffer);
}

// Runs code on the next modal dialog as soon as it shows (from the event loop of its DoModal).
inline void OnNextModal(std::function<void(ZRN_Dialog&)> action) {
    auto* timer = new QTimer();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = dynamic_cast<ZRN_Dialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        action(*dialog);
    });
    timer->start();
}

// The model with a maker's camera as its current camera, whose device properties are read from
// the fixture file; the panel of type T in a component host of a shown window. No log line may
// hold the test password.
template <class T>
class PanelFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ZRN_ComponentHost::ClearRegistry();
        ASSERT_EQ(ZRN_STATUS_OK, T::Register());
        m_camera = MakeModelCamera("00-1A-2B-3C-4D-5E");
        m_camera->SetFeature(ZRN_Camera::ZRN_FEATURE_DEVICE_CONFIGURATION, true);
        m_properties = dynamic_cast<ZRN_DeviceProperties*>(m_camera->GetDeviceProperties());
        ASSERT_NE(nullptr, m_properties);
        ASSERT_EQ(ZRN_STATUS_OK, ReadDocument<ZRN_TokenProperties>(*m_properties, DevConfigFixture("lobby-camera.xml")));
        ASSERT_EQ(ZRN_STATUS_OK, m_model->AddCamera(m_camera));
        m_window = std::make_unique<QMainWindow>();
        m_host = new ZRN_ComponentHost();
        m_window->setCentralWidget(m_host);
        ASSERT_EQ(ZRN_STATUS_OK, m_host->AddComponent(ComponentName(), 0, 0, 100, 100, 1));
        m_host->AttachModel(m_model.get(), &m_controller);
        m_window->resize(420, 640);
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_host->Relayout();
        auto* component = static_cast<ZRN_ComponentModelViewDialog*>(m_host->FindComponent(ComponentName()));
        ASSERT_NE(nullptr, component);
        m_panel = dynamic_cast<T*>(component->GetPanel());
        ASSERT_NE(nullptr, m_panel);
    }
    void TearDown() override {
        for (const std::wstring& line : m_log.Texts()) {
            const std::string narrow(line.begin(), line.end());
            EXPECT_EQ(std::string::npos, narrow.find(kTestPassword)) << "a log line holds the password";
        }
        m_window.reset();
        m_host = nullptr;
        ZRN_ComponentHost::ClearRegistry();
        ModelFixture::TearDown();
    }
    virtual const wchar_t* ComponentName() const = 0;
    void SelectCamera() { ASSERT_EQ(ZRN_STATUS_OK, m_model->SetCurrentCamera(m_camera)); }

    ZRN_Camera* m_camera = nullptr;
    ZRN_DeviceProperties* m_properties = nullptr;
    std::unique_ptr<QMainWindow> m_window;
    ZRN_ComponentHost* m_host = nullptr;
    T* m_panel = nullptr;
};
