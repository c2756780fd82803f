// The splash window: the logo animation shown while the game loads.
#include "trail/engine/splash.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "trail/engine/byteorder.h"
#include "trail/engine/soundmixer.h"

namespace trail {

using namespace win16;

namespace {

constexpr int kWidth = 500, kHeight = 300;
constexpr int kCircleSize = 296;
constexpr int kCircleRows = 291;  // the rows drawn; the top ones would reach past the frame
constexpr int kCircleX = 102, kCircleY = 4;
constexpr int kGraded = 220;
constexpr UINT kTimerId = 1;
constexpr UINT kTimerMs = 1;
constexpr uint32_t kSecondLogoMs = 100;
constexpr uint32_t kPulseMs = 750;
constexpr uint32_t kHoldMs = 5000;

// The splash palette's first twelve colours; entry i above them is the grey
// (i * 47) mod 255.
constexpr BYTE kColours[12][3] = {
    {0, 0, 0},     {63, 63, 63},   {127, 127, 127}, {191, 191, 191}, {255, 255, 255}, {222, 0, 0},
    {255, 102, 0}, {255, 255, 0},  {0, 102, 0},     {0, 154, 255},   {51, 0, 154},    {104, 18, 255},
};
constexpr int kBlackEntry = 0, kWhiteEntry = 4, kFirstFanEntry = 5;

PALETTEENTRY splashColour(int i) {
    if (i < 12) return PALETTEENTRY{kColours[i][0], kColours[i][1], kColours[i][2], PC_NOCOLLAPSE};
    const BYTE grey = static_cast<BYTE>((i * 47) % 255);
    return PALETTEENTRY{grey, grey, grey, PC_NOCOLLAPSE};
}

// Black and white share the system's own black and white (indices 0 and
// 255), so a logo's mask, combined bit by bit with the picture's indices,
// clears and keeps pixels as it should; every other entry keeps a slot of its own.
HPALETTE makeSplashPalette() {
    std::vector<uint8_t> buffer(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buffer.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) {
        lp->palPalEntry[i] = splashColour(i);
        if (i == kBlackEntry || i == kWhiteEntry) lp->palPalEntry[i].peFlags = 0;
    }
    return CreatePalette(lp);
}

void setHeader(Dib256& dib, int width, int height) {
    dib.header = BITMAPINFOHEADER{};
    dib.header.biWidth = width;
    dib.header.biHeight = height;
    dib.header.biBitCount = 8;
    dib.header.biClrUsed = 256;
}

// Reads a logo resource: an 8-bit picture no larger than the window, its
// header, colour table and rows all inside the resource.
bool loadLogo(HINSTANCE instance, const char* name, SplashLogo& logo) {
    HRSRC found = FindResource(instance, name, MAKEINTRESOURCE(RT_BITMAP));
    if (!found) return false;
    const DWORD size = SizeofResource(instance, found);
    logo.resource = LoadResource(instance, found);
    const auto* p = static_cast<const uint8_t*>(LockResource(logo.resource));
    if (!p || size < 40) return false;
    const uint32_t headerSize = getLe32(p);
    const auto width = static_cast<int32_t>(getLe32(p + 4));
    const auto height = static_cast<int32_t>(getLe32(p + 8));
    const uint16_t bitCount = getLe16(p + 14);
    const uint32_t compression = getLe32(p + 16);
    uint32_t colours = getLe32(p + 32);
    if (colours == 0) colours = 256;
    if (headerSize < 40 || headerSize > size || bitCount != 8 || compression != BI_RGB || colours > 256 ||
        width <= 0 || width > kWidth || height <= 0 || height > kHeight)
        return false;
    const uint32_t stride = (static_cast<uint32_t>(width) + 3) & ~3u;
    const uint64_t need = uint64_t{headerSize} + colours * 4ull + uint64_t{stride} * static_cast<uint32_t>(height);
    if (need > size) return false;
    logo.width = width;
    logo.height = height;
    logo.stride = static_cast<int>(stride);
    logo.bits = p + headerSize + colours * 4;
    setHeader(logo.own, width, height);
    const uint8_t* table = p + headerSize;
    for (uint32_t i = 0; i < 256; ++i) {
        RGBQUAD c{0, 0, 0, 0};
        if (i < colours) c = RGBQUAD{table[i * 4], table[i * 4 + 1], table[i * 4 + 2], 0};
        logo.own.colours[i] = c;
    }
    logo.mask = logo.own;
    for (RGBQUAD& c : logo.mask.colours) {
        const bool white = c.rgbRed == 255 && c.rgbGreen == 255 && c.rgbBlue == 255;
        if (!white) c = RGBQUAD{0, 0, 0, 0};
    }
    return true;
}

void freeLogo(SplashLogo& logo) {
    if (logo.resource) FreeResource(logo.resource);
    logo = SplashLogo{};
}

// A logo centred on a picture: the mask whitens its shape, then its own
// colours are ANDed in, so its white pixels leave the picture as it was.
void drawLogo(HDC dc, const SplashLogo& logo) {
    const int x = (kWidth - logo.width) / 2, y = (kHeight - logo.height) / 2;
    StretchDIBits(dc, x, y, logo.width, logo.height, 0, 0, logo.width, logo.height, logo.bits, logo.mask.info(),
                  DIB_RGB_COLORS, MERGEPAINT);
    StretchDIBits(dc, x, y, logo.width, logo.height, 0, 0, logo.width, logo.height, logo.bits, logo.own.info(),
                  DIB_RGB_COLORS, SRCAND);
}

void line(HDC dc, int x0, int y0, std::initializer_list<POINT> to) {
    MoveTo(dc, x0, y0);
    for (const POINT& p : to) LineTo(dc, p.x, p.y);
}

// The bevelled frame: black outside, a light and a dark grey line inside.
void drawFrame(HDC dc) {
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN light = CreatePen(PS_SOLID, 1, RGB(170, 170, 170));
    HPEN dark = CreatePen(PS_SOLID, 1, RGB(85, 85, 85));
    HGDIOBJ old = SelectObject(dc, black);
    line(dc, 0, 299, {{499, 299}, {499, 0}, {0, 0}, {0, 298}, {498, 298}, {498, 1}});
    SelectObject(dc, light);
    line(dc, 1, 1, {{1, 297}, {497, 297}, {497, 2}});
    SelectObject(dc, dark);
    line(dc, 2, 2, {{2, 296}, {496, 296}, {496, 3}});
    SelectObject(dc, old);
    DeleteObject(black);
    DeleteObject(light);
    DeleteObject(dark);
}

// The fan: seven triangles from the left edge to the middle of the picture,
// one for each colour of the rainbow entries.
void drawFan(HDC dc, const SplashRecord& s) {
    for (int j = 0; j < 7; ++j) {
        const COLORREF colour = PALETTEINDEX(static_cast<WORD>(kFirstFanEntry + j));
        HBRUSH brush = CreateSolidBrush(colour);
        HPEN pen = CreatePen(PS_SOLID, 1, colour);
        HGDIOBJ oldBrush = SelectObject(dc, brush);
        HGDIOBJ oldPen = SelectObject(dc, pen);
        const int top = s.stripeStart + s.stripeHeight * j;
        const POINT corners[3] = {{0, top}, {s.halfWidth, kHeight / 2}, {0, top + s.stripeHeight}};
        Polygon(dc, corners, 3);
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
}

// The circle: bright at the centre, dark at the rim, in the graded entries.
void buildCircle(SplashRecord& s) {
    s.circle.assign(static_cast<size_t>(kCircleSize) * kCircleSize, 0);
    setHeader(s.circleHeader, kCircleSize, kCircleSize);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY e = splashColour(i);
        s.circleHeader.colours[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
    const int r = s.radius;
    for (int y = 0; y < kCircleSize; ++y)
        for (int x = 0; x < kCircleSize; ++x) {
            const int dx = x - r, dy = y - r;
            const int d = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
            if (d >= r || !s.deepDisplay) continue;
            s.circle[static_cast<size_t>(y) * kCircleSize + static_cast<size_t>(x)] =
                static_cast<uint8_t>(s.firstAnimated + (r - 1 - d) * s.graded / (r - 1));
        }
}

// The third logo into the middle of the circle: its coloured pixels, each as
// the nearest colour of the splash palette.
void stampLogoIntoCircle(SplashRecord& s) {
    const SplashLogo& logo = s.logos[2];
    const int left = (kCircleSize - logo.width) / 2, top = (kCircleSize - logo.height) / 2;
    for (int y = 0; y < logo.height; ++y) {
        const uint8_t* row = logo.bits + static_cast<size_t>(logo.height - 1 - y) * static_cast<size_t>(logo.stride);
        uint8_t* out = s.circle.data() + static_cast<size_t>(kCircleSize - 1 - (top + y)) * kCircleSize + left;
        for (int x = 0; x < logo.width; ++x) {
            if (!row[x]) continue;
            const RGBQUAD& c = logo.own.colours[row[x]];
            out[x] = static_cast<uint8_t>(GetNearestPaletteIndex(s.palette, RGB(c.rgbRed, c.rgbGreen, c.rgbBlue)));
        }
    }
}

void drawCircle(SplashRecord& s, HDC dc) {
    SetDIBitsToDevice(dc, kCircleX, kCircleY, kCircleSize, kCircleRows, 0, 0, 0, kCircleSize, s.circle.data(),
                      s.circleHeader.info(), DIB_RGB_COLORS);
}

// The graded entries as greys for a fade level: a bright ring that travels
// from the rim to the centre and back as the level falls from 100 to 0.
void gradeCircle(SplashRecord& s, HDC dc) {
    const double g = s.fadeLevel / 100.0;
    const double h = g * g * std::pow(g + 1, 3) / 8 - 0.5;
    const double f = 1 - 4 * h * h;
    const int n = s.graded;
    for (int i = 0; i < n; ++i) {
        const double d = std::fabs(static_cast<double>(n - i) / n - f);
        const double w = (1 - d * d) / (d * d * d + 0.05) * 12.75;
        const BYTE grey = static_cast<BYTE>(std::clamp(static_cast<int>(w), 0, 255));
        s.circleHeader.colours[s.firstAnimated + i] = RGBQUAD{grey, grey, grey, 0};
    }
    drawCircle(s, dc);
}

void showFull(SplashRecord& s, HDC dc) { BitBlt(dc, 0, 0, kWidth, kHeight, s.fullDC, 0, 0, SRCCOPY); }

uint32_t elapsed(const SplashRecord& s) { return GetTickCount() - s.phaseStart; }

void startTiming(SplashRecord& s) { s.phaseStart = GetTickCount(); }

// Wipes the columns from `position` to the new one across from `source`.
void wipe(SplashRecord& s, HDC dc, HDC source, uint16_t& position, uint32_t ms) {
    const uint32_t p = std::min<uint32_t>(s.halfWidth, s.halfWidth * elapsed(s) / ms);
    if (p > position) {
        BitBlt(dc, position, 0, static_cast<int>(p - position), kHeight, source, position, 0, SRCCOPY);
        position = static_cast<uint16_t>(p);
    }
}

void enterSecondLogo(SplashRecord& s) {
    s.phase = kSplashSecondLogo;
    drawLogo(s.fullDC, s.logos[1]);
    stampLogoIntoCircle(s);
    s.phaseStart = SplashRecord::kNotTiming;
}

void enterPulse(SplashRecord& s) {
    s.phase = kSplashPulse;
    s.fadeLevel = 100;
    s.phaseStart = SplashRecord::kNotTiming;
}

bool registerSplashClass(SplashRecord& s) {
    WNDCLASS existing;
    if (GetClassInfo(s.instance, kSplashClassName, &existing)) return true;
    WNDCLASS wc;
    wc.style = CS_OWNDC | CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = splashWindowProc;
    wc.hInstance = s.instance;
    wc.hbrBackground = GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = kSplashClassName;
    if (!RegisterClass(&wc)) return false;
    s.registeredClass = true;
    return true;
}

// The splash that is up: one at a time. (A record's address does not fit the
// four extra bytes of a window, so the procedure finds it here.)
SplashRecord* gSplash = nullptr;

SplashRecord* recordOf(HWND hwnd) { return gSplash && gSplash->window == hwnd ? gSplash : nullptr; }

bool build(SplashRecord& s) {
    if (!registerSplashClass(s)) return false;
    s.window = CreateWindow(kSplashClassName, "", WS_POPUP, 100, 100, kWidth, kHeight, HWND{}, HMENU{}, s.instance,
                            nullptr);
    if (!s.window) return false;
    gSplash = &s;
    HDC screen = GetDC(HWND{});
    MoveWindow(s.window, (GetDeviceCaps(screen, HORZRES) - kWidth) / 2, (GetDeviceCaps(screen, VERTRES) - kHeight) / 2,
               kWidth, kHeight, FALSE);
    ReleaseDC(HWND{}, screen);

    static const char* const kLogoNames[3] = {"LOGO1", "LOGO2", "LOGO3"};
    for (int i = 0; i < 3; ++i)
        if (!loadLogo(s.instance, kLogoNames[i], s.logos[i])) return false;

    s.dc = GetDC(s.window);
    s.fullDC = CreateCompatibleDC(s.dc);
    s.fanDC = CreateCompatibleDC(s.dc);
    s.fan = CreateCompatibleBitmap(s.dc, s.halfWidth, kHeight);
    s.full = CreateCompatibleBitmap(s.dc, kWidth, kHeight);
    if (!s.dc || !s.fullDC || !s.fanDC || !s.fan || !s.full) return false;
    s.fullOld = SelectObject(s.fullDC, s.full);
    s.fanOld = SelectObject(s.fanDC, s.fan);
    const bool paletteDevice = GetDeviceCaps(s.dc, RASTERCAPS) & RC_PALETTE;
    s.deepDisplay = GetDeviceCaps(s.dc, BITSPIXEL) * GetDeviceCaps(s.dc, PLANES) >= 8 ? 1 : 0;
    s.graded = s.deepDisplay ? kGraded : 0;
    s.palette = makeSplashPalette();
    if (!s.palette) return false;
    s.previousPalette = SelectPalette(s.dc, s.palette, FALSE);
    if (paletteDevice) RealizePalette(s.dc);
    // The memory pictures take their colours from the same palette.
    SelectPalette(s.fullDC, s.palette, FALSE);
    SelectPalette(s.fanDC, s.palette, FALSE);

    buildCircle(s);

    PatBlt(s.fullDC, 0, 0, kWidth, kHeight, BLACKNESS);
    drawLogo(s.fullDC, s.logos[0]);
    drawFrame(s.fullDC);
    PatBlt(s.fanDC, 0, 0, s.halfWidth, kHeight, BLACKNESS);
    drawFan(s.fanDC, s);
    drawLogo(s.fanDC, s.logos[0]);
    drawFrame(s.fanDC);

    s.phase = kSplashShowFirst;
    ShowWindow(s.window, SW_SHOW);
    SendMessage(s.window, WM_PAINT, 0, 0);  // paints at once, as UpdateWindow would
    s.timer = static_cast<uint16_t>(SetTimer(s.window, kTimerId, kTimerMs, nullptr));
    if (!s.timer) return false;
    s.phase = kSplashShowFirst;
    return true;
}

}  // namespace

void splashStep(SplashRecord& s, HDC dc) {
    switch (s.phase) {
    case kSplashShowFirst:
        showFull(s, dc);
        s.phase = kSplashWipeIn;
        startTiming(s);
        s.wipeIn = 0;
        break;
    case kSplashWipeIn:
        if (s.wipeIn < s.halfWidth) wipe(s, dc, s.fanDC, s.wipeIn, s.wipeInMs);
        if (s.wipeIn >= s.halfWidth && elapsed(s) >= uint32_t{s.wipeInMs} + s.pauseMs) {
            s.phase = kSplashWipeBack;
            startTiming(s);
            s.wipeBack = 0;
        }
        break;
    case kSplashWipeBack:
        wipe(s, dc, s.fullDC, s.wipeBack, s.wipeBackMs);
        if (s.wipeBack >= s.halfWidth) enterSecondLogo(s);
        break;
    case kSplashSecondLogo:
        if (s.phaseStart == SplashRecord::kNotTiming) {
            showFull(s, dc);
            startTiming(s);
        } else if (elapsed(s) >= kSecondLogoMs) {
            enterPulse(s);
        }
        break;
    case kSplashPulse:
        if (!s.deepDisplay) {
            drawLogo(s.fullDC, s.logos[2]);
            showFull(s, dc);
            s.phase = kSplashHoldStart;
            break;
        }
        if (s.phaseStart == SplashRecord::kNotTiming) startTiming(s);
        {
            const uint32_t ms = elapsed(s);
            const int32_t level = ms >= kPulseMs ? 0 : static_cast<int32_t>((kPulseMs - ms) * 100 / kPulseMs);
            if (level < s.fadeLevel) {
                s.fadeLevel = level;
                gradeCircle(s, dc);
            }
        }
        if (s.fadeLevel == 0) s.phase = kSplashHoldStart;
        break;
    case kSplashHoldStart:
        startTiming(s);
        s.phase = kSplashHold;
        break;
    case kSplashHold:
        if (elapsed(s) >= kHoldMs) s.phase = kSplashDone;
        break;
    default:
        break;
    }
}

LRESULT splashWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    SplashRecord* s = recordOf(hwnd);
    if (!s) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        splashStep(*s, ps.hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_TIMER:
        splashStep(*s, s->dc);
        return 0;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_KILLFOCUS:
        // Only the hold can be cut short.
        if (s->phase == kSplashHold) s->phase = kSplashDone;
        return 0;
    case WM_CLOSE:
        destroySplash(*s);
        s->error = kSplashQuit;
        s->phase = kSplashDone;
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int createSplash(SplashRecord& s) {
    s.built = true;
    if (build(s)) return 1;
    destroySplash(s);
    s.error = kSplashOutOfMemory;
    return 0;
}

void destroySplash(SplashRecord& s) {
    if (!s.built) return;
    s.built = false;
    if (s.timer) KillTimer(s.window, kTimerId);
    s.timer = 0;
    if (s.dc && s.previousPalette) SelectPalette(s.dc, s.previousPalette, FALSE);
    for (HDC mem : {s.fullDC, s.fanDC})
        if (mem) SelectPalette(mem, GetStockObject(DEFAULT_PALETTE), FALSE);
    if (s.fullDC && s.fullOld) SelectObject(s.fullDC, s.fullOld);
    if (s.fanDC && s.fanOld) SelectObject(s.fanDC, s.fanOld);
    if (s.palette) DeleteObject(s.palette);
    if (s.dc) ReleaseDC(s.window, s.dc);
    if (s.fullDC) DeleteDC(s.fullDC);
    if (s.fanDC) DeleteDC(s.fanDC);
    if (s.full) DeleteObject(s.full);
    if (s.fan) DeleteObject(s.fan);
    s.circle.clear();
    for (SplashLogo& logo : s.logos) freeLogo(logo);
    if (s.window) {
        // The window goes first: its procedure finds no record from here on.
        if (gSplash == &s) gSplash = nullptr;
        DestroyWindow(s.window);
    }
    if (gSplash == &s) gSplash = nullptr;
    if (s.registeredClass) UnregisterClass(kSplashClassName, s.instance);
    s.registeredClass = false;
    s.dc = s.fullDC = s.fanDC = HDC{};
    s.palette = s.previousPalette = HPALETTE{};
    s.full = s.fan = HBITMAP{};
    s.fullOld = s.fanOld = HGDIOBJ{};
    s.window = HWND{};
}

namespace {

// Takes and dispatches messages until `done` says so or the splash has an
// error. A quit message ends the program as closing the splash does: quietly,
// and with nothing left waiting for a phase that would never come.
template <class Done>
void runSplashMessages(SplashRecord& s, Done done) {
    MSG msg;
    while (!s.error && !done()) {
        soundMixer().pump();
        if (!GetMessage(&msg, HWND{}, 0, 0)) {
            destroySplash(s);
            s.error = kSplashQuit;
            s.phase = kSplashDone;
            return;
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

}  // namespace

const char* runSplashToHold(SplashRecord& s) {
    if (!createSplash(s)) return s.error;
    runSplashMessages(s, [&] { return s.phase == kSplashHold || s.phase == kSplashDone; });
    return s.error;
}

const char* finishSplash(SplashRecord& s) {
    runSplashMessages(s, [&] { return s.phase == kSplashDone; });
    destroySplash(s);
    return s.error;
}

}  // namespace trail
