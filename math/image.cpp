#include "math/image.h"

#include "codecs/blockcodec.h"
#include "codecs/byteorder.h"
#include "math/qbllib.h"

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
    if (count == 0 || 2 + 12 * static_cast<size_t>(count) > size) {
        error = "The picture table does not fit in its resource.";
        return false;
    }
    out.resize(count);
    for (int k = 0; k < count; ++k) {
        const uint8_t* e = data + 2 + 12 * k;
        Picture& p = out[k];
        p.width = static_cast<int16_t>(codecs::getLe16(e));
        p.height = static_cast<int16_t>(codecs::getLe16(e + 2));
        const uint32_t offset = codecs::getLe32(e + 4);
        if (p.width <= 0 || p.height <= 0 || p.width > kMaxPictureSide || p.height > kMaxPictureSide ||
            offset >= size) {
            error = "Picture " + std::to_string(k) + " has a bad size or offset.";
            out.clear();
            return false;
        }
        p.stride = (p.width + 7) & ~7;
        p.pixels.assign(static_cast<size_t>(p.stride) * p.height, 0);
        DecodeToDib(data + offset, size - offset, p.width, p.height, p.pixels.data(), p.stride);
    }
    return true;
}

CImage::CImage(int16_t id, int mode) : id_(id), mode_(mode) {
    CRsrc res(makeTag("CBMP"), id);
    if (!res.loaded()) {
        error_ = res.error();
        return;
    }
    ok_ = LoadPictures(res.data(), res.storedSize(), pictures_, error_);
}

Picture* CImage::current() {
    if (current_ < 0 || current_ >= count()) return nullptr;
    return &pictures_[current_];
}

void CImage::Draw(const Bitmap& work, int left, int top, int right, int bottom) {
    Picture* p = current();
    if (!p) return;
    BlitRect(p->bitmap(), left, top, right, bottom, work, left, top, mode_, 0);
}

}  // namespace frimble
