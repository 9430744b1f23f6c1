// Starting COM, creating registered classes and automation texts.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "com/class_registry.h"

namespace ppc::com {
namespace {

// Registered only while a ComRuntime test runs, so the same identifier is unknown to the registry
// before SetUp and after TearDown.
constexpr CLSID TestClass = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// Counts its references and nothing more: Release at 0 deletes nothing, because the object is a
// member of the fixture and lives as long as the test. The count starts at 1, so one successful
// creation shows as 2 and a failed one leaves 1.
struct Counter final : IUnknown {
    ULONG references = 1;
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!IsEqualIID(iid, IID_IUnknown)) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
};

class ComRuntime : public ::testing::Test {
protected:
    Counter counter;
    void SetUp() override {
        // The factory hands out the fixture's own counter through QueryInterface, which takes the
        // caller's reference. It captures this, so TearDown has to remove it before the fixture is
        // gone.
        RegisterClassFactory(TestClass, [this](REFIID iid, void** object) { return counter.QueryInterface(iid, object); });
    }
    void TearDown() override { UnregisterClassFactory(TestClass); }
};

TEST_F(ComRuntime, CreatingNeedsCoInitializeOnTheThread) {
    // Points at something beforehand, so the null found after the failure must have been written
    // by the call.
    void* object = &counter;
    EXPECT_EQ(CoCreateInstance(TestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // A repeated start on the same thread answers S_FALSE but still counts, so it takes two
    // CoUninitialize calls before creation is refused again.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    EXPECT_EQ(CoCreateInstance(TestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, &counter);
    EXPECT_EQ(counter.references, 2u);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoCreateInstance(TestClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
}

TEST_F(ComRuntime, FailuresLeaveNoObject) {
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
    // Each case has one reason to fail: no such class, an interface the counter lacks, or an outer
    // object. The pointer is set anew each time, so a null left by the case before cannot pass for
    // this one.
    for (const Case& test : cases) {
        void* object = &counter;
        EXPECT_EQ(CoCreateInstance(test.classId, test.outer, CLSCTX_INPROC_SERVER, test.iid, &object), test.expected);
        EXPECT_EQ(object, nullptr);
    }
    // No refused creation may keep a reference, so the count is still the initial 1.
    EXPECT_EQ(counter.references, 1u);
    CoUninitialize();
}

TEST(AutomationText, KeepsLengthAndEmbeddedZeros) {
    // The length is given, so the zero in the middle is a character like the others; a scan for
    // the terminator would have stopped at 1.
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
    // 0x7FFFFFFF characters of two bytes are 0xFFFFFFFE bytes, and a two-byte terminator brings
    // that to 0x100000000, which no longer fits in 32 bits. The answer must be null, not a block
    // of a wrapped size.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x7FFFFFFF), nullptr);
}

// Freed texts' blocks are used again for texts of about their length: a
// text filled to its last character, at the edges of those lengths, keeps
// its characters and terminator beside the texts made before and after it,
// from a block freed here or on another thread.
TEST(AutomationText, TextsOfEveryLengthKeepTheirCharactersWhenBlocksAreUsedAgain) {
    const UINT lengths[] = {0, 1, 15, 16, 17, 31, 32, 255, 256, 1000};
    auto filled = [](UINT length, char16_t mark) { return std::u16string(length, mark); };
    for (int round = 0; round < 3; ++round) {
        std::vector<BSTR> texts;
        for (UINT length : lengths) {
            // Each round has its own letter, a, b, then c, so characters left over in a block from
            // an earlier round would be noticed.
            const std::u16string wanted = filled(length, char16_t(u'a' + round));
            texts.push_back(SysAllocStringLen(wanted.data(), length));
            ASSERT_NE(texts.back(), nullptr);
        }
        // Checked only once all ten texts exist, so that one written past its end into a neighbour
        // is found.
        for (size_t index = 0; index < texts.size(); ++index) {
            EXPECT_EQ(SysStringLen(texts[index]), lengths[index]);
            EXPECT_EQ(std::u16string(texts[index], lengths[index]), filled(lengths[index], char16_t(u'a' + round)));
            EXPECT_EQ(texts[index][lengths[index]], 0);
        }
        // The middle round frees its texts on another thread and joins it, so the last round
        // allocates after blocks were given back from there.
        if (round == 1) {
            std::thread([&] {
                for (BSTR text : texts) SysFreeString(text);
            }).join();
        } else {
            for (BSTR text : texts) SysFreeString(text);
        }
    }
    // Without a source the characters must be zeros, even if the block last held letters from the
    // rounds above.
    BSTR zeros = SysAllocStringLen(nullptr, 20);
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(std::u16string(zeros, 20), std::u16string(20, u'\0'));
    SysFreeString(zeros);
}

}  // namespace
}  // namespace ppc::com
