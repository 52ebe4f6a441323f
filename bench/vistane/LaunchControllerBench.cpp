// The display program's launch of the controller (URL to address, SelectDevice, the answer's box,
// ActivateWindow) against a bare QDBusInterface call of the same two methods with the same
// arguments, both to the real controller running on a session bus of the benchmark's own. The
// controller's first connection goes to a UDP socket that never answers, so it stays pending and
// both forms get the same busy answer to SelectDevice on every round. Compare the two times: the
// launch should stay within 2x of the bare calls.
#include <benchmark/benchmark.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <memory>
#include "display/ConfigDisplay.h"
#include "display/ControllerBus.h"
#include "display/SettingsVistane.h"
#include "display/VistaneDoc.h"
#include "platform/ui/Resources.h"
#include "platform/ui/UIHooks.h"

namespace {
const char kConnection[] = "vistane-bench";

// Message boxes are counted, never shown.
class CountingHooks : public ZRN_UIHooks {
public:
    int MessageBox(QWidget*, const std::wstring&, const std::wstring&, uint32_t, const std::wstring&) override {
        ++boxes;
        return 1;
    }
    int boxes = 0;
};

// The bus, the controller on it and the camera that never answers, made once for the program.
struct Controller {
    Controller() {
        if (!getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
        folder = (std::filesystem::temp_directory_path() / "zrn-vistane-bench-XXXXXX").string();
        if (!mkdtemp(folder.data())) return;
        setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        static int argc = 1;
        static char name[] = "vistane";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        resources.Load(QString::fromUtf8(ZRN_SOURCE_DIR "/display/Vistane.rc"));
        ZRN_Resources::Install(&resources);
        ZRN_UIHooks::Install(&hooks);

        camera = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in bound{};
        bound.sin_family = AF_INET;
        bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(bound);
        if (camera < 0 || bind(camera, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)) != 0 ||
            getsockname(camera, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
            return;
        ZRN_SettingsVistane::GetInstance().m_quorrelPort.Value() = ntohs(bound.sin_port);

        daemon.start(QStringLiteral("/usr/bin/timeout"),
                     {QStringLiteral("600"), QStringLiteral("/usr/bin/dbus-daemon"), QStringLiteral("--session"),
                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForReadyRead(20000)) return;
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        if (!QDBusConnection::connectToBus(address, QString::fromLatin1(kConnection)).isConnected()) return;
        ZRN_ControllerBus::UseConnection(QString::fromLatin1(kConnection));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        controller.setProcessEnvironment(env);
        controller.start(QStringLiteral("/usr/bin/timeout"), {QStringLiteral("600"), QStringLiteral(ZRN_QUORREL_PROGRAM)});
        QDBusConnectionInterface* bus = QDBusConnection(QString::fromLatin1(kConnection)).interface();
        for (int i = 0; i < 600 && !bus->isServiceRegistered(ZRN_ControllerBus::SERVICE).value(); ++i) QThread::msleep(50);
        ready = bus->isServiceRegistered(ZRN_ControllerBus::SERVICE).value();
        doc = std::make_unique<CVistaneDoc>();
        ConfigDisplay::SetElementUrl(0, 0, doc->GetView(), L"rtsp://user:pw@127.0.0.1:8554/cvVideo");
        // The first launch starts the pending connection; every later SelectDevice is refused as busy.
        if (ready) doc->LaunchController(0, 0);
    }
    ~Controller() {
        controller.terminate();
        controller.waitForFinished(5000);
        QDBusConnection::disconnectFromBus(QString::fromLatin1(kConnection));
        daemon.terminate();
        daemon.waitForFinished(5000);
        if (camera >= 0) close(camera);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    QProcess daemon, controller;
    QString address;
    int camera = -1;
    bool ready = false;
    ZRN_Resources resources;
    CountingHooks hooks;
    std::unique_ptr<CVistaneDoc> doc;
};

Controller& Running() {
    static Controller controller;
    return controller;
}

void BM_BareSelectDeviceAndActivateWindow(benchmark::State& state) {
    Controller& c = Running();
    if (!c.ready) {
        state.SkipWithError("the controller did not start");
        return;
    }
    QDBusInterface controller(ZRN_ControllerBus::SERVICE, ZRN_ControllerBus::PATH, ZRN_ControllerBus::INTERFACE,
                              QDBusConnection(QString::fromLatin1(kConnection)));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(ZRN_SettingsVistane::GetInstance().m_quorrelPort.Value());
    for (auto _ : state) {
        const QDBusMessage select =
            controller.call(ZRN_ControllerBus::SELECT_DEVICE, 4, 0, QStringLiteral("Ethernet"), address);
        const QDBusMessage activate = controller.call(ZRN_ControllerBus::ACTIVATE_WINDOW, 0);
        benchmark::DoNotOptimize(select.type());
        benchmark::DoNotOptimize(activate.type());
    }
}
BENCHMARK(BM_BareSelectDeviceAndActivateWindow)->Unit(benchmark::kMicrosecond);

void BM_LaunchController(benchmark::State& state) {
    Controller& c = Running();
    if (!c.ready) {
        state.SkipWithError("the controller did not start");
        return;
    }
    const int before = c.hooks.boxes;
    for (auto _ : state) benchmark::DoNotOptimize(c.doc->LaunchController(0, 0));
    // Every round was answered busy, as the bare calls were.
    if (c.hooks.boxes - before != static_cast<int>(state.iterations())) state.SkipWithError("a launch was not answered busy");
}
BENCHMARK(BM_LaunchController)->Unit(benchmark::kMicrosecond);
}  // namespace
