// The stand-in's macros, expanded in a text:
//   %DATE%  today's date in the device's short date format (12/16/2026)
//   %TIME%  the time now, 24-hour hours and minutes (09:30)
//   %%      one "%"
// from the device's clock. Any other "%" stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace pitools {

std::u16string ExpandMacros(std::u16string_view text);

}  // namespace pitools
