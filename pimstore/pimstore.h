// The Pocket Outlook object model: the PIM store's application object, its
// folders, item collections, contacts, appointments, tasks and recurrence
// patterns, as programs of the device reach them through COM.
#pragma once

#include <objbase.h>

// The application object's class, and its interfaces.
inline constexpr CLSID CLSID_Application = {0x05058F23, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IPOutlookApp = {0x05058F22, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IFolder = {0x05058F24, 0x20BE, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IPOutlookItemCollection = {0xF06748C0, 0x21A5, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IContact = {0x7F804E40, 0x2010, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IAppointment = {0x5B43F691, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_ITask = {0x37C78CE0, 0x202C, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
inline constexpr IID IID_IRecurrencePattern = {0x38F47300, 0x270F, 0x11D2, {0x8F, 0x18, 0x00, 0x00, 0xF8, 0x7A, 0x43, 0x35}};
// Every item answers to this one too; its Edit opens the item's editor.
inline constexpr IID IID_IItem = {0xFB8998D0, 0x38F0, 0x4D12, {0xAC, 0x56, 0x4E, 0xC8, 0xFC, 0xE9, 0xF3, 0xD5}};

// Folders (GetDefaultFolder).
#define olFolderCalendar 9
#define olFolderContacts 10
#define olFolderTasks 13

// Item kinds (CreateItem).
#define olAppointmentItem 1
#define olContactItem 2
#define olTaskItem 3

// Recurrence types.
#define olRecursDaily 0
#define olRecursWeekly 1
#define olRecursMonthly 2
#define olRecursMonthNth 3
#define olRecursYearly 5
#define olRecursYearNth 6

// Day-of-week mask bits.
#define olSunday 1
#define olMonday 2
#define olTuesday 4
#define olWednesday 8
#define olThursday 16
#define olFriday 32
#define olSaturday 64

// A task or pattern date that is not set.
#define POOM_NO_DATE 949998.0

// Failures particular to the store.
#define E_POOM_RESTRICTION ((HRESULT)0x80040600L)  // malformed restriction or unknown property
#define E_POOM_NOITEM ((HRESULT)0x80040601L)       // no item has that identifier
#define E_POOM_BUSY ((HRESULT)0x80040602L)         // the store stayed locked by another program
#define E_POOM_FULL ((HRESULT)0x80040603L)         // every identifier has been given out
#define E_POOM_READONLY ((HRESULT)0x80040604L)     // the store's file cannot be written
#define E_POOM_NOOCCURRENCE ((HRESULT)0x80040605L) // the series has no occurrence on that day (any more)
#define E_POOM_DISKFULL ((HRESULT)0x80040606L)     // no room is left for the store's file
#define E_POOM_DATERANGE ((HRESULT)0x80040607L)    // a date outside 1 January 1900 to 31 December 2999

struct IFolder;
struct IPOutlookItemCollection;
struct IAppointment;
struct IRecurrencePattern;

// The store. Logon opens it (the window becomes the parent of the viewer and
// editor; 0 means the calling thread's active window).
struct IPOutlookApp : IDispatch {
    virtual HRESULT Logon(long window) = 0;
    virtual HRESULT Logoff() = 0;
    virtual HRESULT get_Version(BSTR* version) = 0;
    virtual HRESULT GetDefaultFolder(int folder, IFolder** result) = 0;
    virtual HRESULT CreateItem(int kind, IDispatch** item) = 0;
    // The identifier is the item's unsigned 32-bit oid; only its low 32 bits count.
    virtual HRESULT GetItemFromOid(long oid, IDispatch** item) = 0;
    virtual HRESULT SysFreeString(BSTR text) = 0;
};

struct IFolder : IDispatch {
    virtual HRESULT get_Items(IPOutlookItemCollection** items) = 0;
    virtual HRESULT get_DefaultItemType(int* kind) = 0;
};

// A folder's items in ascending oid order. Find gives the first item matching
// the restriction (S_OK with no item when none does), FindNext the next one.
struct IPOutlookItemCollection : IDispatch {
    virtual HRESULT get_Count(int* count) = 0;
    virtual HRESULT Find(BSTR restriction, IDispatch** item) = 0;
    virtual HRESULT FindNext(IDispatch** item) = 0;
};

// The interface every item has besides its own.
struct IItem : IUnknown {
    virtual HRESULT Edit(HWND parent) = 0;
    virtual HRESULT Display() = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};

#define POOM_TEXT_PROPERTY(name) \
    virtual HRESULT get_##name(BSTR* value) = 0; \
    virtual HRESULT put_##name(BSTR value) = 0;
#define POOM_DATE_PROPERTY(name) \
    virtual HRESULT get_##name(DATE* value) = 0; \
    virtual HRESULT put_##name(DATE value) = 0;

// Oids are unsigned 32-bit values, given zero-extended in a long.
struct IContact : IDispatch {
    POOM_TEXT_PROPERTY(FirstName)
    POOM_TEXT_PROPERTY(LastName)
    POOM_TEXT_PROPERTY(CompanyName)
    POOM_TEXT_PROPERTY(JobTitle)
    POOM_TEXT_PROPERTY(FileAs)
    POOM_TEXT_PROPERTY(MobileTelephoneNumber)
    POOM_TEXT_PROPERTY(HomeTelephoneNumber)
    POOM_TEXT_PROPERTY(Home2TelephoneNumber)
    POOM_TEXT_PROPERTY(BusinessTelephoneNumber)
    POOM_TEXT_PROPERTY(Email1Address)
    POOM_TEXT_PROPERTY(Email2Address)
    POOM_TEXT_PROPERTY(Email3Address)
    POOM_TEXT_PROPERTY(Categories)
    virtual HRESULT get_Oid(long* oid) = 0;
    virtual HRESULT Display() = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};

// An occurrence of a series (GetOccurrence) is an appointment too: saving it
// keeps its changes as an exception of the series, deleting it takes its
// day out of the series. Its categories are the series'.
struct IAppointment : IDispatch {
    POOM_TEXT_PROPERTY(Subject)
    POOM_TEXT_PROPERTY(Location)
    POOM_TEXT_PROPERTY(Categories)
    POOM_TEXT_PROPERTY(Body)
    POOM_DATE_PROPERTY(Start)
    POOM_DATE_PROPERTY(End)
    virtual HRESULT get_ReminderSet(VARIANT_BOOL* set) = 0;
    virtual HRESULT put_ReminderSet(VARIANT_BOOL set) = 0;
    virtual HRESULT get_ReminderMinutesBeforeStart(long* minutes) = 0;
    virtual HRESULT put_ReminderMinutesBeforeStart(long minutes) = 0;
    virtual HRESULT get_IsRecurring(VARIANT_BOOL* recurring) = 0;
    // The pattern of the appointment; changing it makes the appointment recur.
    virtual HRESULT GetRecurrencePattern(IRecurrencePattern** pattern) = 0;
    virtual HRESULT ClearRecurrencePattern() = 0;
    virtual HRESULT get_Oid(long* oid) = 0;
    virtual HRESULT Display() = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};

struct ITask : IDispatch {
    POOM_TEXT_PROPERTY(Subject)
    POOM_TEXT_PROPERTY(Categories)
    POOM_DATE_PROPERTY(StartDate)
    POOM_DATE_PROPERTY(DueDate)
    virtual HRESULT get_Complete(VARIANT_BOOL* complete) = 0;
    virtual HRESULT put_Complete(VARIANT_BOOL complete) = 0;
    virtual HRESULT get_Oid(long* oid) = 0;
    virtual HRESULT Display() = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT Delete() = 0;
};

// Instance 5 means the last such day of the month.
struct IRecurrencePattern : IDispatch {
    virtual HRESULT get_RecurrenceType(long* type) = 0;
    virtual HRESULT put_RecurrenceType(long type) = 0;
    virtual HRESULT get_Interval(long* interval) = 0;
    virtual HRESULT put_Interval(long interval) = 0;
    virtual HRESULT get_DayOfWeekMask(long* mask) = 0;
    virtual HRESULT put_DayOfWeekMask(long mask) = 0;
    virtual HRESULT get_DayOfMonth(long* day) = 0;
    virtual HRESULT put_DayOfMonth(long day) = 0;
    virtual HRESULT get_MonthOfYear(long* month) = 0;
    virtual HRESULT put_MonthOfYear(long month) = 0;
    virtual HRESULT get_Instance(long* instance) = 0;
    virtual HRESULT put_Instance(long instance) = 0;
    virtual HRESULT get_PatternStartDate(DATE* date) = 0;
    virtual HRESULT put_PatternStartDate(DATE date) = 0;
    virtual HRESULT get_PatternEndDate(DATE* date) = 0;
    virtual HRESULT put_PatternEndDate(DATE date) = 0;
    virtual HRESULT get_Occurrences(long* count) = 0;
    virtual HRESULT put_Occurrences(long count) = 0;
    virtual HRESULT get_NoEndDate(VARIANT_BOOL* noEnd) = 0;
    virtual HRESULT put_NoEndDate(VARIANT_BOOL noEnd) = 0;
    // The occurrence on the calendar day of `date` (its time is not used).
    virtual HRESULT GetOccurrence(DATE date, IAppointment** occurrence) = 0;
};

#undef POOM_TEXT_PROPERTY
#undef POOM_DATE_PROPERTY
