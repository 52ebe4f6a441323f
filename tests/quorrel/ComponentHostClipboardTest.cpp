// Copy Panel Layout and Paste Panel Layout through the display's clipboard.
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <fstream>
#include <memory>
#include "ShellTestSupport.h"
#include "core/BufferRam.h"
#include "core/ClipboardHook.h"
#include "platform/ui/ClipboardQt.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"
#include "xml/XmlWriter.h"

namespace {

// Copies one component host to the clipboard as XML and pastes it into another, comparing the
// hosts by the text they write. A good paste must replace the receiver's components and leave its
// id and name alone, while a truncated text must change nothing. The clipboard is reached through
// a globally installed hook, so the fixture has to be alive for any copy or paste.
std::string WriteHost(ZRN_ComponentHost& host) {
    ZRN_BufferRam buffer;
    ZRN_XmlWriter writer;
    EXPECT_EQ(ZRN_STATUS_OK, writer.Begin(&buffer, ZRN_XmlWriter::ZRN_FORMAT_INTERNAL));
    EXPECT_EQ(ZRN_STATUS_OK, host.Write(writer));
    EXPECT_EQ(ZRN_STATUS_OK, writer.End());
    uint32_t size = 0;
    buffer.RewindRead();
    buffer.GetReadableSize(size);
    return std::string(reinterpret_cast<const char*>(buffer.GetData()), size);
}

// The result starts at the opening tag and stops before the closing one. It is empty when either
// tag is missing, so two documents without components would compare equal; callers must check for
// empty first.
std::string ComponentsElement(const std::string& document) {
    const size_t begin = document.find("<components>");
    const size_t end = document.find("</components>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return document.substr(begin, end - begin);
}

class ComponentHostClipboardGui : public ::testing::Test {
protected:
    ComponentHostClipboardGui() { ZRN_ClipboardHook::Install(&hook); }
    // The destructor body runs before the members are destroyed, so the global pointer is cleared
    // while the hook still exists.
    ~ComponentHostClipboardGui() override { ZRN_ClipboardHook::Install(nullptr); }

    std::unique_ptr<ZRN_ComponentHost> MakeHost(const wchar_t* id, const wchar_t* name) {
        auto host = std::make_unique<ZRN_ComponentHost>();
        host->SetUniqueId(id);
        host->SetName(name);
        host->resize(300, 200);
        return host;
    }
    void ExpectWellFormed(const std::string& document) {
        const std::string path = folder.Path() + "/layout.xml";
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before xmllint opens the file.
        std::ofstream(path, std::ios::binary) << document;
        CommandOutput lint;
        ASSERT_TRUE(lint.Run({"xmllint", "--noout", path}, 30));
        EXPECT_EQ(0, lint.exitCode) << lint.text;
    }

    ShellTestEnvironment env;
    ZRN_ClipboardQt hook;
    TempFolder folder;
};

TEST_F(ComponentHostClipboardGui, PasteTakesTheComponentsAndKeepsTheIdentity) {
    auto source = MakeHost(L"{11111111-1111-1111-1111-111111111111}", L"&Alpha");
    ASSERT_EQ(ZRN_STATUS_OK, source->AddComponent(L"Dialog_Log", 0, 0, 100, 100, 1));
    ASSERT_EQ(ZRN_STATUS_OK, source->AddComponent(L"Dialog_Lens", 1, 0, 50, 100, 2));
    auto receiver = MakeHost(L"{22222222-2222-2222-2222-222222222222}", L"Beta");
    ASSERT_EQ(ZRN_STATUS_OK, receiver->AddComponent(L"Dialog_PanTiltJoystick", 0, 0, 100, 100, 1));

    ASSERT_EQ(ZRN_STATUS_OK, source->CopyToClipboard());
    const std::string copied = QGuiApplication::clipboard()->text().toStdString();
    ExpectWellFormed(copied);
    ASSERT_EQ(ZRN_STATUS_OK, receiver->PasteFromClipboard());

    const std::string written = WriteHost(*receiver);
    ExpectWellFormed(written);
    // Guards the comparison below, which would also hold for two empty results.
    EXPECT_FALSE(ComponentsElement(copied).empty());
    EXPECT_EQ(ComponentsElement(copied), ComponentsElement(written));
    EXPECT_EQ(L"{22222222-2222-2222-2222-222222222222}", receiver->GetUniqueId());
    EXPECT_EQ(L"Beta", receiver->GetName());
    // The source's name does travel in the copied text, with its ampersand escaped, so the
    // receiver keeping "Beta" shows that the paste passes over a name that was there.
    EXPECT_NE(std::string::npos, copied.find("<name>&amp;Alpha</name>"));
}

TEST_F(ComponentHostClipboardGui, TextBrokenHalfwayLeavesTheReceiverUnchanged) {
    auto source = MakeHost(L"{33333333-3333-3333-3333-333333333333}", L"Gamma");
    ASSERT_EQ(ZRN_STATUS_OK, source->AddComponent(L"Dialog_Log", 0, 0, 100, 100, 1));
    ASSERT_EQ(ZRN_STATUS_OK, source->AddComponent(L"Dialog_Lens", 0, 1, 100, 100, 1));
    ASSERT_EQ(ZRN_STATUS_OK, source->CopyToClipboard());
    // The cut falls at the last row tag, which leaves Dialog_Log complete in the text. A paste
    // that added components as it met them would put that one into the receiver before failing,
    // and the comparison of the written texts would show it.
    const QString copied = QGuiApplication::clipboard()->text();
    // Cut inside the second component.
    QGuiApplication::clipboard()->setText(copied.left(copied.lastIndexOf(QStringLiteral("<row>"))));

    auto receiver = MakeHost(L"{44444444-4444-4444-4444-444444444444}", L"Delta");
    ASSERT_EQ(ZRN_STATUS_OK, receiver->AddComponent(L"Dialog_PanTiltJoystick", 0, 0, 100, 100, 1));
    const std::string before = WriteHost(*receiver);
    EXPECT_NE(ZRN_STATUS_OK, receiver->PasteFromClipboard());
    EXPECT_EQ(before, WriteHost(*receiver));
}

}  // namespace
