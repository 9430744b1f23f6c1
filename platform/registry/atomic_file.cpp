#include "registry/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ppc::registry {
namespace {

std::string Failure(const char* action, const std::filesystem::path& file) {
    return std::string("cannot ") + action + " \"" + file.string() + "\": " + std::strerror(errno);
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

std::string ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        return Failure("create", temporary);
    }
    if (!WriteAll(descriptor, bytes) || ::fsync(descriptor) != 0) {
        std::string failure = Failure("write", temporary);
        ::close(descriptor);
        ::unlink(temporary.c_str());
        return failure;
    }
    ::close(descriptor);
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        std::string failure = Failure("replace", file);
        ::unlink(temporary.c_str());
        return failure;
    }
    // The rename itself is durable only once the folder is flushed.
    const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor >= 0) {
        ::fsync(folderDescriptor);
        ::close(folderDescriptor);
    }
    return {};
}

std::string ReadWholeFile(const std::filesystem::path& file, std::string& bytes) {
    bytes.clear();
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT ? std::string() : Failure("open", file);
    }
    char chunk[65536];
    while (true) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            std::string failure = Failure("read", file);
            ::close(descriptor);
            return failure;
        }
        if (count == 0) {
            break;
        }
        bytes.append(chunk, static_cast<size_t>(count));
    }
    ::close(descriptor);
    return {};
}

}  // namespace ppc::registry
