// Why a store call failed, in words for the user: what the editor's message
// box says when a save fails.
#pragma once

#include <string>

#include <objbase.h>

namespace ppc::pimstore {

// "the store's file is read-only" and the like, without a full stop.
std::string FailureReason(HRESULT result);

}  // namespace ppc::pimstore
