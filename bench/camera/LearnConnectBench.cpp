// A connect to one Pelco-D camera on UDP loopback through the learn sequence, from its start to
// the found camera, against the same model get through a link that is already open (the
// transport alone). Both run in the same iterations; the counter "added_us" is what the connect
// costs beyond the exchange itself (target: under 2000).
#include <benchmark/benchmark.h>
#include <chrono>
#include "PelcoDFarCamera.h"
#include "camera/Camera.h"
#include "camera/MessageIds.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cameras/CameraClasses.h"
#include "cameras/CameraLearn.h"
#include "cameras/LearnDeviceList.h"
#include "cameras/MessageSequenceLearn.h"
#include "comm/CameraCommParams.h"
#include "comm/MessageFactory.h"
#include "comm/TransportEthernet.h"
#include "learn/LearnTestSupport.h"
#include "pelcod/MessagePelcoD.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_LearnConnectPelcoDUdp(benchmark::State& state) {
    ZRN_MessagePelcoD::RegisterFactoryRows();
    ZRN_RegisterCameraClasses();
    ZRN_MessageSequenceUnsupported::Register();
    pelcodtest::FarCamera far;
    if (!far.StartUdp()) {
        state.SkipWithError("far camera did not start");
        return;
    }
    ZRN_Address address;
    address.Parse(L"127.0.0.1:" + std::to_wstring(far.Port()));
    const ZRN_LearnDevice record = learntest::Record(address.GetText(), 3, 0, 1);

    // The reference link: a learn camera with its transport open.
    ZRN_CameraLearn reference(3);
    auto* transport = new ZRN_TransportEthernet;
    transport->Start();
    reference.SetAddressAndTransport(transport, address);
    reference.SetDefaultCommParams();

    double connectUs = 0, exchangeUs = 0;
    for (auto _ : state) {
        {
            learntest::Root root;
            ZRN_Message* get = nullptr;
            CreateMessage(&reference, ZRN_MESSID_MODEL_GET, get);
            const auto start = Clock::now();
            root.Start(get);
            if (root.Wait() != ZRN_STATUS_OK) state.SkipWithError("model get failed");
            exchangeUs += Since(start);
        }
        {
            learntest::Root root;
            ZRN_LearnDeviceList list;
            list.AddDevice(record);
            auto* learn = new ZRN_MessageSequenceLearn;
            learn->SetDevices(list);
            const auto start = Clock::now();
            root.Start(learn);
            if (root.Wait() != ZRN_STATUS_OK || learn->GetFoundCount() != 1) state.SkipWithError("connect failed");
            connectUs += Since(start);
            delete learn->TakeFoundCamera();
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["connect_us"] = connectUs / n;
    state.counters["exchange_us"] = exchangeUs / n;
    state.counters["added_us"] = (connectUs - exchangeUs) / n;
}
BENCHMARK(BM_LearnConnectPelcoDUdp)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace
