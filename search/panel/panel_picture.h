// A 19 x 19 picture of the program's resources, held in a memory context of
// its own so that it can be copied block by block.
#pragma once

#include <windows.h>

#define PANEL_PICTURE_SIZE 19

struct PanelPicture {
    HDC context;
    HBITMAP picture;
    HBITMAP replacedBitmap;
};

// Loads bitmap `id` into a new context compatible with `compatibleWith`. A
// picture that fails to load leaves its place undrawn.
void LoadPanelPicture(PanelPicture* picture, HDC compatibleWith, HINSTANCE instance, int id);
void CopyPanelPicture(HDC target, int x, int y, const PanelPicture* picture);
// Releases only what was made, so a picture never loaded releases nothing.
void FreePanelPicture(PanelPicture* picture);
