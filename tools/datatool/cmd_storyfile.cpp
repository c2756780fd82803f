// The story maker's stories and their export for the reading program.
//   story FILE      checks a .QVR as the story maker reads it (every object
//                   set as large as a set can be), then prints
//                   `story BORDER TITLEMUSIC ENDINGMUSIC PAGES`, a line
//                   `title K LENGTH FONT` per title text (FONT - for 1 and
//                   2), and per page P from 0
//                   `page P LAYOUT SET SKYPIC GROUNDPIC SKY GROUND LENGTH COUNT`
//                   (- for the seven words of page 0) with a line
//                   `object SET TOP LEFT BOTTOM RIGHT SIZE TINT1 TINT2 FLIPPED SOUND ENTRY`
//                   per object
//   qjv FILE        `reader PLAIN TITLEMUSIC ENDINGMUSIC PAGES` and a line
//                   `page P LENGTH` per page
//   qjv FILE N OUT  page N's 43,776 pixels, decoded when compressed
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "story/engine/storyfile.h"
#include "tools/datatool/datatool.h"

namespace {

int fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "datatool %s: %s\n", command, message.c_str());
    return 1;
}

void printObjects(const std::vector<story::ObjectRecord>& list) {
    for (const story::ObjectRecord& o : list)
        std::printf("object %d %d %d %d %d %d %u %u %u %d %d\n", o.set, o.bounds.top, o.bounds.left, o.bounds.bottom,
                    o.bounds.right, o.size, o.tint1, o.tint2, o.flipped, o.sound, o.entry);
}

int storyCommand(const std::vector<std::string>& args) {
    if (args.size() != 1) return fail("story", "usage: datatool story FILE");
    std::vector<uint8_t> file;
    if (!datatool::readAll(args[0], file)) return fail("story", "cannot read " + args[0]);
    story::StoredStory s;
    const std::string problem = story::DecodeStory(file.data(), file.size(), story::BoxLimits(), s);
    if (!problem.empty()) return fail("story", args[0] + " is refused: " + problem);
    std::printf("story %d %d %d %d\n", s.header.titleBorder, s.header.titleMusic, s.header.endingMusic, s.pageCount());
    for (size_t k = 0; k < 3; ++k) {
        const std::string font = k == 0 ? std::to_string(s.titleFont) : "-";
        std::printf("title %zu %zu %s\n", k, s.title[k].text.size(), font.c_str());
    }
    std::printf("page 0 - - - - - - - %zu\n", s.titleObjects.size());
    printObjects(s.titleObjects);
    for (size_t p = 0; p < s.pages.size(); ++p) {
        const story::StoredPage& page = s.pages[p];
        const story::PageHeader& h = page.header;
        std::printf("page %zu %d %d %d %d %d %d %zu %zu\n", p + 1, h.layout, h.scenerySet, h.skyIsPicture, h.groundIsPicture,
                    h.sky, h.ground, page.text.text.size(), page.objects.size());
        printObjects(page.objects);
    }
    return 0;
}

int qjv(const std::vector<std::string>& args) {
    if (args.size() != 1 && args.size() != 3) return fail("qjv", "usage: datatool qjv FILE [N OUT]");
    std::vector<uint8_t> file;
    if (!datatool::readAll(args[0], file)) return fail("qjv", "cannot read " + args[0]);
    story::ReaderStory s;
    const std::string problem = story::DecodeReaderStory(file.data(), file.size(), s);
    if (!problem.empty()) return fail("qjv", args[0] + " is refused: " + problem);
    if (args.size() == 1) {
        std::printf("reader %d %d %d %zu\n", s.plain ? 1 : 0, s.titleMusic, s.endingMusic, s.pages.size());
        for (size_t p = 0; p < s.pages.size(); ++p) std::printf("page %zu %zu\n", p, s.pages[p].size());
        return 0;
    }
    char* end = nullptr;
    const long n = std::strtol(args[1].c_str(), &end, 10);
    if (*end || n < 0 || static_cast<size_t>(n) >= s.pages.size()) return fail("qjv", "no page " + args[1]);
    if (!datatool::writeAll(args[2], story::ReaderPagePixels(s, static_cast<size_t>(n))))
        return fail("qjv", "cannot write " + args[2]);
    return 0;
}

}  // namespace

DATATOOL_COMMAND(story, "story", "the story maker's stories (.QVR): FILE", storyCommand);
DATATOOL_COMMAND(qjv, "qjv", "the story maker's export for the reader (.QJV): FILE [N OUT]", qjv);
