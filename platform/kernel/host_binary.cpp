#include "kernel/host_binary.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kernel/device_path.h"

namespace ppc::kernel {
namespace {

#if defined(__x86_64__)
constexpr uint16_t kHostMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kHostMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t kHostMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t kHostMachine = EM_ARM;
#else
#error "the ELF machine of this host is not known"
#endif
constexpr unsigned char kHostClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char kHostData = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
using Header = std::conditional_t<sizeof(void*) == 8, Elf64_Ehdr, Elf32_Ehdr>;
using ProgramHeader = std::conditional_t<sizeof(void*) == 8, Elf64_Phdr, Elf32_Phdr>;
// More program headers than this is no object a compiler made.
constexpr unsigned kMostProgramHeaders = 256;

ssize_t ReadAt(int descriptor, void* into, size_t count, off_t offset) {
    ssize_t read;
    do {
        read = ::pread(descriptor, into, count, offset);
    } while (read < 0 && errno == EINTR);
    return read;
}

// Why the parts the host maps are not all in the file (one cut short), or an
// empty text. The host's loader would fault on reaching past the end. Says
// whether the object names an interpreter (the dynamic loader): a program
// that is a shared object does, a library does not.
std::string ExtentProblem(int descriptor, const Header& header, off_t fileSize, bool& interpreted) {
    interpreted = false;
    if (header.e_phnum == 0 || header.e_phnum > kMostProgramHeaders || header.e_phentsize != sizeof(ProgramHeader)) {
        return "has no usable program headers";
    }
    std::vector<ProgramHeader> headers(header.e_phnum);
    const size_t bytes = headers.size() * sizeof(ProgramHeader);
    if (header.e_phoff > uint64_t(fileSize) || bytes > uint64_t(fileSize) - header.e_phoff ||
        ReadAt(descriptor, headers.data(), bytes, off_t(header.e_phoff)) != ssize_t(bytes)) {
        return "is cut short";
    }
    for (const ProgramHeader& part : headers) {
        if (part.p_type == PT_INTERP) interpreted = true;
        if (part.p_type != PT_LOAD && part.p_type != PT_DYNAMIC && part.p_type != PT_INTERP) continue;
        if (part.p_offset > uint64_t(fileSize) || part.p_filesz > uint64_t(fileSize) - part.p_offset) {
            return "is cut short";
        }
    }
    return {};
}

// Why the file is not an object of this host of the wanted kind, or an empty
// text when it is.
std::string HeaderProblem(int descriptor, off_t fileSize, HostBinaryKind kind) {
    Header header{};
    ssize_t read = ReadAt(descriptor, &header, sizeof header, 0);
    if (read < 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (read == 0) return "is empty";
    if (size_t(read) < sizeof header || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "is not a host program or library";
    }
    if (header.e_ident[EI_CLASS] != kHostClass || header.e_ident[EI_DATA] != kHostData ||
        header.e_machine != kHostMachine) {
        return "is made for another machine";
    }
    if (kind == HostBinaryKind::Library && header.e_type != ET_DYN) return "is not a shared object";
    if (kind == HostBinaryKind::Program && header.e_type != ET_EXEC && header.e_type != ET_DYN) {
        return "is not a program";
    }
    bool interpreted = false;
    std::string problem = ExtentProblem(descriptor, header, fileSize, interpreted);
    // A position-independent program is a shared object too, one that the
    // dynamic loader starts.
    if (problem.empty() && kind == HostBinaryKind::Program && header.e_type == ET_DYN && !interpreted) {
        return "is a library, not a program";
    }
    return problem;
}

}  // namespace

OpenedBinary OpenHostBinary(std::u16string_view devicePath, HostBinaryKind kind) {
    OpenedBinary opened;
    const DeviceEntry entry = ResolveDevicePath(devicePath);
    if (!entry.Resolved()) {
        // What is not there, or could be only outside the device, is missing;
        // a folder that may not be passed through or is a link is refused.
        if (entry.error != EINVAL && entry.error != ENOENT && entry.error != ENOTDIR) {
            opened.outcome = OpenedBinary::Outcome::Refused;
        }
        opened.problem = ResolveFailureText(entry.error);
        return opened;
    }
    opened.hostPath = entry.shown;
    // O_NOFOLLOW: the file is the one examined and the one that runs; a link
    // could be turned elsewhere between the two.
    opened.file = entry.Open(O_RDONLY | O_NONBLOCK);
    if (!opened.file.valid()) {
        const int error = errno;
        if (error == ELOOP && LinkLeadsOutOfDevice(entry)) {
            opened.problem = ResolveFailureText(EINVAL);
            return opened;
        }
        if (error != ENOENT && error != ENOTDIR) opened.outcome = OpenedBinary::Outcome::Refused;
        opened.problem = error == ELOOP ? "is a symbolic link" : std::strerror(error);
        return opened;
    }
    struct stat status {};
    if (::fstat(opened.file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        opened.outcome = S_ISDIR(status.st_mode) ? OpenedBinary::Outcome::Missing : OpenedBinary::Outcome::BadFormat;
        opened.problem = S_ISDIR(status.st_mode) ? "is a folder" : "is not a regular file";
        opened.file = Descriptor();
        return opened;
    }
    opened.device = status.st_dev;
    opened.inode = status.st_ino;
    opened.problem = HeaderProblem(opened.file.get(), status.st_size, kind);
    if (!opened.problem.empty()) {
        opened.outcome = OpenedBinary::Outcome::BadFormat;
        opened.file = Descriptor();
        return opened;
    }
    opened.outcome = OpenedBinary::Outcome::Opened;
    return opened;
}

}  // namespace ppc::kernel
