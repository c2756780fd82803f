// Rows of pixels dealt into the VGA's four unchained planes and gathered
// back: pixel k of a row lies in plane (X + k) & 3 at byte (X + k) >> 2 of
// the row. The blitter and the pointer's save and restore use these when
// the VGA's write path stores bytes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace exhibit {

// `rows` rows of `n` pixels into the planes: the first row starts at byte
// `row` of every plane (`stride` bytes a row there) with its first pixel at
// X; the source rows are `step` bytes apart. Pixels equal to `t` (below 0:
// none) keep what is there.
void RowsToPlanes(uint8_t* const planes[4], size_t row, size_t stride, int X, const uint8_t* s, ptrdiff_t step, int n,
                  int rows, int t);
// The inverse: `rows` rows of `n` pixels out of the planes, `step` bytes
// apart in `out`.
void RowsFromPlanes(uint8_t* const planes[4], size_t row, size_t stride, int X, uint8_t* out, ptrdiff_t step, int n,
                    int rows);

// The instructions the dealing uses: 64 pixels a step through 64-byte
// vectors (a shuffle, a dword transpose and masked stores), 16 to 64
// through byte shuffles of 16-byte vectors, or a pixel at a time. The widest the processor has is chosen at start; tests lower it
// to see every way agree.
enum class PlaneVectors { kBytes, kShuffles, kPermutes };
PlaneVectors BestPlaneVectors();
PlaneVectors UsedPlaneVectors();
// Uses at most `limit` (never more than the processor has); answers the
// previous choice.
PlaneVectors LimitPlaneVectors(PlaneVectors limit);

}  // namespace exhibit
