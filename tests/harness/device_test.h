// The in-process fixture: each test gets a fresh device of its own (root
// folder, registry, windows, queues, a headless screen) and leaves nothing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

namespace ppc::testing {

class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs the message loop until nothing is left to do, as the idle program would.
    void Pump();

    std::filesystem::path root;
};

}  // namespace ppc::testing
