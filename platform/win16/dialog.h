// Dialog boxes: templates in the binary form of Windows 3.x resources.
//
// A template is the dialog's header (style, item count, position and size in
// dialog units, menu, class, caption, and the font when DS_SETFONT is set)
// followed by one record per control. The reader checks every string and
// record against the bytes it holds; a template that does not fit is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win16/resdata.h"
#include "platform/win16/windows.h"

namespace win16 {

struct DialogItemTemplate {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    DWORD style = 0;
    std::string className;  // "BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX" or the program's own
    std::string text;
    bool textIsOrdinal = false;  // an icon's resource number instead of a text
    WORD ordinal = 0;
    std::vector<uint8_t> creationData;
};

struct DialogTemplate {
    DWORD style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    ResId menu;  // number 0 and no name: no menu
    std::string className;
    std::string caption;
    WORD pointSize = 0;  // only with DS_SETFONT
    std::string faceName;
    std::vector<DialogItemTemplate> items;
};

// Reads a dialog template; false when the bytes do not hold a whole one.
bool parseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& out);

// Dialog base units: the average width of the font's letters and its height.
// A dialog unit is a quarter of the width across and an eighth of the height
// down.
struct DialogBaseUnits {
    int x = 0, y = 0;
};
// The base units of a template's font (pointSize 0: the system font).
DialogBaseUnits dialogBaseUnits(WORD pointSize, const std::string& faceName);
// The font a template names (pointSize 0: the system font, not to be deleted).
HFONT dialogFont(WORD pointSize, const std::string& faceName);
DialogBaseUnits fontBaseUnits(HFONT font);
// Dialog units to pixels, as MapDialogRect does for a dialog of those units.
void mapDialogUnits(const DialogBaseUnits& units, RECT& rect);

namespace detail {

// The brush and colours a control paints with: WM_CTLCOLOR to its parent,
// and the system's window colours when the parent gives no brush.
HBRUSH controlColor(HWND control, HDC dc, UINT type);
// What DefWindowProc answers to WM_CTLCOLOR: the default colours set in the
// device context and the brush of the window or button face colour.
HBRUSH defaultControlColor(HDC dc, UINT type);
// A click of a button as the mouse or the space bar makes it: the auto forms
// change their check, the parent gets BN_CLICKED.
void clickButton(HWND button);
// A push button of a dialog gained or lost the focus: the default look moves
// to the focused push button, or back to the dialog's default one.
void pushButtonFocus(HWND button, HWND newFocus);
void registerStaticClass();
// Forgets every dialog (between tests).
void resetDialogs();

}  // namespace detail
}  // namespace win16
