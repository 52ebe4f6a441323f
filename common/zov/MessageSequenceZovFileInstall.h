#pragma once
#include <cstdint>
#include <string>
#include "core/Version.h"
#include "zov/MessageCallbackPfn.h"
#include "zov/MessageSequenceZov.h"
#include "zov/ZovUdpTestLink.h"

class ZRN_Buffer;

// Installs one file of a flash image into a camera (message 0x2007). Arguments: 0 the file type
// id, 1 the image file contents as a buffer object (taken over). The camera is put on UDP when
// its link runs over TCP, switched to its boot loader, the target erased where needed, the file
// written, the boot-loader version read back, and the camera returned to normal operation; one
// percent figure covers the whole install.
//
// A boot loader dated 2011/09/27 or later receives the image file itself, which is first read
// completely with every chunk's CRC checked: a damaged image is refused (602) before anything is
// sent. An older boot loader takes only raw data: a configuration or boot-loader image is
// unpacked, and a new boot loader is installed first, after which the whole install runs again
// with it. The camera's own link comes back on every way out.
//
// A failed install stays at the percent and phase where it stopped, and its failure detail says
// what the camera is left with (unchanged, its target erased, the new file unconfirmed, or the
// file stored with the install unfinished), in the words of the program's string table.
class ZRN_MessageSequenceZovFileInstall : public ZRN_MessageSequenceZov {
public:
    enum : int32_t {
        PHASE_UDP_TEST = 1,
        PHASE_PREPARE = 2,
        PHASE_ERASE = 6,
        PHASE_MODE_SET = 8,
        PHASE_DONE = 10,
    };

    ZRN_MessageSequenceZovFileInstall();
    ~ZRN_MessageSequenceZovFileInstall() override;

    ZRN_Status RunStep() override;
    // Gives the camera its own link back (nothing when it kept it).
    void RestoreTransport() { m_link.Restore(); }

private:
    ZRN_Status Step(bool& more);
    ZRN_Status PrepareFile();
    ZRN_Status CheckVersion(bool& more);
    ZRN_Status FailInstall(ZRN_Status status);
    // What a failure with this status leaves the camera with, as the sentence the user reads.
    std::wstring LeftWith(ZRN_Status status) const;
    static void OnChildWriteProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                     uint32_t percent);
    static void OnChildRebootProgress(uintptr_t cookie, ZRN_Status status, int32_t phase, uint32_t elapsedMs,
                                      uint32_t percent);
    void ReportChildPercent(uint32_t percent);

    uint32_t m_fileType = 0;
    ZRN_Buffer* m_file = nullptr;
    ZRN_ZovUdpTestLink m_link;
    bool m_udpTest = false;
    ZRN_Version m_expected;
    bool m_upgrade = false;
    ZRN_Buffer* m_savedImage = nullptr;
    int32_t m_writeCount = 0;
    // How far the install has changed the camera: the switch to its boot loader asked for, the
    // erase of the target sent and answered, the file's write started and answered whole.
    bool m_modeSetSent = false;
    bool m_eraseSent = false;
    bool m_erased = false;
    bool m_writeSent = false;
    bool m_written = false;
    ZRN_MessageCallbackPfn m_writeCallback;
    ZRN_MessageCallbackPfn m_rebootCallback;
};
