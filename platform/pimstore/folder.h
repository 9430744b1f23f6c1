// Folders and their item collections.
#pragma once

#include <memory>

#include <pimstore.h>

#include "pimstore/session.h"

namespace ppc::pimstore {

IFolder* MakeFolder(std::shared_ptr<Session> session, ItemKind kind);
IPOutlookItemCollection* MakeItemCollection(std::shared_ptr<Session> session, ItemKind kind);

}  // namespace ppc::pimstore
