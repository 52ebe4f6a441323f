#pragma once
// Line settings a serial port refuses (no byte size of 9 or 4 bits, no 1.5 stop bits), for the
// protocols whose model get opens a serial link: the model get ends with the port's own status,
// so that a connection names the setting to check rather than an internal fault, and nothing goes
// out. A protocol's test runs it with its far camera and its linked camera harness.
#include <gtest/gtest.h>
#include <cstdint>
#include <ostream>
#include <string>
#include "camera/MessageIds.h"
#include "core/Clock.h"
#include "core/Status.h"
#include "support/PeerProcess.h"

struct RefusedLine {
    const char* name;
    int32_t byteSize, stopBits;
};

inline void PrintTo(const RefusedLine& line, std::ostream* os) { *os << line.name; }

inline auto RefusedLines() {
    return ::testing::Values(RefusedLine{"ByteSize9", 9, 0}, RefusedLine{"ByteSize4", 4, 0},
                             RefusedLine{"OneAndAHalfStopBits", 8, 2});
}

inline std::string RefusedLineName(const ::testing::TestParamInfo<RefusedLine>& info) { return info.param.name; }

// A model get on the near end of a pty pair set to the line: the far camera serves the other end.
template <class FarCamera, class LinkedCamera>
void ExpectTheModelGetRefusedByThePort(const RefusedLine& line) {
    SocatPtyPair pair;
    ASSERT_TRUE(pair.Start());
    FarCamera far;
    LinkedCamera camera;
    ASSERT_TRUE(camera.LinkSerial(far, pair.B(), pair.WideA(), 1, line.byteSize, line.stopBits));
    ZRN_Clock::SetScale(10);
    EXPECT_EQ(ZRN_STATUS_INVALID_PARAMETER, camera.Run(ZRN_MESSID_MODEL_GET));
    EXPECT_TRUE(far.Frames().empty());
}
