/*
 * Turns a story into a run of finished page pictures for a separate reading program, then offers
 * to copy that program's files beside it. WriteReaderStory asks ChooseCompression whether the
 * plain size fits on the drive, writes an 8-byte header, then has RenderPage draw one page after
 * another and stores each as a length and its bytes. Rendering works on the live story state and
 * both screen buffers, so the shown page and the edit mode are put back before CopyReaderFiles
 * runs. ExportCancelled lets a caller tell the user's refusal from a failed write, as both return
 * false.
 */
#include "story/engine/export.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "codecs/byteorder.h"
#include "platform/dos/files.h"
#include "story/engine/app.h"
#include "story/engine/appinit.h"
#include "story/engine/dialogs.h"
#include "story/engine/display.h"
#include "story/engine/editmodes.h"
#include "story/engine/events.h"
#include "story/engine/fileutil.h"
#include "story/engine/lzhuf.h"
#include "story/engine/music.h"
#include "story/engine/pageview.h"
#include "story/engine/storyfile.h"
#include "story/engine/textedit.h"

namespace story {

namespace {

constexpr int kPageTop = 14;  // the page window's first row on the screen
constexpr int kPageLeft = 64;

// The first letter of a mood file's name is replaced in turn, so a name "MX" would give AX, IX, TX
// and MX. When title and ending share a mood the names come twice; CopyReaderFiles skips the
// second once the first has been copied.
std::vector<std::string> readerFiles() {
    std::vector<std::string> files = {"READER.EXE", "READER.ACT", "READER.PIC"};
    for (int music : {Story().header.titleMusic, Story().header.endingMusic}) {
        const std::string mood = MoodFile(music);
        if (mood.empty()) continue;
        for (char first : {'A', 'I', 'T', 'M'}) files.push_back(std::string(1, first) + mood.substr(1));
    }
    return files;
}

// The separator is kept so that a file name can be appended directly: "A:\TALES\X.QJV" gives
// "A:\TALES\", and a bare "X.QJV" gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t cut = path.find_last_of("\\:");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

void progressBox(const char* format, int page) {
    char text[80];
    std::snprintf(text, sizeof text, format, page);
    const int w = TextWidth(reinterpret_cast<const uint8_t*>(text), static_cast<int>(std::string(text).size()), 0);
    // The box is 20 wider than the text and the inner fill leaves a border of 2 on each side; the
    // text starts 10 in from the left edge (45 - 35).
    FillRect(kToScreen, 35, 80, w + 20, 35, 158);
    FillRect(kToScreen, 37, 82, w + 16, 31, 15);
    DrawStyledText(reinterpret_cast<const uint8_t*>(text), nullptr, static_cast<int>(std::string(text).size()), 45, 90, kToScreen);
}

bool writeAll(const void* data, size_t n, dos::crt::File* f, int drive) { return SafeWrite(data, 1, n, f, drive); }

}  // namespace

bool& ExportCancelled() {
    static bool cancelled = false;
    return cancelled;
}

void RenderPage(int n, uint8_t* out) {
    StoryState& s = Story();
    const Layout& l = ScreenLayout();
    DeactivateText();
    s.turningPage = true;
    s.rendering = true;
    if (n == 0) {
        s.editMode = kTitleMode;
        ClearObjectList(s.pageObjects, kListCapacity);
        CopyObjectList(s.titleObjects, s.pageObjects);
    } else {
        s.editMode = kPageMode;
        LoadPage(n);
    }
    Rect page = l.fullPageRect;
    OffsetRect(page, 0, kPageTop);
    FillRectR(kToBufferB, page, 51);
    DrawPageContents();
    if (n > 0) {
        TextRecord* t = PageText();
        // With layout 0 the text strip is painted over whatever the objects drew there, with a
        // one-row line at its top. This has to come after DrawPageContents and before the text.
        if (s.currentPageHeader.layout == 0) {
            FillRect(kToBufferB, kPageLeft, l.textStripRect.top + kPageTop, 256, l.textStripRect.bottom - l.textStripRect.top, 51);
            FillRect(kToBufferB, kPageLeft, l.textStripRect.top + kPageTop, 256, 1, 158);
        }
        if (t) DrawText(*t);
    }
    s.turningPage = false;
    s.rendering = false;
    const Offscreen& b = BufferB();
    // The page sits at column 64, row 14 of buffer B, so output row 0 starts at pixel 14 * width +
    // 64. Rows are copied singly because the two pictures have their own widths.
    for (int y = 0; y < kReaderHeight; ++y)
        std::copy_n(b.pixels.data() + static_cast<size_t>(y + kPageTop) * b.width + kPageLeft, kReaderWidth,
                    out + static_cast<size_t>(y) * kReaderWidth);
}

bool ChooseCompression(const std::string& path) {
    const std::string dir = directoryOf(path);
    uint64_t bytes = static_cast<uint64_t>(Story().pageCount) * kReaderPageBytes + 8;
    for (const std::string& f : readerFiles())
        if (!dos::fileExists(dir + f)) bytes += FileSize(ProgramDirectory() + f);
    const int drive = DriveOf(path);
    const uint64_t cluster = std::max<uint32_t>(ClusterBytes(drive), 1);
    // Disk space is given out in whole clusters, so the size is rounded up: 2500 bytes at 1024 a
    // cluster take 3 clusters, and more than 3072 bytes must be free. A drive that cannot be
    // queried reports 0 free and so leads to compression.
    const uint64_t clusters = (bytes + cluster - 1) / cluster;
    return FreeBytes(drive) > clusters * cluster;
}

bool WriteReaderStory(dos::crt::File* file, const std::string& path) {
    StoryState& s = Story();
    ExportCancelled() = false;
    const int drive = DriveOf(path);
    const bool plain = ChooseCompression(path);
    // Byte 1 tells the storage: 1 plain, 0 compressed. The title music, the ending music and the
    // page count follow as little-endian words.
    uint8_t header[8] = {1, static_cast<uint8_t>(plain ? 1 : 0)};
    codecs::putLe16(header + 2, static_cast<uint16_t>(s.header.titleMusic));
    codecs::putLe16(header + 4, static_cast<uint16_t>(s.header.endingMusic));
    codecs::putLe16(header + 6, s.pageCount);
    if (!writeAll(header, sizeof header, file, drive)) return false;
    if (!plain) {
        char text[200];
        std::snprintf(text, sizeof text,
                      s.pageCount < 2 ? "The story is too large to be copied uncompressed. Compression could take up to %d minute. "
                                        "Would you like to continue?"
                                      : "The story is too large to be copied uncompressed. Compression could take up to %d "
                                        "minutes. Would you like to continue?",
                      static_cast<int>(s.pageCount));
        if (ShowAlert(text, true) == 1) {
            ExportCancelled() = true;
            RedrawScreen();
            return false;
        }
        RedrawScreen();
    }
    SetCursor(2);
    const int shown = s.shownPage, mode = s.editMode;
    bool ok = true;
    for (int n = 0; n < s.pageCount && ok; ++n) {
        progressBox(plain ? "Copying data for page %d..." : "Compressing and copying data for page %d...", n);
        RefreshScreen();
        // Buffer A's pixels hold the page, buffer B the drawing and, when
        // compressed, the encoded block.
        uint8_t* pixels = BufferA().pixels.data();
        RenderPage(n, pixels);
        uint8_t length[4];
        if (plain) {
            codecs::putLe32(length, static_cast<uint32_t>(kReaderPageBytes));
            ok = writeAll(length, 4, file, drive) && writeAll(pixels, kReaderPageBytes, file, drive);
        } else {
            // Buffer B can take the encoded block because RenderPage has already copied the page
            // out of it into buffer A; the next RenderPage draws over it again.
            uint8_t* block = BufferB().pixels.data() + 16;
            const long n2 = LzhufEncode(pixels, block, BufferB().pixels.size() - 16, kReaderPageBytes);
            ok = n2 > 0;
            if (ok) {
                codecs::putLe32(length, static_cast<uint32_t>(n2));
                ok = writeAll(length, 4, file, drive) && writeAll(block, static_cast<size_t>(n2), file, drive);
            }
        }
    }
    // This runs after a failed write too, since rendering has replaced the edit mode and the page
    // objects. The title page is not loaded by number; its objects are copied back from the title
    // list.
    s.editMode = static_cast<int16_t>(mode);
    if (shown > 0) LoadPage(shown);
    if (shown == 0) {
        ClearObjectList(s.pageObjects, kListCapacity);
        CopyObjectList(s.titleObjects, s.pageObjects);
    }
    RedrawScreen();
    if (ok) CopyReaderFiles(path);
    SetCursor(0);
    return ok;
}

void CopyReaderFiles(const std::string& path) {
    if (ShowAlert("Will copy files necessary to run the Pagewend Reader to same directory.", true) != 2) {
        RedrawScreen();
        return;
    }
    RedrawScreen();
    const std::string dir = directoryOf(path);
    // A separate block of buffer A's size serves as the copying buffer, so the screen's own pixels
    // stay untouched while files pass through it. One file that fails does not stop the others.
    std::vector<uint8_t> buffer(BufferA().pixels.begin(), BufferA().pixels.end());
    for (const std::string& f : readerFiles()) {
        if (dos::fileExists(dir + f)) continue;
        SetCursor(2);
        if (!CopyFile(&buffer, dir + f, ProgramDirectory() + f)) {
            const size_t dot = f.find('.');
            char text[300];
            std::snprintf(text, sizeof text,
                          "Unable to copy file %s%s. To run Pagewend Reader, copy this file to the directory where the story "
                          "you wish to read is located.",
                          f.substr(0, dot).c_str(), f.substr(dot).c_str());
            ShowAlert(text);
            RedrawScreen();
        }
    }
}

}  // namespace story
