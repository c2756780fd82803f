/*
 * Checks the reader of NE files on one font library: its resources against a listing made
 * independently, its header details, and its refusal of damaged or shortened copies. Most tests
 * load the fixture into a byte vector, alter a copy if need be and pass it to the reader, which
 * answers with an empty result and a message on failure. The last test goes through the public
 * resource calls instead, and so has to set up file roots and reset the global state before and
 * after.
 */
#include "platform/win16/ne.h"
#include "platform/win16/windows.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <fstream>
#include <sstream>

using namespace win16;

namespace {

std::vector<uint8_t> fixture(const char* name) {
    std::string error;
    // A failed read is reported with EXPECT, since ASSERT cannot be used in a function that
    // returns a value. The caller then gets an empty vector.
    auto bytes = readNeFileBytes(std::string(CLASSICS_SHARED_DIR) + "/fixtures/ne/" + name, error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or(std::vector<uint8_t>{});
}

// Stores low byte first: 0xFFF0 becomes F0 FF. Both `at` and `at + 1` must lie inside the vector.
void put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}


// The value after "key=" in a listing line, up to a blank or ']'.
std::string field(const std::string& line, const std::string& key) {
    // In "offset=0x1b0 size=272]" the key "size" gives "272". A missing key gives an empty string,
    // and a value must not contain a blank, since it would be cut there.
    size_t at = line.find(key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 1;
    size_t end = line.find_first_of(" ]", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

// Every resource that the independent listing names is found, in that order,
// with its type, name, offset and size.
TEST(NeReader, FontLibraryMatchesIndependentListing) {
    const auto file = fixture("fonttest.fon");
    std::string module, error;
    auto resources = readNeResources(file, module, error);
    ASSERT_TRUE(resources) << error;
    EXPECT_EQ(module, "DejaVu Sans");

    std::ifstream list(std::string(CLASSICS_SHARED_DIR) + "/fixtures/ne/fonttest.list");
    std::string text;
    size_t i = 0;
    while (std::getline(list, text)) {
        const std::string type = field(text, "--type"), name = field(text, "--name");
        const std::string offset = field(text, "offset"), size = field(text, "size");
        ASSERT_FALSE(type.empty() || name.empty() || offset.empty() || size.empty()) << text;
        // Stops before indexing past the end if the listing has more entries than the reader
        // found.
        ASSERT_LT(i, resources->size());
        const ResourceEntry& r = (*resources)[i++];
        EXPECT_EQ(r.type.number, std::stoi(type));
        // The listing puts quotes round a resource name and leaves a number bare, so the first
        // character tells which kind to compare.
        if (name[0] == '\'') {
            EXPECT_EQ("'" + r.name.name + "'", name);
        } else {
            EXPECT_FALSE(r.name.isName());
            EXPECT_EQ(r.name.number, std::stoi(name));
        }
        // Offsets are hexadecimal and sizes decimal. The size is asserted first, so the byte
        // comparison covers the full length listed.
        const size_t at = std::stoul(offset, nullptr, 16);
        ASSERT_EQ(r.bytes.size(), std::stoul(size));
        EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), file.begin() + static_cast<long>(at)));
    }
    // A listing that failed to open would skip the loop altogether; the fixed count catches that.
    EXPECT_EQ(i, 3u);
    EXPECT_EQ(resources->size(), i);
}

TEST(NeReader, ModuleDetails) {
    std::string error;
    auto module = readNeModule(fixture("fonttest.fon"), error);
    ASSERT_TRUE(module) << error;
    // A shift of 4 means that the resource table counts offsets and lengths in units of 16 bytes.
    EXPECT_EQ(module->resourceShift, 4);
    // Searching backwards from position 0 can match only there, so this tests for a prefix.
    EXPECT_EQ(module->description.rfind("FONTRES 100,120,120", 0), 0u);
    EXPECT_TRUE(module->imports.empty());
}

// Damaged headers and tables give a message, never a crash or an overrun.
TEST(NeReader, RejectsDamagedFiles) {
    const auto good = fixture("fonttest.fon");
    ASSERT_GT(good.size(), 0x200u);
    // The resource table follows the 64-byte NE header directly. Within it, +0 is the shift, +4
    // the first type's count, and +10, +12 and +16 are the first entry's offset, length and id.
    const size_t ne = 0x80, rsrc = ne + 0x40;
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"empty", [](auto& f) { f.clear(); }},
        {"no MZ", [](auto& f) { f[0] = 'X'; }},
        {"NE offset past end", [](auto& f) { put16(f, 0x3C, 0xFFF0); f[0x3E] = 0x7F; }},
        {"no NE", [&](auto& f) { f[ne] = 'L'; }},
        {"huge shift", [&](auto& f) { put16(f, rsrc, 40); }},
        {"huge count", [&](auto& f) { put16(f, rsrc + 4, 0x7FFF); }},
        {"data past end", [&](auto& f) { put16(f, rsrc + 10, 0xFFFF); }},
        {"size past end", [&](auto& f) { put16(f, rsrc + 12, 0xFFFF); }},
        {"name offset outside table", [&](auto& f) { put16(f, rsrc + 16, 0x7000); }},
        {"resident names past end", [&](auto& f) { put16(f, ne + 0x28, 0xFFFF); put16(f, ne + 0x26, 0xFFF0); }},
        {"non-resident past end", [&](auto& f) { f[ne + 0x2F] = 0x7F; }},
        {"module refs outside", [&](auto& f) { put16(f, ne + 0x1E, 0x7FFF); }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so a refusal comes from that one change alone.
        auto bad = good;
        c.damage(bad);
        std::string error, module;
        EXPECT_FALSE(readNeResources(bad, module, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Every truncation of a good file is read or refused cleanly (the sanitizer
// build catches any read beyond the buffer).
TEST(NeReader, TruncatedFilesAreRefused) {
    const auto good = fixture("fonttest.fon");
    // Every length is tried through the first 0x400 bytes, then every 97th. The step is odd, so
    // later cuts fall at varying alignments.
    for (size_t n = 0; n < good.size(); n += (n < 0x400 ? 1 : 97)) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        std::string error, module;
        EXPECT_FALSE(readNeResources(cut, module, error)) << n;
    }
}

// The library opens through LoadLibrary from the program's directory, and every
// resource the independent listing names is found with its size.
TEST(NeReader, FontLibraryOpensThroughLoadLibrary) {
    namespace fs = std::filesystem;
    resetForTest();
    const fs::path base = fs::temp_directory_path() / ("ne_load_" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base / "data");
    fs::create_directories(base / "user");
    fs::copy_file(std::string(CLASSICS_SHARED_DIR) + "/fixtures/ne/fonttest.fon", base / "data" / "fonttest.fon");
    setFileRoots((base / "data").string(), (base / "user").string());
    setProgramDirectory("TAVIK");

    // The name is in capitals while the file on disk is in small letters, so the lookup has to
    // ignore case.
    HINSTANCE lib = LoadLibrary("FONTTEST.FON");
    // Values below HINSTANCE_ERROR are error codes, not handles.
    ASSERT_GE(lib.value, HINSTANCE_ERROR);
    struct Want {
        LPCSTR name;
        WORD type;
        DWORD size;
    } wants[] = {{"FONTDIR", RT_FONTDIR, 272}, {MAKEINTRESOURCE(80), RT_FONT, 5104}, {MAKEINTRESOURCE(81), RT_FONT, 8160}};
    for (const Want& w : wants) {
        // Names come as text or as numbers wrapped by MAKEINTRESOURCE, and both go through the
        // same call.
        HRSRC r = FindResource(lib, w.name, MAKEINTRESOURCE(w.type));
        ASSERT_TRUE(r) << w.size;
        EXPECT_EQ(SizeofResource(lib, r), w.size);
        HGLOBAL g = LoadResource(lib, r);
        ASSERT_TRUE(g);
        EXPECT_NE(LockResource(g), nullptr);
        FreeResource(g);
    }
    // The fonts are numbered 80 and 81, so the next number must find nothing.
    EXPECT_FALSE(FindResource(lib, MAKEINTRESOURCE(82), MAKEINTRESOURCE(RT_FONT)));
    FreeLibrary(lib);
    resetForTest();
    fs::remove_all(base);
}
