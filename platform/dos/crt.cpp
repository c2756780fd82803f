// The C runtime helpers (see crt.h).
#include "platform/dos/crt.h"

#include "platform/crt/crt.h"

#include <cstdio>
#include <cstring>

#include "platform/dos/files.h"
#include "platform/dos/internal.h"
#include "platform/dos/machine.h"

namespace dos::crt {

namespace {

constexpr size_t kBufferSize = 512;
constexpr uint8_t kCtrlZ = 0x1A;


}  // namespace

// Takes over an open handle and closes it in the end. Only one of the two buffers is in use at a
// time: getc flushes pending output before it reads, and putc gives up the read-ahead before it
// stores a byte.
File::File(int handle, bool text, bool append, bool canRead, bool canWrite)
    : handle_(handle), text_(text), append_(append), canRead_(canRead), canWrite_(canWrite) {}

File::~File() {
    if (!closed_) close();
}

int File::fillBuffer() {
    // The buffer is sized for the read, then cut to the count that arrived. Zero bytes mean the
    // end of the file; a failed read sets the error flag and leaves eof_ clear.
    in_.assign(kBufferSize, 0);
    inPos_ = 0;
    auto n = readFile(handle_, in_.data(), in_.size());
    if (!n) {
        error_ = true;
        in_.clear();
        return kEof;
    }
    in_.resize(*n);
    if (in_.empty()) {
        eof_ = true;
        return kEof;
    }
    return 0;
}

int File::rawGetc() {
    if (unget_ >= 0) {
        int c = unget_;
        unget_ = -1;
        return c;
    }
    if (inPos_ >= in_.size() && fillBuffer() == kEof) return kEof;
    return in_[inPos_++];
}

int File::getc() {
    if (!canRead_ || eof_) return kEof;
    // Pending output goes out first, so that the handle stands where the next read must start.
    if (flushWrite() != 0) return kEof;
    int c = rawGetc();
    if (!text_ || c == kEof) return c;
    if (c == kCtrlZ) {
        // Once set, eof_ blocks further reads until seek() clears it.
        eof_ = true;
        return kEof;
    }
    if (c == '\r') {
        // A lone CR is kept: the byte after it goes to unget_, so CR CR LF reads as a CR, then a
        // line feed. The look-ahead goes through rawGetc, so a pair split across two buffers is
        // still joined.
        int next = rawGetc();
        if (next == '\n') return '\n';
        if (next != kEof) unget_ = next;
    }
    return c;
}

int File::flushWrite() {
    if (out_.empty()) return 0;
    // The handle may have been moved since the last flush, so append mode goes to the end before
    // each write.
    if (append_) seekFile(handle_, 0, SeekFrom::End);
    auto n = writeFile(handle_, out_.data(), out_.size());
    // A short write, as on a full disk, counts as a failure. The buffer is emptied either way, so
    // a later flush does not try the same bytes again.
    bool ok = n && *n == out_.size();
    out_.clear();
    if (!ok) {
        error_ = true;
        return kEof;
    }
    return 0;
}

int File::putc(int c) {
    if (!canWrite_ || closed_) {
        error_ = true;
        return kEof;
    }
    if (!in_.empty() || unget_ >= 0) {
        // Switching from reading to writing: put the handle where the reader is.
        long pos = tell();
        // tell() has to run before the buffer is dropped, since it subtracts the unread bytes.
        in_.clear();
        inPos_ = 0;
        unget_ = -1;
        seekFile(handle_, static_cast<int32_t>(pos), SeekFrom::Start);
    }
    if (text_ && c == '\n') out_.push_back('\r');
    out_.push_back(static_cast<uint8_t>(c));
    // A line feed adds two bytes in text mode, so the buffer can reach 513 before it is flushed.
    if (out_.size() >= kBufferSize && flushWrite() != 0) return kEof;
    // Masked so that byte FFh comes back as 255 and not as kEof.
    return c & 0xFF;
}

size_t File::read(void* buffer, size_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t n = 0;
    while (n < size) {
        int c = getc();
        if (c == kEof) break;
        out[n++] = static_cast<uint8_t>(c);
    }
    return n;
}

size_t File::write(const void* buffer, size_t size) {
    const auto* in = static_cast<const uint8_t*>(buffer);
    for (size_t i = 0; i < size; ++i) {
        if (putc(in[i]) == kEof) return i;
    }
    return size;
}

int File::flush() { return flushWrite(); }

long File::tell() {
    auto pos = seekFile(handle_, 0, SeekFrom::Current);
    if (!pos) return -1;
    // The handle is ahead of the reader by the unread bytes and behind the writer by the unflushed
    // ones. After a first fill of 512 bytes with 10 taken, 512 - 502 gives 10; a pushed-back byte
    // takes off one more.
    long p = static_cast<long>(*pos);
    if (!in_.empty()) p -= static_cast<long>(in_.size() - inPos_);
    if (unget_ >= 0) --p;
    p += static_cast<long>(out_.size());
    return p;
}

int File::seek(long offset, int whence) {
    if (whence == SEEK_CUR) {
        // A relative move counts from the logical position, so it is made absolute before the
        // buffers that tell() relies on are emptied.
        offset += tell();
        whence = SEEK_SET;
    }
    if (flushWrite() != 0) return -1;
    in_.clear();
    inPos_ = 0;
    unget_ = -1;
    eof_ = false;
    auto from = whence == SEEK_SET ? SeekFrom::Start : SeekFrom::End;
    return seekFile(handle_, static_cast<int32_t>(offset), from) ? 0 : -1;
}

void File::discard() {
    if (closed_) return;
    closed_ = true;
    discardFile(handle_);
}

int File::close() {
    if (closed_) return kEof;
    int result = flushWrite();
    // Marked closed before the handle goes, so the destructor does not close it again. An error
    // from earlier in the stream's life also makes the result kEof.
    closed_ = true;
    if (closeFile(handle_) != kOk) result = kEof;
    return error_ ? kEof : result;
}

File* fopen(std::string_view path, std::string_view mode) {
    if (mode.empty()) return nullptr;
    bool plus = mode.find('+') != std::string_view::npos;
    bool text = mode.find('b') == std::string_view::npos;
    char kind = mode[0];
    Result<int> h = kInvalidFunction;
    switch (kind) {
    case 'r':
        h = openFile(path, plus ? kReadWrite : kRead);
        break;
    case 'w':
        h = createFile(path);
        break;
    case 'a':
        h = openFile(path, kReadWrite);
        if (!h && h.error() == kFileNotFound) h = createFile(path);
        if (h) seekFile(*h, 0, SeekFrom::End);
        break;
    default:
        errnoValue() = kEINVAL;
        return nullptr;
    }
    if (!h) {
        errnoValue() = errnoOfDosError(h.error());
        return nullptr;
    }
    bool canRead = kind == 'r' || plus;
    bool canWrite = kind != 'r' || plus;
    return new File(*h, text, kind == 'a', canRead, canWrite);
}

int fdiscard(File* f) {
    if (!f) return kEof;
    // discard() marks the stream closed, so the delete does not flush or commit anything.
    f->discard();
    delete f;
    return 0;
}

int& errnoValue() {
    static int value = 0;
    return value;
}

int errnoOfDosError(Error error) {
    switch (error) {
    case kFileNotFound:
    case kPathNotFound:
        return kENOENT;
    case kTooManyOpenFiles:
        return kEMFILE;
    case kAccessDenied:
    case kWriteProtect:
        return kEACCES;
    case kInvalidHandle:
        return kEBADF;
    case kInsufficientMemory:
        return kENOMEM;
    case kFileExists:
        return kEEXIST;
    case kNotSameDevice:
        return kEXDEV;
    default:
        return kEINVAL;
    }
}

const char* strerror(int error) {
    switch (error) {
    case 0: return "Error 0";
    case kENOENT: return "No such file or directory";
    case kE2BIG: return "Arg list too long";
    case kENOEXEC: return "Exec format error";
    case kEBADF: return "Bad file number";
    case kENOMEM: return "Not enough core";
    case kEACCES: return "Permission denied";
    case kEEXIST: return "File exists";
    case kEXDEV: return "Cross-device link";
    case kEINVAL: return "Invalid argument";
    case kEMFILE: return "Too many open files";
    case kENOSPC: return "No space left on device";
    case kEDOM: return "Math argument";
    case kERANGE: return "Result too large";
    case kEDEADLOCK: return "Resource deadlock would occur";
    default: return "Unknown error";
    }
}

int fclose(File* f) {
    if (!f) return kEof;
    int r = f->close();
    delete f;
    return r;
}

int fgetc(File* f) { return f ? f->getc() : kEof; }
int fputc(int c, File* f) { return f ? f->putc(c) : kEof; }

char* fgets(char* buffer, int size, File* f) {
    if (!f || size <= 0) return nullptr;
    int n = 0;
    // Stops at size - 1 bytes to leave room for the final zero; the line feed that ends a line is
    // kept.
    while (n < size - 1) {
        int c = f->getc();
        if (c == kEof) break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return n == 0 ? nullptr : buffer;
}

int fputs(const char* s, File* f) {
    if (!f || !s) return kEof;
    size_t len = std::strlen(s);
    return f->write(s, len) == len ? 0 : kEof;
}

int fprintf(File* f, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    if (!f || f->write(s.data(), s.size()) != s.size()) return -1;
    return static_cast<int>(s.size());
}

size_t fread(void* buffer, size_t size, size_t count, File* f) {
    if (!f || size == 0) return 0;
    // Whole items only: 10 bytes read with a size of 4 give 2, though the last 2 bytes are in the
    // buffer and the stream has passed them.
    return f->read(buffer, size * count) / size;
}

size_t fwrite(const void* buffer, size_t size, size_t count, File* f) {
    if (!f || size == 0) return 0;
    return f->write(buffer, size * count) / size;
}

int fseek(File* f, long offset, int whence) { return f ? f->seek(offset, whence) : -1; }
long ftell(File* f) { return f ? f->tell() : -1; }
int feof(File* f) { return f && f->eof() ? 1 : 0; }
int ferror(File* f) { return f && f->error() ? 1 : 0; }
int fflush(File* f) { return f ? f->flush() : kEof; }

// One generator per program: the run-time library's, shared with the
// programs' own code that calls it directly.
void srand(uint32_t seed) { ::crt::srand(seed); }

int rand() { return ::crt::rand(); }

Result<UniqueFile> createUniqueFile(std::string_view dir, std::string_view prefix) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string base(dir);
    // A bare drive such as "C:" gets no backslash, so it keeps meaning that drive's current
    // directory.
    if (!base.empty() && base.back() != '\\' && base.back() != '/' && base.back() != ':') base += '\\';
    base += upperDos(prefix.substr(0, 6));
    uint32_t& counter = machine().files().uniqueCounter;
    for (int attempt = 0; attempt < 4096; ++attempt) {
        // Names step through a scrambled sequence, so that names made one
        // after the other differ in their first characters too.
        uint32_t n = (counter++ * 2654435761u) % (36u * 36 * 36 * 36 * 36);
        char tail[6];
        for (char& c : tail) {
            // Lowest base-36 digit first: counter 0 gives 00.000 and counter 1 gives PQ.RDW. Five
            // digits use up n, so the sixth is always 0 and stays out of the name.
            c = kDigits[n % 36];
            n /= 36;
        }
        std::string name = base + std::string(tail, 2) + "." + std::string(tail + 2, 3);
        Result<int> h = createNewFile(name);
        if (h) return UniqueFile{name, *h};
        // Only a taken name leads to another try; any other error ends the search at once.
        if (h.error() != kFileExists) return h.error();
    }
    return kFileExists;
}

int access(std::string_view path, int mode) {
    (void)mode;
    return fileAttributes(path) ? 0 : -1;
}

std::string vformat(const char* fmt, va_list args) {
    va_list copy;
    // The first pass only measures and uses up its argument list, so it works on a copy. The extra
    // byte below holds the closing zero and is cut off at the end.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s.data(), s.size(), fmt, args);
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string s = vformat(fmt, args);
    va_end(args);
    return s;
}

int atexit(void (*routine)()) {
    constexpr size_t kMaxExitRoutines = 32;
    Machine& m = machine();
    // The limit counts the routines of all exec depths together; the depth stored with each one
    // tells runExitRoutines whose it is.
    if (!routine || m.exitRoutines.size() >= kMaxExitRoutines) return -1;
    m.exitRoutines.emplace_back(m.execDepth(), routine);
    return 0;
}

void runExitRoutines() {
    if (!hasMachine()) return;
    Machine& m = machine();
    // A routine may register another; each runs once.
    while (!m.exitRoutines.empty() && m.exitRoutines.back().first >= m.execDepth()) {
        // Taken off the list before it runs, so that a routine it registers is on top and runs
        // next, and one that ends the program is not started twice.
        void (*routine)() = m.exitRoutines.back().second;
        m.exitRoutines.pop_back();
        routine();
    }
}

}  // namespace dos::crt
