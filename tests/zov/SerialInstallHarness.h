/*
 * Runs camera messages over a real serial transport that ends in one pty of a socat pair, while a
 * scripted Python process or the test itself works the other pty. SerialRig joins camera and link,
 * creates a message from its id and hangs it under Root, which keeps the end status and first
 * result and then signals the waiting test. ScriptPeer starts the far side and reads back the
 * journal file it writes. Link has to succeed before Start, and the peer needs the path from Far.
 */
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "ZovTestSupport.h"
#include "camera/MessageSequenceUnsupported.h"
#include "cohu/MessageCohu.h"
#include "comm/TransportSerial.h"
#include "core/Condition.h"
#include "pelcod/MessagePelcoD.h"
#include "support/PeerProcess.h"
#include "support/TempFolder.h"
#include "xml/SettingsQuorrel.h"
#include "zov/MessageZov.h"

namespace serialtest {

// A camera object of the maker's line on a serial link of the given protocol.
class SerialCamera : public ZRN_Camera {
public:
    SerialCamera(int32_t modelType, int32_t protocol) : ZRN_Camera(modelType, protocol) {
        SetCameraParameters(new ZRN_CameraParametersCorvane);
    }
    // Accepts whatever the peer answers, without a look at the message, so a script need not
    // imitate a particular model.
    ZRN_Status VerifyModelReply(ZRN_Message*) override { return ZRN_STATUS_OK; }
};

// The owner of one sequence: keeps its end status and lets it go.
class Root : public ZRN_MessageParent {
public:
    // Status and result are copied before Release, because the child may be gone afterwards, and
    // m_done is set last so that a woken waiter finds both stored.
    ZRN_Status OnChildDone(ZRN_Message* child) override {
        m_status = child->GetStatus();
        uint32_t result = 0;
        // Without an unsigned result at index 0 the old value stays, at first -1. A result of
        // 0xFFFFFFFF also reads as -1 after the cast.
        if (child->GetResultUint(0, result) == ZRN_STATUS_OK) m_result = static_cast<int32_t>(result);
        RemoveChild(child);
        child->Release();
        m_done.Set();
        return ZRN_STATUS_OK;
    }
    std::atomic<ZRN_Status> m_status{ZRN_STATUS_INTERNAL_ERROR};
    std::atomic<int32_t> m_result{-1};
    ZRN_Condition m_done;
};

// A camera object whose serial link ends in one pty of a socat pair; the far pty is the test's.
class SerialRig {
public:
    static constexpr uint32_t RESPONSE_TIMEOUT_MS = 1000;

    SerialRig(int32_t protocol, int32_t modelType = 7) : m_camera(new SerialCamera(modelType, protocol)) {
        ZRN_MessageZov::RegisterFactoryRows();
        ZRN_MessagePelcoD::RegisterFactoryRows();
        ZRN_MessageCohu::RegisterFactoryRows();
        ZRN_MessageSequenceUnsupported::Register();
    }
    // Ends the running message before its camera goes. Members die in reverse order, which would
    // take m_root before m_camera, so the camera is reset by hand while its root still exists.
    ~SerialRig() {
        m_root.CancelChildren();
        m_root.m_done.Wait(60000);
        m_camera->Close();
        zovtest::DrainWorker();
        m_camera.reset();
        zovtest::DrainWorker();
        // The clock and the settings instance are shared by the whole process, so a value left
        // here would carry over into the next test.
        ZRN_Clock::Reset();
        auto& settings = ZRN_SettingsQuorrel::GetInstance();
        settings.m_serialBootImage.Set(L"");
        settings.m_ravikFirmwareImage.Set(L"");
    }

    bool Link() {
        if (!m_pair.Start()) return false;
        ZRN_Address address;
        if (address.Parse(m_pair.WideA()) != ZRN_STATUS_OK) return false;
        address.SetBaudRate(115200);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(0);
        address.SetDeviceId(1);
        auto* transport = new ZRN_TransportSerial;
        m_camera->GetCommParams()->SetResponseTimeout(RESPONSE_TIMEOUT_MS);
        if (m_camera->SetAddressAndTransport(transport, address) != ZRN_STATUS_OK) return false;
        ZRN_CameraParameters* p = m_camera->GetCameraParameters();
        // Model and defaults are marked as needing no read and the model type comes from the
        // constructor, so the peer is not expected to supply them.
        p->m_modelToRead = false;
        p->m_defaultsToRead = false;
        p->m_modelType = m_camera->GetModelType();
        m_camera->GetDeviceProperties()->SetLoaded(1);
        m_camera->ResetState(ZRN_STATUS_OK);
        // Starts last, once address, timeout and camera state are in place.
        transport->Start();
        return true;
    }
    const std::string& Far() const { return m_pair.B(); }

    // Starts the operation of the id with the arguments given by the caller through setup.
    template <typename Setup>
    ZRN_Status Start(uint32_t id, Setup setup) {
        ZRN_Message* message = nullptr;
        const ZRN_Status st = CreateMessage(m_camera.get(), id, message);
        // A message that could not be created never reaches the root, so nothing will signal
        // m_done for it.
        if (st != ZRN_STATUS_OK) return st;
        setup(*message);
        // The root must own the message before it starts, since it may end, and be released by
        // OnChildDone, before Start returns. Do not use the pointer after that.
        m_root.AddChild(message);
        return message->Start(0);
    }
    ZRN_Status Start(uint32_t id) {
        return Start(id, [](ZRN_Message&) {});
    }
    // The end status (ZRN_STATUS_INTERNAL_ERROR when it did not end within the real time).
    ZRN_Status Wait(uint32_t realMs = 100000) {
        // Condition waits count clock time, so the real limit is multiplied by the scale: 100000
        // ms at scale 10 waits 1000000 clock ms, which is still 100 real seconds.
        if (m_root.m_done.Wait(realMs * ZRN_Clock::GetScale()) != ZRN_STATUS_OK) return ZRN_STATUS_INTERNAL_ERROR;
        zovtest::DrainWorker();
        return m_root.m_status.load();
    }
    bool Done() { return m_root.m_done.Wait(0) == ZRN_STATUS_OK; }
    int32_t Result() const { return m_root.m_result.load(); }
    SerialCamera& Camera() { return *m_camera; }

private:
    // Declared first and so destroyed last: the ptys outlast the camera that uses one.
    SocatPtyPair m_pair;
    std::unique_ptr<SerialCamera> m_camera;
    Root m_root;
};

// A python peer on the far pty with a journal of lines.
class ScriptPeer {
public:
    bool Start(const std::string& script, std::vector<std::string> args) {
        m_journal = m_folder.Path() + "/journal";
        std::vector<std::string> command = {"/usr/bin/python3", std::string(ZRN_SOURCE_DIR) + "/tests/peers/" + script};
        command.insert(command.end(), args.begin(), args.end());
        // Only an argument that is exactly JOURNAL is replaced by the path; one that merely
        // contains the word stays as it is.
        for (auto& a : command)
            if (a == "JOURNAL") a = m_journal;
        return m_process.Start(command, 300);
    }
    void Stop() { m_process.Stop(); }
    bool IsRunning() { return m_process.IsRunning(); }
    // Waits (real time) until the peer has ended on its own.
    bool WaitExit(uint32_t ms) {
        // Time is counted in sleeps of 10 ms: 25 gives three checks, at 0, 10 and 20, and 0 gives
        // none and returns false.
        for (uint32_t waited = 0; waited < ms; waited += 10) {
            if (!m_process.IsRunning()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        // Reads the whole file anew on each call. A journal not yet created gives an empty list,
        // and a last line still being written comes back as far as it goes.
        std::ifstream in(m_journal);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        return lines;
    }
    // "key value" lines as a map.
    std::map<std::string, std::string> Fields() const {
        std::map<std::string, std::string> fields;
        for (const auto& line : Lines()) {
            const size_t space = line.find(' ');
            // Splits at the first space, so "key a b" maps key to "a b". A later line with the
            // same key wins, and lines without a space are dropped.
            if (space != std::string::npos) fields[line.substr(0, space)] = line.substr(space + 1);
        }
        return fields;
    }
    bool WaitLine(const std::string& part, uint32_t ms) {
        for (uint32_t waited = 0; waited < ms; waited += 10) {
            for (const auto& l : Lines())
                if (l.find(part) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    const std::string& Folder() const { return m_folder.Path(); }

private:
    // Declared before the process, so the folder with the journal is removed only after the
    // process object is destroyed.
    TempFolder m_folder;
    PeerProcess m_process;
    std::string m_journal;
};

inline std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, since a negative char would give a negative index into digits. The byte 0xA5
    // becomes "a5".
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Bytes 0, 1, 2, ... of the length.
inline std::string Counting(size_t length, int offset = 0) {
    std::string data;
    // Wraps at 256: length 3 with offset 254 gives FE FF 00.
    for (size_t i = 0; i < length; ++i) data += static_cast<char>((i + offset) & 0xFF);
    return data;
}

// Whatever arrives at a far pty within the real time.
inline std::string Drain(const std::string& path, uint32_t ms) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // A marker instead of an empty string, so that a pty that cannot be opened is not taken for a
    // silent link.
    if (fd < 0) return "<no pty>";
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        // Polls in slices of 10 ms to keep checking the deadline. The function uses up the whole
        // time even if bytes arrive early.
        if (poll(&p, 1, 10) > 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof(buffer));
            if (n > 0) got.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return got;
}

}  // namespace serialtest
