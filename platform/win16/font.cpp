// Fonts: logical fonts realised through FreeType as one-bit glyphs (no
// anti-aliasing, so text is drawn in one palette index).
//
// The face map, from the names the programs ask for to the fonts of the host:
//
//   face asked for                                   host font
//   "System", "MS Sans Serif", "Helv", "Arial",      Liberation Sans (System: bold)
//     "Helvetica", "Small Fonts", "" and unknown
//     faces of the Swiss or no family
//   "Times New Roman", "Tms Rmn", "Times",           Liberation Serif
//     "MS Serif" and unknown Roman faces
//   "Courier", "Courier New", "Fixedsys",            Liberation Mono
//     "Terminal", "Lucida Console" and unknown
//     fixed-pitch or Modern faces
//   a face added with AddFontResource                that font file
//
// When a Liberation font is missing, DejaVu Sans, Serif or Sans Mono stands in.
// "System", "MS Sans Serif" and "Helv" up to 24 pixels are drawn at nine
// tenths of the sans font's width, as narrow as the captions, menus and
// dialogs laid out for them expect.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "platform/win16/font.h"

namespace win16 {
namespace detail {
namespace {

// Turns a requested LOGFONT into pixel metrics and one-bit glyph bitmaps that are computed once
// and then cached. A font handle only stores the request; the first realFont call picks a host
// file through faceFile, opens it at the right size through openFace, and fills in metrics by way
// of glyph. All of this shares one FontState, where `realised` owns the RealFont objects and
// `faces` keeps the FreeType faces they borrow. Adding or removing a font resource empties
// `realised`, because the same request may then lead to another file, so a RealFont pointer must
// not be kept across those calls.
struct FontState {
    FT_Library lib = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;
    std::map<std::string, std::string> added;  // family (upper case) -> host file
    std::map<std::string, std::unique_ptr<RealFont>> realised;
};
// FreeType starts on first use, so callers reach the library handle through here. If the start
// fails, `lib` stays null and the next call tries again.
FontState& fs() {
    static FontState s;
    if (!s.lib) FT_Init_FreeType(&s.lib);
    return s;
}

bool fileExists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

// Unicode values for bytes 0x80 to 0x9F, indexed by byte minus 0x80. Positions with no character
// of their own hold the byte itself, such as 0x81.
const char32_t kCp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                              0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                              0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Outside 0x80 to 0x9F the byte already equals its Unicode value: 0xE9 stays 0xE9, while 0x80
// becomes 0x20AC.
char32_t toUnicode(uint8_t c) {
    return c >= 0x80 && c < 0xA0 ? kCp1252[c - 0x80] : c;
}

// `xEm` is the horizontal size (0: the same as `em`).
FT_Face openFace(const std::string& path, int em, int xEm = 0) {
    // Both sizes share one int, `em` in the low 16 bits and `xEm` above it. realFont caps them at
    // 512 and 1024, so they cannot run into each other. The size belongs in the key because it is
    // set on the face itself: two sizes of one file need two faces.
    auto key = std::make_pair(path, em | (xEm << 16));
    auto it = fs().faces.find(key);
    if (it != fs().faces.end()) return it->second;
    FT_Face face = nullptr;
    if (FT_New_Face(fs().lib, path.c_str(), 0, &face) != 0) face = nullptr;
    if (face) {
        if (FT_IS_SCALABLE(face)) {
            FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::max(0, xEm)), static_cast<FT_UInt>(std::max(1, em)));
        } else if (face->num_fixed_sizes > 0) {
            // A bitmap-only face cannot be scaled, so the strike nearest in height is taken; on a
            // tie the earlier one stays. With heights 10, 13 and 16 and an `em` of 14, the 13
            // wins.
            int best = 0;
            for (int i = 1; i < face->num_fixed_sizes; ++i)
                if (std::abs(face->available_sizes[i].height - em) < std::abs(face->available_sizes[best].height - em))
                    best = i;
            FT_Select_Size(face, best);
        }
    }
    // A failed open is cached as null too, so a missing file is not tried again for this size.
    fs().faces[key] = face;
    return face;
}

// Cache key made of the LOGFONT fields that affect realisation; escapement, character set,
// precision and quality play no part in it. The height keeps its sign, since 16 and -16 give
// different sizes, but the width loses it because realFont uses the absolute value. A new field
// that realFont starts to read must be added here, or two different fonts would share one entry.
std::string familyKey(const LOGFONT& lf) {
    return upper(lf.lfFaceName) + "|" + std::to_string(lf.lfHeight) + "|" + std::to_string(std::abs(lf.lfWidth)) +
           "|" + std::to_string(lf.lfWeight) + "|" +
           std::to_string(lf.lfItalic) + std::to_string(lf.lfUnderline) + std::to_string(lf.lfStrikeOut) +
           std::to_string(lf.lfPitchAndFamily);
}

}  // namespace

// Chooses the font file for a face name. `synthBold` comes back true when the file has no bold
// drawing of its own and glyph must thicken it.
std::string faceFile(const std::string& face, BYTE pitchAndFamily, bool bold, bool italic, bool& synthBold) {
    synthBold = false;
    std::string f = upper(face);
    // Added fonts are looked up first, so one may take over a built-in name. Each family has a
    // single file, hence bold is synthesised and italic has no effect.
    auto added = fs().added.find(f);
    if (added != fs().added.end()) {
        synthBold = bold;
        return added->second;
    }
    // The order of these values is the index into kLib and kDv below. Known names decide before
    // the family and pitch bits do, so "Arial" stays Sans even when the request says FF_ROMAN.
    enum { Sans, Serif, Mono } kind = Sans;
    if (f == "TIMES NEW ROMAN" || f == "TMS RMN" || f == "TIMES" || f == "MS SERIF" || f == "ROMAN")
        kind = Serif;
    else if (f == "COURIER" || f == "COURIER NEW" || f == "FIXEDSYS" || f == "TERMINAL" || f == "LUCIDA CONSOLE" ||
             f == "MODERN")
        kind = Mono;
    else if (f == "SYSTEM" || f == "MS SANS SERIF" || f == "HELV" || f == "ARIAL" || f == "HELVETICA" ||
             f == "SMALL FONTS" || f.empty())
        kind = Sans;
    else if ((pitchAndFamily & 0xF0) == FF_ROMAN)
        kind = Serif;
    else if ((pitchAndFamily & 0xF0) == FF_MODERN || (pitchAndFamily & 3) == FIXED_PITCH)
        kind = Mono;
    static const char* kLib[3] = {"LiberationSans", "LiberationSerif", "LiberationMono"};
    static const char* kDv[3] = {"DejaVuSans", "DejaVuSerif", "DejaVuSansMono"};
    std::string style = bold && italic ? "BoldItalic" : bold ? "Bold" : italic ? "Italic" : "Regular";
    std::string p = std::string("/usr/share/fonts/truetype/liberation/") + kLib[kind] + "-" + style + ".ttf";
    if (fileExists(p)) return p;
    // DejaVu Sans and Sans Mono call their slanted style Oblique; only the Serif says Italic.
    std::string dvStyle = bold && italic ? (kind == Serif ? "-BoldItalic" : "-BoldOblique")
                          : bold         ? "-Bold"
                          : italic       ? (kind == Serif ? "-Italic" : "-Oblique")
                                         : "";
    p = std::string("/usr/share/fonts/truetype/dejavu/") + kDv[kind] + dvStyle + ".ttf";
    if (fileExists(p)) return p;
    // Last resort, returned without checking that it exists. If it is absent, openFace yields null
    // and realFont and glyph work with estimated sizes.
    p = std::string("/usr/share/fonts/truetype/liberation/") + kLib[kind] + "-Regular.ttf";
    synthBold = bold;
    return p;
}

// Finds or builds the realised font for a handle; a handle that is not a font falls back to the
// stock system font. The result belongs to the cache, and handles with equal requests share it.
RealFont* realFont(HFONT h) {
    GdiObject* o = gdiObject(h, ObjKind::Font);
    if (!o) o = gdiObject(GetStockObject(SYSTEM_FONT), ObjKind::Font);
    if (!o) return nullptr;
    const LOGFONT& lf = o->font.lf;
    std::string key = familyKey(lf);
    auto it = fs().realised.find(key);
    if (it != fs().realised.end()) return it->second.get();
    auto rf = std::make_unique<RealFont>();
    bool bold = lf.lfWeight >= 600;
    bool synth = false;
    std::string file = faceFile(lf.lfFaceName, lf.lfPitchAndFamily, bold, lf.lfItalic != 0, synth);
    rf->synthBold = synth;
    rf->underline = lf.lfUnderline != 0;
    rf->strike = lf.lfStrikeOut != 0;
    rf->face = upper(lf.lfFaceName).empty() ? "System" : lf.lfFaceName;
    // Probe the face at a nominal size for its proportions.
    int height = lf.lfHeight == 0 ? 16 : lf.lfHeight;
    int em;
    // A negative height is the em size itself: -13 gives 13. A positive one is the whole cell,
    // ascent plus descent, and is divided by the face's cell-to-em ratio: 16 at the default 1.15
    // gives 13.9, so 14.
    if (height < 0) {
        em = std::min(-height, 512);
    } else {
        FT_Face probe = openFace(file, 64);
        double ratio = 1.15;
        if (probe && FT_IS_SCALABLE(probe) && probe->ascender - probe->descender > 0)
            ratio = static_cast<double>(probe->ascender - probe->descender) / probe->units_per_EM;
        em = std::max(1, static_cast<int>(std::lround(std::min(height, 512) / ratio)));
    }
    // The system font and the small dialog sans faces are narrower than the
    // host's sans font: drawn at nine tenths of its width, texts take the
    // room the captions, menus and dialogs were laid out for (the system
    // font's dialog base units come to 8 x 16).
    std::string asked = upper(lf.lfFaceName);
    bool narrow = asked == "SYSTEM" || asked == "MS SANS SERIF" || asked == "HELV";
    // Rounded to the nearest pixel: an `em` of 14 gives (126 + 5) / 10 = 13. Zero leaves the width
    // equal to the height.
    int xEm = narrow && em <= 24 ? std::max(1, (em * 9 + 5) / 10) : 0;
    // A requested width is the average character width: the face is
    // stretched or narrowed until its 'x' advances that far.
    if (const int wanted = std::min(std::abs(lf.lfWidth), 512); wanted > 0) {
        // Measured at the unstretched size, and the result replaces any narrowing from above. With
        // `em` 16, a natural advance of 8 and a wanted width of 6, `xEm` is (96 + 4) / 8 = 12.
        FT_Face probe = openFace(file, em);
        if (probe && FT_IS_SCALABLE(probe) && FT_Load_Char(probe, 'x', FT_LOAD_DEFAULT) == 0) {
            const int natural = static_cast<int>((probe->glyph->advance.x + 32) >> 6);
            if (natural > 0) xEm = std::clamp((em * wanted + natural / 2) / natural, 1, 1024);
        }
    }
    rf->ftFace = openFace(file, em, xEm);
    FT_Face f = static_cast<FT_Face>(rf->ftFace);
    if (f) {
        // FreeType metrics are in 1/64 pixel and are rounded up so no row is cut off: 13.5 pixels
        // is 864, and (864 + 63) >> 6 is 14.
        rf->ascent = static_cast<int>((f->size->metrics.ascender + 63) >> 6);
        rf->descent = static_cast<int>((-f->size->metrics.descender + 63) >> 6);
        // A positive height is a promise about the cell, so the descent absorbs the rounding:
        // ascent 15 in a cell of 16 leaves 1. If the ascent alone exceeds the height, the descent
        // is 0 and the cell grows.
        if (height > 0 && rf->ascent + rf->descent != height) rf->descent = std::max(0, height - rf->ascent);
        rf->em = em;
    } else {
        // Without a face the cell is split four to one: height 16 gives ascent 12 and descent 4.
        rf->ascent = std::max(1, std::abs(height) * 4 / 5);
        rf->descent = std::abs(height) - rf->ascent;
        rf->em = em;
    }
    // glyph reads `ftFace`, `em` and `synthBold`, so these must be set before this point. The loop
    // below also loads and caches every glyph from 32 to 255.
    rf->aveWidth = glyph(*rf, 'x').advance;
    int maxW = 0;
    for (int c = 32; c < 256; ++c) maxW = std::max(maxW, glyph(*rf, static_cast<uint8_t>(c)).advance);
    rf->maxWidth = maxW;
    RealFont* raw = rf.get();
    fs().realised[key] = std::move(rf);
    return raw;
}

// Returns the cached glyph, rendering it on first request. The pixels are copied into `bits`, one
// byte each, because FreeType reuses the face's glyph slot on the next load and fonts of equal
// file and size share a face.
const Glyph& glyph(RealFont& f, uint8_t c) {
    Glyph& g = f.glyphs[c];
    if (g.loaded) return g;
    g.loaded = true;
    FT_Face face = static_cast<FT_Face>(f.ftFace);
    if (!face) {
        g.advance = std::max(1, f.em / 2);
        return g;
    }
    FT_UInt index = FT_Get_Char_Index(face, toUnicode(c));
    // Some fonts index their characters by the raw byte, so that is tried when the Unicode value
    // is not found. An index still 0 draws the font's own missing-character glyph.
    if (index == 0 && c >= 0x80) index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) {
        g.advance = std::max(1, f.em / 2);
        return g;
    }
    FT_GlyphSlot slot = face->glyph;
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    const FT_Bitmap& bm = slot->bitmap;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.bits.assign(static_cast<size_t>(g.width) * static_cast<size_t>(g.height), 0);
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        for (int x = 0; x < g.width; ++x) {
            // One-bit rows are packed with the leftmost pixel in the highest bit: x = 10 is byte
            // 1, shifted right by 5. A face that delivers a byte per pixel is cut at half
            // intensity.
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) : row[x] >= 128;
            g.bits[static_cast<size_t>(y * g.width + x)] = on ? 1 : 0;
        }
    }
    if (f.synthBold && g.width > 0) {
        // Bold made by striking each glyph twice, one pixel apart.
        std::vector<uint8_t> b(static_cast<size_t>(g.width + 1) * static_cast<size_t>(g.height), 0);
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                if (g.bits[static_cast<size_t>(y * g.width + x)])
                    b[static_cast<size_t>(y * (g.width + 1) + x)] = b[static_cast<size_t>(y * (g.width + 1) + x + 1)] = 1;
        // A row 1 0 0 has become 1 1 0 0, so width and advance grow with it. Glyphs without
        // pixels, such as the space, skip this and keep their advance.
        g.bits.swap(b);
        ++g.width;
        ++g.advance;
    }
    return g;
}

// The FreeType library and opened faces stay, since they depend only on path and size and can
// serve the next run.
void resetFonts() {
    fs().realised.clear();
    fs().added.clear();
}

}  // namespace detail

using namespace detail;

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // Copies at most LF_FACESIZE - 1 characters; CreateFontIndirect writes the terminator for a
    // name that fills the field.
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Stores a copy of the request and does no font work; the file is chosen when realFont first sees
// the handle.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) return HFONT{};
    auto o = std::make_unique<GdiObject>();
    o->kind = ObjKind::Font;
    o->font.lf = *lf;
    o->font.lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return addGdiObject(std::move(o));
}

BOOL GetTextMetrics(HDC h, TEXTMETRIC* tm) {
    DC* dc = dcOf(h);
    if (!dc || !tm) return FALSE;
    RealFont* f = realFont(dc->s.font);
    if (!f) return FALSE;
    // Null when the DC has no valid font selected. realFont has then used the system font, and the
    // weight below is reported as bold.
    GdiObject* o = gdiObject(dc->s.font, ObjKind::Font);
    *tm = TEXTMETRIC{};
    tm->tmAscent = f->ascent;
    tm->tmDescent = f->descent;
    tm->tmHeight = f->ascent + f->descent;
    // The part of the cell beyond the em: a height of 16 with an `em` of 14 gives 2.
    tm->tmInternalLeading = std::max(0, tm->tmHeight - f->em);
    tm->tmAveCharWidth = f->aveWidth;
    tm->tmMaxCharWidth = f->maxWidth;
    tm->tmWeight = o ? (o->font.lf.lfWeight ? o->font.lf.lfWeight : FW_NORMAL) : FW_BOLD;
    tm->tmItalic = o ? o->font.lf.lfItalic : 0;
    tm->tmUnderlined = f->underline;
    tm->tmStruckOut = f->strike;
    tm->tmFirstChar = 32;
    tm->tmLastChar = 255;
    tm->tmDefaultChar = '?';
    tm->tmBreakChar = ' ';
    tm->tmPitchAndFamily = o ? o->font.lf.lfPitchAndFamily : 0;
    tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
    return TRUE;
}

int GetTextFace(HDC h, int size, LPSTR out) {
    DC* dc = dcOf(h);
    if (!dc) return 0;
    RealFont* f = realFont(dc->s.font);
    // Reports the name the program asked for, not the host font that stands in for it.
    return f ? copyOut(f->face, out, size) : 0;
}

// Calls `proc` for one family or for the whole list, until it returns 0, and returns its last
// result. A family named by the caller is reported without checking that it exists. The names are
// copied first, so `proc` may add or remove fonts during the walk.
int EnumFontFamilies(HDC, LPCSTR family, FONTENUMPROC proc, LPARAM data) {
    if (!proc) return 0;
    std::vector<std::string> names;
    if (family) {
        names.push_back(family);
    } else {
        names = {"System", "MS Sans Serif", "MS Serif", "Arial", "Times New Roman", "Courier", "Courier New"};
        for (auto& [k, v] : fs().added) names.push_back(k);
    }
    int result = 0;
    for (const auto& n : names) {
        LOGFONT lf;
        std::strncpy(lf.lfFaceName, n.c_str(), LF_FACESIZE - 1);
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        TEXTMETRIC tm;
        HFONT f = CreateFontIndirect(&lf);
        HDC dc = CreateCompatibleDC(HDC{});
        SelectObject(dc, f);
        GetTextMetrics(dc, &tm);
        // The DC goes first, as the font is still selected into it.
        DeleteDC(dc);
        DeleteObject(f);
        result = proc(&lf, &tm, 4 /* a TrueType font */, data);
        if (!result) break;
    }
    return result;
}

int AddFontResource(LPCSTR file) {
    if (!file) return 0;
    std::string path = hostPathForRead(file);
    if (path.empty()) return 0;
    FT_Face face = nullptr;
    // Opened only to learn the family name; openFace opens the file again at each size needed.
    // Adding a family twice replaces the earlier file.
    if (FT_New_Face(fs().lib, path.c_str(), 0, &face) != 0 || !face) return 0;
    std::string family = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    if (family.empty()) return 0;
    fs().added[upper(family)] = path;
    // Requests for this family may already have been realised with a substitute font.
    fs().realised.clear();
    return 1;
}

BOOL RemoveFontResource(LPCSTR file) {
    if (!file) return FALSE;
    std::string path = hostPathForRead(file);
    for (auto it = fs().added.begin(); it != fs().added.end(); ++it) {
        // Matched by host path, because the program passes a file name while the map is keyed by
        // family.
        if (it->second == path) {
            fs().added.erase(it);
            fs().realised.clear();
            return TRUE;
        }
    }
    return FALSE;
}

// Passes no pitch or family bits, so an unknown face resolves to Sans. Whether bold would need
// synthesising is not reported.
std::string fontFileForFace(const std::string& face, bool bold, bool italic) {
    bool synth;
    return faceFile(face, 0, bold, italic, synth);
}

}  // namespace win16
