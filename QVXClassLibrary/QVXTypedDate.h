#pragma once

#include "QVXOleDateTime.h"

#include <string>

// Reads a date typed in the locale's short form, optionally with a time, as
// QVXDateTime does, except that a year typed with one or two digits becomes
// the year fullYear makes of those digits before the date is checked: the
// reader alone puts such a year in the 1900s, where 29 February 00 is no
// date. A null value when the text holds no date.
QVXOleDateTime QVXReadTypedDate(const std::string& text, int (*fullYear)(int twoDigits));
