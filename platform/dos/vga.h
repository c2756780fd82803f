// The VGA in the 256-colour modes: mode 13h (chain-4) and its unchained
// planar variant. Four 64 KB planes, the sequencer, graphics controller,
// CRT controller, attribute controller and DAC as the programs program them,
// and the input status register whose blank and retrace bits follow a 70 Hz
// refresh on the layer's clock. The picture is what the CRT controller scans
// out: 320 x 200 pixels from the display start, with pel panning.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/dos/machine.h"

namespace host {
struct Screen;
}

namespace dos {

class Vga {
public:
    static constexpr uint32_t kPlaneSize = 0x10000;
    static constexpr uint64_t kFrameUs = 14286;       // 70 Hz
    static constexpr uint64_t kActiveUs = 12711;      // 400 of 449 lines shown
    static constexpr uint64_t kRetraceStartUs = 12900;
    static constexpr uint64_t kRetraceEndUs = 12964;  // two lines

    Vga();

    // The clock the status bits follow and the wait a poll of the status
    // register may take (set by the machine; tests keep the built-in one).
    void setClock(std::function<uint64_t()> now, std::function<void(uint64_t)> waitUntil);
    // Where the scanned-out picture goes (null: nowhere).
    void setScreen(host::Screen* screen) { screen_ = screen; }

    // BIOS mode set (int 10h AH=0): 13h for graphics; any other mode leaves
    // the graphics picture alone (text modes are the BIOS video's business).
    void setMode(uint8_t mode, bool clear = true);
    uint8_t mode() const { return mode_; }
    bool graphics() const { return mode_ == 0x13; }

    // Port I/O (3C0h-3DAh).
    void out(uint16_t port, uint8_t value);
    void outWord(uint16_t port, uint16_t value) {
        out(port, static_cast<uint8_t>(value));
        out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
    }
    uint8_t in(uint16_t port);
    // `count` bytes out to one port, as that many `out`s would store them (a
    // string output, as a program loads the DAC).
    void outSpan(uint16_t port, const uint8_t* values, size_t count);

    // Memory at segment A000h.
    void write(uint16_t offset, uint8_t value);
    // `count` bytes from `offset` on, as that many writes would store them
    // (a string move into video memory); fast in chain-4.
    void writeSpan(uint16_t offset, const uint8_t* values, size_t count);
    uint8_t read(uint16_t offset);
    // One plane's 64 KB for a blitter that writes unchained memory a plane at
    // a time with the plain write path (write mode 0, bit mask FF, the map
    // mask on that plane alone): a row span is stored at once, as the string
    // moves of such a blitter would store it.
    uint8_t* planeMemory(int p) { return planes_[p & 3].data(); }
    // Whether writes through `write` store the CPU's byte unchanged.
    bool plainWrites() const { return !(seq_[4] & 0x08) && (gc_[5] & 3) == 0 && gc_[8] == 0xFF; }

    // The CRT controller's view: the pixel it would show at (x, y).
    uint8_t scanPixel(int x, int y) const;
    // Renders the scan-out and the DAC into the screen (when one is set).
    void present();

    // Direct views for tests and tools.
    uint8_t plane(int p, uint32_t offset) const { return planes_[p & 3][offset & 0xFFFF]; }
    uint8_t sequencer(int i) const { return seq_[i & 7]; }
    uint8_t graphicsReg(int i) const { return gc_[i & 15]; }
    uint8_t crtc(int i) const { return crtc_[i & 31]; }
    uint8_t attribute(int i) const { return attr_[i & 31]; }
    std::array<uint8_t, 3> dac(int i) const { return dac_[i & 255]; }
    // Whether the DAC holds these 256 red, green, blue values (each taken
    // to its six bits, as a load would store it).
    bool dacHolds(const uint8_t* values) const;
    uint32_t displayStart() const;  // in plane bytes
    int panning() const;            // pixels 0..3
    uint64_t presents() const { return presents_; }

private:
    uint8_t status(uint64_t now) const;

    std::array<std::array<uint8_t, kPlaneSize>, 4> planes_{};
    std::array<uint8_t, 4> latch_{};
    std::array<uint8_t, 8> seq_{};
    std::array<uint8_t, 16> gc_{};
    std::array<uint8_t, 32> crtc_{};
    std::array<uint8_t, 32> attr_{};
    std::array<std::array<uint8_t, 3>, 256> dac_{};
    uint8_t seqIndex_ = 0, gcIndex_ = 0, crtcIndex_ = 0, attrIndex_ = 0, misc_ = 0x63;
    bool attrFlipFlop_ = false;  // false: the next 3C0h write is an index
    uint8_t dacWrite_ = 0, dacRead_ = 0, dacWriteStep_ = 0, dacReadStep_ = 0, pelMask_ = 0xFF;
    uint8_t mode_ = 3;

    std::function<uint64_t()> now_;
    std::function<void(uint64_t)> waitUntil_;
    uint64_t ownClock_ = 0;
    int lastStatus_ = -1;
    uint64_t lastFrame_ = 0;
    host::Screen* screen_ = nullptr;
    uint64_t presents_ = 0;
};

// The VGA on the machine: its ports, mode 13h through int 10h, the status
// register's clock and waits on the machine's, the picture into the host
// screen at each refresh.
class VgaDevice : public Device {
public:
    explicit VgaDevice(Machine& machine);
    ~VgaDevice() override;
    Vga& vga() { return vga_; }

    void advance(uint64_t nowUs) override;
    std::optional<uint64_t> nextDueUs() const override;
    bool portRead(uint16_t port, uint8_t& value) override;
    bool portWrite(uint16_t port, uint8_t value) override;
    bool setVideoMode(int mode) override;
    bool videoRead(uint16_t offset, uint8_t& value) override;
    bool videoWrite(uint16_t offset, uint8_t value) override;

private:
    Machine& machine_;
    Vga vga_;
    uint64_t nextFrameUs_ = 0;
};

}  // namespace dos
