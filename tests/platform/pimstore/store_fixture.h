// A fresh device root for each test, with COM started and the store's class
// registered.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <pimstore.h>

#include "device_test.h"
#include "kernel/unicode_text.h"
#include "pimstore/application.h"
#include "pimstore/store.h"

namespace ppc::pimstore::testing {

// How many items of `kind` the store holds; -1 when it could not count them.
inline int64_t CountOf(Store& store, ItemKind kind) {
    int64_t count = 0;
    return SUCCEEDED(store.Count(kind, count)) ? count : -1;
}

class StoreFixture : public ppc::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        RegisterApplicationClass();
        // S_FALSE also passes: COM returns it when the thread is already initialized, and such a
        // call still needs its own CoUninitialize.
        ASSERT_GE(CoInitializeEx(nullptr, COINIT_MULTITHREADED), 0);
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: COM goes first, then what the base class set up.
        CoUninitialize();
        DeviceTest::TearDown();
    }

    // The one path that tests share, whether they open a store, build an older file there by hand
    // or dump it.
    std::filesystem::path StoreFile() const { return root / "pim.vol"; }
    std::shared_ptr<Store> OpenStore() {
        OpenedStore opened = Store::Open(StoreFile());
        // The check does not stop the test, so the returned pointer can be null; a test that opens
        // a file it made itself asserts the pointer before using it.
        EXPECT_EQ(opened.result, S_OK) << opened.error;
        return opened.store;
    }
    // A logged-on application object.
    IPOutlookApp* Logon() {
        IPOutlookApp* application = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                   reinterpret_cast<void**>(&application)),
                  S_OK);
        if (application) {
            // A failed logon marks the test failed but still returns the object.
            EXPECT_EQ(application->Logon(0), S_OK);
        }
        return application;
    }
};

inline ItemRecord Contact(std::u16string first, std::u16string last = {}) {
    ItemRecord record;
    record.kind = ItemKind::Contact;
    record.Text(TextField::FirstName) = std::move(first);
    record.Text(TextField::LastName) = std::move(last);
    return record;
}

inline ItemRecord Subjected(ItemKind kind, std::u16string subject) {
    ItemRecord record;
    record.kind = kind;
    record.Text(TextField::Subject) = std::move(subject);
    return record;
}

}  // namespace ppc::pimstore::testing
