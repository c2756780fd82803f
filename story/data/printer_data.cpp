// The story maker's printer description table and the stand-ins for the
// reading program's files, which the reader export copies beside a story.
#include "story/data/printer_data.h"

#include "platform/kits/printer/pdt.h"

namespace storydata {

std::vector<uint8_t> PrinterTable() {
    kits::printer::Pdt t;
    t.installed = 1;
    const struct {
        const char* name;
        char type, colour;
        bool blueFirst = false;
    } printers[] = {
        {"Page printer", 'P', 'K'},
        {"Dot matrix 24 pin", 'D', 'K'},
        {"Ink jet", 'E', 'M'},
        {"HP DeskJet 500c colour", 'E', 'Y', true},  // red and blue change places for it: it takes blue first
    };
    for (const auto& p : printers) {
        t.records.push_back(kits::printer::MakeRecord(p.name, p.type, p.colour));
        if (p.blueFirst) kits::printer::SetBlueFirst(t.records.back());
        for (int c = 0; c < 3; ++c) kits::printer::SetMode(t.records.back(), c, kits::printer::DemoMode(c));
    }
    return kits::printer::WritePdt(t);
}

std::vector<std::pair<std::string, std::string>> ReaderFiles() {
    return {{"READER.EXE", "Stands for the reading program that shows an exported story.\r\n"},
            {"READER.ACT", "Stands for the reading program's sprites.\r\n"},
            {"READER.PIC", "Stands for the reading program's pictures.\r\n"}};
}

}  // namespace storydata
