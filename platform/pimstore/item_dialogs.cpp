// The viewer and the editor are dialogs built from a template made in
// memory with no controls; their procedures lay the controls out in pixels
// once the shell has made them full-screen.
#include "pimstore/item_dialogs.h"

#include <algorithm>
#include <vector>

#include <aygshell.h>

#include "kernel/unicode_text.h"
#include "pimstore/failure_text.h"
#include "pimstore/item_fields.h"
#include "pimstore/kept_properties.h"
#include "pimstore/store_dates.h"
#include "pimstore/viewer_lines.h"

namespace ppc::pimstore {
namespace {

constexpr int RowHeight = 18;
constexpr int LabelWidth = 70;
constexpr int ValueLeft = 78;
constexpr int ValueWidth = 236 - ValueLeft;
constexpr int FirstFieldId = 1000;
// Lines a value of the viewer may take before it ends with an ellipsis: the
// fields below it must still find room on the screen.
constexpr size_t ValueLines = 3;
constexpr size_t HeadingLines = 2;
// What an EDIT control holds unless told otherwise.
constexpr size_t EditTextLimit = 30000;

// An empty dialog template: style, caption, no menu, the default class.
std::vector<DWORD> EmptyTemplate(std::u16string_view title) {
    std::vector<WORD> words;
    auto dword = [&](DWORD value) {
        words.push_back(WORD(value & 0xFFFF));
        words.push_back(WORD(value >> 16));
    };
    dword(WS_POPUP | WS_CAPTION | WS_SYSMENU);
    dword(0);
    words.push_back(0);  // no controls
    for (int field = 0; field < 4; ++field) words.push_back(0);  // x, y, cx, cy: the shell sizes it
    words.push_back(0);                                         // no menu
    words.push_back(0);                                         // class "Dialog"
    words.insert(words.end(), title.begin(), title.end());
    words.push_back(0);
    std::vector<DWORD> aligned((words.size() + 1) / 2);
    std::memcpy(aligned.data(), words.data(), words.size() * sizeof(WORD));
    return aligned;
}

void MakeFullScreen(HWND dialog) {
    SHINITDLGINFO info{};
    info.dwMask = SHIDIM_FLAGS;
    info.hDlg = dialog;
    info.dwFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
    SHInitDialog(&info);
}

HWND AddControl(HWND dialog, const char16_t* className, const std::u16string& text, DWORD style, int x, int y,
                int width, int height, int id) {
    return CreateWindowEx(0, className, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height, dialog,
                          reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
}

std::u16string DateText(const std::optional<double>& date) { return EditableDate(date); }

// A row's value as the viewer shows it, or as the editor offers it.
std::u16string RowValue(const ItemRecord& record, const FieldRow& row, bool editable) {
    if (row.text) return record.Text(*row.text);
    if (row.reminder) return editable ? EditableReminder(record) : ReminderText(record);
    return DateText(DateOf(record, row.date));
}

std::u16string HeadingOf(const ItemRecord& record) {
    if (record.kind == ItemKind::Contact) {
        std::u16string name = record.Text(TextField::FirstName);
        const std::u16string& last = record.Text(TextField::LastName);
        if (!name.empty() && !last.empty()) name += u' ';
        name += last;
        return name.empty() ? record.Text(TextField::CompanyName) : name;
    }
    return record.Text(TextField::Subject).empty() ? u"No Subject" : record.Text(TextField::Subject);
}

// A STATIC of the viewer showing `text` in `width` pixels, over as many
// lines as it takes, up to `maxLines`; the text is laid out here, in the
// control's own font, so that the control never has to cut a glyph or a
// line. Returns the control's height: a row, and a line more per extra line.
int AddFittedText(HWND dialog, std::u16string_view text, int x, int y, int width, size_t maxLines) {
    HWND control = AddControl(dialog, u"STATIC", u"", SS_LEFT | SS_NOPREFIX, x, y, width, RowHeight, -1);
    if (control == nullptr) return RowHeight;
    HDC context = GetDC(control);
    auto font = reinterpret_cast<HFONT>(SendMessage(control, WM_GETFONT, 0, 0));
    HGDIOBJ previous = SelectObject(context, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
    const TextWidth measure = [context](std::u16string_view run) {
        SIZE size{};
        GetTextExtentPoint32(context, run.data(), int(run.size()), &size);
        return int(size.cx);
    };
    const std::vector<std::u16string> lines = FitLines(text, width, maxLines, measure);
    TEXTMETRIC metrics{};
    GetTextMetrics(context, &metrics);
    SelectObject(context, previous);
    ReleaseDC(control, context);

    std::u16string shown;
    for (const std::u16string& line : lines) {
        if (&line != &lines.front()) shown += u"\r\n";
        shown += line;
    }
    // Sized before the text is set, so that the text repaints all of it.
    const int height = RowHeight + int(lines.size() - 1) * int(metrics.tmHeight);
    SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(control, shown.c_str());
    return height;
}

// The viewer: a heading, one line per field with a value, a contact's kept
// addresses, birthday and notes, and "Edit".
BOOL CALLBACK ViewerProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        const auto& record = *reinterpret_cast<const ItemRecord*>(lParam);
        MakeFullScreen(dialog);
        int y = 4;
        y += AddFittedText(dialog, HeadingOf(record), 4, y, 232, HeadingLines) + 4;
        for (const FieldRow& row : FieldRowsOf(record.kind)) {
            const std::u16string value = RowValue(record, row, false);
            if (value.empty()) continue;
            AddFittedText(dialog, row.label, 4, y, LabelWidth, 1);
            y += AddFittedText(dialog, value, ValueLeft, y, ValueWidth, ValueLines);
        }
        // What a contact brought from another address book, shown as it is:
        // the store has no field for it, so there is nothing to edit.
        if (record.kind == ItemKind::Contact && record.keptProperties) {
            for (const ShownProperty& shown : ShownKeptProperties(*record.keptProperties)) {
                AddFittedText(dialog, shown.label, 4, y, LabelWidth, 1);
                y += AddFittedText(dialog, shown.value, ValueLeft, y, ValueWidth, ValueLines);
            }
        }
        if (record.recurrence) {
            AddFittedText(dialog, u"Occurs", 4, y, LabelWidth, 1);
            y += std::max(RowHeight * 2,
                          AddFittedText(dialog, DescribeRecurrence(*record.recurrence), ValueLeft, y, ValueWidth, ValueLines));
        }
        if (record.kind == ItemKind::Task && record.complete) {
            AddControl(dialog, u"STATIC", u"Completed", SS_LEFT, 4, y, 232, RowHeight, -1);
        }
        AddControl(dialog, u"BUTTON", u"Edit", BS_PUSHBUTTON | WS_TABSTOP, 4, 244, 60, 22, EditCommandId);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, IDOK);
            return TRUE;
        case EditCommandId:
            EndDialog(dialog, EditCommandId);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

struct EditorState {
    ItemRecord* record;
    std::vector<FieldRow> rows;
    const SaveEdited* save;
};

std::u16string WindowText(HWND window) {
    const int length = GetWindowTextLength(window);
    std::u16string text(size_t(length) + 1, u'\0');
    const int copied = GetWindowText(window, text.data(), length + 1);
    text.resize(size_t(copied > 0 ? copied : 0));
    return text;
}

// Tells the user a field cannot be read, and puts the caret there.
void RefuseField(HWND dialog, int index, const std::u16string& message) {
    MessageBox(dialog, message.c_str(), u"Edit", MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, FirstFieldId + index));
}

// Reads every field back into `edited` (a copy of the record); false when
// a field is malformed, after telling the user which one.
bool ReadEditor(HWND dialog, const EditorState& state, ItemRecord& edited) {
    edited = *state.record;
    for (size_t index = 0; index < state.rows.size(); ++index) {
        const FieldRow& row = state.rows[index];
        const std::u16string text = WindowText(GetDlgItem(dialog, FirstFieldId + int(index)));
        if (row.text) {
            edited.Text(*row.text) = text;
            continue;
        }
        if (row.reminder) {
            const auto reminder = ParseEditableReminder(text);
            if (!reminder) {
                RefuseField(dialog, int(index), std::u16string(u"\"") + row.label +
                                                    u"\" must be minutes before the start, like 15, or empty for none.");
                return false;
            }
            edited.reminderSet = reminder->set;
            if (reminder->set) edited.reminderMinutes = reminder->minutes;
            continue;
        }
        const auto date = ParseEditableDate(text);
        if (!date) {
            RefuseField(dialog, int(index), std::u16string(u"\"") + row.label + u"\" must be a date like 2024-05-31 14:30.");
            return false;
        }
        if (*date && !IsStoreDate(**date)) {
            RefuseField(dialog, int(index),
                        std::u16string(u"\"") + row.label + u"\" is " + kernel::ToUtf16(OutsideStoreDates()) + u".");
            return false;
        }
        DateOf(edited, row.date) = *date;
    }
    return true;
}

// Reads the fields and saves them: true once saved; otherwise the user has
// been told why and the editor stays as it is.
bool SaveEditor(HWND dialog, EditorState& state) {
    ItemRecord edited;
    if (!ReadEditor(dialog, state, edited)) return false;
    const HRESULT result = (*state.save)(edited);
    if (FAILED(result)) {
        const std::string message =
            "The " + std::string(KindName(edited.kind)) + " was not saved: " + FailureReason(result) + ".";
        MessageBox(dialog, kernel::ToUtf16(message).c_str(), u"Not saved", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    *state.record = std::move(edited);
    return true;
}

// The editor: a label and an EDIT control per field, "Cancel" below them.
BOOL CALLBACK EditorProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: {
        auto& state = *reinterpret_cast<EditorState*>(lParam);
        SetWindowLongPtr(dialog, GWL_USERDATA, lParam);
        MakeFullScreen(dialog);
        int y = 4;
        for (size_t index = 0; index < state.rows.size(); ++index) {
            const FieldRow& row = state.rows[index];
            const std::u16string value = RowValue(*state.record, row, true);
            AddControl(dialog, u"STATIC", row.label, SS_LEFT | SS_NOPREFIX, 4, y + 2, LabelWidth, RowHeight - 2, -1);
            HWND field = AddControl(dialog, u"EDIT", u"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, ValueLeft, y,
                                    ValueWidth, RowHeight - 1, FirstFieldId + int(index));
            // A field takes its whole text, however long: what it cuts off
            // would be lost at the next save.
            if (value.size() > EditTextLimit) SendMessage(field, EM_LIMITTEXT, value.size(), 0);
            SetWindowText(field, value.c_str());
            y += RowHeight;
        }
        AddControl(dialog, u"BUTTON", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 4, y + 6, 60, 22, CancelCommandId);
        SetFocus(GetDlgItem(dialog, FirstFieldId));
        return FALSE;
    }
    case WM_COMMAND: {
        auto* state = reinterpret_cast<EditorState*>(GetWindowLongPtr(dialog, GWL_USERDATA));
        switch (LOWORD(wParam)) {
        case IDOK:
            if (state != nullptr && SaveEditor(dialog, *state)) EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;  // the viewer's Edit command, among others, changes nothing here
    }
    }
    return FALSE;
}

}  // namespace

ViewerOutcome RunItemViewer(const ItemRecord& record, HWND parent) {
    const std::vector<DWORD> dialogTemplate = EmptyTemplate(KindTitle(record.kind));
    const INT_PTR result =
        DialogBoxIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(dialogTemplate.data()), parent, ViewerProcedure,
                               reinterpret_cast<LPARAM>(&record));
    return result == EditCommandId ? ViewerOutcome::EditRequested : ViewerOutcome::Closed;
}

bool RunItemEditor(ItemRecord& record, HWND parent, bool occurrence, const SaveEdited& save) {
    const std::u16string title = std::u16string(u"Edit ") + KindTitle(record.kind);
    const std::vector<DWORD> dialogTemplate = EmptyTemplate(title);
    EditorState state{&record, {}, &save};
    for (const FieldRow& row : FieldRowsOf(record.kind, occurrence)) state.rows.push_back(row);
    const INT_PTR result =
        DialogBoxIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(dialogTemplate.data()), parent, EditorProcedure,
                               reinterpret_cast<LPARAM>(&state));
    return result == IDOK;
}

}  // namespace ppc::pimstore
