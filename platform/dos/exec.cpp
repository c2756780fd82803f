// Program registry, exec and exit (see exec.h).
#include "platform/dos/exec.h"

#include <map>

#include "platform/dos/crt.h"
#include "platform/dos/internal.h"
#include "platform/dos/files.h"
#include "platform/dos/machine.h"
#include "platform/host/host.h"

namespace dos {

namespace {

// Thrown by exitProgram inside a child of exec; caught by exec.
struct ChildExit {
    int code;
};

std::map<std::string, ProgramMain>& registry() {
    static std::map<std::string, ProgramMain> programs;
    return programs;
}

std::string programKey(std::string_view name) {
    std::string key = upperDos(name);
    size_t dot = key.find('.');
    if (dot != std::string::npos) key.resize(dot);
    return key;
}

}  // namespace

void registerProgram(std::string_view name, ProgramMain main) { registry()[programKey(name)] = std::move(main); }

bool isRegisteredProgram(std::string_view name) { return registry().count(programKey(name)) != 0; }

void exitProgram(int code) {
    crt::runExitRoutines();
    if (hasMachine() && machine().execDepth() > 0) throw ChildExit{code};
    // DOS closes the program's files as it ends.
    if (hasMachine()) closeFilesOf(0, true);
    host::exitProgram(code);
}

void setCloseHandler(std::function<void()> onClose) {
    Machine& m = machine();
    m.setCloseHandler(std::move(onClose), m.execDepth());
}

void closeAnswered() {
    if (hasMachine()) machine().closeAnswered();
}

void pressKeys(const std::vector<uint16_t>& scancodes) {
    Machine& m = machine();
    host::Event e;
    e.type = host::EventType::KeyDown;
    for (uint16_t code : scancodes) {
        e.scancode = code;
        m.takeKeyEvent(e);
    }
    e.type = host::EventType::KeyUp;
    for (auto it = scancodes.rbegin(); it != scancodes.rend(); ++it) {
        e.scancode = *it;
        m.takeKeyEvent(e);
    }
}

int runMain(const ProgramMain& main, const std::vector<std::string>& args) {
    // A return from main runs the exit routines as exit does; so does an
    // end forced from outside (the run's time limit, the window closed).
    // The program's close handler goes with it.
    struct ExitRoutines {
        ~ExitRoutines() {
            try {
                crt::runExitRoutines();
            } catch (...) {
                // The program is ending already.
            }
            if (hasMachine() && machine().closeHandlerDepth() >= machine().execDepth())
                machine().setCloseHandler(nullptr, -1);
        }
    } exitRoutines;
    try {
        return main(args);
    } catch (const ChildExit& e) {
        return e.code;
    }
}

Result<int> exec(std::string_view path, const std::vector<std::string>& args) {
    Machine& m = machine();
    m.dosEntry();
    auto p = m.drives().resolve(path);
    if (!p) return p.error();
    if (p->isRoot()) return kFileNotFound;
    if (m.drives().find(p->parent()).kind != EntryKind::Dir) return kPathNotFound;
    auto it = registry().find(programKey(p->name()));
    if (it == registry().end()) return kFileNotFound;
    ProgramMain main = it->second;  // a copy: the child may register programs

    std::vector<std::string> childArgs{p->str()};
    childArgs.insert(childArgs.end(), args.begin(), args.end());
    // DOS gives the parent back its Ctrl-C and critical-error handlers and
    // closes what the child left open.
    InterruptHandler old23 = m.getVector(0x23);
    InterruptHandler old24 = m.getVector(0x24);
    int depth = m.execDepth();
    m.setExecDepth(depth + 1);
    // A child cut short (not by its own exit) keeps no half-made files.
    struct Restore {
        Machine& m;
        int depth;
        InterruptHandler v23, v24;
        ~Restore() {
            closeFilesOf(depth + 1, false);
            m.setExecDepth(depth);
            m.setVector(0x23, v23);
            m.setVector(0x24, v24);
        }
    } restore{m, depth, old23, old24};
    const int code = runMain(main, childArgs);
    closeFilesOf(depth + 1, true);
    return code & 0xFF;
}

}  // namespace dos
