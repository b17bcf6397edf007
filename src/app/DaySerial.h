#pragma once
// Day serials: whole days from 30 December 1899 to a calendar date. The first-run date,
// the daily advertisement choice and the monthly update rule count in them.

// The day serial of a calendar date; dates before 30 December 1899 give negative
// serials (1 January 2011 is 40544).
int DaySerial(int year, unsigned month, unsigned day);

// The day serial of today's local date.
int TodayDaySerial();
