// What the objects of one logged-on application share: the open store and
// the window that the viewer and editor are parented to.
#pragma once

#include <memory>

#include "pimstore/store.h"
#include "windows.h"

namespace ppc::pimstore {

struct Session {
    std::shared_ptr<Store> store;  // empty once logged off
    HWND parent = nullptr;         // given at Logon; none: the thread's active window
};

}  // namespace ppc::pimstore
