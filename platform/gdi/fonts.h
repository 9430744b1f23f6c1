// The font a context draws text with.
#pragma once

#include <memory>

#include "gdi/font_links.h"
#include "gdi/objects.h"

namespace ppc::gdi {

// The face of the context's selected font; null (with ERROR_FILE_NOT_FOUND
// set, and the missing files reported once) when no font file can be used.
// The font object holds it: good while the font is selected.
LinkedFace* SelectedFace(const Context& context);

}  // namespace ppc::gdi
