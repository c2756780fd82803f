/*
 * Builds one sample library that mixes numbered and named types and names, writes it, and compares
 * what readers get back. One check parses the bytes in memory with readNeModule, one hands the
 * writer libraries it must refuse, and one goes through a file on disk and the wrestool command,
 * which must be installed for it to pass. The expected order comes from tableOrder, because the
 * module's resource table groups entries by type while the sample list interleaves them.
 */
#include "tools/ne/ne_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tools/datatool/testing.h"
#include "platform/win16/ne.h"

using namespace win16;
using tools::ne::Library;

namespace {

ResourceEntry res(ResId type, ResId name, size_t size, uint8_t seed) {
    ResourceEntry r;
    r.type = std::move(type);
    r.name = std::move(name);
    // The bytes step by 7 from the seed and wrap at 256. Seed 7 with size 3 gives 07 0E 15, which
    // the wrestool check expects literally, so a change here must be made there too.
    for (size_t i = 0; i < size; ++i) r.bytes.push_back(static_cast<uint8_t>(seed + i * 7));
    return r;
}
ResId num(uint16_t n) { return ResId{n, {}}; }
ResId str(const char* s) { return ResId{0, s}; }

Library sample() {
    Library lib;
    lib.moduleName = "TESTLIB";
    lib.description = "Test resources";
    // The sizes exercise the 16-byte alignment: 32 and 16 need no padding, 57 grows to 64 and 1 to
    // 16.
    lib.resources = {
        res(num(RT_DIALOG), num(200), 57, 1),       res(num(RT_STRING), num(4), 32, 2),
        res(num(RT_DIALOG), str("ABOUT"), 16, 3),   res(num(RT_RCDATA), num(10003), 260400, 4),
        res(str("PALETTE"), num(100), 1048, 5),     res(num(2002), num(1201), 10, 6),
        res(str("PALETTE"), str("GAME"), 3, 7),     res(num(RT_RCDATA), num(200), 1, 8),
    };
    return lib;
}

// Resources of one type stay together, in their first order.
std::vector<const ResourceEntry*> tableOrder(const Library& lib) {
    // The pointers refer into lib.resources, so lib must outlive the result and keep its list
    // unchanged. For sample() the grouping moves ABOUT from third place to second, next to the
    // other dialog.
    std::vector<const ResourceEntry*> order;
    std::vector<ResId> types;
    for (const auto& r : lib.resources)
        if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
    for (const auto& t : types)
        for (const auto& r : lib.resources)
            if (r.type == t) order.push_back(&r);
    return order;
}


// The value after "key=" in a listing line, up to a blank or ']'.
std::string field(const std::string& line, const std::string& key) {
    size_t at = line.find(key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 1;
    size_t end = line.find_first_of(" ]", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

TEST(NeWriter, RoundTripsThroughTheReader) {
    const Library lib = sample();
    std::string error;
    auto file = tools::ne::writeLibrary(lib, error);
    ASSERT_TRUE(file) << error;
    auto module = readNeModule(*file, error);
    ASSERT_TRUE(module) << error;
    EXPECT_EQ(module->moduleName, "TESTLIB");
    EXPECT_EQ(module->description, "Test resources");
    EXPECT_EQ(module->expectedWindows, 0x0300);
    EXPECT_EQ(module->targetOs, 2);
    EXPECT_TRUE(module->flags & 0x8000);
    ASSERT_EQ(module->exports.size(), 1u);
    EXPECT_EQ(module->exports[0].name, "WEP");
    EXPECT_EQ(module->exports[0].ordinal, 1);
    EXPECT_EQ(module->imports, std::vector<std::string>{"KERNEL"});

    const auto order = tableOrder(lib);
    // Fatal on a mismatch, because the loop below indexes module->resources with positions taken
    // from order.
    ASSERT_EQ(module->resources.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const ResourceEntry& got = module->resources[i];
        EXPECT_EQ(got.type, order[i]->type) << i;
        EXPECT_EQ(got.name, order[i]->name) << i;
        // Sizes are kept in alignment units: the data is padded with zeros.
        ASSERT_EQ(got.bytes.size(), (order[i]->bytes.size() + 15) / 16 * 16) << i;
        // Only the original length is compared; the size check before it ensures that got.bytes is
        // at least that long.
        EXPECT_TRUE(std::equal(order[i]->bytes.begin(), order[i]->bytes.end(), got.bytes.begin())) << i;
    }
}

TEST(NeWriter, RefusesWhatTheFormatCannotHold) {
    std::string error;
    Library lib = sample();
    lib.resourceShift = 0;  // 64 KiB offsets: the 260,400-byte picture cannot fit
    EXPECT_FALSE(tools::ne::writeLibrary(lib, error));
    EXPECT_FALSE(error.empty());
    // Starts from a fresh sample, since the shift of 0 would make the writer refuse the library
    // whatever its name.
    lib = sample();
    lib.moduleName.clear();
    EXPECT_FALSE(tools::ne::writeLibrary(lib, error));
}

// An independent reader (wrestool of icoutils) lists our file as our reader does.
TEST(NeWriter, IndependentReaderAgrees) {
    const Library lib = sample();
    // The process id keeps test processes that run at the same time from sharing a file.
    const std::string path = (std::filesystem::temp_directory_path() / ("ne_writer_test_" + std::to_string(getpid()) + ".dll")).string();
    std::string error;
    ASSERT_TRUE(tools::ne::writeLibraryFile(lib, path, error)) << error;
    auto bytes = readNeFileBytes(path, error);
    ASSERT_TRUE(bytes);
    auto module = readNeModule(*bytes, error);
    ASSERT_TRUE(module);

    auto run = [](const std::string& command, std::string& text) {
        const auto r = classics::testing::runCommand(command);
        text += r.output;
        return r.status;
    };
    std::string text;
    // With 2>&1 wrestool's own error messages land in text, so a failure shows them.
    ASSERT_EQ(run("wrestool -l '" + path + "' 2>&1", text), 0) << text;
    // Its listing shows a named resource of a named type under the type's
    // name; extracting it by its own name shows that it reads the name right.
    std::string extracted;
    ASSERT_EQ(run("wrestool -x --raw --type=PALETTE --name=GAME '" + path + "'", extracted), 0);
    // The three bytes of GAME and 13 zeros, as the stored size is one whole 16-byte unit.
    EXPECT_EQ(extracted, std::string("\x07\x0e\x15", 3) + std::string(13, '\0'));
    std::filesystem::remove(path);

    std::istringstream lines(text);
    size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        const std::string type = field(line, "--type"), name = field(line, "--name"), size = field(line, "size");
        ASSERT_FALSE(type.empty() || name.empty() || size.empty()) << line;
        ASSERT_LT(i, module->resources.size()) << text;
        const ResourceEntry& r = module->resources[i];
        // A quoted value must equal the name and an unquoted one the number, so 200 matches only
        // an id without a name. Reading value[0] relies on the check above that no field is empty.
        auto same = [](const ResId& id, const std::string& value) {
            return value[0] == '\'' ? "'" + id.name + "'" == value : (!id.isName() && std::to_string(id.number) == value);
        };
        EXPECT_TRUE(same(r.type, type)) << line;
        if (!r.type.isName() || !r.name.isName()) {
            EXPECT_TRUE(same(r.name, name)) << line;
        }
        EXPECT_EQ(std::to_string(r.bytes.size()), size) << line;
    }
    // Catches a listing that stops short; the bound inside the loop catches one that is too long.
    EXPECT_EQ(i, module->resources.size()) << text;
}
