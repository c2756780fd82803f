// Share modes between running programs, kept on the host file.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

#include "platform/host/host.h"

namespace host {
namespace {

// Each open of a file holds read locks of its own open file description on
// marker bytes far past any file's end: one for reading, one for writing, one
// for denying reading to others and one for denying writing. Locks of one
// description never conflict with each other, so two opens in one process
// meet as two programs would.
enum Marker : off_t { kMarkRead = 0, kMarkWrite = 1, kMarkDenyRead = 2, kMarkDenyWrite = 3 };
constexpr off_t kMarkers = INT64_MAX - 8;

bool markerHeldElsewhere(int fd, Marker marker) {
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kMarkers + marker;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &l) == 0 && l.l_type != F_UNLCK;
}

bool holdMarker(int fd, Marker marker) {
    struct flock l {};
    l.l_type = F_RDLCK;
    l.l_whence = SEEK_SET;
    l.l_start = kMarkers + marker;
    l.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &l) == 0;
}

}  // namespace

bool holdShareModes(int fd, const ShareModes& m) {
    return (!m.reads || holdMarker(fd, kMarkRead)) && (!m.writes || holdMarker(fd, kMarkWrite)) &&
           (!m.denyRead || holdMarker(fd, kMarkDenyRead)) && (!m.denyWrite || holdMarker(fd, kMarkDenyWrite));
}

bool shareModesConflict(int fd, const ShareModes& m) {
    return (m.reads && markerHeldElsewhere(fd, kMarkDenyRead)) ||
           (m.writes && markerHeldElsewhere(fd, kMarkDenyWrite)) ||
           (m.denyRead && markerHeldElsewhere(fd, kMarkRead)) || (m.denyWrite && markerHeldElsewhere(fd, kMarkWrite));
}

}  // namespace host
