// The byte-order helpers of the shared codecs, under the engine's names.
#pragma once

#include "codecs/byteorder.h"

namespace trail {

using codecs::getBe16;
using codecs::getBe32;
using codecs::getLe16;
using codecs::getLe32;
using codecs::putBe16;
using codecs::putBe32;
using codecs::putLe16;
using codecs::putLe32;
using codecs::swap16;
using codecs::swap32;

}  // namespace trail
