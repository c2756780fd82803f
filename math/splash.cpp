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
    if (frame_) DestroyWindow(frame_);
    if (palette_) DeleteObject(palette_);
    if (gLogo == this) gLogo = nullptr;
}

void CLogo::Gone() { frame_ = HWND{}; }

bool CLogo::loadPicture() {
    HRSRC found = FindResource(instance_, MAKEINTRESOURCE(4250), MAKEINTRESOURCE(700));
    if (!found) return false;
    const auto* bmp = static_cast<const uint8_t*>(LockResource(LoadResource(instance_, found)));
    const DWORD size = SizeofResource(instance_, found);
    // A BMP file image with a 40-byte information header and 256 colours.
    if (!bmp || size < 14 + 40 || bmp[0] != 'B' || bmp[1] != 'M') return false;
    const uint32_t headerSize = codecs::getLe32(bmp + 14);
    const uint32_t offset = codecs::getLe32(bmp + 10);
    width_ = static_cast<int32_t>(codecs::getLe32(bmp + 18));
    height_ = static_cast<int32_t>(codecs::getLe32(bmp + 22));
    const int bits = codecs::getLe16(bmp + 28);
    const int64_t stride = (static_cast<int64_t>(width_) * 8 + 31) / 32 * 4;
    if (headerSize != 40 || bits != 8 || width_ <= 0 || height_ <= 0 || width_ > 1024 || height_ > 1024 ||
        offset < 14 + 40 + 4 * 256 || offset + stride * height_ > size)
        return false;
    info_.assign(bmp + 14, bmp + 14 + 40 + 4 * 256);
    bits_ = bmp + offset;
    std::vector<uint8_t> log(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(log.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        const uint8_t* q = info_.data() + 40 + 4 * i;
        lp->palPalEntry[i] = {q[2], q[1], q[0], 0};
    }
    palette_ = CreatePalette(lp);
    return true;
}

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
    const int y = (GetSystemMetrics(SM_CYSCREEN) - (GetSystemMetrics(SM_CYCAPTION) + kFrameHeight)) / 2;
    frame_ = CreateWindow("Logo frame", "", WS_POPUP, x, y, kFrameWidth, kFrameHeight, HWND{}, HMENU{}, instance_,
                          nullptr);
    if (!frame_) return 0;
    ShowWindow(frame_, show ? show : SW_SHOWNORMAL);
    UpdateWindow(frame_);
    SetTimer(frame_, 1, 1000, nullptr);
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
    if (!bits_) return;
    SelectPalette(dc, palette_, TRUE);
    RealizePalette(dc);
    SetDIBitsToDevice(dc, (kFrameWidth - width_) / 2, 25, width_, height_, 0, 0, 0, height_, bits_,
                      reinterpret_cast<const BITMAPINFO*>(info_.data()), DIB_RGB_COLORS);
}

void CLogo::Run() {
    if (!frame_) return;
    SetCapture(frame_);
    MSG msg;
    while (GetMessage(&msg, HWND{}, 0, 0)) {
        const UINT m = msg.message;
        const bool input = m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_NCLBUTTONDOWN || m == WM_KEYDOWN ||
                           m == WM_SYSKEYDOWN;
        if (frame_ && (input || secondsLeft_ <= 0)) {
            ShowWindow(frame_, SW_HIDE);
            hideRequested_ = true;
        } else if (frame_) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // At least three ticks, at most five.
        if (secondsLeft_ < 3 && frame_ && (hideRequested_ || secondsLeft_ <= 0)) {
            DestroyWindow(frame_);
            hideRequested_ = false;
        }
    }
    if (frame_ && GetCapture() == frame_) ReleaseCapture();
}

}  // namespace frimble
