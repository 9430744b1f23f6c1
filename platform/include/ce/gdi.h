// Drawing: device contexts on 24-bit surfaces, bitmaps, brushes, pens, fonts, text.
#pragma once

#include "ce/types.h"

// The size includes the closing null, so a face name has at most 31 UTF-16 units.
#define LF_FACESIZE 32

typedef struct tagLOGFONTW {
    // By GDI convention a negative height asks for a character height, a positive one for a cell
    // height, and 0 for a default size.
    LONG lfHeight;
    LONG lfWidth;
    // Counted in tenths of a degree, so 900 is a quarter turn.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, LOGFONT, *LPLOGFONT;

typedef struct tagTEXTMETRICW {
    // The full cell height, which is ascent plus descent; external leading is extra space between
    // lines and is not part of it.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICW, TEXTMETRIC, *LPTEXTMETRIC;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Bytes from one row to the next, padding included. A row of five 24-bit pixels has 15 bytes
    // of colour but takes 16, so step through rows with this value and not with width times 3.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700

// Raster operations
#define SRCCOPY 0x00CC0020
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// Background modes
#define TRANSPARENT 1
#define OPAQUE 2

// Pen styles
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5

// Stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// GetDeviceCaps indexes
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// DrawText flags
#define DT_TOP 0x00000000
// Left and top are both 0, so they cannot be tested with &; they hold when the centre, right and
// bottom flags are absent.
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
// With this flag, bits 8 to 15 of the format hold the tab width in characters. They overlap the
// flags from DT_NOCLIP on: a width of 4 is 0x400, the same bit as DT_CALCRECT.
#define DT_TABSTOP 0x00000080
#define DT_NOCLIP 0x00000100
#define DT_EXTERNALLEADING 0x00000200
// Measures and updates the rectangle without drawing.
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_INTERNAL 0x00001000
#define DT_END_ELLIPSIS 0x00008000

// RGB leaves the top byte 0, so no colour it makes can equal this value.
#define CLR_INVALID 0xFFFFFFFF

// Device contexts
HDC CreateCompatibleDC(HDC context);
BOOL DeleteDC(HDC context);
int GetDeviceCaps(HDC context, int index);

// Objects
HGDIOBJ SelectObject(HDC context, HGDIOBJ object);
// Select the previous object back into the context before deleting one that is in use there.
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
// The kind of handle decides which structure is filled, such as BITMAP or LOGFONT; size is the
// buffer's length in bytes.
int GetObject(HGDIOBJ object, int size, LPVOID buffer);
HBITMAP CreateCompatibleBitmap(HDC context, int width, int height);
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(int style, int width, COLORREF colour);
HFONT CreateFontIndirect(const LOGFONT* description);

// Drawing
int FillRect(HDC context, const RECT* rectangle, HBRUSH brush);
BOOL Rectangle(HDC context, int left, int top, int right, int bottom);
BOOL Polyline(HDC context, const POINT* points, int count);
BOOL MoveToEx(HDC context, int x, int y, LPPOINT previous);
// Draws up to the end point but not the point itself, then makes it the current position.
BOOL LineTo(HDC context, int x, int y);
COLORREF SetPixel(HDC context, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC context, int x, int y);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD operation);
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, int sourceWidth, int sourceHeight, DWORD operation);
// The source is a plain HANDLE, so the compiler takes a bitmap or a device context here without a
// cast.
BOOL TransparentImage(HDC destination, int x, int y, int width, int height, HANDLE source, int sourceX, int sourceY, int sourceWidth, int sourceHeight, COLORREF transparent);
BOOL DrawIcon(HDC context, int x, int y, HICON icon);
BOOL DrawIconEx(HDC context, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);
BOOL DestroyIcon(HICON icon);

// Text
COLORREF SetTextColor(HDC context, COLORREF colour);
COLORREF GetTextColor(HDC context);
COLORREF SetBkColor(HDC context, COLORREF colour);
int SetBkMode(HDC context, int mode);
int GetBkMode(HDC context);
int DrawText(HDC context, LPCWSTR text, int count, LPRECT rectangle, UINT format);
BOOL ExtTextOut(HDC context, int x, int y, UINT options, const RECT* rectangle, LPCWSTR text, UINT count, const int* spacing);
BOOL GetTextExtentPoint32(HDC context, LPCWSTR text, int count, LPSIZE size);
BOOL GetTextMetrics(HDC context, LPTEXTMETRIC metrics);

#define DI_MASK 0x0001
#define DI_IMAGE 0x0002
// Mask and image together: 1 | 2 = 3.
#define DI_NORMAL 0x0003
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
