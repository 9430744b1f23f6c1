#!/usr/bin/env bash
# khal's agenda and pim agenda agree on series in a zone of their own, on a
# host in another zone: khal's Berlin "Monthly lunch" seen in UTC, and New
# York's Mondays (a deleted and a changed occurrence among them) seen in
# Berlin across the weeks the two zones change their clocks apart. Skipped
# (77) without khal, unless PPC_PEER_TESTS=required (continuous integration).
set -euo pipefail
pim=$1

if ! command -v khal >/dev/null 2>&1; then
  if [ "${PPC_PEER_TESTS:-}" = required ]; then
    echo "FAIL: khal is missing (scripts/install-dependencies.sh installs it)" >&2
    exit 1
  fi
  echo "SKIP: khal is missing" >&2
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

event() {  # UID, then the lines of its VEVENTs
  local uid=$1
  shift
  {
    printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n'
    printf '%s\r\n' "$@"
    printf 'END:VCALENDAR\r\n'
  } >"$work/$zone_case/calendar/$uid.ics"
}

# Both see the folder in the host's zone: khal told so, pim through TZ.
agree() {  # ZONE FROM TO
  local zone=$1 from=$2 to=$3 folder=$work/$zone_case
  cat >"$folder/config" <<CONFIG
[calendars]
[[home]]
path = $folder/calendar
[locale]
local_timezone = $zone
default_timezone = $zone
timeformat = %H:%M
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%dT%H:%M
longdatetimeformat = %Y-%m-%dT%H:%M
[sqlite]
path = $folder/khal.db
CONFIG
  TZ=$zone khal -c "$folder/config" list --format '{start} {title}' --day-format '' "$from" "$to" | sort >"$folder/khal.txt"
  TZ=$zone "$pim" --root "$folder/device" import "$folder/calendar" >"$folder/import.log" 2>&1 ||
    { cat "$folder/import.log" >&2; echo "FAIL: pim import ($zone_case)" >&2; exit 1; }
  TZ=$zone "$pim" --root "$folder/device" agenda "$from" "$to" | awk -F '\t' '{ print $1 " " $4 }' | sort >"$folder/pim.txt"
  if [ ! -s "$folder/khal.txt" ] || ! diff -u "$folder/khal.txt" "$folder/pim.txt" >&2; then
    echo "FAIL: khal (first) and pim agenda (second) differ for $zone_case" >&2
    exit 1
  fi
}

zone_case=lunch-in-utc
mkdir -p "$work/$zone_case/calendar"
event lunch 'BEGIN:VEVENT' 'UID:monthly-lunch@example.com' 'DTSTAMP:20270101T000000Z' \
  'DTSTART;TZID=Europe/Berlin:20270115T120000' 'DTEND;TZID=Europe/Berlin:20270115T130000' \
  'RRULE:FREQ=MONTHLY;BYMONTHDAY=15' 'SUMMARY:Monthly lunch' 'END:VEVENT'
agree UTC 2027-01-01 2027-12-31

zone_case=new-york-in-berlin
mkdir -p "$work/$zone_case/calendar"
event review 'BEGIN:VEVENT' 'UID:review@example.com' 'DTSTAMP:20270101T000000Z' \
  'DTSTART;TZID=America/New_York:20270301T090000' 'DTEND;TZID=America/New_York:20270301T100000' \
  'RRULE:FREQ=WEEKLY;BYDAY=MO' 'EXDATE;TZID=America/New_York:20270322T090000' 'SUMMARY:Review' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:review@example.com' 'DTSTAMP:20270101T000000Z' \
  'RECURRENCE-ID;TZID=America/New_York:20271101T090000' \
  'DTSTART;TZID=America/New_York:20271101T100000' 'DTEND;TZID=America/New_York:20271101T110000' \
  'SUMMARY:Review later' 'END:VEVENT'
event late 'BEGIN:VEVENT' 'UID:late-call@example.com' 'DTSTAMP:20270101T000000Z' \
  'DTSTART;TZID=America/New_York:20270301T183000' 'DTEND;TZID=America/New_York:20270301T190000' \
  'RRULE:FREQ=WEEKLY;BYDAY=MO' 'EXDATE;TZID=America/New_York:20270322T183000' 'SUMMARY:Late call' 'END:VEVENT' \
  'BEGIN:VEVENT' 'UID:late-call@example.com' 'DTSTAMP:20270101T000000Z' \
  'RECURRENCE-ID;TZID=America/New_York:20270315T183000' \
  'DTSTART;TZID=America/New_York:20270315T170000' 'DTEND;TZID=America/New_York:20270315T173000' \
  'SUMMARY:Late call earlier' 'END:VEVENT'
agree Europe/Berlin 2027-03-01 2027-04-05
agree Europe/Berlin 2027-10-20 2027-11-15
echo "khal and pim agenda agree"
