/*
 * Shows a splash window with a picture and a sound until its time runs out or a key or mouse press
 * ends it. Start checks both resources, creates and paints the window and starts a one-second
 * timer; Run comes after it and handles messages until the window is destroyed. The window
 * procedure reaches the object through gLogo, which Start sets. Destroying the window clears the
 * object's handle through Gone and posts the quit message that ends Run.
 */
#include "math/splash.h"

#include <cstdio>
#include <cstring>

#include "codecs/byteorder.h"
#include "platform/win16/mmsystem.h"

namespace frimble {

using namespace win16;

namespace {

constexpr int kFrameWidth = 512, kFrameHeight = 366;
CLogo* gLogo = nullptr;

LRESULT frameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // BeginPaint marks the window as painted, so it is called even without a CLogo;
            // otherwise WM_PAINT would keep coming.
            HDC dc = BeginPaint(h, &ps);
            if (gLogo) gLogo->Paint(dc);
            EndPaint(h, &ps);
            return 0;
        }
        case WM_TIMER:
            if (gLogo) gLogo->Tick();
            return 0;
        case WM_DESTROY:
            KillTimer(h, 1);
            // The handle is dropped so that neither the destructor nor Run uses a destroyed
            // window.
            if (gLogo) gLogo->Gone();
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProc(h, msg, w, l);
    }
}

void missing(int type, int id) {
    char text[80];
    std::snprintf(text, sizeof text, "Load resource failed, restype =%d, resid = %d", type, id);
    MessageBox(HWND{}, text, "Frimble Trouble Math", MB_OK | MB_ICONHAND);
}

}  // namespace

CLogo::~CLogo() {
    // DestroyWindow sends WM_DESTROY before it returns, and frameProc needs gLogo for that, so the
    // pointer is cleared last.
    if (frame_) DestroyWindow(frame_);
    if (palette_) DeleteObject(palette_);
    if (gLogo == this) gLogo = nullptr;
}

void CLogo::Gone() { frame_ = HWND{}; }

// Turns an uncompressed bitmap file in memory into a 40-byte header, a table of 4-byte colours and
// the pixel rows. The checks all come before the first write to out, so a false result leaves it
// unchanged.
bool ReadSplashPicture(const uint8_t* bmp, size_t size, SplashPicture& out) {
    if (!bmp || size < 14 + 12 || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const uint32_t headerSize = codecs::getLe32(bmp + 14);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40) return false;
    if (!core && size < 14 + 40) return false;
    int64_t width, height;
    int bits;
    uint32_t used = 0, imageSize = 0;
    if (core) {
        width = codecs::getLe16(bmp + 18);
        height = codecs::getLe16(bmp + 20);
        bits = codecs::getLe16(bmp + 24);
    } else {
        // Read as signed, so a top-down bitmap, whose height is negative, is refused below.
        width = static_cast<int32_t>(codecs::getLe32(bmp + 18));
        height = static_cast<int32_t>(codecs::getLe32(bmp + 22));
        bits = codecs::getLe16(bmp + 28);
        if (codecs::getLe32(bmp + 30) != 0) return false;  // compressed
        imageSize = codecs::getLe32(bmp + 34);
        used = codecs::getLe32(bmp + 46);
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) return false;
    // A count of 0 stands for the full table: 256 colours for 8 bits, 16 for 4, none for 24.
    const int64_t colours = used ? used : bits == 24 ? 0 : int64_t{1} << bits;
    if (colours > 256 || (bits <= 8 && colours > (int64_t{1} << bits))) return false;
    const int entry = core ? 3 : 4;
    const int64_t tableAt = 14 + headerSize;
    if (tableAt + colours * entry > static_cast<int64_t>(size)) return false;
    // Rows are padded to 4 bytes: 5 pixels of 8 bits are 40 bits, (40 + 31) / 32 is 2, so the row
    // takes 8 bytes.
    const int64_t stride = (width * bits + 31) / 32 * 4;
    if (imageSize == 0) imageSize = static_cast<uint32_t>(stride * height);
    if (imageSize < stride * height) return false;
    const uint32_t offset = codecs::getLe32(bmp + 10);
    // The sum is made in 64 bits, so a huge offset cannot wrap round and pass.
    if (offset < tableAt || offset + stride * height > static_cast<int64_t>(size)) return false;

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.colours = static_cast<int>(colours);
    // 256 colours need 40 + 1024 = 1064 bytes. The zero fill supplies the fields not set below,
    // compression among them, and the fourth byte of each colour.
    out.info.assign(40 + 4 * static_cast<size_t>(colours), 0);
    uint8_t* h = out.info.data();
    codecs::putLe32(h, 40);
    codecs::putLe32(h + 4, static_cast<uint32_t>(width));
    codecs::putLe32(h + 8, static_cast<uint32_t>(height));
    codecs::putLe16(h + 12, 1);
    codecs::putLe16(h + 14, static_cast<uint16_t>(bits));
    codecs::putLe32(h + 20, static_cast<uint32_t>(stride * height));
    codecs::putLe32(h + 32, static_cast<uint32_t>(colours));
    // The source has 3 or 4 bytes a colour, depending on its header; the first 3 are the colour in
    // both.
    for (int64_t c = 0; c < colours; ++c) std::memcpy(h + 40 + 4 * c, bmp + tableAt + entry * c, 3);
    out.bits.assign(bmp + offset, bmp + offset + stride * height);
    return true;
}

bool CLogo::loadPicture() {
    HRSRC found = FindResource(instance_, MAKEINTRESOURCE(4250), MAKEINTRESOURCE(700));
    if (!found) return false;
    const auto* bmp = static_cast<const uint8_t*>(LockResource(LoadResource(instance_, found)));
    if (!ReadSplashPicture(bmp, SizeofResource(instance_, found), picture_)) return false;
    // A picture without a colour table needs no palette; Paint then selects the default one.
    if (picture_.colours == 0) {
        palette_ = HPALETTE{};
        return true;
    }
    std::vector<uint8_t> log(sizeof(LOGPALETTE) + static_cast<size_t>(picture_.colours) * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(log.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = static_cast<WORD>(picture_.colours);
    for (int i = 0; i < picture_.colours; ++i) {
        const uint8_t* q = picture_.info.data() + 40 + 4 * i;
        // The bitmap stores blue, green, red; the palette takes red first.
        lp->palPalEntry[i] = {q[2], q[1], q[0], 0};
    }
    palette_ = CreatePalette(lp);
    return true;
}

// Returns 0 when the class or window cannot be made and 3 when the picture or sound is missing.
// Both are looked up before the window exists, so a missing one shows only the message box.
int CLogo::Start(int show) {
    gLogo = this;
    WNDCLASS wc{};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursor(HINSTANCE{}, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    wc.lpszClassName = "Logo frame";
    if (!RegisterClass(&wc)) return 0;
    if (!loadPicture()) {
        missing(700, 4250);
        return status_ = 3;
    }
    HRSRC sound = FindResource(instance_, MAKEINTRESOURCE(4260), MAKEINTRESOURCE(800));
    if (!sound) {
        missing(800, 4260);
        return status_ = 3;
    }
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kFrameWidth) / 2;
    // The caption height is counted although a popup has none, which puts the frame half a caption
    // above the middle: 480 high with a caption of 20 gives y 47.
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (GetSystemMetrics(SM_CYCAPTION) + kFrameHeight)) / 2;
    frame_ = CreateWindow("Logo frame", "", WS_POPUP, x, y, kFrameWidth, kFrameHeight, HWND{}, HMENU{}, instance_,
                          nullptr);
    if (!frame_) return 0;
    // A show value of 0 would hide the window, so it is replaced.
    ShowWindow(frame_, show ? show : SW_SHOWNORMAL);
    UpdateWindow(frame_);
    SetTimer(frame_, 1, 1000, nullptr);
    // SND_ASYNC returns while the sound still plays, so its bytes must outlive this call; they lie
    // in the module's resource, not in a local buffer.
    sndPlaySound(static_cast<LPCSTR>(LockResource(LoadResource(instance_, sound))), SND_ASYNC | SND_MEMORY);
    return status_;
}

void CLogo::Paint(HDC dc) {
    // The bevel: light grey, mid grey, then black around the picture.
    const struct {
        COLORREF colour;
        RECT r;
    } bands[] = {{RGB(211, 211, 211), {0, 0, 512, 366}}, {RGB(160, 160, 160), {5, 5, 507, 361}},
                 {RGB(0, 0, 0), {10, 10, 502, 356}}};
    for (const auto& b : bands) {
        HBRUSH brush = CreateSolidBrush(b.colour);
        FillRect(dc, &b.r, brush);
        DeleteObject(brush);
    }
    if (picture_.bits.empty()) return;
    // The palette is realised before drawing, because the pixels' colours are matched against it.
    SelectPalette(dc, palette_ ? palette_ : static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), TRUE);
    RealizePalette(dc);
    // A picture 400 wide starts at x (512 - 400) / 2 = 56.
    SetDIBitsToDevice(dc, (kFrameWidth - picture_.width) / 2, 25, picture_.width, picture_.height, 0, 0, 0,
                      picture_.height, picture_.bits.data(), reinterpret_cast<const BITMAPINFO*>(picture_.info.data()),
                      DIB_RGB_COLORS);
}

void CLogo::Run() {
    if (!frame_) return;
    SetCapture(frame_);
    MSG msg;
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        const UINT m = msg.message;
        const bool input = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_KEYDOWN ||
                           m == WM_SYSKEYDOWN;
        // The message that ends the show is not dispatched. A key pressed with 4 seconds left
        // hides the window at once, but its timer runs on until secondsLeft_ is below 3 and the
        // window can be destroyed.
        if (frame_ && (input || secondsLeft_ <= 0)) {
            ShowWindow(frame_, SW_HIDE);
            hideRequested_ = true;
        } else if (frame_) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // At least three ticks, at most five.
        if (secondsLeft_ < 3 && frame_ && (hideRequested_ || secondsLeft_ <= 0)) {
            // WM_DESTROY is handled within this call and clears frame_, so later messages are
            // passed over until the quit message ends the loop.
            DestroyWindow(frame_);
            hideRequested_ = false;
        }
    }
    if (frame_ && GetCapture() == frame_) ReleaseCapture();
}

}  // namespace frimble
