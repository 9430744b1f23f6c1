// Resource types and names as callers give them (an id made with
// MAKEINTRESOURCE, or a text) matched against the ones a .res file holds.
#pragma once

#include <string>
#include <string_view>

#include "resources/module.h"

namespace ppc::resources {

// Whether `field` names the same thing as `key`: an id, "#123" for an id, or
// a text compared without regard to case.
bool NameMatches(const NameOrId& field, LPCWSTR key);
// How a type or name reads in diagnostics: "#5" or the text.
std::string Describe(LPCWSTR key);
std::string Describe(const NameOrId& field);

}  // namespace ppc::resources
