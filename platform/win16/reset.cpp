// Clearing every table of the layer between tests.
#include "platform/win16/internal.h"

namespace win16 {

void resetForTest() {
    detail::resetMemory();
    detail::resetResources();
    detail::resetFiles();
}

}  // namespace win16
