// COM basics of the handheld: IUnknown, starting COM, creating in-process
// objects, automation texts (BSTR) and automation dates.
#pragma once

#include "windows.h"

typedef double DATE;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

#define CLSCTX_INPROC_SERVER 0x1
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2

#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)

inline bool IsEqualGUID(REFGUID left, REFGUID right) { return std::memcmp(&left, &right, sizeof(GUID)) == 0; }
#define IsEqualIID(left, right) IsEqualGUID(left, right)
#define IsEqualCLSID(left, right) IsEqualGUID(left, right)
inline bool operator==(REFGUID left, REFGUID right) { return IsEqualGUID(left, right); }

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// FIXME: late binding (type information, GetIDsOfNames, Invoke) is not
// offered; the device's programs call the object model's interfaces directly.
struct IDispatch : IUnknown {
protected:
    ~IDispatch() = default;
};

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID classId, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object);

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// Automation dates: days since 30 December 1899 00:00, the time of day as
// the fraction.
INT VariantTimeToSystemTime(DOUBLE variantTime, LPSYSTEMTIME systemTime);
INT SystemTimeToVariantTime(LPSYSTEMTIME systemTime, DOUBLE* variantTime);
