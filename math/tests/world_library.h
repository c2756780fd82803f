// A small data library in a temporary directory, open as the game's data
// library while a test runs: cel sets and pictures made by the writers.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "math/qbllib.h"
#include "tools/qbl/qbl.h"

namespace frimble_test {

namespace fs = std::filesystem;

// A cel of one colour.
inline tavikres::Pixels solidCel(int w, int h, uint8_t colour) {
    return {w, h, std::vector<uint8_t>(static_cast<size_t>(w) * static_cast<size_t>(h), colour)};
}

struct WorldLibrary : ::testing::Test {
    fs::path dir;
    std::unique_ptr<frimble::QuobFiles> files;
    tavikres::LibraryWriter writer{tavikres::LibraryLayout::Math};

    // A cel set: cels, hot spots, sequences and frames.
    void addCelSet(int16_t id, const std::vector<tavikres::Pixels>& cels,
                   const std::vector<std::array<int16_t, 2>>& spots, const std::vector<qbl::Sequence>& sequences,
                   const std::vector<qbl::Frame>& frames) {
        writer.add(frimble::makeTag("RLES"), static_cast<uint16_t>(id), qbl::makeRles(cels));
        writer.add(frimble::makeTag("ACEL"), static_cast<uint16_t>(id), qbl::makeAcel(spots));
        writer.add(frimble::makeTag("ASEQ"), static_cast<uint16_t>(id), qbl::makeAseq(sequences, frames));
    }
    void addPictures(int16_t id, const std::vector<tavikres::Pixels>& pictures) {
        writer.add(frimble::makeTag("CBMP"), static_cast<uint16_t>(id), tavikres::makeCbmp(pictures));
    }
    // Writes the library and opens it as the data library.
    void open() {
        dir = fs::temp_directory_path() / ("world_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        const auto bytes = writer.build();
        std::ofstream(dir / "data.qbl", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        files = frimble::hostFiles(dir.string());
        frimble::gDataLib = new frimble::CQUOBLib(2, "data.qbl", "frimlib", *files);
        ASSERT_EQ(frimble::gDataLib->Status(), frimble::kQuobOk);
    }
    void TearDown() override {
        delete frimble::gDataLib;
        frimble::gDataLib = nullptr;
        if (!dir.empty()) fs::remove_all(dir);
    }
};

}  // namespace frimble_test
