// The SDL2 back end.
#include "platform/host/host_internal.h"

namespace host::detail {

std::unique_ptr<Backend> makeSdl(const Options&, std::string& error) {
    error = "the window back end is not built yet";
    return nullptr;
}

}  // namespace host::detail
