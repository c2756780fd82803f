// The printer kit (see printer.h).
#include "platform/kits/printer/printer.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/kits/printer/pdt.h"

namespace kits::printer {

namespace {

namespace fs = std::filesystem;

// Far more than any printer table holds.
constexpr uint32_t kMaxTableBytes = 4u << 20;
// The longest path setTablePath takes, in characters.
constexpr size_t kMaxTablePath = 79;

// A print area as it goes onto its page: the pixels (0x00RRGGBB), where and
// how large, in points.
struct Placed {
    int width = 0, height = 0;
    // Row by row without padding, in the layout of cairo's RGB24, so ejectPage can hand the buffer
    // to cairo directly.
    std::vector<uint32_t> pixels;
    double x = 0, y = 0, scaleX = 1, scaleY = 1;
};

// The kit's single state. The settings outlive a job and are read when an area is printed or a
// page ejected, not when the job begins; dropJob clears only the job's own fields.
struct Kit {
    bool enabled = false;
    Memory memory;
    std::function<int(long, long)> progress;
    std::function<int(int, int)> raster;
    std::string tablePath = "BD.PDT";
    // The last failure's code. A later success does not reset it; only clearError or a reset does.
    int error = 0;
    int failNext = 0;
    std::optional<std::vector<uint8_t>> record;  // the loaded printer's
    int choice = 0, method = 0, halftone = 0, halftoneParameter = 0, colourMode = 0, outputKind = 0;
    int scaleX = 100, scaleY = 100;
    // Four bytes an index: red, green, blue on the scale 0 to 63, then one that setPalette leaves
    // alone.
    std::array<uint8_t, 256 * 4> entries{};
    // The job.
    bool inJob = false, abandoned = false;
    // In upper case; it names both the job file and the finished printout.
    std::string port;
    // The unfinished PDF. Empty means there is no file to delete, which is how endJob tells
    // dropJob that the file was moved.
    fs::path temp;
    // The print position in printer dots, turned into points only when an area is printed.
    long x = 0, y = 0;
    // Areas printed since the last eject; they reach the PDF only in ejectPage.
    std::vector<Placed> page;
    // Null until the first page is ejected.
    cairo_surface_t* surface = nullptr;
    int pages = 0;
};

Kit& kit() {
    static Kit k;
    return k;
}

// Records the code and returns -1, so that callers can write `return fail(...)`.
int fail(int error) {
    kit().error = error;
    return -1;
}

// A failure a test asked for, taken by the next operation.
bool injected() {
    Kit& k = kit();
    if (!k.failNext) return false;
    k.error = k.failNext;
    // Cleared at once, so a request fails just one operation. Operations ask before they change
    // anything, so the failed one leaves the state as it was, apart from the error.
    k.failNext = 0;
    return true;
}

// The whole table through the DOS files: 0 or the error.
int readTable(Pdt& out, std::vector<uint8_t>* bytes = nullptr) {
    dos::Result<int> h = dos::openFile(kit().tablePath, dos::kRead);
    if (!h) return kErrNoTable;
    std::vector<uint8_t> all;
    dos::Result<uint32_t> size = dos::fileSize(*h);
    // The size is checked before the buffer is allocated, so a huge file is refused without taking
    // its memory.
    bool ok = size && *size <= kMaxTableBytes;
    if (ok) {
        all.resize(*size);
        dos::Result<size_t> n = dos::readFile(*h, all.data(), all.size());
        ok = n && *n == all.size();
    }
    // Closed before either error return, so a bad table does not keep a handle open.
    dos::closeFile(*h);
    if (!ok) return kErrBadTable;
    std::optional<Pdt> t = ReadPdt(all);
    if (!t) return kErrBadTable;
    out = std::move(*t);
    if (bytes) *bytes = std::move(all);
    return 0;
}

// The loaded printer's mode at the chosen resolution, with each zero field filled in by itself.
Mode modeOf(const Kit& k) {
    Mode m = k.record ? ReadMode(*k.record, k.choice) : Mode{};
    // A record without the entry prints as the demo tables' printers do.
    const Mode d = DemoMode(k.choice);
    // The resolutions come first because the missing sizes are worked out from them: 600 across
    // with no width gives 6300 dots. They are also divisors later on, so they must not stay zero.
    if (!m.dpiDown) m.dpiDown = d.dpiDown;
    if (!m.dpiAcross) m.dpiAcross = d.dpiAcross;
    if (!m.width) m.width = static_cast<uint16_t>(m.dpiAcross * 21 / 2);
    if (!m.height) m.height = static_cast<uint16_t>(m.dpiDown * 8);
    return m;
}

fs::path printoutsDir() { return fs::path(dos::machine().config().userDir) / "printouts"; }

// Ends a job without keeping its file; does no harm when there is none. beginJob, endJob and a
// failed ejectPage all come through here.
void dropJob() {
    Kit& k = kit();
    if (k.surface) {
        // The surface goes before its file: destroying it can still write to the file.
        cairo_surface_destroy(k.surface);
        k.surface = nullptr;
    }
    if (!k.temp.empty()) {
        std::error_code ec;
        fs::remove(k.temp, ec);
    }
    k.inJob = k.abandoned = false;
    k.temp.clear();
    k.page.clear();
    k.pages = 0;
    k.x = k.y = 0;
}

// Compares in upper case and in full, so "lpt1" is known and "LPT1:" is not.
bool knownPort(std::string_view port) {
    std::string p(port);
    for (char& c : p) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const char* name : {"LPT1", "LPT2", "LPT3", "COM1", "COM2"})
        if (p == name) return true;
    return false;
}

}  // namespace

int enable() {
    if (injected()) return -1;
    kit().enabled = true;
    return 0;
}

int disable() {
    if (injected()) return -1;
    kit().enabled = false;
    return 0;
}

bool enabled() { return kit().enabled; }
void setMemory(Memory memory) { kit().memory = std::move(memory); }
void setProgress(std::function<int(long, long)> progress) { kit().progress = std::move(progress); }
void setRasterSource(std::function<int(int, int)> source) { kit().raster = std::move(source); }

int setTablePath(std::string_view path) {
    if (injected()) return -1;
    // Only the length is checked. A path with no table behind it shows up at the next call that
    // reads the table.
    if (path.empty() || path.size() > kMaxTablePath) return fail(kErrArgument);
    kit().tablePath = std::string(path);
    return 0;
}

int printerCount() {
    if (injected()) return -1;
    Pdt t;
    if (const int e = readTable(t)) return fail(e);
    return static_cast<int>(t.records.size());
}

int installedPrinter() {
    if (injected()) return -1;
    Pdt t;
    if (const int e = readTable(t)) return fail(e);
    // An installed number outside the table counts as none, which is 0 and not an error.
    return t.installed > 0 && t.installed <= static_cast<int>(t.records.size()) ? t.installed : 0;
}

int printerName(int n, char* name32) {
    if (injected()) return -1;
    if (!name32 || n < 1) return fail(kErrArgument);
    Pdt t;
    if (const int e = readTable(t)) return fail(e);
    if (n > static_cast<int>(t.records.size())) return fail(kErrNoSuchPrinter);
    const std::string name = PrinterName(t.records[static_cast<size_t>(n - 1)]);
    // With 32 zeros and at most 31 characters copied, the name is always terminated. The caller's
    // buffer must hold 32 bytes.
    std::memset(name32, 0, 32);
    std::memcpy(name32, name.data(), std::min<size_t>(name.size(), kNameSize));
    return 0;
}

int installPrinter(int n) {
    if (injected()) return -1;
    Pdt t;
    std::vector<uint8_t> bytes;
    if (const int e = readTable(t, &bytes)) return fail(e);
    // 0 is accepted and leaves no printer installed. The table has been read by now, so a missing
    // one is reported before a bad number.
    if (n < 0) return fail(kErrArgument);
    if (n > static_cast<int>(t.records.size())) return fail(kErrNoSuchPrinter);
    // Only the header's installed number changes, in place.
    dos::Result<int> h = dos::openFile(kit().tablePath, dos::kReadWrite);
    if (!h) return fail(kErrNoTable);
    // Low byte first, as the header stores it; the count's limit of 4096 keeps the number within
    // two bytes.
    bytes[6] = static_cast<uint8_t>(n);
    bytes[7] = static_cast<uint8_t>(n >> 8);
    int result = 0;
    if (!dos::seekFile(*h, 0, dos::SeekFrom::Start)) result = fail(kErrSeek);
    else if (dos::Result<size_t> w = dos::writeFile(*h, bytes.data(), kHeaderSize); !w || *w != kHeaderSize)
        result = fail(kErrBadTable);
    dos::closeFile(*h);
    return result;
}

int loadPrinter(int n) {
    if (injected()) return -1;
    Pdt t;
    if (const int e = readTable(t)) return fail(e);
    if (n <= 0) {
        n = t.installed;
        if (n <= 0) return fail(kErrNoneInstalled);
    }
    // Tested after the installed number is filled in, since that number may itself lie past the
    // table.
    if (n > static_cast<int>(t.records.size())) return fail(kErrNoSuchPrinter);
    // A copy: later changes to the table file do not reach it until a printer is loaded again. A
    // failed load keeps the previous printer.
    kit().record = t.records[static_cast<size_t>(n - 1)];
    return 0;
}

// Leaves an empty name when no printer is loaded and does not touch the error code.
void loadedName(char* name32) {
    std::memset(name32, 0, 32);
    if (!kit().record) return;
    const std::string name = PrinterName(*kit().record);
    std::memcpy(name32, name.data(), std::min<size_t>(name.size(), kNameSize));
}

char loadedColourLetter() {
    const auto& r = kit().record;
    return r && r->size() > 65 ? static_cast<char>((*r)[65]) : 0;
}

int setResolution(int choice) {
    if (injected()) return -1;
    if (choice < 0 || choice > 2) return fail(kErrArgument);
    kit().choice = choice;
    return 0;
}

int setMethod(int method) {
    if (injected()) return -1;
    kit().method = method;
    return 0;
}

int setHalftone(int pattern, int parameter) {
    if (injected()) return -1;
    kit().halftone = pattern;
    kit().halftoneParameter = parameter;
    return 0;
}

int resolution(int& across, int& down) {
    if (injected()) return -1;
    if (!kit().record) return fail(kErrNoneInstalled);
    const Mode m = modeOf(kit());
    across = m.dpiAcross;
    down = m.dpiDown;
    return 0;
}

int printableSize(int& width, int& height) {
    if (injected()) return -1;
    if (!kit().record) return fail(kErrNoneInstalled);
    const Mode m = modeOf(kit());
    width = m.width;
    height = m.height;
    return 0;
}

int setPalette(const uint8_t* rgb, int count, int maximum) {
    if (injected()) return -1;
    // `maximum` is a divisor below, so zero has to be refused.
    if (!rgb || count < 0 || count > 256 || maximum <= 0) return fail(kErrArgument);
    // Each component is capped at the maximum and scaled to 0 to 63: 128 of 255 becomes 128 * 63 /
    // 255 = 31. Entries from `count` on keep their colours.
    for (int i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            kit().entries[static_cast<size_t>(i * 4 + c)] =
                static_cast<uint8_t>(std::min(rgb[i * 3 + c], static_cast<uint8_t>(std::min(maximum, 255))) * 63 / maximum);
    return 0;
}

// The caller may write here directly, without setPalette's scaling; the next printArea uses what
// it finds.
uint8_t* colourEntries() { return kit().entries.data(); }

int setColourMode(int mode) {
    if (injected()) return -1;
    if (mode != 16 && mode != 32 && mode != 48 && mode != 64 && mode != 80) return fail(kErrArgument);
    kit().colourMode = mode;
    return 0;
}

int setOutputKind(int kind) {
    if (injected()) return -1;
    kit().outputKind = kind;
    return 0;
}

int setScale(int xPercent, int yPercent) {
    if (injected()) return -1;
    if (xPercent <= 0 || yPercent <= 0) return fail(kErrArgument);
    kit().scaleX = xPercent;
    kit().scaleY = yPercent;
    return 0;
}

int beginJob(std::string_view port) {
    if (injected()) return -1;
    Kit& k = kit();
    if (!k.enabled || !knownPort(port)) return fail(kErrArgument);
    if (!k.record) return fail(kErrNoneInstalled);
    // Reached only after the checks, so a refused call leaves a job in progress alone. It also
    // sets the position to 0, so setPosition belongs after beginJob.
    dropJob();
    std::error_code ec;
    fs::create_directories(printoutsDir(), ec);
    k.port = std::string(port);
    for (char& c : k.port) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the path is set, such as LPT1.job; the file is made by the first ejectPage.
    k.temp = printoutsDir() / (k.port + ".job");
    k.inJob = true;
    return 0;
}

int setPosition(int x, int y) {
    if (injected()) return -1;
    kit().x = x;
    kit().y = y;
    return 0;
}

int lineFeeds(int count) {
    if (injected()) return -1;
    if (count < 0) return fail(kErrArgument);
    // Six lines to the inch. Multiplying before dividing keeps the fraction: at 75 dots per inch
    // one feed is 12 dots, but two are 25.
    kit().y += static_cast<long>(count) * modeOf(kit()).dpiDown / 6;
    return 0;
}

// Reads the area through the raster source, turns it into colours and queues it for ejectPage.
int printArea(int x1, int y1, int x2, int y2) {
    if (injected()) return -1;
    Kit& k = kit();
    if (!k.inJob || !k.raster) return fail(kErrArgument);
    if (k.abandoned) return 0;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // Both corners belong to the area: 0 to 319 is 320 pixels.
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    if (width > 4096 || height > 4096) return fail(kErrArgument);
    // One row of indices at a time, in a work buffer of the caller's memory.
    uint8_t* row = k.memory.allocate ? static_cast<uint8_t*>(k.memory.allocate(static_cast<size_t>(width))) : nullptr;
    if (!row) return fail(kErrNoMemory);
    const Mode m = modeOf(k);
    Placed p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    // A printer that takes blue first reads each entry from its third byte.
    const bool blueFirst = k.record && TakesBlueFirst(*k.record);
    // Turns an entry's 0 to 63 into 0 to 255: 31 gives 31 * 255 / 63 = 125. The cap covers larger
    // values written through colourEntries.
    auto component = [&](uint8_t index, int c) {
        const unsigned at = static_cast<unsigned>(blueFirst ? 2 - c : c);
        return static_cast<uint32_t>(std::min(k.entries[index * 4u + at] * 255 / 63, 255));
    };
    for (int r = 0; r < height; ++r) {
        // The cast keeps the index within 0 to 255, and so inside the 256 entries.
        for (int c = 0; c < width; ++c) row[c] = static_cast<uint8_t>(k.raster(x1 + c, y1 + r));
        uint32_t* out = &p.pixels[static_cast<size_t>(r) * width];
        for (int c = 0; c < width; ++c) out[c] = component(row[c], 0) << 16 | component(row[c], 1) << 8 | component(row[c], 2);
        // Called after each row with the rows done, from 1 to the height; only -1 stops the
        // printing.
        if (k.progress && k.progress(r + 1, height) == -1) {
            // Stopped: the page in progress goes; pages ejected before stay.
            if (k.memory.release) k.memory.release(row);
            // From here printArea and ejectPage succeed without doing anything until the job is
            // dropped, while endJob still saves the pages ejected before.
            k.abandoned = true;
            k.page.clear();
            return 0;
        }
    }
    if (k.memory.release) k.memory.release(row);
    // Dots to points; the picture's size in dots follows the scale.
    const double dotsAcross = width * k.scaleX / 100.0, dotsDown = height * k.scaleY / 100.0;
    // 72 points to the inch: dot 75 at 150 dots per inch lies at 36 points.
    p.x = k.x * 72.0 / m.dpiAcross;
    p.y = k.y * 72.0 / m.dpiDown;
    // Points per pixel: 320 pixels at 200 percent are 640 dots, which at 150 dots per inch gives
    // 640 * 72 / 150 / 320 = 0.96.
    p.scaleX = dotsAcross * 72.0 / m.dpiAcross / width;
    p.scaleY = dotsDown * 72.0 / m.dpiDown / height;
    k.page.push_back(std::move(p));
    // The paper moves on past what was printed.
    k.y += static_cast<long>(dotsDown);
    return 0;
}

int ejectPage() {
    if (injected()) return -1;
    Kit& k = kit();
    if (!k.inJob) return fail(kErrArgument);
    if (k.abandoned) return 0;
    const Mode m = modeOf(k);
    // The page is the printable area in points: 1575 x 1200 dots at 150 per inch make 756 x 576.
    const double w = m.width * 72.0 / m.dpiAcross, h = m.height * 72.0 / m.dpiDown;
    // Made once a job, so later pages keep the size of the first.
    if (!k.surface) {
        k.surface = cairo_pdf_surface_create(k.temp.c_str(), w, h);
        if (cairo_surface_status(k.surface) != CAIRO_STATUS_SUCCESS) {
            dropJob();
            return fail(kErrArgument);
        }
    }
    cairo_t* cr = cairo_create(k.surface);
    for (Placed& p : k.page) {
        // The image borrows the pixels instead of copying them, so the page's areas must live
        // until it is destroyed.
        cairo_surface_t* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(p.pixels.data()),
                                                                     CAIRO_FORMAT_RGB24, p.width, p.height, p.width * 4);
        // Saved and restored around each area, or its shift and scale would carry over to the next
        // one.
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, p.scaleX, p.scaleY);
        cairo_set_source_surface(cr, image, 0, 0);
        // Keeps the edges of enlarged pixels hard instead of blending them.
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_rectangle(cr, 0, 0, p.width, p.height);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_surface_destroy(image);
    }
    // Also runs with no areas queued, which gives a blank page.
    cairo_show_page(cr);
    cairo_destroy(cr);
    ++k.pages;
    k.page.clear();
    k.x = k.y = 0;
    return 0;
}

int flush() {
    if (injected()) return -1;
    if (kit().surface) cairo_surface_flush(kit().surface);
    return 0;
}

// Closes the PDF and moves it to its final name. Areas not yet ejected are dropped, and a job
// without an ejected page succeeds and leaves no printout.
int endJob() {
    if (injected()) return -1;
    Kit& k = kit();
    if (!k.inJob) return fail(kErrArgument);
    int result = 0;
    if (k.surface) {
        // Finishing writes out the rest of the file, so the status is read only after it.
        cairo_surface_finish(k.surface);
        const bool ok = cairo_surface_status(k.surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(k.surface);
        k.surface = nullptr;
        // The next free number of the port's printouts.
        std::error_code ec;
        for (int n = 1; ok && n <= 999; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "%s-%03d.pdf", k.port.c_str(), n);
            const fs::path final = printoutsDir() / name;
            // With LPT1-001.pdf there already, the job becomes LPT1-002.pdf.
            if (fs::exists(final, ec)) continue;
            fs::rename(k.temp, final, ec);
            // An empty path marks the move as done and keeps dropJob from deleting anything.
            if (!ec) k.temp.clear();
            break;
        }
        // The path is still set when the rename failed or all 999 numbers are taken; dropJob then
        // deletes the job file.
        if (!ok || !k.temp.empty()) result = fail(kErrArgument);
    }
    dropJob();
    return result;
}

void freeWork() { dropJob(); }

int lastError() { return kit().error; }
void clearError() { kit().error = 0; }
// 0 takes back a failure not yet used.
void failNextForTest(int error) { kit().failNext = error; }

void resetForTest() {
    // Must come before the assignment, which would overwrite the surface pointer without
    // destroying the surface and forget the job file.
    dropJob();
    kit() = Kit{};
}

}  // namespace kits::printer
