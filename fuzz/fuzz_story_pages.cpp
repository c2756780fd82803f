// links: story_engine
// The story maker's page text files and object name lists over fuzzed
// input: the bytes written as a page text file and read into a picture
// page's box and a text-only page's box, then parsed as a set's name list
// of any count of entries.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/dos_scratch.h"
#include "platform/dos/crt.h"
#include "platform/dos/machine.h"
#include "story/engine/objects.h"
#include "story/engine/pageview.h"
#include "story/engine/textedit.h"
#include "story/engine/vmem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    dos::Machine machine(fuzzing::scratchMachineConfig("story_pages"));
    dos::Machine::Scope scope(machine);
    story::InitVirtualMemory(1200, 0, {-1});
    story::InitLockTable();

    const std::string path = "C:\\QVRTMP01.TXT";
    if (dos::crt::File* f = dos::crt::fopen(path.c_str(), "wb")) {
        if (size > 0) dos::crt::fwrite(data, 1, size, f);
        dos::crt::fclose(f);
    }
    // The boxes of a picture page's strip and of a text-only page.
    const story::Rect frames[2] = {{128, 64, 172, 320}, {0, 64, 171, 320}};
    for (const story::Rect& frame : frames) {
        story::Rect text = frame;
        story::InsetRect(text, 2, 2);
        story::TextRecord* r = story::NewTextRecord(text, frame);
        if (story::ReadTextFile(path, *r) && r->length() >= r->capacity) __builtin_trap();
        story::FreeTextRecord(r);
    }
    std::array<std::string, story::kNameSlots> names;
    const std::vector<uint8_t> file(data, data + size);
    story::ParseObjectNames(file, size > 0 ? data[0] : 0, names);
    for (const std::string& name : names)
        if (name.size() > 19) __builtin_trap();
    story::ShutdownVirtualMemory();
    return 0;
}
