// Whether a host shared object is a library of the device, decided from the
// file's own bytes before any of its code runs.
#pragma once

#include <string>

namespace ppc::libraries {

// Why the shared object open at `descriptor` is no library of the device, or
// an empty text when it is one: its dynamic symbol table, read as the host's
// loader reads it, exports the library table, of this platform's magic and
// version. Every read is checked against the file; a hostile file costs a
// bounded number of small reads.
std::string LibraryFileProblem(int descriptor);

}  // namespace ppc::libraries
