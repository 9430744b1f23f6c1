// MulDiv rounding, the thread-local last error, unimplemented calls and
// LocalAlloc.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "ce/kernel.h"
#include "kernel/diagnostics.h"

namespace {

// Halves move away from zero on both sides, so 7.5 gives 8 and -7.5 gives -8, and two negative
// signs cancel. A zero denominator and a result beyond 32 bits both give -1, which is also what an
// exact -1 looks like to a caller.
TEST(MulDivTest, RoundsHalfAwayFromZeroAndFailsWithMinusOne) {
    const struct {
        int number, numerator, denominator, result;
    } cases[] = {
        {10, 3, 4, 8},     // 7.5
        {-10, 3, 4, -8},   // -7.5
        {10, -3, 4, -8},
        {10, 3, -4, -8},
        {-10, -3, -4, -8},
        {7, 1, 3, 2},      // 2.33
        {8, 1, 3, 3},      // 2.67
        {-8, 1, 3, -3},
        {9, 8, 96, 1},     // 0.75 (a dialog unit)
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // needs the 64-bit product
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, -1, 1, -1},  // 2^31 does not fit
        {INT_MAX, 2, 1, -1},
        {5, 5, 0, -1},
        {0, 0, 0, -1},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(MulDiv(entry.number, entry.numerator, entry.denominator), entry.result)
            << entry.number << " * " << entry.numerator << " / " << entry.denominator;
    }
}

TEST(LastErrorTest, EachThreadHasItsOwn) {
    SetLastError(ERROR_MORE_DATA);
    // Starts as 1, so that the success code checked below can only have come from the other
    // thread's own GetLastError.
    DWORD seenByOtherThread = 1;
    std::thread([&] {
        seenByOtherThread = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    }).join();
    EXPECT_EQ(seenByOtherThread, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
}

TEST(NotImplementedTest, WarnsAndSetsTheError) {
    ppc::kernel::SetProgramName("notes");
    // Cleared first, so that the code checked at the end is not one left by an earlier call.
    SetLastError(ERROR_SUCCESS);
    ::testing::internal::CaptureStderr();
    ppc::kernel::NotImplemented("SHDoSomething", "hwnd=0x10, 3");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "notes: not implemented: SHDoSomething(hwnd=0x10, 3)\n");
    EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
}

TEST(LocalAllocTest, ZeroesWithLptrAndRefusesMovableBlocks) {
    // LPTR asks for a fixed, zeroed block, so the returned handle can be used as a pointer at
    // once.
    auto* block = static_cast<unsigned char*>(LocalAlloc(LPTR, 64));
    ASSERT_NE(block, nullptr);
    for (int index = 0; index < 64; ++index) {
        ASSERT_EQ(block[index], 0);
    }
    // LocalFree returns null when it succeeds.
    EXPECT_EQ(LocalFree(block), nullptr);

    ::testing::internal::CaptureStderr();
    // A movable block is refused in three ways at once: a null result, a warning that names the
    // call and the last error.
    EXPECT_EQ(LocalAlloc(0x0002 /* LMEM_MOVEABLE */, 16), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("LocalAlloc"), std::string::npos);
    EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
}

}  // namespace
