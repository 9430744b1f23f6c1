// Whether to open one occurrence of a recurring appointment (Yes) or the
// whole series (No), in the words of the product family's language library.
#pragma once

#include <windows.h>

// The library's path lives in the registry, under this key of
// HKEY_CURRENT_USER, value "SelectedLangResFile".
#define LANGUAGE_KEY TEXT("Software\\Brannik\\Lanterra")
#define LANGUAGE_VALUE TEXT("SelectedLangResFile")
#define DEFAULT_LANGUAGE_LIBRARY TEXT("\\Program Files\\Brannik\\Lanterra\\LangRes\\VesperonEngRc.dll")

// Shows the question (Yes, No, Cancel) owned by `window` and returns the
// answer. A text that cannot be loaded is shown in built-in English.
int AskOccurrenceQuestion(HWND window, int textId, int captionId);
