// Which contact fields a search compares with the query; kept in the registry
// so that the choice survives between runs.
#pragma once

#include <windows.h>

// Six one-byte switches, in this order; the search reads them as they stand.
struct ContactFieldOptions {
    bool firstName;
    bool lastName;
    bool homePhone;
    bool mobilePhone;
    bool company;
    bool email;

    // Filled at once from the registry; there is no other starting value.
    ContactFieldOptions();
};

// The members of the option family; each differs only in its registry value.
enum ContactField {
    CONTACT_FIRST_NAME,
    CONTACT_LAST_NAME,
    CONTACT_HOME_PHONE,
    CONTACT_MOBILE_PHONE,
    CONTACT_COMPANY,
    CONTACT_EMAIL,
};

void LoadContactFieldOptions(ContactFieldOptions* options);
// The stored choice of one field. A value that is missing, unreadable or not
// 0 or 1 counts as on and is stored again as 1.
bool ReadContactFieldOption(ContactField field);
// Stores 0 or 1 as a REG_DWORD; failures are not reported.
void WriteContactFieldOption(ContactField field, DWORD value);
