// Loaded into pim by its fault test (LD_PRELOAD): makes the test's faulty
// SQLite VFS the program's default with the fault that PPC_TEST_STORE_FAULT
// names ("CALL FULL ROOM", as StoreFault holds them), and at exit writes the
// calls it counted to the file PPC_TEST_STORE_CALLS names, one a line, and
// "injected" when the fault was reached.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "faulty_vfs.h"

namespace {

class Preload {
public:
    Preload() {
        ppc::testing::StoreFault fault;
        if (const char* text = std::getenv("PPC_TEST_STORE_FAULT")) {
            std::istringstream(text) >> fault.failingCall >> fault.diskFull >> fault.diskRoom;
        }
        vfs_ = std::make_unique<ppc::testing::FaultyVfs>(fault);
    }
    ~Preload() {
        if (const char* file = std::getenv("PPC_TEST_STORE_CALLS")) {
            std::ofstream out(file);
            for (const ppc::testing::CountedCall& call : vfs_->Calls()) out << int(call.call) << ' ' << call.file << '\n';
            if (vfs_->Injected()) out << "injected\n";
        }
    }

private:
    std::unique_ptr<ppc::testing::FaultyVfs> vfs_;
};

Preload preload;

}  // namespace
