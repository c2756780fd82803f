// datatool pcx and glimres: the picture program's pictures and resource files.
//   pcx IN.pcx OUT.png              an 8-bit PCX through the graphics kit's decoder,
//                                   in the colours of the file's palette
//   glimres list FILE               one line per resource: TAG ID OFFSET SIZE
//   glimres image FILE ID OUT       the image of that id (PAKF, else PCXF) as
//                                   palette indices, rows from the top; prints W H
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "picture/resdir.h"
#include "picture/unpack.h"
#include "platform/host/host.h"
#include "platform/kits/graphics/graphics.h"
#include "tools/datatool/datatool.h"

namespace {

namespace gx = kits::graphics;
using datatool::readAll;

// Two commands that turn picture data into plain output. runPcx decodes one PCX file to palette
// indices, looks each up in the file's own palette and writes a PNG. runGlimres loads a whole
// resource file through openResources, then either lists its directory or unpacks one image to raw
// indices with no palette applied. Failures are printed by fail under the command's name, and its
// 1 serves as the exit code.
int fail(const char* command, const std::string& message) {
    std::fprintf(stderr, "datatool %s: %s\n", command, message.c_str());
    return 1;
}

int runPcx(const std::vector<std::string>& args) {
    if (args.size() != 2) return fail("pcx", "usage: pcx IN.pcx OUT.png");
    std::vector<uint8_t> data;
    if (!readAll(args[0], data)) return fail("pcx", "cannot read " + args[0]);
    gx::PcxInfo info;
    uint8_t palette[768];
    if (gx::pcxInfo(data.data(), data.size(), info) != gx::kOk) return fail("pcx", "not an 8-bit PCX picture");
    if (!gx::pcxPalette(data.data(), data.size(), palette)) return fail("pcx", "the picture has no 256-colour palette");
    gx::Buffer b;
    if (gx::createBuffer(b, gx::kBufferLinear, info.width, info.height) != gx::kOk) return fail("pcx", "no memory");
    // A 256-colour PCX ends with a marker byte and 768 palette bytes, 769 in all. They are left
    // out of the length so that the decoder does not take them for picture data.
    const int rc = gx::decodePcx(data.data(), data.size() - 769, b);
    host::Image image;
    if (rc == gx::kOk) {
        image.width = info.width;
        image.height = info.height;
        image.rgb.resize(static_cast<size_t>(info.width) * info.height * 3);
        // Each index selects three palette bytes: index 7 takes bytes 21, 22 and 23 as red, green
        // and blue.
        for (size_t i = 0; i < static_cast<size_t>(info.width) * info.height; ++i)
            for (int c = 0; c < 3; ++c) image.rgb[i * 3 + c] = palette[b.pixels[i] * 3 + c];
    }
    // Freed before rc is tested, so a failed decode releases the buffer too. The colours needed
    // are already copied into image.
    gx::deleteBuffer(b);
    if (rc != gx::kOk) return fail("pcx", "the picture data is damaged");
    if (!host::writePng(args[1], image)) return fail("pcx", "cannot write " + args[1]);
    return 0;
}

// Fills data and dir as a pair: the offsets in dir count from the start of data, so a caller
// reading a resource must keep both. The message is printed here, and on false the caller only has
// to return 1.
bool openResources(const std::string& path, std::vector<uint8_t>& data, picture::ResDirectory& dir) {
    std::string error;
    if (!readAll(path, data)) {
        fail("glimres", "cannot read " + path);
        return false;
    }
    if (!picture::ParseResDirectory(data.data(), data.size(), static_cast<uint32_t>(data.size()), dir, error)) {
        fail("glimres", path + ": " + error);
        return false;
    }
    return true;
}

int runGlimres(const std::vector<std::string>& args) {
    if (args.size() == 2 && args[0] == "list") {
        std::vector<uint8_t> data;
        picture::ResDirectory dir;
        if (!openResources(args[1], data, dir)) return 1;
        for (const picture::ResTypeEntry& t : dir.types)
            for (uint16_t i = 0; i < t.count; ++i) {
                // The types share one entry array; a type with first 5 and count 3 has entries 5,
                // 6 and 7.
                const picture::ResEntry& e = dir.entries[t.first + i];
                std::printf("%s %u %u %u\n", t.tag.c_str(), e.id, e.offset, e.size);
            }
        return 0;
    }
    if (args.size() == 4 && args[0] == "image") {
        std::vector<uint8_t> data;
        picture::ResDirectory dir;
        if (!openResources(args[1], data, dir)) return 1;
        char* end = nullptr;
        const unsigned long id = std::strtoul(args[2].c_str(), &end, 10);
        // strtoul stops at the first character it cannot use, so 12x leaves end on the x and is
        // refused. So is 65536, which would turn into 0 in the 16-bit id.
        if (args[2].empty() || *end || id > 0xFFFF) return fail("glimres", "bad image id " + args[2]);
        // PAKF wins when both types hold the id, and the same flag picks the decoder below.
        const bool packed = dir.find("PAKF", static_cast<uint16_t>(id)) != nullptr;
        const picture::ResEntry* e = dir.find(packed ? "PAKF" : "PCXF", static_cast<uint16_t>(id));
        if (!e) return fail("glimres", "no image " + args[2]);
        const uint8_t* p = data.data() + e->offset;
        int w = 0, h = 0;
        // With both sides held to 4096, the pixel buffer is at most 16,777,216 bytes.
        if (!picture::imageHeaderSize(p, e->size, w, h) || w > 4096 || h > 4096)
            return fail("glimres", "Error expanding image.");
        std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 0);
        bool ok;
        if (packed) {
            picture::UnpackState state;
            // The packed data is taken from byte 128 on, so pointer and length both move by 128.
            ok = picture::unpack(p + 128, e->size - 128, pixels.data(), w, h, 0, picture::kUnpackMaxLines, state) ==
                 picture::kUnpackOk;
        } else {
            // Wraps the vector's own memory, so the decoder writes straight into pixels. The
            // vector frees it, and deleteBuffer must not be called here as it is in runPcx.
            gx::Buffer b{gx::kBufferLinear, w, h, pixels.data()};
            ok = gx::decodePcx(p, e->size, b) == gx::kOk;
        }
        if (!ok) return fail("glimres", "Error expanding image.");
        if (!datatool::writeAll(args[3], pixels)) return fail("glimres", "cannot write " + args[3]);
        std::printf("%d %d\n", w, h);
        return 0;
    }
    return fail("glimres", "usage: glimres list FILE | glimres image FILE ID OUT");
}

}  // namespace

DATATOOL_COMMAND(pcx, "pcx", "an 8-bit PCX picture to PNG through the graphics kit", runPcx);
DATATOOL_COMMAND(glimres, "glimres", "the picture program's resource files: list, image", runGlimres);
