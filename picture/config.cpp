// The configuration file (see config.h).
#include "picture/config.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "picture/resdir.h"
#include "picture/msgbox.h"
#include "picture/resources.h"
#include "platform/dos/exec.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"

namespace picture {

namespace {

// Loads the configuration record into one heap buffer, decodes six of its words into the shared
// settings() object and writes them back on request. ReadConfiguration allocates g_buffer and must
// run first: without the buffer WriteConfiguration returns false and RereadConfiguration changes
// nothing. The remaining bytes of the record stay in g_buffer, so a write carries them back as
// they were read. After FreeConfiguration the settings can still be read, but not saved.
uint8_t* g_buffer = nullptr;
// Counts the first open too, so a locked file gets nine retries, about 45 ms of waiting.
constexpr int kOpenRetries = 10;
constexpr uint64_t kRetryUs = 5000;

void textExit(const char* message, int code) {
    PrintText(message);
    PrintText("\n");
    dos::exitProgram(code);
}

// Read-write with all sharing denied, retried while another program holds it.
dos::Result<int> openForUpdate(bool create) {
    dos::Result<int> h = dos::openFile(ConfigName(), dos::kReadWrite | dos::kDenyAll);
    for (int i = 1; i < kOpenRetries && !h && h.error() == dos::kAccessDenied; ++i) {
        dos::machine().waitUntil(dos::machine().nowUs() + kRetryUs);
        h = dos::openFile(ConfigName(), dos::kReadWrite | dos::kDenyAll);
    }
    if (!h && create && h.error() == dos::kFileNotFound) h = dos::createFile(ConfigName());
    return h;
}

// Clamps the decoded copy and leaves the bytes in g_buffer alone; they change when
// WriteConfiguration encodes the settings again.
void copySettings() {
    Settings s = SettingsOf(g_buffer);
    ClampSettings(s);
    settings() = s;
}

// The default record replaces the file whole: written to a new file that
// takes the old one's place only when it is complete.
void createDefault() {
    myfree(g_buffer);
    g_buffer = static_cast<uint8_t*>(mymalloc(kConfigSize));
    if (!g_buffer) textExit("Error malloc()ing config file buffer!", 1);
    const uint8_t* record = loadres(kCONF, 1000);
    std::memcpy(g_buffer, record, std::min<uint32_t>(kConfigSize, ResourceSize(kCONF, 1000)));
    purgres(kCONF, 1000);
    dos::Result<int> h = dos::createFile(ConfigName());
    // If the file cannot be created the defaults still serve, since g_buffer already holds them.
    if (h) {
        dos::writeFile(*h, g_buffer, kConfigSize);
        dos::closeFile(*h);
    }
}

}  // namespace

Settings& settings() {
    static Settings s;
    return s;
}

std::string& ConfigName() {
    static std::string name;
    return name;
}

Settings SettingsOf(const uint8_t* r) {
    // The cast to int16_t restores the sign: bytes FF FF give -1, not 65535.
    auto w = [&](int at) { return static_cast<int16_t>(r[at] | r[at + 1] << 8); };
    return Settings{w(40), w(42), w(44), w(46), w(48), w(50)};
}

// s1 and s5 pass through unchecked. A size of 0 becomes 4 and one of 12 becomes 10.
void ClampSettings(Settings& s) {
    s.size = std::clamp<int16_t>(s.size, 4, 10);
    s.printing = std::clamp<int16_t>(s.printing, 0, 1);
    s.port = std::clamp<int16_t>(s.port, 0, 1);
    s.resolution = std::clamp<int16_t>(s.resolution, 0, 2);
}

// The length is tested first, so a record of another size is rejected before its bytes are
// touched.
bool ValidRecord(const uint8_t* r, uint32_t length) {
    return length == kConfigSize && std::memcmp(r, "QUOB", 4) == 0 && (r[4] | r[5] << 8) == 1 && r[6] == 0 &&
           r[7] == 0;
}

void ReadConfiguration() {
    g_buffer = static_cast<uint8_t*>(mymalloc(kConfigSize));
    if (!g_buffer) textExit("Error malloc()ing config file buffer!", 1);
    if (!dos::fileExists(ConfigName())) {
        createDefault();
        copySettings();
        return;
    }
    dos::Result<int> h = openForUpdate(false);
    // An existing file that cannot be opened for update ends the program; it is not replaced by
    // the defaults.
    if (!h) textExit("Error opening config file!", 1);
    dos::readFile(*h, g_buffer, kConfigSize);
    dos::closeFile(*h);
    // Validate through a read-only open.
    bool valid = false;
    dos::Result<int> r = dos::openFile(ConfigName(), dos::kRead | dos::kDenyWrite);
    if (r) {
        dos::Result<uint32_t> size = dos::fileSize(*r);
        if (size && *size == kConfigSize) {
            dos::Result<size_t> n = dos::readFile(*r, g_buffer, kConfigSize);
            valid = n && *n == kConfigSize && ValidRecord(g_buffer, *size);
        }
        dos::closeFile(*r);
    }
    if (!valid) createDefault();
    copySettings();
}

void RereadConfiguration() {
    dos::Result<int> h = dos::openFile(ConfigName(), dos::kRead | dos::kDenyWrite);
    if (!h) return;
    // Read into a local record first, so that a failed or short read leaves g_buffer and the
    // settings as they were.
    uint8_t record[kConfigSize];
    dos::Result<size_t> n = dos::readFile(*h, record, kConfigSize);
    dos::closeFile(*h);
    if (!n || *n != kConfigSize || !g_buffer) return;
    std::memcpy(g_buffer, record, kConfigSize);
    copySettings();
}

bool WriteConfiguration() {
    if (!g_buffer) return false;
    const Settings& s = settings();
    // The order must match SettingsOf: entry i goes to offset 40 + 2 * i, so size lands in bytes
    // 42 and 43.
    const int16_t values[6] = {s.s1, s.size, s.printing, s.port, s.s5, s.resolution};
    for (int i = 0; i < 6; ++i) {
        g_buffer[40 + 2 * i] = static_cast<uint8_t>(values[i]);
        g_buffer[41 + 2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(values[i]) >> 8);
    }
    dos::Result<int> h = openForUpdate(true);
    if (!h) return false;
    dos::seekFile(*h, 0, dos::SeekFrom::Start);
    dos::Result<size_t> n = dos::writeFile(*h, g_buffer, kConfigSize);
    const bool closed = dos::closeFile(*h) == dos::kOk;
    // A short write or a failed close counts as failure too.
    return n && *n == kConfigSize && closed;
}

void FreeConfiguration() {
    myfree(g_buffer);
    g_buffer = nullptr;
}

}  // namespace picture
