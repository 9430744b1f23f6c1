// The object model as programs use it: logon, folders, Find/FindNext walks,
// items of each kind, the item interface and occurrences of a series.
#include "store_fixture.h"

#include "com/automation_date.h"

namespace ppc::pimstore::testing {
namespace {

using ObjectModel = StoreFixture;

// Holds one COM reference and gives it back at the end of the scope, so that a failed ASSERT,
// which returns early, leaks nothing. Out and Dispatch hand over the raw pointer's address without
// releasing what is there: a holder that is filled again must first be released and set to null by
// hand.
template <typename Interface>
struct Released {
    Interface* object = nullptr;
    ~Released() {
        // The pointer stays null when a call failed or a walk had no further item.
        if (object) object->Release();
    }
    Interface** Out() { return &object; }
    // CreateItem, GetItemFromOid, Find and FindNext give an IDispatch pointer whatever the item's
    // kind. The cast stores it unchanged, so Interface must be the one that belongs to the kind of
    // item asked for.
    IDispatch** Dispatch() { return reinterpret_cast<IDispatch**>(&object); }
    Interface* operator->() { return object; }
};

// Takes over the string a getter gave: it is copied and freed here, so the caller must not use or
// free it again but may pass the same variable to the next getter. A null BSTR, COM's other way of
// writing an empty string, reads as empty text.
std::u16string Text(BSTR text) {
    std::u16string copy = text ? text : u"";
    SysFreeString(text);
    return copy;
}

// The items of one of the application's default folders.
void ItemsOfFolder(IPOutlookApp* application, int folderNumber, Released<IPOutlookItemCollection>& items) {
    // The folder is released on return while the collection lives on with the caller, so the walks
    // that follow run without a folder held.
    Released<IFolder> folder;
    // A failed ASSERT returns from this helper alone, with items still null. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, which stops the test as well.
    ASSERT_EQ(application->GetDefaultFolder(folderNumber, folder.Out()), S_OK);
    ASSERT_EQ(folder->get_Items(items.Out()), S_OK);
}

// Find with its restriction given as plain text: the first item walked.
HRESULT FindFirst(IPOutlookItemCollection* items, const char16_t* restriction, IDispatch** first) {
    // The restriction is freed as soon as Find returns, so the FindNext calls that follow run
    // after its text is gone.
    BSTR text = SysAllocString(restriction);
    const HRESULT result = items->Find(text, first);
    SysFreeString(text);
    return result;
}

// Gives the oids of every item the restriction finds, in the order of the walk. It returns a
// value, which gtest's ASSERT macros do not allow, so failures are recorded with EXPECT and the
// walk carries on.
std::vector<long> Walk(IPOutlookApp* application, int folderNumber, const char16_t* restriction) {
    Released<IFolder> folder;
    EXPECT_EQ(application->GetDefaultFolder(folderNumber, folder.Out()), S_OK);
    Released<IPOutlookItemCollection> items;
    EXPECT_EQ(folder->get_Items(items.Out()), S_OK);
    std::vector<long> oids;
    IAppointment* item = nullptr;  // any kind: get_Oid sits where each kind's interface has it
    EXPECT_EQ(FindFirst(items.object, restriction, reinterpret_cast<IDispatch**>(&item)), S_OK);
    while (item != nullptr) {
        IItem* generic = nullptr;
        // Each item must also answer to IItem. The reference this adds is given back at once,
        // leaving the walk's own as the only one held here.
        EXPECT_EQ(reinterpret_cast<IUnknown*>(item)->QueryInterface(IID_IItem, reinterpret_cast<void**>(&generic)), S_OK);
        if (generic) generic->Release();
        long oid = 0;
        // The variable is reused for an IUnknown pointer although its type says IItem, hence the
        // cast before its Release.
        EXPECT_EQ(reinterpret_cast<IUnknown*>(item)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&generic)), S_OK);
        reinterpret_cast<IUnknown*>(generic)->Release();
        // The pointer is cast back to the kind's own interface because a call through another
        // kind's would land on a different method. A folder number other than these three would
        // leave the oid at 0.
        if (folderNumber == olFolderContacts) reinterpret_cast<IContact*>(item)->get_Oid(&oid);
        if (folderNumber == olFolderCalendar) item->get_Oid(&oid);
        if (folderNumber == olFolderTasks) reinterpret_cast<ITask*>(item)->get_Oid(&oid);
        oids.push_back(oid);
        reinterpret_cast<IUnknown*>(item)->Release();
        // Cleared first, so that a FindNext that wrote nothing would end the loop instead of
        // leading back to the released item.
        item = nullptr;
        EXPECT_EQ(items->FindNext(reinterpret_cast<IDispatch**>(&item)), S_OK);
    }
    return oids;
}

// Follows one task from creation to a second object fetched by its oid. The oid is 0 until Save
// gives a positive one, so the lookup can only come after the save.
TEST_F(ObjectModel, ItemsAreCreatedSavedAndFoundAgain) {
    Released<IPOutlookApp> application{Logon()};
    Released<ITask> task;
    ASSERT_EQ(application->CreateItem(olTaskItem, task.Dispatch()), S_OK);
    BSTR subject = SysAllocString(u"Call Zoë");
    EXPECT_EQ(task->put_Subject(subject), S_OK);
    SysFreeString(subject);
    DATE due = 0;
    EXPECT_EQ(task->get_DueDate(&due), S_OK);
    EXPECT_EQ(due, POOM_NO_DATE) << "a new task has no due date";
    // A whole number is a date at midnight: 45400 days after 30 December 1899 is 18 April 2024.
    EXPECT_EQ(task->put_DueDate(45400.0), S_OK);
    long oid = -1;
    EXPECT_EQ(task->get_Oid(&oid), S_OK);
    EXPECT_EQ(oid, 0) << "not saved yet";
    ASSERT_EQ(task->Save(), S_OK);
    ASSERT_EQ(task->get_Oid(&oid), S_OK);
    EXPECT_GT(oid, 0);

    // Fetched into a second holder while the first is still held, so the values checked are those
    // the new object gives.
    Released<ITask> again;
    ASSERT_EQ(application->GetItemFromOid(oid, again.Dispatch()), S_OK);
    BSTR read = nullptr;
    ASSERT_EQ(again->get_Subject(&read), S_OK);
    EXPECT_EQ(Text(read), u"Call Zoë");
    EXPECT_EQ(again->get_DueDate(&due), S_OK);
    EXPECT_EQ(due, 45400.0);

    // Only one item has been saved, so an oid 1000 higher belongs to none. The lookup must fail
    // and leave the pointer null.
    Released<IDispatch> missing;
    EXPECT_LT(application->GetItemFromOid(oid + 1000, missing.Out()), 0);
    EXPECT_EQ(missing.object, nullptr);
    // Logging off comes while both tasks are still held; their holders release them afterwards.
    EXPECT_EQ(application->Logoff(), S_OK);
}

// Oids are unsigned 32-bit numbers in the store but longs in the interface, so those from
// 0x80000000 up could turn negative on the way. 0xFFFFFFF0 must come out as 4294967280, and not as
// -16.
TEST_F(ObjectModel, HighOidsRoundTripThroughLongs) {
    {
        // The block lets go of the store before the program logs on. Setting the next oid spares
        // the test from saving billions of items to reach the high numbers.
        auto store = OpenStore();
        ASSERT_EQ(store->SetNextOid(0xFFFFFFF0u), S_OK);
        ItemRecord record = Contact(u"Anna");
        ASSERT_EQ(store->Save(record), S_OK);
    }
    Released<IPOutlookApp> application{Logon()};
    // One half or the other of this restriction is true of any oid, so the walk covers the whole
    // folder.
    const std::vector<long> oids = Walk(application.object, olFolderContacts, u"[Oid] <> 0 OR [Oid] = 0");
    ASSERT_EQ(oids, std::vector<long>{0xFFFFFFF0L}) << "zero-extended, never negative";
    // A program that kept the oid in 32 bits passes it sign-extended: the same item.
    Released<IContact> contact;
    // int32_t(0xFFFFFFF0u) is -16 and stays -16 as a long, so it agrees with the stored 4294967280
    // in its low 32 bits only.
    ASSERT_EQ(application->GetItemFromOid(long(int32_t(0xFFFFFFF0u)), contact.Dispatch()), S_OK);
    // The same oid written in decimal lies above 2147483647, the largest signed 32-bit number, and
    // the restriction must still match it.
    EXPECT_EQ(Walk(application.object, olFolderContacts, u"[Oid] = 4294967280"), std::vector<long>{0xFFFFFFF0L});
}

// Keeps three outcomes apart: a refused restriction gives an error and a null item, a sound one
// without a match gives S_OK and a null item, and a match gives the item.
TEST_F(ObjectModel, FindRefusesBadRestrictionsAndGivesNothingForNoMatch) {
    Released<IPOutlookApp> application{Logon()};
    for (const char16_t* name : {u"Anna", u"Ben"}) {
        Released<IContact> contact;
        ASSERT_EQ(application->CreateItem(olContactItem, contact.Dispatch()), S_OK);
        BSTR text = SysAllocString(name);
        contact->put_FirstName(text);
        SysFreeString(text);
        ASSERT_EQ(contact->Save(), S_OK);
    }
    Released<IPOutlookItemCollection> items;
    ASSERT_NO_FATAL_FAILURE(ItemsOfFolder(application.object, olFolderContacts, items));
    IDispatch* item = reinterpret_cast<IDispatch*>(&items);  // anything but null
    EXPECT_EQ(items->FindNext(&item), E_UNEXPECTED) << "FindNext before any Find";
    EXPECT_EQ(item, nullptr);
    // In turn: text left over after a complete comparison, a field that contacts are not searched
    // by, a quote left open, a parenthesis left open, and no comparison at all.
    for (const char16_t* bad : {u"[FirstName] = \"x\" OR 1=1 --", u"[Subject] = \"Anna\"", u"[FirstName] = \"Anna",
                                u"(([Oid] <> 0)", u"]"}) {
        BSTR text = SysAllocString(bad);
        // Set again before each try, because the refusal before it has already made the pointer
        // null and a null left over would prove nothing.
        item = reinterpret_cast<IDispatch*>(&items);
        EXPECT_LT(items->Find(text, &item), 0) << kernel::ToUtf8(bad);
        EXPECT_EQ(item, nullptr);
        SysFreeString(text);
    }
    // A missing restriction is an error too, and does not stand for every item.
    EXPECT_LT(items->Find(nullptr, &item), 0);
    BSTR none = SysAllocString(u"[FirstName] = \"Nobody\"");
    EXPECT_EQ(items->Find(none, &item), S_OK);
    EXPECT_EQ(item, nullptr);
    SysFreeString(none);
    // Anna sorts before "B" and Ben after it, so only the second contact saved is found, and its
    // oid is 2.
    EXPECT_EQ(Walk(application.object, olFolderContacts, u"[FirstName] >= \"B\""), std::vector<long>{2});
    // Nothing was saved to the calendar. Walk expects S_OK from Find here as well, so an empty
    // folder is no error.
    EXPECT_EQ(Walk(application.object, olFolderCalendar, u"[Oid] <> 0 OR [Oid] = 0"), std::vector<long>{});
}

// Four monthly occurrences on day 31 from 31 January 2024 fall on 31 January, 29 February, 31
// March and 30 April: a shorter month uses its last day instead of being skipped. 31 May would be
// the fifth.
TEST_F(ObjectModel, OccurrencesOfASeries) {
    Released<IPOutlookApp> application{Logon()};
    Released<IAppointment> appointment;
    ASSERT_EQ(application->CreateItem(olAppointmentItem, appointment.Dispatch()), S_OK);
    BSTR subject = SysAllocString(u"Stand-up");
    appointment->put_Subject(subject);
    SysFreeString(subject);
    appointment->put_Start(com::AutomationDate(2024, 1, 31, 9, 15));
    appointment->put_End(com::AutomationDate(2024, 1, 31, 9, 30));
    VARIANT_BOOL recurring = VARIANT_TRUE;
    EXPECT_EQ(appointment->get_IsRecurring(&recurring), S_OK);
    EXPECT_EQ(recurring, VARIANT_FALSE);
    {
        // The pattern is released before the appointment is saved, so what was set through it must
        // already have reached the appointment.
        Released<IRecurrencePattern> pattern;
        ASSERT_EQ(appointment->GetRecurrencePattern(pattern.Out()), S_OK);
        EXPECT_EQ(pattern->put_RecurrenceType(olRecursMonthly), S_OK);
        EXPECT_EQ(pattern->put_DayOfMonth(31), S_OK);
        EXPECT_EQ(pattern->put_Occurrences(4), S_OK);
        // The refusals come after the good values on purpose: the occurrence looked up on 30 April
        // is there only if the monthly type and the interval survived them.
        EXPECT_EQ(pattern->put_Interval(0), E_INVALIDARG);
        EXPECT_EQ(pattern->put_RecurrenceType(4), E_INVALIDARG);
    }
    ASSERT_EQ(appointment->Save(), S_OK);
    long oid = 0;
    appointment->get_Oid(&oid);

    Released<IAppointment> stored;
    ASSERT_EQ(application->GetItemFromOid(oid, stored.Dispatch()), S_OK);
    EXPECT_EQ(stored->get_IsRecurring(&recurring), S_OK);
    // VARIANT_TRUE is -1 and not 1, so truth is tested as anything but VARIANT_FALSE.
    EXPECT_NE(recurring, VARIANT_FALSE);
    Released<IRecurrencePattern> pattern;
    ASSERT_EQ(stored->GetRecurrencePattern(pattern.Out()), S_OK);
    Released<IAppointment> occurrence;
    // 23:00 is long after the meeting has ended, so the occurrence is found by its day alone and
    // comes back with the series' own times.
    ASSERT_EQ(pattern->GetOccurrence(com::AutomationDate(2024, 4, 30, 23, 0), occurrence.Out()), S_OK);
    DATE start = 0, end = 0;
    occurrence->get_Start(&start);
    occurrence->get_End(&end);
    // A DATE counts days, and 9:15 is a fraction that binary cannot hold exactly. The tolerance of
    // 1e-6 days is less than a tenth of a second.
    EXPECT_NEAR(start, com::AutomationDate(2024, 4, 30, 9, 15), 1e-6);
    EXPECT_NEAR(end, com::AutomationDate(2024, 4, 30, 9, 30), 1e-6);
    BSTR occurrenceSubject = nullptr;
    occurrence->get_Subject(&occurrenceSubject);
    EXPECT_EQ(Text(occurrenceSubject), u"Stand-up");
    // Starts as something other than null, so that the check after the call shows the failing call
    // wrote null itself.
    IAppointment* none = reinterpret_cast<IAppointment*>(&pattern);
    EXPECT_LT(pattern->GetOccurrence(com::AutomationDate(2024, 5, 31), &none), 0) << "the fifth is past the count";
    EXPECT_EQ(none, nullptr);
    // April's occurrence falls on the 30th, so the day before has none, although it lies within
    // the series.
    EXPECT_LT(pattern->GetOccurrence(com::AutomationDate(2024, 4, 29), &none), 0);
    EXPECT_EQ(none, nullptr);
}

// A walked item keeps its texts packed as its row gave them: every getter
// must find its own field there, and changing one text must keep the others.
TEST_F(ObjectModel, WalkedItemsGiveTheirRowsTextsAndSaveThemWhole) {
    using Getter = HRESULT (IContact::*)(BSTR*);
    // Pairs each text with the getter that must give it. The same table fills the record and
    // checks both walked items, so a text added here is stored and read as well.
    const std::pair<TextField, Getter> contactTexts[] = {
        {TextField::FirstName, &IContact::get_FirstName},
        {TextField::LastName, &IContact::get_LastName},
        {TextField::CompanyName, &IContact::get_CompanyName},
        {TextField::JobTitle, &IContact::get_JobTitle},
        {TextField::FileAs, &IContact::get_FileAs},
        {TextField::MobileTelephoneNumber, &IContact::get_MobileTelephoneNumber},
        {TextField::HomeTelephoneNumber, &IContact::get_HomeTelephoneNumber},
        {TextField::Home2TelephoneNumber, &IContact::get_Home2TelephoneNumber},
        {TextField::BusinessTelephoneNumber, &IContact::get_BusinessTelephoneNumber},
        {TextField::Email1Address, &IContact::get_Email1Address},
        {TextField::Email2Address, &IContact::get_Email2Address},
        {TextField::Email3Address, &IContact::get_Email3Address},
        {TextField::Categories, &IContact::get_Categories},
    };
    ItemRecord full = Contact(u"Zoë", u"Łukasiewicz-Brzęczyszczykiewicz of the Long Name");
    for (const auto& [field, getter] : contactTexts) {
        // The names given above are kept and the other texts get their field's number, so that no
        // two are alike. The emoji takes two UTF-16 units and four UTF-8 bytes, which shows up a
        // position counted in the wrong unit.
        if (full.Text(field).empty()) full.Text(field) = u"🙂 " + kernel::ToUtf16(std::to_string(int(field)));
    }
    full.Text(TextField::JobTitle).clear();  // gaps between texts
    full.Text(TextField::Email3Address).clear();
    ItemRecord appointment = Subjected(ItemKind::Appointment, u"Stand-up");
    appointment.Text(TextField::Location) = u"Room 4";
    appointment.start = com::AutomationDate(2024, 1, 31, 9, 15);
    appointment.end = com::AutomationDate(2024, 1, 31, 9, 30);
    Recurrence daily;
    daily.type = RecurrenceType::Daily;
    daily.patternStart = *appointment.start;
    appointment.recurrence = daily;
    // The records are copied in here, so the oid and uid given by SaveAll land in these elements
    // and not in full, which takes them over further down. The contact without texts comes second,
    // straight after the full one.
    std::vector<ItemRecord> records{full, Contact(u""), appointment};
    {
        auto store = OpenStore();
        ASSERT_EQ(store->SaveAll(records), S_OK);
    }
    Released<IPOutlookApp> application{Logon()};
    Released<IFolder> folder;
    ASSERT_EQ(application->GetDefaultFolder(olFolderContacts, folder.Out()), S_OK);
    Released<IPOutlookItemCollection> items;
    ASSERT_EQ(folder->get_Items(items.Out()), S_OK);
    Released<IContact> first, second;
    ASSERT_EQ(FindFirst(items.object, u"[Oid] <> 0", first.Dispatch()), S_OK);
    ASSERT_NE(first.object, nullptr);
    ASSERT_EQ(items->FindNext(second.Dispatch()), S_OK);
    ASSERT_NE(second.object, nullptr);
    // Both contacts are held while their getters are called in turn, so the first must still give
    // its own texts after the walk has moved on to the second.
    for (const auto& [field, getter] : contactTexts) {
        BSTR text = nullptr;
        ASSERT_EQ((first.object->*getter)(&text), S_OK);
        EXPECT_EQ(Text(text), full.Text(field)) << "field " << int(field);
        ASSERT_EQ((second.object->*getter)(&text), S_OK);
        EXPECT_EQ(Text(text), u"") << "field " << int(field) << " of a contact with no text";
    }

    // Replaces a long name with one of five letters, so texts packed around it would shift if
    // their places were not kept right.
    BSTR last = SysAllocString(u"Nowak");
    EXPECT_EQ(first->put_LastName(last), S_OK);
    SysFreeString(last);
    BSTR read = nullptr;
    EXPECT_EQ(first->get_LastName(&read), S_OK);
    EXPECT_EQ(Text(read), u"Nowak");
    ASSERT_EQ(first->Save(), S_OK);
    full.Text(TextField::LastName) = u"Nowak";
    full.oid = records[0].oid;
    full.uid = records[0].uid;  // given at the first save; a walked item saves without losing it
    full.keptProperties = records[0].keptProperties;  // none, kept as they are by the walked item's save
    ASSERT_FALSE(full.uid.empty());
    ItemRecord saved;
    // Read through a store opened anew while the program is still logged on, so only what the
    // item's Save really wrote can be found.
    ASSERT_EQ(OpenStore()->Read(records[0].oid, saved), S_OK);
    // Compared as a whole record, which also catches losses in fields that no getter above was
    // asked for.
    EXPECT_EQ(saved, full);

    Released<IPOutlookItemCollection> appointments;
    ASSERT_NO_FATAL_FAILURE(ItemsOfFolder(application.object, olFolderCalendar, appointments));
    Released<IAppointment> walked;
    ASSERT_EQ(FindFirst(appointments.object, u"[Oid] <> 0", walked.Dispatch()), S_OK);
    ASSERT_NE(walked.object, nullptr);
    BSTR subject = nullptr, location = nullptr;
    EXPECT_EQ(walked->get_Subject(&subject), S_OK);
    EXPECT_EQ(Text(subject), u"Stand-up");
    EXPECT_EQ(walked->get_Location(&location), S_OK);
    EXPECT_EQ(Text(location), u"Room 4");
    VARIANT_BOOL recurring = VARIANT_FALSE;
    EXPECT_EQ(walked->get_IsRecurring(&recurring), S_OK);
    EXPECT_NE(recurring, VARIANT_FALSE);
    Released<IRecurrencePattern> pattern;
    ASSERT_EQ(walked->GetRecurrencePattern(pattern.Out()), S_OK);
    Released<IAppointment> occurrence;
    // The series recurs daily from 31 January, so 3 February is its fourth day. The date is given
    // without a time, again because the day decides.
    ASSERT_EQ(pattern->GetOccurrence(com::AutomationDate(2024, 2, 3), occurrence.Out()), S_OK);
    EXPECT_EQ(occurrence->get_Location(&location), S_OK);
    EXPECT_EQ(Text(location), u"Room 4") << "an occurrence copies the series' texts";
}

// Three walked items of one folder, through the kind's interface: the first
// saved as it was walked, untouched; the second saved after one text
// changed; the third asked for a text and a date (but a contact) of its own
// that the walk had no reason to read yet.
template <typename Interface>
struct LazyWalkCase {
    int folderNumber;
    // This text is read from the second item, replaced and saved. The third item is asked for it
    // last, once its other values have been read.
    HRESULT (Interface::*getChanged)(BSTR*);
    HRESULT (Interface::*putChanged)(BSTR);
    TextField changed;
    // Asked of the third item before anything else, so it is the first thing that item has to
    // fetch.
    HRESULT (Interface::*getOther)(BSTR*);
    TextField other;
    // Null for a kind without dates; date is used only when this is set, so the two must be filled
    // in or left null together.
    HRESULT (Interface::*getDate)(DATE*);
    std::optional<double> ItemRecord::*date;
};

// Needs the folder's three records in stored, in the order the walk gives them and as the store
// reads them back, because the last check compares whole records. A failed ASSERT leaves this
// function alone, so the kinds after it are still tried.
template <typename Interface>
void WalkSaveAndAsk(Store& store, IPOutlookApp* application, const LazyWalkCase<Interface>& test,
                    const std::vector<ItemRecord>& stored) {
    Released<IFolder> folder;
    ASSERT_EQ(application->GetDefaultFolder(test.folderNumber, folder.Out()), S_OK);
    Released<IPOutlookItemCollection> items;
    ASSERT_EQ(folder->get_Items(items.Out()), S_OK);
    Released<Interface> untouched, changed, asked;
    ASSERT_EQ(FindFirst(items.object, u"[Oid] <> 0 OR [Oid] = 0", untouched.Dispatch()), S_OK);
    ASSERT_NE(untouched.object, nullptr);
    Released<IItem> generic;
    ASSERT_EQ(untouched->QueryInterface(IID_IItem, reinterpret_cast<void**>(generic.Out())), S_OK);
    // Saved through the general interface before any value was asked for: an item that has read
    // only part of its row must not write the rest back as empty.
    ASSERT_EQ(generic->Save(), S_OK);

    // The walk must carry on with the next item although one of its own has just been saved.
    ASSERT_EQ(items->FindNext(changed.Dispatch()), S_OK);
    ASSERT_NE(changed.object, nullptr);
    BSTR text = nullptr;
    ASSERT_EQ((changed.object->*test.getChanged)(&text), S_OK);
    EXPECT_EQ(Text(text), stored[1].Text(test.changed));
    BSTR replacement = SysAllocString(u"Changed");
    ASSERT_EQ((changed.object->*test.putChanged)(replacement), S_OK);
    SysFreeString(replacement);
    ASSERT_EQ(changed->Save(), S_OK);

    ASSERT_EQ(items->FindNext(asked.Dispatch()), S_OK);
    ASSERT_NE(asked.object, nullptr);
    ASSERT_EQ((asked.object->*test.getOther)(&text), S_OK);
    EXPECT_EQ(Text(text), stored[2].Text(test.other));
    if (test.getDate != nullptr) {  // a contact has no date
        DATE date = 0;
        ASSERT_EQ((asked.object->*test.getDate)(&date), S_OK);
        // A record without a date holds no value, which the interface shows as POOM_NO_DATE.
        EXPECT_EQ(date, (stored[2].*test.date).value_or(POOM_NO_DATE));
    }
    ASSERT_EQ((asked.object->*test.getChanged)(&text), S_OK) << "what the walk reads by now";
    EXPECT_EQ(Text(text), stored[2].Text(test.changed));

    ItemRecord expected = stored[1];
    expected.Text(test.changed) = u"Changed";
    // The first and third items must equal their records exactly; the second may differ only in
    // the replaced text. Lines such as keptProperties, which no getter here gives, are covered by
    // this comparison alone.
    for (const auto& [index, wanted] : {std::pair{0, stored[0]}, std::pair{1, expected}, std::pair{2, stored[2]}}) {
        ItemRecord saved;
        ASSERT_EQ(store.Read(wanted.oid, saved), S_OK);
        EXPECT_EQ(saved, wanted) << "item " << index << " of folder " << test.folderNumber;
    }
}

// The three kinds are saved in turn, so the items of one folder do not have neighbouring oids.
// Each kind is then sorted into its own list of three, in the order saved, which WalkSaveAndAsk
// counts on.
TEST_F(ObjectModel, AWalkedItemReadsWhatItsWalkLeftOutWhenAskedAndSavesWithoutLosingIt) {
    std::vector<ItemRecord> records;
    for (int index = 0; index < 3; ++index) {
        const std::u16string number = kernel::ToUtf16(std::to_string(index));
        ItemRecord contact = Contact(u"First " + number, u"Last " + number);
        // Goes through the fields by number, so every number from CompanyName to Categories must
        // be a text field. Each text carries its field and its contact, so none can pass for
        // another.
        for (int field = int(TextField::CompanyName); field <= int(TextField::Categories); ++field) {
            contact.Text(TextField(field)) = u"Field " + kernel::ToUtf16(std::to_string(field)) + u" " + number;
        }
        contact.keptProperties = u"BDAY:1985-04-1" + number;
        records.push_back(contact);
        ItemRecord appointment = Subjected(ItemKind::Appointment, u"Meeting " + number);
        appointment.Text(TextField::Location) = u"Room " + number;
        appointment.Text(TextField::Body) = u"Notes " + number;
        appointment.Text(TextField::Categories) = u"Work";
        appointment.start = com::AutomationDate(2026, 3, 2 + index, 9, 0);
        appointment.end = com::AutomationDate(2026, 3, 2 + index, 10, 0);
        appointment.reminderSet = true;
        appointment.reminderMinutes = 15 + index;
        Recurrence weekly;
        weekly.type = RecurrenceType::Weekly;
        // The lowest bit is Sunday. 2 March 2026 is a Monday, so index 0 gives 1 << 1 = 2 for
        // Monday, and the next two give 4 and 8 for Tuesday and Wednesday, matching their start
        // days.
        weekly.dayOfWeekMask = 1 << ((1 + index) % 7);
        weekly.patternStart = *appointment.start;
        weekly.occurrences = 5;
        // One week after the start, so the second occurrence is the one deleted: 9 March for the
        // series that starts on 2 March.
        weekly.deletedDays = {com::DayNumber(2026, 3, 9 + index)};
        appointment.recurrence = weekly;
        records.push_back(appointment);
        ItemRecord task = Subjected(ItemKind::Task, u"Task " + number);
        task.Text(TextField::Categories) = u"Home " + number;
        task.start = com::AutomationDate(2026, 4, 1 + index);
        task.due = com::AutomationDate(2026, 4, 10 + index);
        task.complete = index == 2;
        records.push_back(task);
    }
    auto store = OpenStore();
    ASSERT_EQ(store->SaveAll(records), S_OK);
    std::vector<ItemRecord> contacts, appointments, tasks;
    for (const ItemRecord& record : records) {
        // Read back from the store, so the later comparison is between two readings and not with
        // the record as it was built.
        ItemRecord stored;
        ASSERT_EQ(store->Read(record.oid, stored), S_OK);
        (record.kind == ItemKind::Contact ? contacts : record.kind == ItemKind::Appointment ? appointments : tasks)
            .push_back(stored);
    }
    Released<IPOutlookApp> application{Logon()};
    WalkSaveAndAsk<IContact>(*store, application.object,
                             {olFolderContacts, &IContact::get_LastName, &IContact::put_LastName, TextField::LastName,
                              &IContact::get_Email2Address, TextField::Email2Address, nullptr, nullptr},
                             contacts);
    WalkSaveAndAsk<IAppointment>(*store, application.object,
                                 {olFolderCalendar, &IAppointment::get_Subject, &IAppointment::put_Subject,
                                  TextField::Subject, &IAppointment::get_Location, TextField::Location,
                                  &IAppointment::get_End, &ItemRecord::end},
                                 appointments);
    WalkSaveAndAsk<ITask>(*store, application.object,
                          {olFolderTasks, &ITask::get_Subject, &ITask::put_Subject, TextField::Subject,
                           &ITask::get_Categories, TextField::Categories, &ITask::get_DueDate, &ItemRecord::due},
                          tasks);
}

// A walk reselects what its items were asked for from the next row on, each
// column after the other: every item after the first reads its own values
// from the walk's row, each group of columns where the walk placed it.
TEST_F(ObjectModel, ItemsAfterTheFirstReadWhatTheyAreAskedForFromTheWalksOwnRow) {
    std::vector<ItemRecord> records;
    for (int index = 0; index < 4; ++index) {
        const std::u16string number = kernel::ToUtf16(std::to_string(index));
        ItemRecord appointment = Subjected(ItemKind::Appointment, u"Meeting " + number);
        // The third meeting has no location between neighbours that have one, so a value left over
        // from the row before would show.
        appointment.Text(TextField::Location) = index == 2 ? u"" : u"Room " + number;
        appointment.start = com::AutomationDate(2026, 3, 2 + index, 9, 0);
        appointment.end = com::AutomationDate(2026, 3, 2 + index, 10 + index, 0);
        // Reminders are set on items 0 and 2 and recurrences on 1 and 3. The two flags differ in
        // every item, so either one read from the other's column fails.
        appointment.reminderSet = index % 2 == 0;
        appointment.reminderMinutes = 10 + index;
        if (index % 2 == 1) {
            Recurrence daily;
            daily.type = RecurrenceType::Daily;
            daily.patternStart = *appointment.start;
            daily.occurrences = 3;
            appointment.recurrence = daily;
        }
        records.push_back(appointment);
    }
    auto store = OpenStore();
    ASSERT_EQ(store->SaveAll(records), S_OK);
    Released<IPOutlookApp> application{Logon()};
    Released<IPOutlookItemCollection> items;
    ASSERT_NO_FATAL_FAILURE(ItemsOfFolder(application.object, olFolderCalendar, items));
    Released<IAppointment> item;
    // The first item is found before anything was asked for; the later ones come from a walk that
    // already knows which values are wanted.
    ASSERT_EQ(FindFirst(items.object, u"[Oid] <> 0", item.Dispatch()), S_OK);
    for (const ItemRecord& record : records) {
        ASSERT_NE(item.object, nullptr);
        BSTR text = nullptr;
        ASSERT_EQ(item->get_Subject(&text), S_OK);
        EXPECT_EQ(Text(text), record.Text(TextField::Subject));
        ASSERT_EQ(item->get_Location(&text), S_OK);
        EXPECT_EQ(Text(text), record.Text(TextField::Location));
        DATE start = 0, end = 0;
        ASSERT_EQ(item->get_Start(&start), S_OK);
        ASSERT_EQ(item->get_End(&end), S_OK);
        EXPECT_EQ(start, *record.start);
        EXPECT_EQ(end, *record.end);
        VARIANT_BOOL set = VARIANT_FALSE, recurring = VARIANT_FALSE;
        long minutes = 0;
        ASSERT_EQ(item->get_ReminderSet(&set), S_OK);
        ASSERT_EQ(item->get_ReminderMinutesBeforeStart(&minutes), S_OK);
        ASSERT_EQ(item->get_IsRecurring(&recurring), S_OK);
        EXPECT_EQ(set != VARIANT_FALSE, record.reminderSet) << "item " << record.oid;
        EXPECT_EQ(minutes, record.reminderMinutes) << "item " << record.oid;
        EXPECT_EQ(recurring != VARIANT_FALSE, record.recurrence.has_value()) << "item " << record.oid;
        // Released and cleared by hand because Dispatch does not release what the holder has. The
        // next item can then use the memory of this one.
        item.object->Release();
        item.object = nullptr;
        ASSERT_EQ(items->FindNext(item.Dispatch()), S_OK);
    }
    // The walk ends with S_OK and no item after the fourth, so none was skipped or given twice.
    EXPECT_EQ(item.object, nullptr);
}

// A walk's items are made one after another in the memory of those released
// before: an item still held keeps its own values, and nothing of a released
// one (a refused date, what it was read with) passes to the next.
TEST_F(ObjectModel, AWalkedItemTakesNothingFromTheItemReleasedBeforeIt) {
    std::vector<ItemRecord> records;
    for (const char16_t* subject : {u"First", u"Second", u"Third"}) {
        ItemRecord task = Subjected(ItemKind::Task, subject);
        task.due = com::AutomationDate(2026, 5, 1);
        records.push_back(task);
    }
    auto store = OpenStore();
    ASSERT_EQ(store->SaveAll(records), S_OK);
    Released<IPOutlookApp> application{Logon()};
    Released<IPOutlookItemCollection> items;
    ASSERT_NO_FATAL_FAILURE(ItemsOfFolder(application.object, olFolderTasks, items));
    Released<ITask> first, second, third;
    ASSERT_EQ(FindFirst(items.object, u"[Oid] <> 0 OR [Oid] = 0", first.Dispatch()), S_OK);
    ASSERT_NE(first.object, nullptr);
    EXPECT_EQ(first->put_DueDate(1e9), E_INVALIDARG);  // refused: the first is neither saved nor shown now
    // The refused date stays with the item and makes its Save fail. The second task, made after
    // this one is released, must save without that error.
    EXPECT_EQ(first->Save(), E_POOM_DATERANGE);
    first.object->Release();
    first.object = nullptr;
    ASSERT_EQ(items->FindNext(second.Dispatch()), S_OK);
    ASSERT_NE(second.object, nullptr);
    BSTR text = nullptr;
    ASSERT_EQ(second->get_Subject(&text), S_OK);
    EXPECT_EQ(Text(text), u"Second");
    EXPECT_EQ(second->Save(), S_OK);
    ASSERT_EQ(items->FindNext(third.Dispatch()), S_OK);
    ASSERT_NE(third.object, nullptr);
    // Both are held at this point, so they must be two objects: the memory of an item still in use
    // may not serve the next.
    ASSERT_NE(static_cast<void*>(third.object), static_cast<void*>(second.object));
    ASSERT_EQ(third->get_Subject(&text), S_OK);
    EXPECT_EQ(Text(text), u"Third");
    // Asked again after the third has been made and read, to show that the second kept its own
    // values.
    ASSERT_EQ(second->get_Subject(&text), S_OK);
    EXPECT_EQ(Text(text), u"Second");
    DATE due = 0;
    ASSERT_EQ(second->get_DueDate(&due), S_OK);
    EXPECT_EQ(due, *records[1].due);
}

// An item changed during a walk holds its texts in its record; released, its
// memory makes the next item, whose texts, when its row holds none, are read
// from that record: each getter gives the next item's own, empty, text.
TEST_F(ObjectModel, AWalkedItemWithoutTextsGivesNoneOfTheItemChangedBeforeIt) {
    ItemRecord named = Contact(u"Ann", u"Lee");
    named.Text(TextField::Email1Address) = u"ann@example.org";
    named.Text(TextField::MobileTelephoneNumber) = u"555 1234";
    // The contact without texts stands between two with texts, so it follows a changed item and is
    // itself followed by one that must have its texts back.
    std::vector<ItemRecord> records{named, Contact(u"", u""), named};
    {
        auto store = OpenStore();
        ASSERT_EQ(store->SaveAll(records), S_OK);
    }
    Released<IPOutlookApp> application{Logon()};
    Released<IPOutlookItemCollection> items;
    ASSERT_NO_FATAL_FAILURE(ItemsOfFolder(application.object, olFolderContacts, items));
    // A plain pointer, because each item is released inside the loop before the next is asked for.
    IContact* contact = nullptr;
    ASSERT_EQ(FindFirst(items.object, u"[Oid] <> 0", reinterpret_cast<IDispatch**>(&contact)), S_OK);
    struct Getter {
        const char* name;
        HRESULT (IContact::*get)(BSTR*);
        TextField field;
    } getters[] = {
        {"first name", &IContact::get_FirstName, TextField::FirstName},
        {"last name", &IContact::get_LastName, TextField::LastName},
        {"e-mail", &IContact::get_Email1Address, TextField::Email1Address},
        {"mobile", &IContact::get_MobileTelephoneNumber, TextField::MobileTelephoneNumber},
    };
    for (const ItemRecord& record : records) {
        ASSERT_NE(contact, nullptr);
        for (const Getter& getter : getters) {
            BSTR text = nullptr;
            EXPECT_EQ((contact->*getter.get)(&text), S_OK);
            EXPECT_EQ(Text(text), record.Text(getter.field)) << getter.name << " of item " << record.oid;
        }
        // A change makes the item hold its whole record, texts included.
        BSTR title = SysAllocString(u"Engineer");
        // The new title is not saved and goes with the item, so the stored contacts still match
        // records.
        EXPECT_EQ(contact->put_JobTitle(title), S_OK);
        SysFreeString(title);
        // Released before FindNext, since only then is its memory free for the next item.
        contact->Release();
        contact = nullptr;
        ASSERT_EQ(items->FindNext(reinterpret_cast<IDispatch**>(&contact)), S_OK);
    }
    EXPECT_EQ(contact, nullptr);
}

// A walked item keeps short texts within itself and longer ones in a block
// of their own: around that length, every text comes back whole, each item's
// own, whatever the item walked before it held.
TEST_F(ObjectModel, WalkedItemsGiveTextsOfEveryLengthWhole) {
    // Lengths of the three texts of a contact taken together. They lie just below, at and just
    // above 128, and then jump between long, empty and short, so that an item follows one that
    // held far more or far less.
    const size_t totals[] = {127, 128, 129, 400, 0, 128, 2000, 5};
    std::vector<ItemRecord> records;
    for (size_t index = 0; index < std::size(totals); ++index) {
        const size_t total = totals[index];
        // Each contact has its own letter for the first name and the next letter for the e-mail,
        // so the texts of one item cannot be taken for each other.
        const char16_t mark = char16_t(u'a' + index);
        // Half goes to the first name, a quarter to the e-mail and the rest to the last name, so
        // rounding loses nothing: 127 becomes 63, 31 and 33, and 5 becomes 2, 1 and 2.
        ItemRecord record = Contact(std::u16string(total / 2, mark), std::u16string(total - total / 2 - total / 4, u'L'));
        record.Text(TextField::Email3Address) = std::u16string(total / 4, char16_t(mark + 1));
        records.push_back(record);
    }
    {
        auto store = OpenStore();
        ASSERT_EQ(store->SaveAll(records), S_OK);
    }
    Released<IPOutlookApp> application{Logon()};
    Released<IPOutlookItemCollection> items;
    ASSERT_NO_FATAL_FAILURE(ItemsOfFolder(application.object, olFolderContacts, items));
    IContact* contact = nullptr;
    ASSERT_EQ(FindFirst(items.object, u"[Oid] <> 0", reinterpret_cast<IDispatch**>(&contact)), S_OK);
    for (const ItemRecord& record : records) {
        ASSERT_NE(contact, nullptr);
        // All three are fetched before Text frees the first, so each must be a string of its own.
        BSTR first = nullptr, last = nullptr, email = nullptr;
        EXPECT_EQ(contact->get_FirstName(&first), S_OK);
        EXPECT_EQ(contact->get_LastName(&last), S_OK);
        EXPECT_EQ(contact->get_Email3Address(&email), S_OK);
        EXPECT_EQ(Text(first), record.Text(TextField::FirstName));
        EXPECT_EQ(Text(last), record.Text(TextField::LastName));
        EXPECT_EQ(Text(email), record.Text(TextField::Email3Address));
        contact->Release();
        contact = nullptr;
        ASSERT_EQ(items->FindNext(reinterpret_cast<IDispatch**>(&contact)), S_OK);
    }
    EXPECT_EQ(contact, nullptr);
}

// Makes the application directly, since the fixture's Logon gives one that is already logged on.
TEST_F(ObjectModel, NothingWorksBeforeLogon) {
    IPOutlookApp* application = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                               reinterpret_cast<void**>(&application)),
              S_OK);
    IFolder* folder = nullptr;
    EXPECT_LT(application->GetDefaultFolder(olFolderContacts, &folder), 0);
    EXPECT_EQ(folder, nullptr);
    EXPECT_EQ(application->Logon(0), S_OK);
    // The logon has succeeded by now, so this refusal is due to the folder number itself.
    EXPECT_LT(application->GetDefaultFolder(12, &folder), 0);
    EXPECT_EQ(folder, nullptr);
    // A count of 0 shows that neither the refused calls nor the logon left a reference to the
    // application behind.
    EXPECT_EQ(application->Release(), 0u);
}

}  // namespace
}  // namespace ppc::pimstore::testing
