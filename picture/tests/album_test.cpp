// The album store over album files written by tools/: a full album's next
// picture, deleting, damaged files read as far as they are sound and left as
// they are, an album held by another program, a full disk, and datatool's
// listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/album.h"
#include "picture/albumfile.h"
#include "picture/msgbox.h"
#include "picture/resources.h"
#include "picture/tests/rig.h"
#include "picture/tests/screen13.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "tools/datatool/testing.h"
#include "tools/glimres/album.h"

namespace picture {
namespace {

using testing::ReadBytes;
using testing::WriteBytes;

// Filled by recordBox while an AlbumRig is alive and cleared by the next rig's constructor, so a
// test sees only its own boxes.
std::vector<std::string> g_boxes;
void recordBox(int, const char* text) { g_boxes.emplace_back(text); }

// Makes a repeatable picture whose shape varies with n; n itself is stored only in objects and
// stamps. Multiples of 15 have neither, so those differ only by screen and border, and Picture(0)
// equals Picture(60).
AlbumPicture Picture(int n) {
    AlbumPicture p;
    p.screen = static_cast<int16_t>(3 + n % 6);
    p.borderStyle = static_cast<int16_t>(n % 4);
    for (int i = 0; i < n % 5; ++i) p.objects.push_back({static_cast<int16_t>(2300 + i), 1, 20, static_cast<int16_t>(n), -1});
    for (int i = 0; i < n % 3; ++i) p.stamps.push_back({static_cast<int16_t>(1 + i), 30, static_cast<int16_t>(n)});
    return p;
}

// The buffer starts as zeros and is a full record long, so two encoded records can be compared
// byte for byte.
std::vector<uint8_t> Record(const AlbumPicture& p) {
    std::vector<uint8_t> r(kAlbumRecordSize);
    EncodeAlbumPicture(p, r.data());
    return r;
}

struct AlbumRig {
    Screen13 screen{""};
    // Initialised from screen.dir, so screen must stay declared before it.
    std::filesystem::path file = screen.dir / "ALBUM.DAT";
    AlbumRig() {
        InitFarHeap(400000);
        g_boxes.clear();
        SetErrorBoxHook(recordBox);
        // CurrentPage() refers to state that outlives the rig; without this reset a test would
        // start on the page the previous one left.
        CurrentPage() = 0;
    }
    ~AlbumRig() { SetErrorBoxHook(nullptr); }
    void put(const std::vector<uint8_t>& bytes) { WriteBytes(file, bytes); }
    std::vector<uint8_t> bytes() { return ReadBytes(file); }
};

TEST(AlbumStore, AFullAlbumsNextPictureTakesTheOldestPagesRecord) {
    AlbumRig rig;
    std::vector<AlbumPicture> pages;
    for (int i = 0; i < 99; ++i) pages.push_back(Picture(i));
    const std::vector<uint8_t> full = glimres::WriteAlbum(pages);
    rig.put(full);
    EXPECT_EQ(CountPictures(), 99);
    // 500 lies outside the 0 to 98 used above. It gives screen 5, border 0, no objects and two
    // stamps that carry the 500.
    const AlbumPicture fresh = Picture(500);
    ASSERT_TRUE(AddPicture(Record(fresh).data()));
    EXPECT_EQ(CurrentPage(), 99);
    // Pages 2 to 99 move down; the new picture is page 99 in record 1.
    std::vector<uint8_t> expected = full;
    // The entry at position i is the record of page i + 1: page 1 gets record 2, page 98 record 99
    // and page 99 the reused record 1.
    std::vector<int> order;
    for (int r = 2; r <= 99; ++r) order.push_back(r);
    order.push_back(1);
    SetAlbumPages(expected.data(), order);
    // Record 0 is the index, so record 1 starts one record size into the file.
    EncodeAlbumPicture(fresh, expected.data() + kAlbumRecordSize);
    EXPECT_EQ(rig.bytes(), expected);
    // A new album: one record of zeros, then the picture.
    std::filesystem::remove(rig.file);
    // Counting is enough to create the missing file, as the next check shows.
    EXPECT_EQ(CountPictures(), 0);
    EXPECT_EQ(rig.bytes(), std::vector<uint8_t>(kAlbumRecordSize, 0));
    ASSERT_TRUE(AddPicture(Record(fresh).data()));
    EXPECT_EQ(rig.bytes(), glimres::WriteAlbum({fresh}));
}

TEST(AlbumStore, DeletingTheLastAndTheOnlyPage) {
    AlbumRig rig;
    rig.put(glimres::WriteAlbum({Picture(1), Picture(2), Picture(3)}));
    CurrentPage() = 3;
    DeleteCurrentPicture();
    EXPECT_EQ(CurrentPage(), 2);
    EXPECT_EQ(CountPictures(), 2);
    CurrentPage() = 1;
    DeleteCurrentPicture();
    EXPECT_EQ(CurrentPage(), 1);  // page 2 moved into its place
    std::vector<uint8_t> buffer(kAlbumRecordSize);
    // ReadCurrentPicture returns 0 when it has filled the buffer and 1 on the cover, where there
    // is no picture.
    ASSERT_EQ(ReadCurrentPicture(buffer.data()), 0);
    EXPECT_EQ(buffer, Record(Picture(2)));
    DeleteCurrentPicture();
    EXPECT_EQ(CurrentPage(), 0);
    EXPECT_EQ(CountPictures(), 0);
    DeleteCurrentPicture();  // the cover: nothing
    EXPECT_EQ(ReadCurrentPicture(buffer.data()), 1);
}

// One object and one stamp more than fit are encoded; the surplus is dropped from the end, so the
// last object kept is 2800 + 39 = 2839.
TEST(AlbumStore, FortyObjectsAndAHundredStampsFillARecord) {
    AlbumPicture p;
    p.screen = 8;
    p.borderStyle = 3;
    for (int i = 0; i < 41; ++i) p.objects.push_back({static_cast<int16_t>(2800 + i), 2, 3, 4, -1});
    for (int i = 0; i < 101; ++i) p.stamps.push_back({static_cast<int16_t>(i + 1), 5, 6});
    const std::vector<uint8_t> r = Record(p);
    const AlbumPicture back = DecodeAlbumPicture(r.data());
    EXPECT_EQ(back.objects.size(), 40u);
    EXPECT_EQ(back.stamps.size(), 100u);
    EXPECT_EQ(back.objects.back().frameSet, 2839);
    EXPECT_EQ(r[kAlbumRecordSize - 2], 0xFF);  // the 40th object's mode ends the record
    // Words are stored low byte first, so the last word of an area has its low byte two before the
    // area's end; the stamps end where the objects begin.
    EXPECT_EQ(r[kAlbumObjectsAt - 2], 6);      // the 100th stamp's x ends the stamps
}

TEST(AlbumStore, DamagedAlbumsAreReadAsFarAsTheyAreSoundAndLeftAsTheyAre) {
    AlbumRig rig;
    const std::vector<uint8_t> three = glimres::WriteAlbum({Picture(1), Picture(2), Picture(3)});
    // Copies the sound album with one index word replaced. Word w names the record of page w and
    // sits at byte 2w, low byte first; -4 becomes FC FF.
    auto withWord = [&](int word, int value) {
        std::vector<uint8_t> b = three;
        b[word * 2] = static_cast<uint8_t>(value);
        b[word * 2 + 1] = static_cast<uint8_t>(value >> 8);
        return b;
    };
    std::vector<uint8_t> cut = three;
    cut.resize(3 * kAlbumRecordSize + 500);  // page 3's record cut short
    // Five bytes hold words 0 and 1 and only the low byte of word 2. Both pages are still counted,
    // but neither has a record to read.
    std::vector<uint8_t> shortIndex(three.begin(), three.begin() + 5);
    // The page count comes from the index, which ends at the first bad word, while readable also
    // needs the picture's whole record. That is why the cut file has 3 pages but only 2 readable.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int pages;
        int readable;  // pages whose picture reads
    } cases[] = {
        {"a repeated word", withWord(3, 1), 2, 2},
        {"a word out of range", withWord(2, 100), 1, 1},
        {"a negative word", withWord(1, -4), 0, 0},
        {"a length not of whole records", cut, 3, 2},
        {"a short index", shortIndex, 2, 0},
    };
    for (const Case& c : cases) {
        rig.put(c.bytes);
        EXPECT_EQ(CountPictures(), c.pages) << c.what;
        std::vector<uint8_t> buffer(kAlbumRecordSize);
        int readable = 0;
        // Goes on past the counted pages, and past the 99 an album can hold, to show that no page
        // beyond the sound ones reads.
        for (int page = 1; page <= 100; ++page) {
            CurrentPage() = static_cast<int16_t>(page);
            readable += ReadCurrentPicture(buffer.data()) == 0;
        }
        EXPECT_EQ(readable, c.readable) << c.what;
        EXPECT_EQ(rig.bytes(), c.bytes) << c.what;
    }
}

TEST(AlbumStore, AnAlbumThatCannotBeOpenedEndsTheProgramAndStaysAsItWas) {
    AlbumRig rig;
    const std::vector<uint8_t> two = glimres::WriteAlbum({Picture(1), Picture(2)});
    rig.put(two);
    // Opened with deny-all and kept open, so AddPicture's own open fails; it then shows a box and
    // throws ProgramExit.
    dos::Result<int> held = dos::openFile("album.dat", dos::kReadWrite | dos::kDenyAll);
    ASSERT_TRUE(held);
    int code = 0;
    try {
        AddPicture(Record(Picture(9)).data());
    } catch (const host::ProgramExit& e) {
        code = e.code;
    }
    // Must be closed before the second AddPicture below, which would otherwise fail on the open
    // and never reach the full disk.
    dos::closeFile(*held);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(rig.bytes(), two);
    // A full disk keeps the album as it is and says so.
    rig.screen.machine->setDiskFreeForTest('C', 512, 512);
    EXPECT_FALSE(AddPicture(Record(Picture(9)).data()));
    // The count includes the box from the failed open. This time AddPicture returns false and the
    // program goes on.
    EXPECT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(rig.bytes(), two);
}

TEST(AlbumStore, DatatoolListsThePages) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("glimmrpd_album_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    WriteBytes(dir / "album.dat", glimres::WriteAlbum({Picture(1), Picture(2), Picture(7)}));
    const auto r = classics::testing::runDatatool("album " + (dir / "album.dat").string());
    EXPECT_EQ(r.status, 0);
    std::ifstream golden(testing::Golden("album_listing.txt"));
    const std::string expected{std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()};
    EXPECT_EQ(r.output, expected);
    std::vector<uint8_t> bad = glimres::WriteAlbum({Picture(1)});
    // One byte too many makes the length no whole number of records. The tool must fail on this,
    // whereas the album store still reads such a file as far as it can.
    bad.push_back(0);
    WriteBytes(dir / "bad.dat", bad);
    EXPECT_NE(classics::testing::runDatatool("album " + (dir / "bad.dat").string(), classics::testing::Errors::kDropped).status, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace picture
