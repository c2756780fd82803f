// The C runtime of the DOS programs, where their output depends on it:
// stream files over the DOS handles with text-mode line ends (a line feed is
// written as CR LF, CR LF reads as a line feed, Ctrl-Z ends a text file),
// the classic rand/srand, and the few library calls the programs make.
// sprintf is the host's, which formats as the classic compilers did for the
// conversions the programs use.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/errors.h"

namespace dos::crt {

constexpr int kEof = -1;

// A stream: "r", "w", "a", "r+", "w+", "a+", with "t" (default) or "b".
class File {
public:
    File(int handle, bool text, bool append, bool canRead, bool canWrite);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int handle() const { return handle_; }
    bool text() const { return text_; }
    bool eof() const { return eof_; }
    bool error() const { return error_; }

    int getc();
    int putc(int c);
    size_t read(void* buffer, size_t size);
    size_t write(const void* buffer, size_t size);
    int flush();
    int seek(long offset, int whence);
    long tell();
    int close();  // flush and close; kEof when either failed
    void discard();  // close, throwing away what was written (fdiscard)

private:
    int fillBuffer();
    int rawGetc();
    int flushWrite();

    int handle_;
    bool text_, append_, canRead_, canWrite_;
    bool eof_ = false, error_ = false, closed_ = false;
    std::vector<uint8_t> in_;   // read buffer
    size_t inPos_ = 0;
    std::vector<uint8_t> out_;  // write buffer
    int unget_ = -1;
};

File* fopen(std::string_view path, std::string_view mode);  // null (errno set) when it fails
int fclose(File* f);  // deletes f; 0 or kEof
// Closes and deletes f without keeping what it wrote: a file being created
// or rewritten is thrown away, and the file that was there stays.
int fdiscard(File* f);
int fgetc(File* f);
int fputc(int c, File* f);
char* fgets(char* buffer, int size, File* f);
int fputs(const char* s, File* f);
int fprintf(File* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
size_t fread(void* buffer, size_t size, size_t count, File* f);
size_t fwrite(const void* buffer, size_t size, size_t count, File* f);
int fseek(File* f, long offset, int whence);
long ftell(File* f);
int feof(File* f);
int ferror(File* f);
int fflush(File* f);

// The library's errno as fopen leaves it, from the DOS error: 2 and 3
// give ENOENT, 4 EMFILE, 5 and 19 EACCES, 6 EBADF, 8 ENOMEM, 17 EXDEV,
// 80 EEXIST, others EINVAL.
enum ErrnoCode : int {
    kENOENT = 2,
    kE2BIG = 7,
    kENOEXEC = 8,
    kEBADF = 9,
    kENOMEM = 12,
    kEACCES = 13,
    kEEXIST = 17,
    kEXDEV = 18,
    kEINVAL = 22,
    kEMFILE = 24,
    kENOSPC = 28,
    kEDOM = 33,
    kERANGE = 34,
    kEDEADLOCK = 36,
};
int& errnoValue();
int errnoOfDosError(Error error);
// The library's strerror: the classic texts ("No such file or directory");
// "Unknown error" for a number without one.
const char* strerror(int error);

// The run-time library's generator (platform/crt): state * 214013 + 2531011, bits 16 to 30.
void srand(uint32_t seed);
int rand();

// The library's access(path, 0): 0 when the file or directory exists, else -1.
int access(std::string_view path, int mode);

// A file of a new name in `dir` ("C:\STORIES\", "C:" or "" for the
// current directory): the six characters of `prefix` and five more as
// "xx.xxx" (QVRTMP1A.B2C), created empty and exclusively (int 21h 5Bh), so
// that no other file, open or not, has the name. Gives the full name as it
// was made and the open handle; kFileExists when no name was free.
struct UniqueFile {
    std::string path;
    int handle = -1;
};
Result<UniqueFile> createUniqueFile(std::string_view dir, std::string_view prefix);

// The library's atexit: `routine` runs when the program ends, by exit
// (int 21h 4Ch) or by returning from main, the last registered first and
// before DOS closes the program's files. 0, or -1 when 32 are registered.
int atexit(void (*routine)());
// Runs and forgets the routines the current program registered (what the
// program's end does; tests and exec's children use it).
void runExitRoutines();

// The far heap: blocks handed out in whole paragraphs from the machine's
// free conventional memory (--dos-kb) less the program's own image, so the
// free figure falls as the program allocates and a small --dos-kb runs out.
// Every block goes back at the end of the machine.
void setProgramImageBytes(uint32_t bytes);  // the image's size (64 KB until set)
void* farmalloc(size_t size);               // null when the heap lacks it, or for 0
void* farcalloc(size_t count, size_t size);
void* farrealloc(void* block, size_t size);  // null (the block kept) when it cannot grow
void farfree(void* block);                   // blocks not of the heap are ignored
uint32_t farcoreleft();                      // bytes free
bool isFarBlock(const void* block);
void freeFarHeap();  // every block back, as DOS takes them at the program's end
// Tests: the free figure set to the byte from now on (blocks in use stay).
void setFarCoreLeftForTest(uint32_t bytes);

// sprintf into a std::string.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* format, va_list args);

}  // namespace dos::crt
