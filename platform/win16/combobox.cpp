// The "COMBOBOX" class.
#include "platform/win16/controls_internal.h"

namespace win16::detail {
void registerComboBoxClass() {}
}  // namespace win16::detail
