/*
 * Gives each picture its own memory context at load, copies from it with BitBlt, and takes both
 * apart at the end. Load must come before the first copy.
 */
#include "panel_picture.h"

void LoadPanelPicture(PanelPicture* picture, HDC compatibleWith, HINSTANCE instance, int id) {
    picture->picture = LoadBitmap(instance, MAKEINTRESOURCE(id));
    picture->context = CreateCompatibleDC(compatibleWith);
    picture->replacedBitmap = (HBITMAP)SelectObject(picture->context, picture->picture);
}

void CopyPanelPicture(HDC target, int x, int y, const PanelPicture* picture) {
    BitBlt(target, x, y, PANEL_PICTURE_SIZE, PANEL_PICTURE_SIZE, picture->context, 0, 0, SRCCOPY);
}

void FreePanelPicture(PanelPicture* picture) {
    if (picture->context) {
        // A bitmap cannot be deleted while selected into a context, so the original goes back
        // first.
        SelectObject(picture->context, picture->replacedBitmap);
        DeleteDC(picture->context);
    }
    if (picture->picture) DeleteObject(picture->picture);
    // Cleared handles make a second call do nothing.
    picture->context = NULL;
    picture->picture = NULL;
    picture->replacedBitmap = NULL;
}
