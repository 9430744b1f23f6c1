// The check of a library's own bytes on damaged copies of the test library:
// each damage is refused with its reason before anything of the file loads,
// and LoadLibrary gives the platform's error without a crash.
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>

#include "device_test.h"
#include "kernel/descriptor.h"
#include "libraries/library_file_check.h"
#include "libraries/library_table.h"
#include "windows.h"
#include "program.h"

namespace ppc::testing {
namespace {

// The ELF records follow the pointer size of this test program, so the library read must be of the
// same class: a 64-bit build reads it through the Elf64 types. Both families use the same field
// names, which lets the code below be written once.
constexpr bool kWide = sizeof(void*) == 8;
using Header = std::conditional_t<kWide, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<kWide, Elf64_Phdr, Elf32_Phdr>;
using SectionHeader = std::conditional_t<kWide, Elf64_Shdr, Elf32_Shdr>;
using Dynamic = std::conditional_t<kWide, Elf64_Dyn, Elf32_Dyn>;
using Symbol = std::conditional_t<kWide, Elf64_Sym, Elf32_Sym>;

// A built shared object's bytes, found by the test's own reading of it
// (section headers included), to damage one part at a time.
class Image {
public:
    // The whole file is held in memory and the damages change only this copy. The file under test
    // changes when ExpectEach writes the bytes out.
    explicit Image(const std::string& file) : bytes(ReadWholeFile(file)) {}

    template <typename Value>
    Value Get(uint64_t offset) const {
        // memcpy, because an offset into the string need not be aligned for Value. Nothing here
        // checks the range: the caller gives an offset with at least sizeof(Value) bytes after it.
        Value value{};
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        return value;
    }
    template <typename Value>
    void Set(uint64_t offset, const Value& value) {
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
    // Reads a record, lets the callback alter it and writes it back, so fields left alone keep
    // their values. Callers name Value themselves, since it can't be deduced from a lambda through
    // std::function.
    template <typename Value>
    void Change(uint64_t offset, const std::function<void(Value&)>& change) {
        Value value = Get<Value>(offset);
        change(value);
        Set(offset, value);
    }

    Header FileHeader() const { return Get<Header>(0); }
    // The nth program header of a type, and where it is.
    uint64_t ProgramHeaderOffset(uint32_t type, int nth = 0) const {
        const Header header = FileHeader();
        for (int index = 0; index < header.e_phnum; ++index) {
            const uint64_t offset = header.e_phoff + uint64_t(index) * sizeof(ProgramHeader);
            // The count goes down only on a matching type, because && stops before nth--
            // otherwise. With nth 2 and PT_LOAD, the first match sees 2, the second 1, and the
            // third sees 0 and is returned.
            if (Get<ProgramHeader>(offset).p_type == type && nth-- == 0) return offset;
        }
        // ADD_FAILURE marks the test failed but lets it run on, so a value must still be returned.
        // Zero is the place of the file header, so a result of 0 never names a real program
        // header.
        ADD_FAILURE() << "no program header of type " << type;
        return 0;
    }
    // Turns an address as the loaded library sees it into a place in the file, through the segment
    // that holds it. With p_vaddr 0x2000 and p_offset 0x1000, address 0x2010 gives 0x1010.
    uint64_t OffsetOf(uint64_t address) const {
        const Header header = FileHeader();
        for (int index = 0; index < header.e_phnum; ++index) {
            const auto part = Get<ProgramHeader>(header.e_phoff + uint64_t(index) * sizeof(ProgramHeader));
            // The bound is p_filesz, not p_memsz: memory past p_filesz is filled with zeros at
            // load and has no bytes in the file to change.
            if (part.p_type == PT_LOAD && address >= part.p_vaddr && address < part.p_vaddr + part.p_filesz) {
                return part.p_offset + (address - part.p_vaddr);
            }
        }
        ADD_FAILURE() << "no segment holds " << address;
        return 0;
    }
    // Where the first dynamic entry with `tag` is.
    uint64_t DynamicEntryOffset(int64_t tag) const {
        // The section is found through its program header, so this works without the section
        // headers. The scan runs over the whole p_filesz and does not stop at DT_NULL.
        const auto dynamic = Get<ProgramHeader>(ProgramHeaderOffset(PT_DYNAMIC));
        for (uint64_t offset = dynamic.p_offset; offset < dynamic.p_offset + dynamic.p_filesz;
             offset += sizeof(Dynamic)) {
            if (Get<Dynamic>(offset).d_tag == tag) return offset;
        }
        ADD_FAILURE() << "no dynamic entry " << tag;
        return 0;
    }
    // For entries that hold an address, such as DT_STRTAB, the value is a virtual address and must
    // pass through OffsetOf before it is used in the file.
    uint64_t DynamicValue(int64_t tag) const { return Get<Dynamic>(DynamicEntryOffset(tag)).d_un.d_val; }
    void SetDynamicValue(int64_t tag, uint64_t value) {
        Change<Dynamic>(DynamicEntryOffset(tag), [&](Dynamic& entry) { entry.d_un.d_val = value; });
    }
    // Renaming an entry takes one tag away and adds another in a single step, while the value and
    // the length of the section stay as they were. Turning DT_GNU_HASH into DT_CHECKSUM in this
    // way leaves a well-formed section with no GNU hash table.
    void SetDynamicTag(int64_t tag, int64_t newTag) {
        Change<Dynamic>(DynamicEntryOffset(tag), [&](Dynamic& entry) { entry.d_tag = newTag; });
    }
    // The library table's symbol: its index and where it is.
    std::pair<uint32_t, uint64_t> TableSymbol() const {
        // The section headers are used here because sh_size gives the number of symbols, which no
        // dynamic entry states directly. The returned index is also the symbol's index in the hash
        // chains.
        const Header header = FileHeader();
        for (int index = 0; index < header.e_shnum; ++index) {
            const auto section = Get<SectionHeader>(header.e_shoff + uint64_t(index) * sizeof(SectionHeader));
            if (section.sh_type != SHT_DYNSYM) continue;
            // The sh_link of a dynamic symbol section is the index of the section with its names;
            // st_name is an offset into that one.
            const auto strings = Get<SectionHeader>(header.e_shoff + uint64_t(section.sh_link) * sizeof(SectionHeader));
            for (uint32_t symbol = 0; symbol < section.sh_size / sizeof(Symbol); ++symbol) {
                const uint64_t offset = section.sh_offset + uint64_t(symbol) * sizeof(Symbol);
                const char* name = bytes.data() + strings.sh_offset + Get<Symbol>(offset).st_name;
                if (std::strcmp(name, libraries::kLibraryTableSymbol) == 0) return {symbol, offset};
            }
        }
        ADD_FAILURE() << "no table symbol";
        return {0, 0};
    }
    // Depends on DT_STRTAB and on the symbol's name both being intact, so it must be called before
    // either is damaged.
    uint64_t TableNameOffset() const {
        return OffsetOf(DynamicValue(DT_STRTAB)) + Get<Symbol>(TableSymbol().second).st_name;
    }
    uint64_t TableOffset() const { return OffsetOf(Get<Symbol>(TableSymbol().second).st_value); }
    // The symbol is looked up by name on each call, so once its name has been changed it can't be
    // found this way again.
    void ChangeTableSymbol(const std::function<void(Symbol&)>& change) { Change<Symbol>(TableSymbol().second, change); }

    std::string bytes;
};

// These texts are compared whole with what LibraryFileProblem returns, so a change of wording
// there must be made here too. The last one is expected for files that are well formed but offer
// no usable table symbol.
constexpr const char* kSegments = "its segments are damaged";
constexpr const char* kDynamic = "its dynamic section is damaged";
constexpr const char* kSymbols = "its symbol table is damaged";
constexpr const char* kNoLibrary = "it is not a library of the device";

// One row of a test: the damage edits a fresh Image in place, and problem decides both the
// expected reason and whether LoadLibrary must succeed.
struct Damage {
    const char* what;
    std::function<void(Image&)> damage;
    std::string problem;  // empty: the file loads
};

class LibraryFileCheck : public DeviceTest {
protected:
    // Each damage done to a copy of `library`: what the check says of it, and
    // what LoadLibrary gives for it installed as \Windows\bad.dll.
    void ExpectEach(const std::string& library, std::initializer_list<Damage> damages) {
        const std::filesystem::path file = root / "Windows" / "bad.dll";
        std::filesystem::create_directories(file.parent_path());
        for (const Damage& damage : damages) {
            // A fresh image for each row, so damages never add up and each refusal comes from one
            // change.
            Image image(library);
            damage.damage(image);
            // The stream is a temporary that closes at the end of this statement, so all bytes are
            // in the file before it is opened below.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << image.bytes;
            kernel::Descriptor opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
            // The check is asked directly because LoadLibrary gives the same error for every
            // damage; only the text shows that the file was refused for the expected reason.
            EXPECT_EQ(libraries::LibraryFileProblem(opened.get()), damage.problem) << damage.what;
            SetLastError(0);
            HMODULE module = LoadLibrary(u"bad.dll");
            if (damage.problem.empty()) {
                EXPECT_NE(module, nullptr) << damage.what;
                // Given back before the next row overwrites the same path, since cutting or
                // rewriting a file that is still mapped could disturb the running process.
                EXPECT_TRUE(FreeLibrary(module)) << damage.what;
            } else {
                EXPECT_EQ(module, nullptr) << damage.what;
                EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT)) << damage.what;
            }
        }
    }
};

// The undamaged copy comes first: it must load, which shows that the later refusals come from the
// damage and not from copying the file.
TEST_F(LibraryFileCheck, DamagedSegmentsAndDynamicSectionsAreRefused) {
    ExpectEach(TEST_LIBRARY_PATH,
               {
                   {"the library as built", [](Image&) {}, ""},
                   // Neither the host's loader nor the check reads them.
                   {"section headers past the end",
                    [](Image& image) {
                        image.Change<Header>(0, [](Header& header) { header.e_shoff = uint64_t(1) << 40; });
                    },
                    ""},
                   {"cut short in its program headers", [](Image& image) { image.bytes.resize(100); }, kSegments},
                   {"cut short before its last segment", [](Image& image) { image.bytes.resize(0x3000); },
                    kSegments},
                   {"a segment placed past the end",
                    [](Image& image) {
                        // Adding 1 << 40 keeps the offset's position within its page, so it still
                        // agrees with p_vaddr and only the range is wrong.
                        image.Change<ProgramHeader>(image.ProgramHeaderOffset(PT_LOAD, 3), [](ProgramHeader& part) {
                            part.p_offset += uint64_t(1) << 40;
                        });
                    },
                    kSegments},
                   {"segments out of order",
                    [](Image& image) {
                        // Loadable segments must stand in ascending order of address. Both places
                        // are found before anything is written, and each header stays valid in
                        // itself; only their order changes.
                        const uint64_t first = image.ProgramHeaderOffset(PT_LOAD, 1);
                        const uint64_t second = image.ProgramHeaderOffset(PT_LOAD, 2);
                        const auto saved = image.Get<ProgramHeader>(first);
                        image.Set(first, image.Get<ProgramHeader>(second));
                        image.Set(second, saved);
                    },
                    kSegments},
                   {"two segments on one page",
                    [](Image& image) {
                        // Address and offset move together by 0x800, half a 4 KiB page, so they
                        // still agree within the page. A segment at 0x2000, for instance, would
                        // now start at 0x1800, on the page before.
                        image.Change<ProgramHeader>(image.ProgramHeaderOffset(PT_LOAD, 2), [](ProgramHeader& part) {
                            part.p_vaddr -= 0x800;
                            part.p_offset -= 0x800;
                        });
                    },
                    kSegments},
                   {"a segment of more file than memory",
                    [](Image& image) {
                        // The smallest breach of the rule that a segment takes at least as much
                        // memory as file: one byte too few.
                        image.Change<ProgramHeader>(image.ProgramHeaderOffset(PT_LOAD, 0),
                                                    [](ProgramHeader& part) { part.p_memsz = part.p_filesz - 1; });
                    },
                    kSegments},
                   {"the dynamic section outside every segment",
                    [](Image& image) {
                        image.Change<ProgramHeader>(image.ProgramHeaderOffset(PT_DYNAMIC),
                                                    [](ProgramHeader& part) { part.p_vaddr = 0x100000; });
                    },
                    kDynamic},
                   {"no dynamic section",
                    [](Image& image) {
                        // With its header renamed there is no dynamic section at all, which counts
                        // as no library rather than as a damaged section.
                        image.Change<ProgramHeader>(image.ProgramHeaderOffset(PT_DYNAMIC),
                                                    [](ProgramHeader& part) { part.p_type = PT_NOTE; });
                    },
                    kNoLibrary},
                   {"a dynamic section without its end mark",
                    [](Image& image) {
                        const auto dynamic = image.Get<ProgramHeader>(image.ProgramHeaderOffset(PT_DYNAMIC));
                        for (uint64_t offset = dynamic.p_offset; offset < dynamic.p_offset + dynamic.p_filesz;
                             offset += sizeof(Dynamic)) {
                            // Every end mark is replaced, as spare DT_NULL entries may follow the
                            // first. The filler repeats the true symbol size, so it contradicts
                            // nothing and the missing end is the only damage.
                            image.Change<Dynamic>(offset, [](Dynamic& entry) {
                                if (entry.d_tag == DT_NULL) entry = Dynamic{DT_SYMENT, {sizeof(Symbol)}};
                            });
                        }
                    },
                    kDynamic},
                   {"text relocations", [](Image& image) { image.SetDynamicTag(DT_SYMENT, DT_TEXTREL); },
                    "it changes its read-only parts as it loads"},
               });
}

TEST_F(LibraryFileCheck, DamagedSymbolAndStringTablesAreRefused) {
    const uint64_t far = uint64_t(1) << 40;
    ExpectEach(
        TEST_LIBRARY_PATH,
        {
            {"the symbol table outside every segment", [=](Image& image) { image.SetDynamicValue(DT_SYMTAB, far); },
             kSymbols},
            {"symbols of another size", [](Image& image) { image.SetDynamicValue(DT_SYMENT, 16); }, kSymbols},
            {"the string table outside every segment", [=](Image& image) { image.SetDynamicValue(DT_STRTAB, far); },
             kSymbols},
            {"a string table past its segment", [](Image& image) { image.SetDynamicValue(DT_STRSZ, 0x100000); },
             kSymbols},
            {"an empty string table", [](Image& image) { image.SetDynamicValue(DT_STRSZ, 0); }, kSymbols},
            {"the table's name past the string table",
             [](Image& image) {
                 // The name starts inside the table, at 996 in one of 1000 bytes, with four bytes
                 // left. A check of the start alone would let it pass.
                 const uint64_t size = image.DynamicValue(DT_STRSZ);
                 image.ChangeTableSymbol([&](Symbol& symbol) { symbol.st_name = uint32_t(size - 4); });
             },
             kSymbols},
            {"the hash table outside every segment", [=](Image& image) { image.SetDynamicValue(DT_GNU_HASH, far); },
             kSymbols},
            {"a hash table of no buckets",
             [](Image& image) { image.Set<uint32_t>(image.OffsetOf(image.DynamicValue(DT_GNU_HASH)), 0); }, kSymbols},
            {"buckets reaching past the end",
             [](Image& image) {
                 // The first word of a GNU hash table is its bucket count. At four bytes each,
                 // this many buckets would take nearly 16 GiB, so the size has to be worked out in
                 // more than 32 bits.
                 image.Set<uint32_t>(image.OffsetOf(image.DynamicValue(DT_GNU_HASH)), 0xFFFFFFF0);
             },
             kSymbols},
            {"a filter of a size no power of two",
             [](Image& image) { image.Set<uint32_t>(image.OffsetOf(image.DynamicValue(DT_GNU_HASH)) + 8, 3); },
             kSymbols},
            {"a filter reaching past the end",
             [](Image& image) {
                 // The third word, at byte 8, is the number of filter words. 0x80000000 is a power
                 // of two, so it passes the rule of the row above and can only be refused for its
                 // reach.
                 image.Set<uint32_t>(image.OffsetOf(image.DynamicValue(DT_GNU_HASH)) + 8, 0x80000000);
             },
             kSymbols},
            {"the tables in a writable segment",
             [](Image& image) {
                 // Only the permission changes; every offset and byte stays good, so the refusal
                 // rests on the write flag alone.
                 image.Change<ProgramHeader>(image.ProgramHeaderOffset(PT_LOAD, 0),
                                             [](ProgramHeader& part) { part.p_flags |= PF_W; });
             },
             kSymbols},
            {"no hash table", [](Image& image) { image.SetDynamicTag(DT_GNU_HASH, DT_CHECKSUM); }, kNoLibrary},
        });
}

// The rows go in two steps: first symbols that a lookup must not accept, which make the file no
// library, then accepted symbols whose table has a wrong size, place, magic or version.
TEST_F(LibraryFileCheck, ATableSymbolThatTheLoaderWouldNotGiveOrThatHoldsNoTableIsRefused) {
    ExpectEach(TEST_LIBRARY_PATH,
               {
                   {"another name", [](Image& image) { image.bytes[image.TableNameOffset()] = 'q'; }, kNoLibrary},
                   {"undefined", [](Image& image) { image.ChangeTableSymbol([](Symbol& symbol) { symbol.st_shndx = 0; }); },
                    kNoLibrary},
                   {"local",
                    [](Image& image) {
                        // ELF32_ST_INFO serves both classes because the packing is the same:
                        // binding in the high four bits, type in the low four. Here that is 0 and
                        // 1, giving 0x01; the code row gives 0x12.
                        image.ChangeTableSymbol(
                            [](Symbol& symbol) { symbol.st_info = ELF32_ST_INFO(STB_LOCAL, STT_OBJECT); });
                    },
                    kNoLibrary},
                   {"code",
                    [](Image& image) {
                        image.ChangeTableSymbol(
                            [](Symbol& symbol) { symbol.st_info = ELF32_ST_INFO(STB_GLOBAL, STT_FUNC); });
                    },
                    kNoLibrary},
                   {"hidden",
                    [](Image& image) {
                        image.ChangeTableSymbol([](Symbol& symbol) { symbol.st_other = STV_HIDDEN; });
                    },
                    kNoLibrary},
                   {"smaller than a table",
                    [](Image& image) { image.ChangeTableSymbol([](Symbol& symbol) { symbol.st_size = 8; }); },
                    "its table is damaged"},
                   {"placed where the file has no bytes",
                    [](Image& image) {
                        image.ChangeTableSymbol([](Symbol& symbol) { symbol.st_value = uint64_t(1) << 40; });
                    },
                    "its table is damaged"},
                   {"of another magic",
                    [](Image& image) { image.Set<uint32_t>(image.TableOffset(), libraries::kLibraryMagic + 1); },
                    "its table is of an unknown version"},
                   {"of another version",
                    [](Image& image) {
                        // The version is the 32-bit word after the magic. The magic stays right
                        // here, which shows that the version is compared too.
                        image.Set<uint32_t>(image.TableOffset() + 4, libraries::kLibraryVersion + 1);
                    },
                    "its table is of an unknown version"},
               });
}

// The older hash table, which a library linked with --hash-style=sysv has alone.
TEST_F(LibraryFileCheck, TheSystemVHashTableIsReadAsTheLoaderReadsIt) {
    auto chainEntry = [](Image& image, uint32_t index) {
        const uint64_t table = image.OffsetOf(image.DynamicValue(DT_HASH));
        // The table is two counts, then the buckets, then the chains, all 32-bit words. With 3
        // buckets, the entry of symbol 5 is at 8 + 12 + 20 = 40 bytes from the start.
        return table + 8 + uint64_t(image.Get<uint32_t>(table)) * 4 + uint64_t(index) * 4;
    };
    ExpectEach(SYSTEM_V_HASH_LIBRARY_PATH,
               {
                   {"the library as built", [](Image&) {}, ""},
                   {"another name", [](Image& image) { image.bytes[image.TableNameOffset()] = 'q'; }, kNoLibrary},
                   {"a hash table of no buckets",
                    [](Image& image) { image.Set<uint32_t>(image.OffsetOf(image.DynamicValue(DT_HASH)), 0); },
                    kSymbols},
                   {"a chain that goes round in a loop",
                    [&](Image& image) {
                        // The index is taken first, because TableSymbol searches by the name that
                        // the next line spoils.
                        const uint32_t index = image.TableSymbol().first;
                        // With another name the symbol no longer matches, so the search has to
                        // follow its chain entry. The bucket depends on the name searched for, so
                        // the search still arrives here.
                        image.bytes[image.TableNameOffset()] = 'q';
                        // The entry now leads back to its own symbol; a walk without a limit would
                        // never end.
                        image.Set<uint32_t>(chainEntry(image, index), index);
                    },
                    kSymbols},
                   {"a chain reaching past the symbols",
                    [&](Image& image) {
                        const uint32_t index = image.TableSymbol().first;
                        image.bytes[image.TableNameOffset()] = 'q';
                        // An index far above the number of symbols, so following it would read
                        // outside both the chains and the symbol table.
                        image.Set<uint32_t>(chainEntry(image, index), 0xFFFFFF);
                    },
                    kSymbols},
               });
}

}  // namespace
}  // namespace ppc::testing
