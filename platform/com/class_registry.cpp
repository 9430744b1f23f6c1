/*
 * Keeps one process-wide list that pairs class ids with factories, at most one entry for an id.
 * Registering, removing and finding hold the same mutex while they touch the list. Finding returns
 * a copy of the factory, so the caller runs it after the lock is released, and the factory may use
 * the registry without deadlock.
 */
#include "com/class_registry.h"

#include <mutex>
#include <vector>

namespace ppc::com {
namespace {

struct Registration {
    CLSID classId;
    ClassFactory factory;
};

// Few classes are ever registered: a list searched in order is enough.
std::mutex& RegistryMutex() {
    // A local static is built on first use, whatever the order of static initialization.
    static std::mutex mutex;
    return mutex;
}
std::vector<Registration>& Registrations() {
    static std::vector<Registration> registrations;
    return registrations;
}

}  // namespace

void RegisterClassFactory(REFCLSID classId, ClassFactory factory) {
    std::lock_guard lock(RegistryMutex());
    for (Registration& registration : Registrations()) {
        if (IsEqualGUID(registration.classId, classId)) {
            registration.factory = std::move(factory);
            return;
        }
    }
    Registrations().push_back({classId, std::move(factory)});
}

void UnregisterClassFactory(REFCLSID classId) {
    std::lock_guard lock(RegistryMutex());
    std::erase_if(Registrations(), [&](const Registration& registration) { return IsEqualGUID(registration.classId, classId); });
}

ClassFactory FindClassFactory(REFCLSID classId) {
    std::lock_guard lock(RegistryMutex());
    for (const Registration& registration : Registrations()) {
        if (IsEqualGUID(registration.classId, classId)) {
            return registration.factory;
        }
    }
    return {};
}

}  // namespace ppc::com
