// The packed resource library: the demo library read back against its
// definition, loose-file overrides, templates, damaged directories and the
// library search with its retry prompt.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/smf.h"
#include "tools/midi/demotunes.h"
#include "tools/tavikres/tavikres.h"
#include "trail/data/tavikdata.h"
#include "trail/engine/byteorder.h"
#include "trail/engine/resourcefile.h"

namespace trail {
namespace {

namespace fs = std::filesystem;
using tavikres::Bytes;

class TempDir {
public:
    TempDir() {
        static int n = 0;
        path_ = fs::temp_directory_path() / ("trailres_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void writeBytes(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

Bytes smallLibrary() {
    tavikres::LibraryWriter w;
    w.add(makeTag("CSTR"), 500, tavikres::makeCstr({"packed"}));
    w.add(makeTag("CSTR"), 50000, tavikres::makeCstr({"high id"}));
    w.add(makeTag("CSTR"), 7, tavikres::makeCstr({"first"}));
    w.add(makeTag("RLEA"), 1, Bytes{1, 2, 3, 4, 5});
    return w.build();
}

std::unique_ptr<ResourceFile> openBytes(const TempDir& dir, const Bytes& lib, const fs::path& overrideDir = {}) {
    writeBytes(dir.path() / "TAVIKRES", lib);
    auto f = ResourceFile::openPath(dir.path() / "TAVIKRES", overrideDir);
    registerStandardTemplates(*f);
    return f;
}

TEST(ResourceFileTest, DemoLibraryReadsBackAsDefined) {
    for (uint16_t edition : {1, 2}) {
        tavikres::LibraryWriter w;
        tavikdata::addAll(w, edition);
        TempDir dir;
        auto f = openBytes(dir, w.build());
        ASSERT_EQ(f->lastError(), kResOk);
        auto check = [&](const char* tag, uint16_t id, const Bytes& expect) {
            std::vector<uint8_t> got;
            const ResTag t = static_cast<ResTag>(tag[0]) << 24 | static_cast<ResTag>(tag[1]) << 16 |
                             static_cast<ResTag>(tag[2]) << 8 | static_cast<uint8_t>(tag[3]);
            EXPECT_EQ(f->readAll(t, id, got), kResOk) << tag << " " << id;
            EXPECT_EQ(got, expect) << tag << " " << id;
        };
        check("VERS", edition, tavikres::makeVers(edition));
        check("FNTL", 1001, tavikres::makeFntl(tavikdata::fontList()));
        for (auto& s : tavikdata::stringLists()) check("CSTR", s.id, tavikres::makeCstr(s.strings));
        for (auto& p : tavikdata::pictures()) check("CBMP", p.id, tavikres::makeCbmp({tavikdata::drawPicture(p)}));
        for (auto& a : tavikdata::animations()) {
            check("CBMP", a.pictureId, tavikres::makeCbmp(tavikdata::drawAnimationCels(a)));
            check("ACEL", a.animId, tavikdata::animationHotSpots(a));
            check("ASEQ", a.animId, tavikdata::animationSequences(a));
        }
        for (auto& r : tavikdata::runLengthCels()) check("RLEA", r.id, tavikres::makeRlea(tavikdata::drawRunLengthCels(r)));
        EXPECT_EQ(f->exists(makeTag("VERS"), edition == 1 ? 2 : 1), 0);
    }
}

TEST(ResourceFileTest, GeneratedLibrariesCarryTheirEdition) {
    for (auto [dirName, edition] : {std::pair{"tavik", 1}, std::pair{"tavik-nospeech", 2}}) {
        LibraryPlaces places{{fs::path(CLASSICS_BINARY_DIR) / "data" / dirName}, {}, nullptr};
        libraryPlaces() = places;
        gEdition = 0;
        ASSERT_EQ(openResourceLibrary(), 1) << dirName;
        EXPECT_EQ(gEdition, edition);
        EXPECT_TRUE(gResourceFile->hasLibrary());
        closeResourceLibrary();
    }
    libraryPlaces() = LibraryPlaces{};
}

// The speech-less edition plays its music from numbered MIDI files beside
// its library; each one the demo data writes is a file the player can read.
TEST(ResourceFileTest, SpeechlessEditionHasItsNumberedTunes) {
    const fs::path dir = fs::path(CLASSICS_BINARY_DIR) / "data" / "tavik-nospeech";
    for (uint16_t id : midi::demoTuneIds()) {
        std::ifstream in(dir / (std::to_string(id) + ".mid"), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        EXPECT_TRUE(audio::parseSmf(bytes.data(), bytes.size(), error)) << id << ": " << error;
    }
}

TEST(ResourceFileTest, LookupsByIdAndTheLooseOverride) {
    TempDir dir;
    fs::path loose = dir.path() / "resource";
    // The override directory is found whatever the case of its names.
    writeBytes(loose / "cstr" / "500.cst", tavikres::LibraryWriter::toStored(makeTag("CSTR"), tavikres::makeCstr({"loose"})));
    auto f = openBytes(dir, smallLibrary(), loose);
    std::vector<uint8_t> got;
    ASSERT_EQ(f->readAll(makeTag("CSTR"), 500, got), kResOk);
    EXPECT_EQ(got, tavikres::makeCstr({"loose"}));  // the template was applied to the loose file
    ASSERT_EQ(f->readAll(makeTag("CSTR"), 50000, got), kResOk);  // an id above 32767
    EXPECT_EQ(got, tavikres::makeCstr({"high id"}));
    ASSERT_EQ(f->readAll(makeTag("CSTR"), 7, got), kResOk);  // the first entry of the table
    EXPECT_EQ(got, tavikres::makeCstr({"first"}));
    EXPECT_EQ(f->readAll(makeTag("RLEA"), 1, got), kResOk);
    EXPECT_EQ(got, (Bytes{1, 2, 3, 4, 5}));  // no template: as stored
    EXPECT_EQ(f->readAll(makeTag("CSTR"), 8, got), kResMissing);
    EXPECT_EQ(f->lastError(), kResMissing);
    EXPECT_EQ(f->size(makeTag("CBMP"), 1), 0u);
    EXPECT_EQ(f->exists(makeTag("CSTR"), 50000), 1);
    // A destination too small for the resource is refused, not overrun.
    uint8_t small[3];
    EXPECT_EQ(f->read(makeTag("CSTR"), 50000, small, sizeof small), kResReadFailed);
    ResourceStream s;
    ASSERT_EQ(f->openStream(makeTag("RLEA"), 1, s), 1);
    EXPECT_EQ(s.length, 5u);
    f->closeStream(s.file);  // the library's own handle stays open
    EXPECT_EQ(f->readAll(makeTag("RLEA"), 1, got), kResOk);
}

TEST(ResourceFileTest, EntriesPastTheEndFailAloneAndDamagedDirectoriesAreFatal) {
    Bytes lib = smallLibrary();
    // The RLEA entry (the last of the table) claims more bytes than the file has.
    const size_t types = getBe16(lib.data() + 84);
    const size_t resCount = getBe16(lib.data() + 86);
    uint8_t* last = lib.data() + 88 + 8 * types + 14 * (resCount - 1);
    putBe32(last + 6, 0x00100000);
    TempDir dir;
    auto f = openBytes(dir, lib);
    std::vector<uint8_t> got;
    EXPECT_EQ(f->readAll(makeTag("RLEA"), 1, got), kResReadFailed);
    EXPECT_EQ(f->readAll(makeTag("CSTR"), 7, got), kResOk);

    struct Case {
        const char* name;
        size_t offset;
        uint16_t value;
    };
    const Case damaged[] = {
        {"no types", 84, 0},
        {"negative resource count", 86, 0x8000},
        {"resource table larger than 64 KB", 86, 5000},
        {"type past the resource table", 88 + 4, 60},
    };
    for (const Case& c : damaged) {
        Bytes bad = smallLibrary();
        putBe16(bad.data() + c.offset, c.value);
        TempDir d;
        auto g = openBytes(d, bad);
        EXPECT_EQ(g->lastError(), kResUnusable) << c.name;
        EXPECT_EQ(g->readAll(makeTag("CSTR"), 7, got), kResUnusable) << c.name;
        EXPECT_EQ(g->exists(makeTag("CSTR"), 7), 0) << c.name;
    }
    TempDir d;
    auto g = openBytes(d, Bytes(60, 0));  // shorter than the header
    EXPECT_EQ(g->lastError(), kResUnusable);
}

TEST(ResourceFileTest, TemplatesConvertWithinTheData) {
    auto walk = [](std::vector<int16_t> ops, Bytes data) {
        walkTemplate(ops.data(), ops.size(), data.data(), data.size(), true);
        return data;
    };
    // HSPT with a count of 0 and nothing after it.
    EXPECT_EQ(walk({-4, -2, -2, -2, -2, -2, -2, -3, -5, 0}, Bytes{0, 0}), (Bytes{0, 0}));
    // -7 over odd data leaves the last byte.
    EXPECT_EQ(walk({-7, 0}, Bytes{1, 2, 3, 4, 5}), (Bytes{2, 1, 4, 3, 5}));
    // A group runs as many times as its count says; a number past the end stays.
    EXPECT_EQ(walk({-4, -2, -5, 0}, Bytes{0, 2, 0, 1, 0, 2, 0, 3}), (Bytes{2, 0, 1, 0, 2, 0, 0, 3}));
    EXPECT_EQ(walk({-2, -3, 0}, Bytes{0, 1, 2, 3, 4}), (Bytes{1, 0, 2, 3, 4}));
    // Skips: 1, 256 and n bytes; a negative skip does not leave the data.
    EXPECT_EQ(walk({-1, -2, 0}, Bytes{9, 0, 1}), (Bytes{9, 1, 0}));
    EXPECT_EQ(walk({-8, 2, -2, -8, -10, -2, 0}, Bytes{1, 2, 3, 4, 5, 6}), (Bytes{2, 1, 4, 3, 5, 6}));
    Bytes big(300, 0);
    big[256] = 1;
    EXPECT_EQ(walk({-6, -2, 0}, big)[257], 1);
    // Writing applies the template in reverse: the count is read before swapping.
    Bytes native = tavikres::makeCstr({"a", "b"});
    Bytes stored = tavikres::LibraryWriter::toStored(makeTag("CSTR"), native);
    EXPECT_EQ(stored[1], 2);
    Bytes tree = {0, 1, 0, 2};
    tree.resize(4 + 2 * (8 + 4 + 6 + 256), 0);
    tree[2] = 2;  // native count 2 in a TREE record
    tree[3] = 0;
    Bytes treeStored = tavikres::LibraryWriter::toStored(makeTag("TREE"), tree);
    const auto& tpl = standardTemplates()[7].ops;
    walkTemplate(tpl.data(), tpl.size(), treeStored.data(), treeStored.size(), true);
    EXPECT_EQ(treeStored, tree);
}

class ScriptedPrompt : public LibraryPrompt {
public:
    ScriptedPrompt(bool retry, std::function<void()> onAsk) : retry_(retry), onAsk_(std::move(onAsk)) {}
    bool askRetry() override {
        ++asked;
        if (onAsk_) onAsk_();
        return retry_;
    }
    int asked = 0;

private:
    bool retry_;
    std::function<void()> onAsk_;
};

TEST(ResourceFileTest, LibrarySearchAndTheRetryPrompt) {
    TempDir cwd, drive1, drive2;
    const Bytes lib = smallLibrary();
    {
        // Found on the second "drive", under a lower-case name.
        writeBytes(drive2.path() / "tavikres", lib);
        ScriptedPrompt prompt(true, nullptr);
        ResourceFile f(1, "TAVIKRES", "Resource", {{cwd.path()}, {drive1.path(), drive2.path()}, &prompt});
        EXPECT_TRUE(f.hasLibrary());
        EXPECT_EQ(prompt.asked, 0);
        fs::remove(drive2.path() / "tavikres");
    }
    {
        // Retry searches the drives once more; the current directory is not
        // tried again.
        ScriptedPrompt prompt(true, [&] {
            writeBytes(cwd.path() / "TAVIKRES", lib);
            writeBytes(drive1.path() / "TAVIKRES", lib);
        });
        ResourceFile f(1, "TAVIKRES", "Resource", {{cwd.path()}, {drive1.path()}, &prompt});
        EXPECT_TRUE(f.hasLibrary());
        EXPECT_EQ(prompt.asked, 1);
        fs::remove(drive1.path() / "TAVIKRES");
    }
    {
        // Retry that fails goes on with loose files only; the prompt is not
        // asked again.
        writeBytes(cwd.path() / "Resource" / "CSTR" / "9.CST", tavikres::LibraryWriter::toStored(makeTag("CSTR"), tavikres::makeCstr({"x"})));
        fs::remove(cwd.path() / "TAVIKRES");
        ScriptedPrompt prompt(true, nullptr);
        ResourceFile f(1, "TAVIKRES", "Resource", {{cwd.path()}, {drive1.path()}, &prompt});
        EXPECT_FALSE(f.hasLibrary());
        EXPECT_EQ(f.lastError(), kResOk);
        EXPECT_EQ(prompt.asked, 1);
        std::vector<uint8_t> got;
        EXPECT_EQ(f.readAll(makeTag("CSTR"), 9, got), kResOk);
        EXPECT_EQ(f.readAll(makeTag("CSTR"), 10, got), kResMissing);
    }
    {
        // Quit makes the reader unusable.
        ScriptedPrompt prompt(false, nullptr);
        ResourceFile f(1, "TAVIKRES", "Resource", {{cwd.path()}, {drive1.path()}, &prompt});
        EXPECT_EQ(f.lastError(), kResUnusable);
        EXPECT_EQ(f.exists(makeTag("CSTR"), 9), 0);
    }
}

TEST(ResourceFileTest, NamesFromOutsideStayInsideTheirRoot) {
    TempDir dir;
    writeBytes(dir.path() / "a" / "B.txt", Bytes{1});
    EXPECT_EQ(findFileNoCase(dir.path(), "A\\b.TXT"), dir.path() / "a" / "B.txt");
    EXPECT_TRUE(findFileNoCase(dir.path() / "a", "..\\a\\B.txt").empty());
    EXPECT_TRUE(findFileNoCase(dir.path(), "a\\\\B.txt").empty());
    EXPECT_TRUE(findFileNoCase(dir.path(), "missing").empty());
}

}  // namespace
}  // namespace trail
