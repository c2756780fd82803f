// The program's sprite table and its data files: sprite sets loaded whole
// (fonts, icons, borders, cursors, the opening), the indexes of the sets
// read one sprite at a time (objects, scenery), and pictures into an
// offscreen buffer. A missing or bad file ends the program with its message.
#pragma once

#include <string>
#include <vector>

#include "story/engine/sprites.h"
#include "story/engine/vmem.h"

namespace story {

struct Offscreen;

SpriteTable& Sprites();
// The message of a data file that cannot be read.
std::string ProblemReading(const std::string& path);
// Loads a set; returns its number. Its sprites follow the ones loaded before.
int LoadSpriteSet(const std::string& path);
// Frees the sets from the last loaded down to set n.
void FlushActs(int n);
// The header offsets of the sprites of an UNCS file; returns their count.
int LoadIndexFile(std::vector<uint32_t>& offsets, const std::string& path);
// The sprite whose header is at `offset` of a set file. Its streams go
// into buffer A's pixels when `handle` is buffer A's (at the preview offset
// for the preview record), into the block of `handle` when one is given,
// else into a new block of their size.
void SprFromFile(const std::string& path, uint32_t offset, SpriteRecord& record, VmHandle handle = 0);
// Picture n of a picture file into a buffer (below what it holds with
// `append`), its palette made the target one with `setPalette`. The stored
// record passes through buffer A's pixels.
void LoadPicture(const std::string& path, Offscreen& buffer, bool append, bool setPalette, int n);

}  // namespace story
