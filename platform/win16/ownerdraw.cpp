// Owner-drawn list and combo box items: the owner measures and draws them.
#include "platform/win16/controls_internal.h"

namespace win16::detail {

int measureOwnerItem(const OwnerDraw&, int, int fallback) {
    return fallback;
}

void ownerDrawItem(const OwnerDraw&, HDC, int, const RECT&, DWORD, bool, bool) {}

int listDirectory(HWND, UINT, LPCSTR, UINT) {
    return LB_ERR;
}

}  // namespace win16::detail
