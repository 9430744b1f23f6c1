// Whether a host shared object carries the device's library table, read from
// the file through its segments as the host's loader maps them, and looked up
// through its hash table as the loader looks symbols up.
#include "libraries/library_file_check.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "libraries/library_table.h"

namespace ppc::libraries {
namespace {

constexpr bool kWide = sizeof(void*) == 8;
using Header = std::conditional_t<kWide, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<kWide, Elf64_Phdr, Elf32_Phdr>;
using Dynamic = std::conditional_t<kWide, Elf64_Dyn, Elf32_Dyn>;
using Symbol = std::conditional_t<kWide, Elf64_Sym, Elf32_Sym>;
using FilterWord = std::conditional_t<kWide, Elf64_Addr, Elf32_Addr>;  // of the GNU hash's filter
using VersionIndex = std::conditional_t<kWide, Elf64_Half, Elf32_Half>;
constexpr unsigned char kHostClass = kWide ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kHostData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
constexpr unsigned kFilterBits = sizeof(FilterWord) * 8;

// Beyond these no linker's output goes; they bound what a hostile file costs.
constexpr unsigned kMostProgramHeaders = 256;
constexpr size_t kMostDynamicEntries = 4096;
constexpr uint32_t kMostChainSteps = 65536;

constexpr const char* kNoLibrary = "it is not a library of the device";
constexpr const char* kDamagedSegments = "its segments are damaged";
constexpr const char* kDamagedDynamic = "its dynamic section is damaged";
constexpr const char* kDamagedSymbols = "its symbol table is damaged";

// What the host maps of one loadable segment from the file.
struct Segment {
    uint64_t address = 0;
    uint64_t offset = 0;
    uint64_t fileSize = 0;
    bool writable = false;
};

uint32_t GnuHash(std::string_view name) {
    uint32_t hash = 5381;
    for (char character : name) hash = hash * 33 + uint8_t(character);
    return hash;
}

uint32_t SystemVHash(std::string_view name) {
    uint32_t hash = 0;
    for (char character : name) {
        hash = (hash << 4) + uint8_t(character);
        const uint32_t high = hash & 0xF0000000;
        if (high != 0) hash ^= high >> 24;
        hash &= ~high;
    }
    return hash;
}

class LibraryFile {
public:
    explicit LibraryFile(int descriptor) : descriptor_(descriptor) {}

    std::string Problem() {
        struct stat status {};
        if (::fstat(descriptor_, &status) != 0) return std::string("it cannot be read: ") + std::strerror(errno);
        fileSize_ = uint64_t(status.st_size);
        if (std::string problem = ReadSegments(); !problem.empty()) return problem;
        if (std::string problem = ReadDynamic(); !problem.empty()) return problem;
        std::optional<Symbol> table = FindTable();
        if (!problem_.empty()) return problem_;
        if (!table || ELF32_ST_TYPE(table->st_info) != STT_OBJECT || ELF32_ST_BIND(table->st_info) != STB_GLOBAL ||
            (ELF32_ST_VISIBILITY(table->st_other) != STV_DEFAULT &&
             ELF32_ST_VISIBILITY(table->st_other) != STV_PROTECTED)) {
            return kNoLibrary;
        }
        if (table->st_size < sizeof(LibraryTable)) return "its table is damaged";
        // Its magic and version are constants: the same in the file as once loaded.
        uint32_t start[2] = {};
        if (!Read(table->st_value, start, sizeof start, false)) return "its table is damaged";
        if (start[0] != kLibraryMagic || start[1] != kLibraryVersion) return "its table is of an unknown version";
        return {};
    }

private:
    // Reads from where the host maps the address: within one segment's part
    // of the file, and, for `readOnly`, a segment that nothing writes to as
    // the library loads.
    bool Read(uint64_t address, void* into, size_t count, bool readOnly) const {
        for (const Segment& segment : segments_) {
            if (address < segment.address || address - segment.address > segment.fileSize ||
                count > segment.fileSize - (address - segment.address)) {
                continue;
            }
            if (readOnly && segment.writable) return false;
            const off_t offset = off_t(segment.offset + (address - segment.address));
            ssize_t read;
            do {
                read = ::pread(descriptor_, into, count, offset);
            } while (read < 0 && errno == EINTR);
            return read == ssize_t(count);
        }
        return false;
    }

    template <typename Value>
    std::optional<Value> ReadTable(uint64_t address) {
        Value value{};
        if (!Read(address, &value, sizeof value, true)) {
            problem_ = kDamagedSymbols;
            return std::nullopt;
        }
        return value;
    }

    // The loadable segments in the order the host maps them, each on pages
    // of its own: a page shared by two would show the later one's bytes.
    std::string ReadSegments() {
        Header header{};
        if (fileSize_ < sizeof header || !ReadFile(0, &header, sizeof header) ||
            std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kHostClass ||
            header.e_ident[EI_DATA] != kHostData || header.e_type != ET_DYN) {
            return "it is not a shared object of this host";
        }
        if (header.e_phnum == 0 || header.e_phnum > kMostProgramHeaders ||
            header.e_phentsize != sizeof(ProgramHeader)) {
            return kDamagedSegments;
        }
        std::vector<ProgramHeader> headers(header.e_phnum);
        if (!ReadFile(header.e_phoff, headers.data(), headers.size() * sizeof(ProgramHeader))) {
            return kDamagedSegments;
        }
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        const uint64_t page = pageSize > 0 ? uint64_t(pageSize) : 4096;
        uint64_t mappedEnd = 0;  // past the last page mapped so far
        int dynamicSegments = 0;
        for (const ProgramHeader& part : headers) {
            if (part.p_type == PT_DYNAMIC) {
                ++dynamicSegments;
                dynamicAddress_ = part.p_vaddr;
                dynamicSize_ = part.p_filesz;
            }
            if (part.p_type != PT_LOAD) continue;
            const uint64_t address = part.p_vaddr;
            const uint64_t memorySize = part.p_memsz;
            if (part.p_offset > fileSize_ || part.p_filesz > fileSize_ - part.p_offset ||
                part.p_filesz > memorySize || address % page != part.p_offset % page ||
                address > UINT64_MAX - page || memorySize > UINT64_MAX - page - address) {
                return kDamagedSegments;
            }
            if (!segments_.empty() && address - address % page < mappedEnd) return kDamagedSegments;
            const uint64_t end = address + memorySize;
            mappedEnd = end % page == 0 ? end : end - end % page + page;
            segments_.push_back(Segment{address, part.p_offset, part.p_filesz, (part.p_flags & PF_W) != 0});
        }
        if (segments_.empty() || dynamicSegments > 1) return kDamagedSegments;
        if (dynamicSegments == 0) return kNoLibrary;
        return {};
    }

    // The entries the loader reads from the dynamic section's place in
    // memory, up to its end mark; of a tag given twice, the last.
    std::string ReadDynamic() {
        const size_t count = std::min<uint64_t>(dynamicSize_ / sizeof(Dynamic), kMostDynamicEntries);
        std::vector<Dynamic> entries(count);
        if (count == 0 || !Read(dynamicAddress_, entries.data(), count * sizeof(Dynamic), false)) {
            return kDamagedDynamic;
        }
        bool ended = false;
        for (const Dynamic& entry : entries) {
            if (entry.d_tag == DT_NULL) {
                ended = true;
                break;
            }
            const uint64_t value = entry.d_un.d_val;
            switch (entry.d_tag) {
                case DT_SYMTAB: symbols_ = value; break;
                case DT_STRTAB: strings_ = value; break;
                case DT_STRSZ: stringsSize_ = value; break;
                case DT_SYMENT: symbolSize_ = value; break;
                case DT_GNU_HASH: gnuHash_ = value; break;
                case DT_HASH: systemVHash_ = value; break;
                case DT_VERSYM: versions_ = value; break;
                case DT_TEXTREL: textRelocations_ = true; break;
                case DT_FLAGS:
                    if ((value & DF_TEXTREL) != 0) textRelocations_ = true;
                    break;
                default: break;
            }
        }
        if (!ended) return kDamagedDynamic;
        // The loader would write to the read-only parts that hold the tables below.
        if (textRelocations_) return "it changes its read-only parts as it loads";
        if (symbolSize_ && *symbolSize_ != sizeof(Symbol)) return kDamagedSymbols;
        if (!symbols_ || !strings_ || (!gnuHash_ && !systemVHash_)) return kNoLibrary;
        // The whole string table is where the host maps it, never written.
        char last = 0;
        if (!stringsSize_ || *stringsSize_ == 0 || *stringsSize_ > UINT64_MAX - *strings_ ||
            !Read(*strings_ + *stringsSize_ - 1, &last, 1, true) || !Read(*strings_, &last, 1, true)) {
            return kDamagedSymbols;
        }
        return {};
    }

    // The table's symbol as the loader finds it by name: the first of that
    // name in its hash chain that the loader takes for a definition.
    std::optional<Symbol> FindTable() {
        const std::string_view name = kLibraryTableSymbol;
        if (gnuHash_) return FindThroughGnuHash(name);
        return FindThroughSystemVHash(name);
    }

    std::optional<Symbol> FindThroughGnuHash(std::string_view name) {
        const uint64_t table = *gnuHash_;
        auto header = ReadTable<std::array<uint32_t, 4>>(table);
        if (!header) return std::nullopt;
        const auto [buckets, firstSymbol, filterWords, filterShift] = *header;
        // The loader divides by the bucket count and masks with the filter's size.
        if (buckets == 0 || filterWords == 0 || (filterWords & (filterWords - 1)) != 0 || filterShift >= 32) {
            problem_ = kDamagedSymbols;
            return std::nullopt;
        }
        const uint32_t hash = GnuHash(name);
        const uint64_t filter = table + 16;
        auto word = ReadTable<FilterWord>(filter + uint64_t((hash / kFilterBits) & (filterWords - 1)) * sizeof(FilterWord));
        if (!word) return std::nullopt;
        if (((*word >> (hash % kFilterBits)) & (*word >> ((hash >> filterShift) % kFilterBits)) & 1) == 0) {
            return std::nullopt;
        }
        const uint64_t bucketStart = filter + uint64_t(filterWords) * sizeof(FilterWord);
        auto bucket = ReadTable<uint32_t>(bucketStart + uint64_t(hash % buckets) * 4);
        if (!bucket || *bucket == 0) return std::nullopt;
        if (*bucket < firstSymbol) {
            problem_ = kDamagedSymbols;
            return std::nullopt;
        }
        const uint64_t chain = bucketStart + uint64_t(buckets) * 4;
        uint64_t index = *bucket;
        for (uint32_t step = 0; step < kMostChainSteps && index <= UINT32_MAX; ++step, ++index) {
            auto entry = ReadTable<uint32_t>(chain + (index - firstSymbol) * 4);
            if (!entry) return std::nullopt;
            if (((*entry ^ hash) >> 1) == 0) {
                std::optional<Symbol> found = Definition(uint32_t(index), name);
                if (found || !problem_.empty()) return found;
            }
            if ((*entry & 1) != 0) return std::nullopt;
        }
        problem_ = kDamagedSymbols;
        return std::nullopt;
    }

    std::optional<Symbol> FindThroughSystemVHash(std::string_view name) {
        const uint64_t table = *systemVHash_;
        auto header = ReadTable<std::array<uint32_t, 2>>(table);
        if (!header) return std::nullopt;
        const auto [buckets, chains] = *header;
        if (buckets == 0) {
            problem_ = kDamagedSymbols;
            return std::nullopt;
        }
        auto index = ReadTable<uint32_t>(table + 8 + uint64_t(SystemVHash(name) % buckets) * 4);
        const uint64_t chain = table + 8 + uint64_t(buckets) * 4;
        // A chain longer than there are symbols goes round in a loop.
        for (uint32_t step = 0; index && *index != STN_UNDEF; ++step) {
            if (*index >= chains || step >= chains || step >= kMostChainSteps) {
                problem_ = kDamagedSymbols;
                return std::nullopt;
            }
            std::optional<Symbol> found = Definition(*index, name);
            if (found || !problem_.empty()) return found;
            index = ReadTable<uint32_t>(chain + uint64_t(*index) * 4);
        }
        return std::nullopt;
    }

    // The symbol at `index` when it has the name and the loader takes it for a
    // definition to give out: not undefined, of a kind of data or code, and
    // of no particular version, as a lookup without one asks for.
    std::optional<Symbol> Definition(uint32_t index, std::string_view name) {
        auto symbol = ReadTable<Symbol>(*symbols_ + uint64_t(index) * sizeof(Symbol));
        if (!symbol) return std::nullopt;
        if (symbol->st_name >= *stringsSize_ || name.size() + 1 > *stringsSize_ - symbol->st_name) {
            problem_ = kDamagedSymbols;
            return std::nullopt;
        }
        std::vector<char> text(name.size() + 1);
        if (!Read(*strings_ + symbol->st_name, text.data(), text.size(), true)) {
            problem_ = kDamagedSymbols;
            return std::nullopt;
        }
        if (std::string_view(text.data(), name.size()) != name || text.back() != 0) return std::nullopt;
        const unsigned kind = ELF32_ST_TYPE(symbol->st_info);
        constexpr unsigned kDefinitionKinds = (1u << STT_NOTYPE) | (1u << STT_OBJECT) | (1u << STT_FUNC) |
                                              (1u << STT_COMMON) | (1u << STT_TLS) | (1u << STT_GNU_IFUNC);
        if (symbol->st_shndx == SHN_UNDEF || (symbol->st_value == 0 && symbol->st_shndx != SHN_ABS && kind != STT_TLS) ||
            ((1u << kind) & kDefinitionKinds) == 0) {
            return std::nullopt;
        }
        if (versions_) {
            auto version = ReadTable<VersionIndex>(*versions_ + uint64_t(index) * sizeof(VersionIndex));
            if (!version) return std::nullopt;
            if ((*version & 0x7FFF) >= 2) return std::nullopt;
        }
        return symbol;
    }

    bool ReadFile(uint64_t offset, void* into, size_t count) const {
        if (offset > fileSize_ || count > fileSize_ - offset) return false;
        ssize_t read;
        do {
            read = ::pread(descriptor_, into, count, off_t(offset));
        } while (read < 0 && errno == EINTR);
        return read == ssize_t(count);
    }

    int descriptor_;
    uint64_t fileSize_ = 0;
    std::vector<Segment> segments_;
    uint64_t dynamicAddress_ = 0;
    uint64_t dynamicSize_ = 0;
    std::optional<uint64_t> symbols_, strings_, stringsSize_, symbolSize_, gnuHash_, systemVHash_, versions_;
    bool textRelocations_ = false;
    std::string problem_;  // a damaged table met while looking
};

}  // namespace

std::string LibraryFileProblem(int descriptor) { return LibraryFile(descriptor).Problem(); }

}  // namespace ppc::libraries
