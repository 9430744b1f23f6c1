// Wide-character string routines of the run-time library. They work on
// 16-bit units; case mapping is the Unicode simple mapping, whatever the
// host's locale.
#pragma once

#include <cstdarg>
// The host library's wchar_t routines come first, so that its own using-
// declarations see only them and not these 16-bit overloads.
#include <cwchar>
#include <cwctype>
#include <string>

#include "ce/types.h"

size_t wcslen(const WCHAR* text);
WCHAR* wcscpy(WCHAR* destination, const WCHAR* source);
WCHAR* wcsncpy(WCHAR* destination, const WCHAR* source, size_t count);
WCHAR* wcscat(WCHAR* destination, const WCHAR* source);
WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count);
int wcscmp(const WCHAR* left, const WCHAR* right);
int wcsncmp(const WCHAR* left, const WCHAR* right, size_t count);
int _wcsicmp(const WCHAR* left, const WCHAR* right);
int _wcsnicmp(const WCHAR* left, const WCHAR* right, size_t count);
WCHAR* wcschr(const WCHAR* text, WCHAR character);
WCHAR* wcsrchr(const WCHAR* text, WCHAR character);
WCHAR* wcsstr(const WCHAR* text, const WCHAR* part);
WCHAR* _wcsupr(WCHAR* text);
WCHAR* _wcslwr(WCHAR* text);
WCHAR* _wcsdup(const WCHAR* text);
WCHAR towupper(WCHAR character);
WCHAR towlower(WCHAR character);
int iswspace(WCHAR character);
long _wtol(const WCHAR* text);
int _wtoi(const WCHAR* text);
unsigned long wcstoul(const WCHAR* text, WCHAR** end, int base);

// printf family for wide texts: %s and %c take wide arguments, %S and %C narrow
// ones; %d %i %u %x %X %ld %lu %lx %f %% with flags, width and precision.
int wsprintf(WCHAR* buffer, const WCHAR* format, ...);
int wvsprintf(WCHAR* buffer, const WCHAR* format, va_list arguments);
int swprintf(WCHAR* buffer, size_t size, const WCHAR* format, ...);
int _snwprintf(WCHAR* buffer, size_t size, const WCHAR* format, ...);
int vswprintf(WCHAR* buffer, size_t size, const WCHAR* format, va_list arguments);
