/*
 * Turns the HRESULT of a failed store call into a clause the editor puts after "was not saved: ",
 * which is why the texts start in lower case. A code without a case of its own is shown as its
 * number.
 */
#include "pimstore/failure_text.h"

#include <pimstore.h>

#include <cstdio>

#include "pimstore/store_dates.h"

namespace ppc::pimstore {

std::string FailureReason(HRESULT result) {
    switch (result) {
    case E_POOM_READONLY:
        return "the store's file is read-only";
    case E_POOM_BUSY:
        return "another program kept the store locked";
    case E_POOM_DISKFULL:
        return "there is no room left for the store";
    case E_POOM_FULL:
        return "every oid has been given out, and oids are never reused";
    case E_POOM_NOITEM:
        return "the item is no longer in the store";
    case E_POOM_NOOCCURRENCE:
        return "its series no longer has an occurrence on that day";
    case E_POOM_DATERANGE:
        // The range's wording comes from the function the editor also uses when it refuses a date,
        // so both messages agree.
        return "a date is " + OutsideStoreDates();
    case E_OUTOFMEMORY:
        return "there is not enough memory";
    case E_UNEXPECTED:
        return "the store is closed";
    default:
        break;
    }
    char text[48];
    // E_FAIL, for one, gives "(0x80004005)".
    std::snprintf(text, sizeof text, "the store failed (0x%08X)", unsigned(result));
    return text;
}

}  // namespace ppc::pimstore
