// links: platform_win16
// Dialogs made from arbitrary template bytes: whatever the template holds
// (sizes, classes, icon names, fonts), the dialog is made and painted or
// refused, and goes away without leaving a window behind.
#include <cstddef>
#include <cstdint>

#include "platform/win16/testing.h"
#include "platform/win16/windows.h"

namespace {
win16::BOOL quietProc(win16::HWND, win16::UINT, win16::WPARAM, win16::LPARAM) {
    return 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace win16;
    test::useVirtualBackend();
    HWND dlg = CreateDialogIndirectParam(programInstance(), data, size, HWND{}, quietProc, 0);
    if (dlg) {
        test::pump();
        DestroyWindow(dlg);
        if (IsWindow(dlg)) __builtin_trap();
    }
    resetForTest();
    return 0;
}
