/*
 * Asks whether a recurring item means one occurrence or the series, in the user's language where
 * possible. The library path comes from the registry, and each text falls back on its own to a
 * built-in one, so the question can be shown even without a library.
 */
#include "occurrence_question.h"

#include "../text/helper_string.h"
#include "registry_string.h"
#include "resource_string.h"

// What the question says when the language library or its strings are missing.
static const WCHAR BUILT_IN_QUESTION[] = TEXT("Open only this occurrence (Yes) or the whole series (No)?");
static const WCHAR BUILT_IN_CAPTION[] = TEXT("Recurring item");

static HMODULE LoadLanguageLibrary() {
    HKEY key = NULL;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, LANGUAGE_KEY, 0, NULL, 0, 0, NULL, &key, &disposition) != ERROR_SUCCESS)
        key = NULL;
    HelperString path;
    // Read even when the key could not be opened, with the default path handed along.
    ReadRegistryString(LANGUAGE_VALUE, &path, DEFAULT_LANGUAGE_LIBRARY, key);
    if (key) RegCloseKey(key);
    HMODULE library = LoadLibrary(Text(&path));
    // The default path without its leading backslash.
    if (!library) library = LoadLibrary(DEFAULT_LANGUAGE_LIBRARY + 1);
    return library;
}

static void LoadQuestionText(HMODULE library, int id, HelperString* result, const WCHAR* builtIn) {
    // The library test comes first, so no string is looked up in a null module.
    if (!library || LoadResourceString(library, (UINT)id, result) <= 0) Assign(result, builtIn);
}

int AskOccurrenceQuestion(HWND window, int textId, int captionId) {
    HMODULE library = LoadLanguageLibrary();
    HelperString text;
    HelperString caption;
    LoadQuestionText(library, textId, &text, BUILT_IN_QUESTION);
    LoadQuestionText(library, captionId, &caption, BUILT_IN_CAPTION);
    // Gives IDYES, IDNO or IDCANCEL, which FindOccurrence tells apart.
    int answer = MessageBox(window, Text(&text), Text(&caption), MB_YESNOCANCEL);
    // Freed only after the message box has closed and both texts have been used.
    if (library) FreeLibrary(library);
    return answer;
}
