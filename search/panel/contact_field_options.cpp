#include "contact_field_options.h"

static const WCHAR* const OPTIONS_KEY = TEXT("Software\\Brannik\\Vesperon");

// Indexed by ContactField. "Comapny" is the name the values have always had:
// renaming it would lose every user's stored choice.
static const WCHAR* const FIELD_VALUE_NAMES[] = {
    TEXT("SearchContactFirstName"),    TEXT("SearchContactLastName"),    TEXT("SearchContactHomePhoneNum"),
    TEXT("SearchContactMobileNum"),    TEXT("SearchContactComapnyName"), TEXT("SearchContactEmailAddr"),
};

static_assert(sizeof(ContactFieldOptions) == 6, "six one-byte switches");
static_assert(sizeof(FIELD_VALUE_NAMES) / sizeof(FIELD_VALUE_NAMES[0]) == CONTACT_EMAIL + 1, "one name per field");

ContactFieldOptions::ContactFieldOptions() { LoadContactFieldOptions(this); }

void LoadContactFieldOptions(ContactFieldOptions* options) {
    options->firstName = ReadContactFieldOption(CONTACT_FIRST_NAME);
    options->lastName = ReadContactFieldOption(CONTACT_LAST_NAME);
    options->homePhone = ReadContactFieldOption(CONTACT_HOME_PHONE);
    options->mobilePhone = ReadContactFieldOption(CONTACT_MOBILE_PHONE);
    options->company = ReadContactFieldOption(CONTACT_COMPANY);
    options->email = ReadContactFieldOption(CONTACT_EMAIL);
}

static HKEY OpenOptionsKey() {
    HKEY key = NULL;
    DWORD disposition = 0;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, OPTIONS_KEY, 0, NULL, 0, 0, NULL, &key, &disposition) != ERROR_SUCCESS)
        return NULL;
    return key;
}

static void StoreOption(HKEY key, ContactField field, DWORD value) {
    RegSetValueEx(key, FIELD_VALUE_NAMES[field], 0, REG_DWORD, (const BYTE*)&value, sizeof(value));
}

bool ReadContactFieldOption(ContactField field) {
    HKEY key = OpenOptionsKey();
    if (!key) return true;  // nothing can be stored, so nothing to repair
    // Whatever type the value has, its bytes are the number; a longer value
    // does not fit and fails like a missing one, and a shorter one leaves
    // the bytes it lacks at 0.
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    bool result = true;
    if (RegQueryValueEx(key, FIELD_VALUE_NAMES[field], NULL, NULL, (LPBYTE)&stored, &size) != ERROR_SUCCESS) {
        StoreOption(key, field, 1);
    } else if (stored == 0 || stored == 1) {
        result = stored == 1;
    } else {
        StoreOption(key, field, 1);
    }
    RegCloseKey(key);
    return result;
}

void WriteContactFieldOption(ContactField field, DWORD value) {
    HKEY key = OpenOptionsKey();
    if (!key) return;
    StoreOption(key, field, value);
    RegCloseKey(key);
}
