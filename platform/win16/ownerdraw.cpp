// Owner-drawn list and combo box items: the owner measures and draws them.
#include "platform/win16/controls_internal.h"

namespace win16::detail {

// Asks the owner for the item's height and accepts 1 to 255; 0 or 256 gives fallback. The
// structure starts with fallback, so an owner that leaves it alone, or no longer exists, gets that
// height too.
int measureOwnerItem(const OwnerDraw& od, int item, int fallback) {
    MEASUREITEMSTRUCT mi;
    mi.CtlType = od.type;
    mi.CtlID = od.id;
    mi.itemID = static_cast<UINT>(item);
    mi.itemHeight = static_cast<UINT>(fallback);
    if (win(od.owner)) sendMessage(od.owner, WM_MEASUREITEM, od.id, reinterpret_cast<LPARAM>(&mi));
    return mi.itemHeight > 0 && mi.itemHeight < 256 ? static_cast<int>(mi.itemHeight) : fallback;
}

void ownerDrawItem(const OwnerDraw& od, HDC dc, int item, const RECT& r, DWORD data, bool selected, bool focused) {
    if (!win(od.owner)) return;
    DRAWITEMSTRUCT di;
    di.CtlType = od.type;
    di.CtlID = od.id;
    di.itemID = static_cast<UINT>(item);
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (selected ? UINT{ODS_SELECTED} : 0u) | (focused ? UINT{ODS_FOCUS} : 0u);
    di.hwndItem = od.item;
    di.hDC = dc;
    di.rcItem = r;
    di.itemData = data;
    // The owner may select its own fonts and colours; restoring the state keeps them from
    // affecting what is drawn next.
    int saved = SaveDC(dc);
    sendMessage(od.owner, WM_DRAWITEM, od.id, reinterpret_cast<LPARAM>(&di));
    RestoreDC(dc, saved);
}

}  // namespace win16::detail
