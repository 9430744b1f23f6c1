// The device's item viewer and item editor: modal full-screen dialogs of
// class "Dialog" with the navigation bar's "ok".
#pragma once

#include <functional>

#include "pimstore/item_record.h"
#include "windows.h"

namespace ppc::pimstore {

// The viewer's "Edit" button; also what another program posts to a viewer
// to turn it into the editor.
inline constexpr int EditCommandId = 105;
// The editor's "Cancel" button.
inline constexpr int CancelCommandId = IDCANCEL;

enum class ViewerOutcome { Closed, EditRequested };

ViewerOutcome RunItemViewer(const ItemRecord& record, HWND parent);

// Stores what the editor read; a failure keeps the editor open.
using SaveEdited = std::function<HRESULT(const ItemRecord& edited)>;

// The editor of `record` (of an occurrence of a series: without the
// categories, which are the series'). "ok" reads the fields and saves them
// through `save`: when that succeeds the editor closes and gives true, with
// `record` as saved; when it fails a message box says why and the editor
// stays open with the user's changes. Cancel gives false, `record` untouched.
bool RunItemEditor(ItemRecord& record, HWND parent, bool occurrence, const SaveEdited& save);

}  // namespace ppc::pimstore
