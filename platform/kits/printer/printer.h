// The printer kit: a printer described by a record of the printer table
// (pdt.h) prints pictures pulled a row at a time from the caller's raster
// source. It stands in for an outside kit; the names are our own.
//
// A job begun on "LPT1", "LPT2", "LPT3", "COM1" or "COM2" becomes the file
// printouts/PORT-NNN.pdf of the user directory (the next free NNN from 001),
// which no DOS program sees: one page per eject, of the printer's printable
// size, each print area an image at its position, scaled by the scale
// percentages without smoothing, in the kit's colour entries (read blue
// first for a printer whose record says it takes them so). The file is
// renamed into place when the job ends; a job without a page writes none.
//
// Operations answer 0, or -1 with the error kept for lastError().
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kits::printer {

constexpr int kErrNoTable = 6, kErrBadTable = 7, kErrNoSuchPrinter = 8, kErrNoneInstalled = 9, kErrSeek = 10,
              kErrArgument = 16, kErrNoMemory = 17;

int enable();
int disable();
bool enabled();

// Work buffers come from the caller's memory.
struct Memory {
    std::function<void*(size_t)> allocate;
    std::function<void(void*)> release;
};
void setMemory(Memory memory);
// Called after each row of a print area with the rows done and the rows in
// all; -1 abandons the job, dropping the page in progress.
void setProgress(std::function<int(long done, long total)> progress);
// The palette index of the picture's pixel (x, y).
void setRasterSource(std::function<int(int x, int y)> source);

// The printer table: a DOS path of up to 79 characters ("BD.PDT" of the
// current directory until one is set).
int setTablePath(std::string_view path);
int printerCount();      // -1 on failure
int installedPrinter();  // 0 for none; -1 on failure
// The 31-byte name of printer n into 32 bytes; -1 on failure.
int printerName(int n, char* name32);
// Rewrites the table's installed number in place; 0 takes "none".
int installPrinter(int n);
// Makes printer n (n <= 0: the installed one) the printer of the next jobs.
int loadPrinter(int n);
// The loaded printer's name into 32 bytes and its colour letter (empty and
// 0 when none is loaded).
void loadedName(char* name32);
char loadedColourLetter();

// The loaded printer's settings.
int setResolution(int choice);  // 0 to 2: the record's mode entry
int setMethod(int method);
int setHalftone(int pattern, int parameter);
// Dots per inch across and down, and the printable width and height in
// dots, of the loaded printer at its resolution choice.
int resolution(int& across, int& down);
int printableSize(int& width, int& height);
// `count` colours of components 0..maximum, three bytes each.
int setPalette(const uint8_t* rgb, int count, int maximum);
// The kit's 256 colour entries, 4 bytes each: red, green, blue, unused (0..63).
uint8_t* colourEntries();
int setColourMode(int mode);  // 16, 32, 48, 64 or 80
int setOutputKind(int kind);
int setScale(int xPercent, int yPercent);

// A job.
int beginJob(std::string_view port);
int setPosition(int x, int y);  // dots from the sheet's top left
int lineFeeds(int count);       // each 1/6 inch down
int printArea(int x1, int y1, int x2, int y2);
int ejectPage();
int flush();
int endJob();
// Frees the work buffers and forgets the job.
void freeWork();

int lastError();
void clearError();

// Tests: the next operation fails with `error`.
void failNextForTest(int error);
// Tests: the kit's state as at the start of a program.
void resetForTest();

}  // namespace kits::printer
