// Placeholder until the back ends land.
#include "platform/host/host.h"
