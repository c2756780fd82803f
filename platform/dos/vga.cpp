/*
 * Models the VGA as four byte planes and a set of register arrays, and turns them into a host
 * picture. Bytes from the CPU reach the planes through write or writeSpan, steered by the
 * sequencer and graphics controller registers; present reads them back by the CRT controller's
 * start and line offset and adds the DAC's palette. Most registers sit behind an index port, so
 * the index must go out before the data. Reading the status port is not passive: it can advance
 * the clock and present a frame. VgaDevice connects all this to the machine's ports, video memory
 * and clock.
 */
#include "platform/dos/vga.h"

#include <cstring>

#include "platform/host/host.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dos {

Vga::Vga() {
    // The built-in clock stands still until a wait moves it, and it never goes back. Both lambdas
    // hold this, so the object must stay at its address while they are in use.
    now_ = [this] { return ownClock_; };
    waitUntil_ = [this](uint64_t t) {
        if (t > ownClock_) ownClock_ = t;
    };
    for (int i = 0; i < 16; ++i) attr_[i] = static_cast<uint8_t>(i);
}

void Vga::setClock(std::function<uint64_t()> now, std::function<void(uint64_t)> waitUntil) {
    now_ = std::move(now);
    waitUntil_ = std::move(waitUntil);
}

// Bit 7 of the mode keeps the planes: 0x93 selects mode 13h without clearing them. Another mode is
// only recorded, which makes graphics() false and leaves registers and planes as they were.
void Vga::setMode(uint8_t mode, bool clear) {
    mode_ = mode & 0x7F;
    if (mode_ != 0x13) return;
    // The BIOS's register set for 320 x 200 in 256 colours, chain-4.
    seq_ = {0x03, 0x01, 0x0F, 0x00, 0x0E, 0, 0, 0};
    gc_.fill(0);
    gc_[5] = 0x40;
    gc_[6] = 0x05;
    gc_[7] = 0x0F;
    gc_[8] = 0xFF;
    crtc_.fill(0);
    // 0x28 is 40; doubled it gives 80 plane bytes a line, and four planes make that 320 pixels.
    crtc_[0x13] = 0x28;
    crtc_[0x14] = 0x40;
    crtc_[0x17] = 0xA3;
    attr_[0x10] = 0x41;
    attr_[0x13] = 0;
    misc_ = 0x63;
    attrFlipFlop_ = false;
    if (clear && !(mode & 0x80))
        for (auto& p : planes_) p.fill(0);
    // The default palette's first 16 entries are the text colours; the rest
    // do not matter to programs that load their own.
    static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                       {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                       {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                       {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    // Entries from 16 on form a grey ramp scaled to the DAC's six bits: 128 gives 31, 255 gives
    // 63.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) dac_[i][c] = i < 16 ? ega[i][c] : static_cast<uint8_t>((i * 63) / 255);
}

// Bit 0 lasts from the end of the picture to the end of the frame, bit 3 only for the retrace
// inside it. Phase 12910 gives 0x09, phase 13000 gives 0x01.
uint8_t Vga::status(uint64_t now) const {
    uint64_t phase = now % kFrameUs;
    uint8_t s = 0;
    if (phase >= kActiveUs) s |= 0x01;
    if (phase >= kRetraceStartUs && phase < kRetraceEndUs) s |= 0x08;
    return s;
}

void Vga::out(uint16_t port, uint8_t value) {
    switch (port) {
    case 0x3C0:
        // One port takes index and value in turn. The index keeps six bits but only five select a
        // register, so 0x33 reaches register 0x13.
        if (!attrFlipFlop_) {
            attrIndex_ = value & 0x3F;
        } else {
            attr_[attrIndex_ & 0x1F] = value;
        }
        attrFlipFlop_ = !attrFlipFlop_;
        break;
    case 0x3C2: misc_ = value; break;
    // Each index is masked to the size of its register array, so the data ports need no range
    // check.
    case 0x3C4: seqIndex_ = value & 7; break;
    case 0x3C5: seq_[seqIndex_] = value; break;
    case 0x3C6: pelMask_ = value; break;
    case 0x3C7:
        dacRead_ = value;
        dacReadStep_ = 0;
        break;
    case 0x3C8:
        dacWrite_ = value;
        dacWriteStep_ = 0;
        break;
    case 0x3C9:
        dac_[dacWrite_][dacWriteStep_] = value & 0x3F;
        if (++dacWriteStep_ == 3) {
            dacWriteStep_ = 0;
            // The eight-bit index wraps from colour 255 to colour 0.
            ++dacWrite_;
        }
        break;
    case 0x3CE: gcIndex_ = value & 15; break;
    case 0x3CF: gc_[gcIndex_] = value; break;
    case 0x3D4: crtcIndex_ = value & 31; break;
    case 0x3D5: crtc_[crtcIndex_] = value; break;
    default: break;
    }
}

void Vga::outSpan(uint16_t port, const uint8_t* values, size_t count) {
    if (port != 0x3C9) {
        for (size_t i = 0; i < count; ++i) out(port, values[i]);
        return;
    }
    // The same steps as port 3C9h in out, without a switch for each byte; the two must stay alike.
    for (size_t i = 0; i < count; ++i) {
        dac_[dacWrite_][dacWriteStep_] = values[i] & 0x3F;
        if (++dacWriteStep_ == 3) {
            dacWriteStep_ = 0;
            ++dacWrite_;
        }
    }
}

// Reads 768 bytes from values. Masking them first makes 0xC5 equal to a stored 0x05.
bool Vga::dacHolds(const uint8_t* values) const {
    static_assert(sizeof(dac_) == 256 * 3, "the DAC's colours lie one after another");
    std::array<uint8_t, 256 * 3> stored;
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = values[i] & 0x3F;
    return std::memcmp(stored.data(), dac_.data(), stored.size()) == 0;
}

uint8_t Vga::in(uint16_t port) {
    switch (port) {
    case 0x3C0: return attrIndex_;
    case 0x3C1: return attr_[attrIndex_ & 0x1F];
    case 0x3C4: return seqIndex_;
    case 0x3C5: return seq_[seqIndex_];
    case 0x3C6: return pelMask_;
    case 0x3C8: return dacWrite_;
    case 0x3C9: {
        // Reads have their own index and step, so they do not disturb a palette load in progress.
        uint8_t v = dac_[dacRead_][dacReadStep_];
        if (++dacReadStep_ == 3) {
            dacReadStep_ = 0;
            ++dacRead_;
        }
        return v;
    }
    case 0x3CC: return misc_;
    case 0x3CE: return gcIndex_;
    case 0x3CF: return gc_[gcIndex_];
    case 0x3D4: return crtcIndex_;
    case 0x3D5: return crtc_[crtcIndex_];
    case 0x3DA: {
        attrFlipFlop_ = false;
        uint64_t now = now_();
        uint8_t s = status(now);
        // A program polling for a change of the bits spends the time the
        // change takes: the second read of an unchanged value waits for the
        // next edge, so poll loops end on the virtual clock too.
        if (s == lastStatus_) {
            // At phase 5000 the next edge is 12711, where bit 0 comes on and the status differs
            // from the last one.
            uint64_t phase = now % kFrameUs, base = now - phase;
            uint64_t next;
            if (phase < kActiveUs) next = base + kActiveUs;
            else if (phase < kRetraceStartUs) next = base + kRetraceStartUs;
            else if (phase < kRetraceEndUs) next = base + kRetraceEndUs;
            else next = base + kFrameUs;
            waitUntil_(next);
            now = now_();
            s = status(now);
        }
        lastStatus_ = s;
        // The monitor shows a new frame at each retrace.
        uint64_t frame = now / kFrameUs;
        // Several polls can fall in one retrace; the frame number lets only the first of them
        // present.
        if ((s & 0x08) && frame != lastFrame_) {
            lastFrame_ = frame;
            present();
        }
        return s;
    }
    default: return 0xFF;
    }
}

#if defined(__GNUC__) && !defined(__clang__)
// Asks GCC to vectorise the plane loop below whatever the build's optimisation level.
[[gnu::optimize("tree-vectorize")]]
#endif
void Vga::writeSpan(uint16_t offset, const uint8_t* values, size_t count) {
    // Unchained spans need the map mask and latches, and spans past 64 KB must wrap to offset 0,
    // so both go through write byte by byte.
    if (!(seq_[4] & 0x08) || size_t{offset} + count > kPlaneSize) {
        for (size_t i = 0; i < count; ++i) write(static_cast<uint16_t>(offset + i), values[i]);
        return;
    }
    // Chain-4: byte i goes to plane (offset + i) & 3. Up to the first
    // multiple of 4, then four planes at a time, then the tail.
    size_t i = 0;
    for (; i < count && ((offset + i) & 3); ++i) planes_[(offset + i) & 3][(offset + i) >> 2] = values[i];
    const size_t quads = (count - i) / 4;
    const size_t base = (offset + i) >> 2;
    // offset + i is now a multiple of 4, so v[0] belongs to plane 0. From offset 641, three single
    // bytes come first and base is 644 / 4 = 161.
    uint8_t* p0 = &planes_[0][base];
    uint8_t* p1 = &planes_[1][base];
    uint8_t* p2 = &planes_[2][base];
    uint8_t* p3 = &planes_[3][base];
    const uint8_t* v = values + i;
    for (size_t q = 0; q < quads; ++q) {
        p0[q] = v[4 * q];
        p1[q] = v[4 * q + 1];
        p2[q] = v[4 * q + 2];
        p3[q] = v[4 * q + 3];
    }
    for (i += quads * 4; i < count; ++i) planes_[(offset + i) & 3][(offset + i) >> 2] = values[i];
}

void Vga::write(uint16_t offset, uint8_t value) {
    if (seq_[4] & 0x08) {  // chain-4: the low two bits pick the plane
        planes_[offset & 3][offset >> 2] = value;
        return;
    }
    uint8_t mask = seq_[2] & 0x0F;
    uint8_t writeMode = gc_[5] & 3;
    for (int p = 0; p < 4; ++p) {
        if (!(mask & (1 << p))) continue;
        uint8_t v;
        if (writeMode == 1) {
            // The CPU's byte is ignored: a read followed by a write copies four pixels, one in
            // each plane.
            v = latch_[p];
        } else {
            uint8_t bitMask = gc_[8];
            // Bits set in the mask come from the CPU, the others from the last latched read: value
            // 0x55, mask 0xF0 and latch 0x0A store 0x5A.
            v = static_cast<uint8_t>((value & bitMask) | (latch_[p] & ~bitMask));
        }
        planes_[p][offset] = v;
    }
}

uint8_t Vga::read(uint16_t offset) {
    if (seq_[4] & 0x08) return planes_[offset & 3][offset >> 2];
    // An unchained read loads all four latches, though it returns one plane; a later write may
    // depend on them. Chain-4 reads leave them alone.
    for (int p = 0; p < 4; ++p) latch_[p] = planes_[p][offset];
    return latch_[gc_[4] & 3];
}

uint32_t Vga::displayStart() const { return static_cast<uint32_t>(crtc_[0x0C] << 8 | crtc_[0x0D]); }

// The register holds twice the pixel count, so 4 means two pixels.
int Vga::panning() const { return (attr_[0x13] & 7) / 2; }

uint8_t Vga::scanPixel(int x, int y) const {
    // Both modes address a scan line as offset x 2 plane bytes, four
    // pixels (one from each plane) per byte.
    uint32_t stride = static_cast<uint32_t>(crtc_[0x13]) * 2;
    // With a stride of 80, start 0 and no panning, pixel (7, 5) is plane 3, byte 400 + 1 = 401.
    // The pel mask is not applied here.
    uint32_t col = static_cast<uint32_t>(x + panning());
    uint32_t addr = displayStart() + static_cast<uint32_t>(y) * stride + col / 4;
    return planes_[col & 3][addr & 0xFFFF];
}

void Vga::present() {
    // Counts calls, including those that draw nothing for want of a screen or graphics mode.
    ++presents_;
    if (!screen_ || !graphics()) return;
    host::Screen& s = *screen_;
    if (s.mode != host::ScreenMode::Pixels || s.width != 320 || s.height != 200 || s.pixels.size() != 320 * 200) {
        s.mode = host::ScreenMode::Pixels;
        s.width = 320;
        s.height = 200;
        s.pixels.assign(320 * 200, 0);
    }
    // As scanPixel has it, a line at a time: each line's start and panning once.
    const uint32_t stride = static_cast<uint32_t>(crtc_[0x13]) * 2, start = displayStart();
    const uint32_t pan = static_cast<uint32_t>(panning());
    for (uint32_t y = 0; y < 200; ++y) {
        uint8_t* out = &s.pixels[y * 320];
        const uint32_t line = start + y * stride;
        // A line starting at 0xFFF0 would run past the plane's end, so it takes the slower loop
        // below, which wraps each address.
        if (pan == 0 && (line & 0xFFFF) + 80 <= 0x10000 && pelMask_ == 0xFF) {
            // The common case: four planes side by side, no wrap.
            const uint8_t* p0 = &planes_[0][line & 0xFFFF];
            const uint8_t* p1 = &planes_[1][line & 0xFFFF];
            const uint8_t* p2 = &planes_[2][line & 0xFFFF];
            const uint8_t* p3 = &planes_[3][line & 0xFFFF];
#if defined(__SSE2__)
            // Sixteen bytes of each plane interleaved into 64 pixels.
            for (uint32_t q = 0; q < 80; q += 16) {
                auto load = [&](const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + q)); };
                const __m128i a = load(p0), b = load(p1), c = load(p2), d = load(p3);
                // Pairing a with b and c with d by bytes, then the pairs by words, gives the order
                // a0 b0 c0 d0, a1 b1 c1 d1.
                const __m128i abLow = _mm_unpacklo_epi8(a, b), abHigh = _mm_unpackhi_epi8(a, b);
                const __m128i cdLow = _mm_unpacklo_epi8(c, d), cdHigh = _mm_unpackhi_epi8(c, d);
                __m128i* to = reinterpret_cast<__m128i*>(out + 4 * q);
                _mm_storeu_si128(to, _mm_unpacklo_epi16(abLow, cdLow));
                _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(abLow, cdLow));
                _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(abHigh, cdHigh));
                _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(abHigh, cdHigh));
            }
            continue;
#endif
            for (uint32_t q = 0; q < 80; ++q) {
                out[4 * q] = p0[q];
                out[4 * q + 1] = p1[q];
                out[4 * q + 2] = p2[q];
                out[4 * q + 3] = p3[q];
            }
            continue;
        }
        for (uint32_t x = 0; x < 320; ++x) {
            const uint32_t col = x + pan;
            out[x] = planes_[col & 3][(line + col / 4) & 0xFFFF] & pelMask_;
        }
    }
    for (int i = 0; i < 256; ++i) {
        // Repeating the top two bits at the bottom makes 63 a full 255; 32 becomes 130.
        auto e = [&](int c) { return static_cast<uint8_t>(dac_[i][c] << 2 | dac_[i][c] >> 4); };
        s.palette[i] = host::Rgb{e(0), e(1), e(2)};
    }
}

VgaDevice::VgaDevice(Machine& machine) : machine_(machine) {
    vga_.setClock([this] { return machine_.nowUs(); }, [this](uint64_t t) { machine_.waitUntil(t); });
    // The machine is given a pointer to this device, which the destructor takes back, so the
    // machine must outlive it.
    machine_.addDevice(this);
}

VgaDevice::~VgaDevice() { machine_.removeDevice(this); }

void VgaDevice::advance(uint64_t nowUs) {
    // The monitor shows a new picture every refresh, polled for or not.
    if (nowUs >= nextFrameUs_) {
        if (vga_.graphics()) vga_.present();
        // Moves to the next frame boundary after now, so a late call draws once instead of
        // catching up: 30000 gives 42858.
        nextFrameUs_ = (nowUs / Vga::kFrameUs + 1) * Vga::kFrameUs;
    }
}

std::optional<uint64_t> VgaDevice::nextDueUs() const {
    if (!vga_.graphics()) return std::nullopt;
    return nextFrameUs_;
}

bool VgaDevice::portRead(uint16_t port, uint8_t& value) {
    // Leaves 3C0h-3CFh, 3D4h, 3D5h and 3DAh. portWrite repeats this test, and the two must agree.
    if (port < 0x3C0 || port > 0x3DA || (port > 0x3CF && port < 0x3D4) || (port > 0x3D5 && port != 0x3DA))
        return false;
    value = vga_.in(port);
    return true;
}

bool VgaDevice::portWrite(uint16_t port, uint8_t value) {
    if (port < 0x3C0 || port > 0x3DA || (port > 0x3CF && port < 0x3D4) || (port > 0x3D5 && port != 0x3DA))
        return false;
    vga_.out(port, value);
    return true;
}

bool VgaDevice::setVideoMode(int mode) {
    vga_.setMode(static_cast<uint8_t>(mode));
    if ((mode & 0x7F) != 0x13) return false;  // text modes are the BIOS video's
    vga_.setScreen(&host::screen());
    // Shows the new mode's picture at once, without waiting for the next refresh.
    vga_.present();
    return true;
}

bool VgaDevice::videoRead(uint16_t offset, uint8_t& value) {
    // Outside mode 13h the access is declined and value stays untouched.
    if (!vga_.graphics()) return false;
    value = vga_.read(offset);
    return true;
}

bool VgaDevice::videoWrite(uint16_t offset, uint8_t value) {
    if (!vga_.graphics()) return false;
    vga_.write(offset, value);
    return true;
}

}  // namespace dos
