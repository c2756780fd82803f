/*
 * Turns a 'CBMP' resource into decoded pixel arrays and copies them to a work buffer or straight
 * to a window. Loading checks the picture table, then decodes each picture into its own array. The
 * drawing methods work on the one picture that the current index selects, and do nothing when the
 * index is out of range or that picture has been freed. The button class adds a screen rectangle
 * and a key, and keeps the rectangle the size of its set's first picture.
 */
#include "math/image.h"

#include <algorithm>

#include "codecs/blockcodec.h"
#include "codecs/byteorder.h"
#include "math/backdrop.h"
#include "math/qbllib.h"
#include "math/spriteworld.h"

namespace frimble {

int DecodeToDib(const uint8_t* image, size_t size, int /*width*/, int height, uint8_t* dest, int rowLength) {
    return codecs::decodeToRowsUp(image, size, height, dest, rowLength, codecs::PrefixArithmetic::Signed8);
}

bool LoadPictures(const uint8_t* data, size_t size, std::vector<Picture>& out, std::string& error) {
    out.clear();
    if (!data || size < 2) {
        error = "The picture set is empty.";
        return false;
    }
    const int count = codecs::getLe16(data);
    // The table is a 2-byte count and 12 bytes for each picture, so 3 pictures need at least 2 +
    // 36 = 38 bytes.
    if (count == 0 || 2 + 12 * static_cast<size_t>(count) > size) {
        error = "The picture table does not fit in its resource.";
        return false;
    }
    out.resize(count);
    for (int k = 0; k < count; ++k) {
        const uint8_t* e = data + 2 + 12 * k;
        Picture& p = out[k];
        // Read as signed, so a stored side of 32768 or more turns negative and is refused below.
        p.width = static_cast<int16_t>(codecs::getLe16(e));
        p.height = static_cast<int16_t>(codecs::getLe16(e + 2));
        const uint32_t offset = codecs::getLe32(e + 4);
        if (p.width <= 0 || p.height <= 0 || p.width > kMaxPictureSide || p.height > kMaxPictureSide ||
            offset >= size) {
            error = "Picture " + std::to_string(k) + " has a bad size or offset.";
            out.clear();
            return false;
        }
        // Rows are padded to a multiple of 8: width 13 gives 20 & ~7 = 16, and width 16 stays 16.
        p.stride = (p.width + 7) & ~7;
        p.pixels.assign(static_cast<size_t>(p.stride) * p.height, 0);
        DecodeToDib(data + offset, size - offset, p.width, p.height, p.pixels.data(), p.stride);
    }
    return true;
}

CImage::CImage(int16_t id, int mode) : id_(id), mode_(mode) {
    Load();
    SetFrame(0);
}

CImage::~CImage() = default;

bool CImage::Load() {
    pictures_.clear();
    error_.clear();
    CRsrc res(makeTag("CBMP"), id_);
    if (!res.loaded()) {
        error_ = res.error();
        return ok_ = false;
    }
    return ok_ = LoadPictures(res.data(), res.storedSize(), pictures_, error_);
}

Picture* CImage::current() {
    if (current_ < 0 || current_ >= count()) return nullptr;
    return &pictures_[static_cast<size_t>(current_)];
}

uint32_t CImage::GetSize() {
    const Picture* p = current();
    if (!p) return 0;
    return static_cast<uint32_t>(p->width) << 16 | static_cast<uint16_t>(p->height);
}

int16_t CImage::SetId(int16_t id) {
    const int16_t old = id_;
    id_ = id;
    return old;
}

void CImage::FreeFrame(int k) {
    // An empty picture takes the place, so the indexes of the others stay valid.
    if (k >= 0 && k < count()) pictures_[static_cast<size_t>(k)] = Picture{};
}

void CImage::Draw(const Bitmap& work, const CelRect& r) {
    Picture* p = current();
    if (!p || p->pixels.empty()) return;
    BlitRect(p->bitmap(), r.left, r.top, r.right, r.bottom, work, r.left, r.top, mode_, 0);
}

void CImage::DrawToWindow(win16::HWND window, const CelRect& r) {
    Picture* p = current();
    if (!p || p->pixels.empty()) return;
    // The copy is cut to the picture, so a larger rect does not read past its edges.
    const int w = std::min(r.right - r.left, p->width), h = std::min(r.bottom - r.top, p->height);
    ToScreen(p->bitmap(), window, {0, 0, w, h}, {r.left, r.top, r.left + w, r.top + h});
}

void CImage::Clear(int colour) {
    Picture* p = current();
    if (!p || p->pixels.empty()) return;
    // This overwrites the decoded pixels; another Load is needed to get the picture back.
    FillBufferRect(p->bitmap(), {0, 0, p->width, p->height}, colour);
}

CButton::CButton(int16_t id, const CelRect& rect, char key, int picture, int mode)
    : CImage(id, mode), rect_(rect), key_(key), picture_(picture) {
    SetFrame(picture_);
    fitRect();
}

void CButton::fitRect() {
    // After a failed load the old rectangle stays.
    if (pictures_.empty()) return;
    rect_.right = rect_.left + pictures_[0].width;
    rect_.bottom = rect_.top + pictures_[0].height;
}

void CButton::Draw(win16::HWND window) { DrawToWindow(window, rect_); }

bool CButton::Contains(int v, int h) const {
    return rect_.left <= h && h < rect_.right && rect_.top <= v && v < rect_.bottom;
}

int CButton::SetPicture(int k) {
    const int old = picture_;
    if (k >= 0) {
        picture_ = k;
        SetFrame(k);
    }
    return old;
}

void CButton::Reload(int16_t id, char key) {
    FreeAll();
    // Load reads the stored id, so the new one must be in place first.
    SetId(id);
    key_ = key;
    Load();
    SetFrame(picture_);
    fitRect();
}

}  // namespace frimble
