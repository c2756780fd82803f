// links: platform_kits_printer
// The printer kit over a fuzzed BD.PDT: its queries, loading each printer
// and asking its resolution and size, installing one, and a one-row job.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "fuzz/dos_scratch.h"
#include "platform/dos/machine.h"
#include "platform/kits/printer/printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    namespace pk = kits::printer;
    const dos::MachineConfig config = fuzzing::scratchMachineConfig("printer_table");
    std::ofstream(std::filesystem::path(config.userDir) / "BD.PDT", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    dos::Machine machine(config);
    dos::Machine::Scope scope(machine);
    pk::resetForTest();
    const int count = pk::printerCount();
    pk::installedPrinter();
    for (int n = 0; n <= count + 1 && n < 8; ++n) {
        char name[32] = {};
        if (pk::printerName(n, name) == 0 && name[31] != 0) __builtin_trap();  // always terminated
        if (pk::loadPrinter(n) == 0) {
            int a = 0, b = 0;
            pk::setResolution(n % 3);
            pk::resolution(a, b);
            pk::printableSize(a, b);
        }
    }
    pk::installPrinter(size % 4);
    pk::enable();
    pk::setMemory({[](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); }});
    pk::setRasterSource([](int x, int y) { return x ^ y; });
    if (pk::beginJob("LPT1") == 0) {
        pk::printArea(0, 0, 3, 0);
        pk::endJob();  // no page: no file
    }
    pk::resetForTest();
    return 0;
}
