// Starting COM, creating registered classes and automation texts.
#include <gtest/gtest.h>

#include "com/class_registry.h"

namespace ppc::com {
namespace {

constexpr CLSID TestClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// A COM object that lives in the fixture and is never deleted: Release just counts down, so a test
// can read the number of references afterwards. The count starts at 1 for the fixture's own hold.
struct Counter final : IUnknown {
    ULONG references = 1;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!IsEqualIID(iid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        // The pointer handed out carries a reference that belongs to the caller.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
};

// Each test gets a fresh Counter, registered as TestClass. The factory captures `this`, so
// TearDown has to unregister it before the fixture is destroyed.
class ComRuntime : public ::testing::Test {
protected:
    Counter counter;
    void SetUp() override {
        RegisterClassFactory(TestClass, [this](REFIID iid, void** object) { return counter.QueryInterface(iid, object); });
    }
    void TearDown() override { UnregisterClassFactory(TestClass); }
};

TEST_F(ComRuntime, CreatingNeedsCoInitializeOnTheThread) {
    // Starts as a valid pointer, so the null expected after the failure proves that the call wrote
    // it.
    void* object = &counter;
    EXPECT_EQ(CoCreateInstance(TestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // S_FALSE means already initialized, but the call still counts, so two CoUninitialize calls
    // are needed before creation is refused again.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoCreateInstance(TestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, &counter);
    // One reference is the fixture's and one came from QueryInterface during creation. A further
    // one would mean that creation leaked it.
    EXPECT_EQ(counter.references, 2u);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(TestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
}

TEST_F(ComRuntime, FailuresLeaveNoObject) {
    // S_OK and S_FALSE are both at least 0, so the test runs whether or not the thread was already
    // initialized.
    ASSERT_GE(CoInitializeEx(nullptr, 0), 0);
    constexpr CLSID Unknown = {0x1, 0x1, 0x1, {0, 0, 0, 0, 0, 0, 0, 1}};
    struct Case {
        CLSID classId;
        IID iid;
        IUnknown* outer;
        HRESULT expected;
    } cases[] = {
        {Unknown, IID_IUnknown, nullptr, REGDB_E_CLASSNOTREG},
        {TestClass, IID_IDispatch, nullptr, E_NOINTERFACE},
        {TestClass, IID_IUnknown, &counter, CLASS_E_NOAGGREGATION},
    };
    for (const Case& test : cases) {
        void* object = &counter;
        EXPECT_EQ(CoCreateInstance(test.classId, test.outer, CLSCTX_INPROC_SERVER, test.iid, &object), test.expected);
        EXPECT_EQ(object, nullptr);
    }
    // The refused calls must not keep a reference, not even to the object passed as outer.
    EXPECT_EQ(counter.references, 1u);
    CoUninitialize();
}

// A BSTR stores its length, so a zero inside the text does not end it, and one more zero follows
// the counted characters.
TEST(AutomationText, KeepsLengthAndEmbeddedZeros) {
    BSTR text = SysAllocStringLen(u"a\0b", 3);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(text[2], u'b');
    EXPECT_EQ(text[3], 0);
    SysFreeString(text);
    BSTR copy = SysAllocString(u"Zoë");
    EXPECT_EQ(SysStringLen(copy), 3u);
    EXPECT_EQ(std::u16string(copy), u"Zoë");
    SysFreeString(copy);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    SysFreeString(nullptr);
    // The characters alone would take 4,294,967,294 bytes. With the length in front and the
    // closing zero the size no longer fits 32 bits, so the request must fail instead of wrapping
    // to a small block.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFF), nullptr);
}

}  // namespace
}  // namespace ppc::com
