// Clearing every table of the layer between tests.
#include "platform/win16/user.h"

namespace win16 {
namespace detail {
// Puts the layer back to its starting state for the next test by running the resets of its parts
// one after another, in one fixed order that begins with the controls and ends with the file
// dialogs.
void resetMessageBoxes();
void resetHelp();
void resetFileDialogs();
void resetDialogs();
void resetControls();
}

void resetForTest() {
    detail::resetControls();
    detail::resetUser();
    detail::resetQueue();
    detail::resetKeyboard();
    detail::watchRaiseNote("");
    detail::resetDefWindow();
    detail::resetMenus();
    detail::resetAccels();
    detail::resetHelp();
    detail::resetCursors();
    detail::resetMessageBoxes();
    detail::resetDialogs();
    detail::resetGdi();
    detail::resetMemory();
    detail::resetResources();
    detail::resetFiles();
    detail::resetFileDialogs();
}

}  // namespace win16
