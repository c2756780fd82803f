// datatool reslist FILE: the resources of a Windows 3.x resource library, one
// line each in the order of its resource table: type, id and size in bytes.
#include <cstdio>

#include "platform/win16/ne.h"
#include "tools/datatool/datatool.h"

namespace {

std::string idText(const win16::ResId& id) {
    return id.isName() ? "\"" + id.name + "\"" : std::to_string(id.number);
}

int reslist(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: datatool reslist FILE\n");
        return 2;
    }
    std::string error, module;
    auto bytes = win16::readNeFileBytes(args[0], error);
    auto resources = bytes ? win16::readNeResources(*bytes, module, error) : std::nullopt;
    if (!resources) {
        std::fprintf(stderr, "datatool reslist: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    for (const win16::ResourceEntry& r : *resources)
        std::printf("%s %s %zu\n", idText(r.type).c_str(), idText(r.name).c_str(), r.bytes.size());
    return 0;
}

}  // namespace

DATATOOL_COMMAND(reslist, "reslist", "lists the resources of a Windows 3.x resource library", reslist);
