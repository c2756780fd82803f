// The dialog file DIALOGS.RES: DLOG records (a dialog's rectangle and the
// id of its item list) and DITL records (the item lists), one after the
// other, no header, 16-bit little-endian numbers. Nothing is read past a
// record or the file: a record that runs past the end counts as missing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "story/engine/toolbox.h"

namespace story {

// Item kinds.
enum DialogItemKind : int16_t {
    kButtonItem = 4,
    kCheckBoxItem = 5,
    kRadioItem = 6,
    kStaticTextItem = 8,
    kEditTextItem = 16,
    kPictureItem = 32,
};

constexpr uint8_t kItemDisabled = 255;

// One entry of a DITL record (24 bytes and its text).
struct DialogItemDef {
    int16_t number = 0;
    Rect rect;  // dialog-local
    int16_t kind = 0;
    std::string text;
    uint8_t visible = 1, state = 0;
    int16_t value = 0, spare1 = 0, spare2 = 0;
};

struct DialogDef {
    uint16_t id = 0;
    Rect rect;  // screen coordinates; all 0 when the DLOG is missing
    uint16_t ditl = 0;
    uint16_t defaultItem = 0;
    std::vector<DialogItemDef> items;
};

// Dialog `id` as the dialog manager finds it: the file scanned byte by
// byte for "DLOG" with the id, then for "DITL" with the list's id; the
// first of each wins. False when the DLOG is missing or damaged (the
// dialog then has no size); a missing or damaged DITL leaves no items.
bool FindDialog(std::span<const uint8_t> file, uint16_t id, DialogDef& out);

// Every DLOG of the file in file order, the records walked one by one;
// `error` tells what is damaged (then the list holds what came before).
std::vector<DialogDef> ListDialogs(std::span<const uint8_t> file, std::string& error);

}  // namespace story
