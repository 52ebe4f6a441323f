// The leak check of this test program runs when the tests are done, before the program exits.
//
// At exit the OpenGL driver stops its helper threads while the leak checker suspends every thread
// to scan its stack, and on a loaded machine the checker's tracer now and then crashed on a thread
// that was going away. The same check, made while those threads still wait for work, is steady;
// the check at exit then does nothing.
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZRN_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZRN_LEAK_CHECK 1
#endif

#ifdef ZRN_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

namespace {

class LeakCheckEnvironment : public ::testing::Environment {
public:
    void TearDown() override { __lsan_do_leak_check(); }
};

const ::testing::Environment* const g_leakCheck = ::testing::AddGlobalTestEnvironment(new LeakCheckEnvironment);

}  // namespace
#endif
