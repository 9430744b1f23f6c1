/*
 * Turns the bytes of a .res file into entries whose data stays in the caller's buffer.
 * ParseResFile walks from header to header, checks both sizes against what is left, and has
 * ReadHeaderFields decode the rest of each header within that header's own span. The first defect
 * adds a line to the problems and ends the walk.
 */
#include "resources/res_file.h"

#include "resources/byte_reader.h"

namespace ppc::resources {
namespace {

constexpr size_t kFixedHeaderBytes = 8;  // DataSize and HeaderSize

bool IsFormatMarker(const ResourceEntry& entry) {
    return entry.data.empty() && entry.type.isId && entry.type.id == 0 && entry.name.isId && entry.name.id == 0;
}

// Reads the variable part of a header, bounded by the header's own size.
bool ReadHeaderFields(std::span<const uint8_t> header, ResourceEntry& entry) {
    ByteReader reader(header, kFixedHeaderBytes);
    entry.type = reader.NameOrIdField();
    entry.name = reader.NameOrIdField();
    reader.AlignTo(4);
    entry.dataVersion = reader.Dword();
    entry.memoryFlags = reader.Word();
    entry.language = reader.Word();
    entry.version = reader.Dword();
    entry.characteristics = reader.Dword();
    return reader.ok();
}

}  // namespace

ResFile ParseResFile(std::span<const uint8_t> bytes) {
    ResFile file;
    if (bytes.empty()) {
        file.problems.push_back("not a .res file: it is empty");
        return file;
    }
    size_t offset = 0;
    bool first = true;
    while (offset < bytes.size()) {
        std::string where = "entry at byte " + std::to_string(offset);
        ByteReader reader(bytes, offset);
        uint32_t dataSize = reader.Dword();
        uint32_t headerSize = reader.Dword();
        if (!reader.ok()) {
            file.problems.push_back(where + ": truncated header");
            break;
        }
        // Cannot wrap, since the loop condition keeps the offset below the size.
        size_t left = bytes.size() - offset;
        if (headerSize < kFixedHeaderBytes || headerSize > left) {
            file.problems.push_back(where + ": header size " + std::to_string(headerSize) + " does not fit the " +
                                    std::to_string(left) + " bytes left");
            break;
        }
        // Data follows its header DWORD-aligned, as texts and templates are
        // read in place: a header of another size would misalign it.
        if (headerSize % 4 != 0) {
            file.problems.push_back(where + ": header size " + std::to_string(headerSize) + " is not a multiple of 4");
            break;
        }
        // Subtracts rather than adds: the header size is already known to fit, while the sum of
        // two 32-bit sizes could wrap.
        if (dataSize > left - headerSize) {
            file.problems.push_back(where + ": data size " + std::to_string(dataSize) + " runs past the end");
            break;
        }
        ResourceEntry entry;
        if (!ReadHeaderFields(bytes.subspan(offset, headerSize), entry)) {
            file.problems.push_back(where + ": header fields do not fit its size " + std::to_string(headerSize));
            break;
        }
        entry.data = bytes.subspan(offset + headerSize, dataSize);
        // Only the first entry has to be the marker; without it nothing is kept from the input.
        if (first && !IsFormatMarker(entry)) {
            file.problems.push_back("not a 32-bit .res file: it does not start with the empty entry");
            break;
        }
        // Markers are left out wherever they occur, not just at the start.
        if (!IsFormatMarker(entry)) file.entries.push_back(entry);
        first = false;
        // Both sizes fit in what was left, so this cannot overflow.
        size_t end = offset + headerSize + dataSize;
        // Rounds up to a multiple of 4: an end of 70 gives 72, and 72 stays. After a last entry
        // without padding the offset may pass the size, which simply ends the loop.
        offset = end + (4 - end % 4) % 4;
    }
    return file;
}

}  // namespace ppc::resources
