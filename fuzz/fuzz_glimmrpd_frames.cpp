// links: picture_engine glimres_tools
// Frame tables (BTMP) as the program loads them: the input is the table of
// set 1 in an image file that holds a packed image 1 (16 x 8) and a PCX
// picture 2 (8 x 16); a table that names an image the file lacks, or a frame
// outside its image, ends the program with its message.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/dos_scratch.h"
#include "picture/resources.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"
#include "tools/glimres/pakf.h"
#include "tools/glimres/pcx.h"
#include "tools/glimres/resfile.h"

namespace {

std::vector<uint8_t> imageFile(const uint8_t* table, size_t size) {
    std::vector<uint8_t> pixels(128);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> palette(768, 0);
    glimres::ResFileWriter w;
    w.add("PCXF", 2, glimres::WritePcx(8, 16, pixels, palette));
    w.add("BTMP", 1, std::vector<uint8_t>(table, table + size));
    w.add("PAKF", 1, glimres::PackImage(16, 8, pixels));
    return w.bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size > 1200) return 0;
    dos::Machine machine(fuzzing::scratchMachineConfig("fuzz_glimmrpd_frames"));
    dos::Machine::Scope scope(machine);
    const std::vector<uint8_t> file = imageFile(data, size);
    dos::Result<int> h = dos::createFile("MCGA.RES");
    if (!h) return 0;
    dos::writeFile(*h, file.data(), file.size());
    dos::closeFile(*h);
    picture::InitFarHeap(1 << 20);
    try {
        if (picture::resinit(1, "MCGA.RES")) {
            int count = 0;
            picture::FrameRecord* frames = picture::LoadFrameSet(1, &count);
            for (int i = 0; i < count; ++i) {
                const picture::FrameRecord& f = frames[i];
                if (f.rect.bottom >= f.image->height || f.rect.right >= f.image->width) __builtin_trap();
            }
        }
    } catch (const host::ProgramExit&) {
        // The program's own message for a damaged table.
    }
    picture::ResClose();
    return 0;
}
