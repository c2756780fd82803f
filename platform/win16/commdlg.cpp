// GetOpenFileName and GetSaveFileName: the file dialog over the overlay of
// the program's directory.
#include "platform/win16/commdlg.h"

#include <cstring>

#include "platform/win16/internal.h"

namespace win16 {
namespace {

DWORD gError = 0;
// The directory the last dialog ended in, where the next one starts unless
// the program names another; OFN_NOCHANGEDIR keeps it.
filedlg::Dir gCurrentDir;

}  // namespace

namespace detail {
void resetFileDialogs() {
    gError = 0;
    gCurrentDir.clear();
}
}  // namespace detail

DWORD CommDlgExtendedError() {
    return gError;
}

int GetFileTitle(LPCSTR path, LPSTR buffer, WORD size) {
    if (!path) return -1;
    std::string p(path);
    size_t cut = p.find_last_of("\\/:");
    std::string title = cut == std::string::npos ? p : p.substr(cut + 1);
    if (title.empty() || title.find_first_of("*?;") != std::string::npos) return -1;
    if (!buffer || size < title.size() + 1) return static_cast<int>(title.size() + 1);
    detail::copyOut(title, buffer, size);
    return 0;
}

}  // namespace win16
