// The device's trace: one line per event, for tests and the curious.
#pragma once

#include <string>
#include <string_view>

namespace ppc::kernel {

// Appends one line to PPC_TRACE (if set). Lines from several processes interleave
// whole, never torn.
void Trace(std::string_view line);
bool TraceEnabled();
// A text in double quotes with \" and \\ escaped, as trace lines carry texts.
std::string TraceQuote(std::u16string_view text);
std::string TraceQuote(std::string_view utf8);

}  // namespace ppc::kernel
