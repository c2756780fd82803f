// The EMS driver: found through its device, pages through the frame.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/dos/ems.h"
#include "platform/dos/files.h"
#include "platform/dos/tests/dos_fixture.h"

namespace dos {
namespace {

class EmsTest : public testing::DosFixture {};

TEST_F(EmsTest, FoundThroughItsDevice) {
    Start();
    auto h = openFile("EMMXXXX0", kRead);
    ASSERT_TRUE(h.ok());
    // Bit 7 of the information word tells a character device from a file.
    EXPECT_TRUE(*ioctlDeviceInfo(*h) & 0x80);
    EXPECT_EQ(*ioctlOutputStatus(*h), 0xFF);
    EXPECT_EQ(closeFile(*h), kOk);
    // A file is not a device.
    auto f = createFile("C:\\PLAIN.DAT");
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(*ioctlDeviceInfo(*f) & 0x80, 0);
    // For a file the low six bits hold the drive, counted from 0 for A:, so C: is 2.
    EXPECT_EQ(*ioctlDeviceInfo(*f) & 0x3F, 2);  // drive C:
    closeFile(*f);
    EXPECT_EQ(ioctlDeviceInfo(33).error(), kInvalidHandle);
}

TEST_F(EmsTest, NoDriverNoDevice) {
    // With no expanded memory configured, both the device name and the driver must be missing.
    Start("", "", [](MachineConfig& c) { c.emsKb = 0; });
    EXPECT_EQ(openFile("EMMXXXX0", kRead).error(), kFileNotFound);
    EXPECT_FALSE(ems().present());
}

TEST_F(EmsTest, PagesKeepTheirContentsThroughTheFrame) {
    Start("", "", [](MachineConfig& c) { c.emsKb = 256; });
    Ems& e = ems();
    uint16_t freePages = 0, total = 0;
    EXPECT_EQ(e.pageCounts(&freePages, &total), Ems::kOk);
    // 256 KB in pages of 16 KB makes 16.
    EXPECT_EQ(total, 16);
    EXPECT_EQ(freePages, 16);
    uint8_t* frame = nullptr;
    ASSERT_EQ(e.pageFrame(&frame), Ems::kOk);
    uint16_t a = 0, b = 0;
    ASSERT_EQ(e.allocate(10, &a), Ems::kOk);
    // Seven pages is more than the 6 left, while 17 is more than the 16 there are, and the two
    // have different errors. Neither failure takes a page, so the 6 can still be had.
    EXPECT_EQ(e.allocate(7, &b), Ems::kNotEnoughFree);
    EXPECT_EQ(e.allocate(17, &b), Ems::kTooManyPages);
    ASSERT_EQ(e.allocate(6, &b), Ems::kOk);
    e.pageCounts(&freePages, &total);
    EXPECT_EQ(freePages, 0);
    // Write a mark into each of a's pages through physical page 0..3 in turn.
    for (uint16_t page = 0; page < 10; ++page) {
        ASSERT_EQ(e.map(static_cast<uint8_t>(page % 4), page, a), Ems::kOk);
        // Physical page 0 shows logical pages 0, 4 and 8 in turn, so each new mapping must keep
        // what the one before it wrote. The marks run from 0x40 to 0x49.
        std::memset(frame + (page % 4) * Ems::kPageBytes, 0x40 + page, Ems::kPageBytes);
    }
    ASSERT_EQ(e.map(0, 0, b), Ems::kOk);
    // This lands in b's page; a's page 8, the last one shown here, must keep its mark.
    std::memset(frame, 0xEE, Ems::kPageBytes);
    for (uint16_t page = 0; page < 10; ++page) {
        // Reading them all through physical page 1 shows that contents belong to the logical page,
        // whichever part of the frame wrote them. The first and last bytes are checked.
        ASSERT_EQ(e.map(1, page, a), Ems::kOk);
        EXPECT_EQ(frame[Ems::kPageBytes], 0x40 + page);
        EXPECT_EQ(frame[2 * Ems::kPageBytes - 1], 0x40 + page);
    }
    EXPECT_EQ(e.map(4, 0, a), Ems::kBadPhysicalPage);
    EXPECT_EQ(e.map(0, 10, a), Ems::kBadLogicalPage);
    EXPECT_EQ(e.map(0, 0, 99), Ems::kBadHandle);
    EXPECT_EQ(e.release(b), Ems::kOk);
    EXPECT_EQ(e.release(b), Ems::kBadHandle);
    e.pageCounts(&freePages, &total);
    // Only b's 6 pages came back; a still holds its 10.
    EXPECT_EQ(freePages, 6);
}

TEST_F(EmsTest, DriveAttributesOfMountedDrivesOnly) {
    Start();
    EXPECT_EQ(*ioctlDriveAttributes(3), 0x0000);   // C: local
    EXPECT_EQ(*ioctlDriveAttributes(0), 0x0000);   // the current drive
    // Bit 12 marks a drive as remote.
    EXPECT_EQ(*ioctlDriveAttributes(4), 0x1000);   // D: the disc, remote
    EXPECT_EQ(ioctlDriveAttributes(1).error(), kInvalidDrive);
    EXPECT_EQ(ioctlDriveAttributes(26).error(), kInvalidDrive);
    // 40 lies past Z:, which is 26.
    EXPECT_EQ(ioctlDriveAttributes(40).error(), kInvalidDrive);
}

}  // namespace
}  // namespace dos
