// The device's item viewer and item editor: modal full-screen dialogs of
// class "Dialog" with the navigation bar's "ok".
#pragma once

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
// Edits `record` in place when the user taps "ok"; false (and `record`
// untouched) on Cancel.
bool RunItemEditor(ItemRecord& record, HWND parent);

}  // namespace ppc::pimstore
