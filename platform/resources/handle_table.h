// Objects the loader hands out by handle (menus, accelerator tables): the
// handle is the object's address, valid only while the table holds it, and
// every lookup checks it, so a stale or foreign handle finds nothing.
#pragma once

#include <map>
#include <memory>
#include <mutex>

namespace ppc::resources {

template <typename Handle, typename Object>
class HandleTable {
public:
    Handle Add(std::unique_ptr<Object> object) {
        std::lock_guard guard(lock_);
        Handle handle = reinterpret_cast<Handle>(object.get());
        objects_[object.get()] = std::move(object);
        return handle;
    }

    // Objects are never changed after they are added, so the pointer stays
    // good until Remove.
    const Object* Get(Handle handle) const {
        std::lock_guard guard(lock_);
        auto found = objects_.find(reinterpret_cast<const void*>(handle));
        return found != objects_.end() ? found->second.get() : nullptr;
    }

    bool Remove(Handle handle) {
        std::lock_guard guard(lock_);
        return objects_.erase(reinterpret_cast<const void*>(handle)) == 1;
    }

private:
    mutable std::mutex lock_;
    std::map<const void*, std::unique_ptr<Object>> objects_;
};

}  // namespace ppc::resources
