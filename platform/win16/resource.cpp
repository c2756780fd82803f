// Modules and their resources: the program's own compiled table, libraries
// compiled into the process, and resource-only libraries in the Windows 3.x
// executable format read from disk (their code is never run).
#include <optional>

#include "platform/win16/internal.h"
#include "platform/win16/ne.h"

namespace win16 {

namespace {

// Keeps a table of modules, each with its list of resources, and hands out numbered handles to
// them. A module comes from the program's compiled table, from an executable on disk or from a
// registered library. FindResource turns a type and name into an HRSRC, LoadResource copies that
// entry into a global memory block, and FreeResource gives the block up again. LoadString reads an
// entry directly and needs no block. All of it shares the one State, where unloading a module must
// also clear the handles and blocks that came from it.
constexpr WORD kFirstInstance = 0x0100;

// LoadLibrary raises refs on a repeated load and FreeLibrary lowers it; the module goes when it
// reaches zero. fileName stays empty for the program, and wep is set only for registered
// libraries.
struct Module {
    std::string name;      // module name, upper case
    std::string fileName;  // the DOS path it was loaded from
    std::vector<ResourceEntry> resources;
    int refs = 0;
    std::function<int(int)> wep;
};

// One block serves all loads of the same HRSRC; count is the number of loads not yet freed.
struct LoadedResource {
    HGLOBAL block;
    int count = 0;
};

// An HRSRC is its index in rsrc plus one, so zero stays free as the null handle. Entries of rsrc
// are never erased, as that would renumber the later handles; an unloaded module's entries get
// module 0 instead. rsrcOf is the reverse lookup.
struct State {
    detail::HandleTable<Module> modules{kFirstInstance};
    HINSTANCE program;
    std::vector<std::pair<WORD, size_t>> rsrc;  // HRSRC - 1 -> module, entry index
    std::map<std::pair<WORD, size_t>, WORD> rsrcOf;
    std::map<WORD, LoadedResource> loaded;  // HRSRC -> its block
    std::vector<BuiltinLibrary> builtins;
};
State& st() {
    static State s;
    return s;
}

// Copies the bytes, so the result does not depend on the table afterwards. A string wins over a
// number, and the number is then set to 0, because ResId compares both fields. A null table gives
// an empty list.
std::vector<ResourceEntry> fromCompiled(const CompiledResource* table, size_t count) {
    std::vector<ResourceEntry> out;
    for (size_t i = 0; table && i < count; ++i) {
        const CompiledResource& c = table[i];
        ResourceEntry e;
        e.type.number = c.typeName ? 0 : c.typeNumber;
        if (c.typeName) e.type.name = detail::upper(c.typeName);
        e.name.number = c.nameString ? 0 : c.nameNumber;
        if (c.nameString) e.name.name = detail::upper(c.nameString);
        e.flags = c.flags;
        if (c.data && c.size) e.bytes.assign(c.data, c.data + c.size);
        out.push_back(std::move(e));
    }
    return out;
}

// Cuts at the first dot after the last separator: "C:\WINDOWS\shell.dll" gives "SHELL".
std::string baseName(const std::string& path) {
    size_t s = path.find_last_of("\\/:");
    std::string b = s == std::string::npos ? path : path.substr(s + 1);
    size_t dot = b.find('.');
    return detail::upper(dot == std::string::npos ? b : b.substr(0, dot));
}

HINSTANCE addModule(std::unique_ptr<Module> m) {
    return HINSTANCE{st().modules.add(std::move(m))};
}

}  // namespace

namespace detail {

// A string such as "#12" means the number 12, the same as passing the integer itself. Other
// strings are put in upper case to match the stored names.
ResId resIdOf(LPCSTR p) {
    ResId id;
    if (IS_INTRESOURCE(p)) {
        id.number = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
    } else if (p[0] == '#') {
        unsigned long v = std::strtoul(p + 1, nullptr, 10);
        id.number = static_cast<uint16_t>(v);
    } else {
        id.name = upper(p);
    }
    return id;
}

// A null instance means the program. The pointer leads into the module's own vector, so it is good
// only until that module is unloaded or its resources are replaced.
const ResourceEntry* findResourceEntry(HINSTANCE h, const ResId& type, const ResId& name) {
    Module* m = st().modules.get(h ? h.value : st().program.value);
    if (!m) return nullptr;
    for (const auto& e : m->resources)
        if (e.type == type && e.name == name) return &e;
    return nullptr;
}

void resetResources() {
    // Registered libraries outlive the reset, so they can be loaded again without being registered
    // anew.
    auto builtins = std::move(st().builtins);
    for (auto& [h, l] : st().loaded) GlobalFree(l.block);
    st() = State{};
    st().builtins = std::move(builtins);
}

}  // namespace detail

void registerProgramResources(const CompiledResource* table, size_t count) {
    State& s = st();
    // A second registration swaps the resources but keeps the module, so the program's instance
    // handle stays the same.
    if (Module* m = s.modules.get(s.program.value)) {
        m->resources = fromCompiled(table, count);
        return;
    }
    auto m = std::make_unique<Module>();
    m->name = "PROGRAM";
    m->resources = fromCompiled(table, count);
    m->refs = 1;
    s.program = addModule(std::move(m));
}

HINSTANCE programInstance() {
    // Creates an empty program module on first use, so callers get an instance even when no
    // resources were registered.
    if (!st().program) registerProgramResources(nullptr, 0);
    return st().program;
}

void detail::setProgramModuleName(const std::string& name) {
    // Called for its effect: the module must exist before its name can be set.
    programInstance();
    st().modules.get(st().program.value)->name = detail::upper(name);
}

const std::vector<ResourceEntry>* moduleResources(HINSTANCE h) {
    Module* m = st().modules.get(h.value);
    return m ? &m->resources : nullptr;
}

HRSRC FindResource(HINSTANCE h, LPCSTR name, LPCSTR type) {
    if (!name || !type) return HRSRC{};
    WORD mh = h ? h.value : programInstance().value;
    Module* m = st().modules.get(mh);
    if (!m) return HRSRC{};
    ResId t = detail::resIdOf(type), n = detail::resIdOf(name);
    for (size_t i = 0; i < m->resources.size(); ++i) {
        if (!(m->resources[i].type == t && m->resources[i].name == n)) continue;
        auto key = std::make_pair(mh, i);
        // Finding the same resource twice gives the same HRSRC, which lets LoadResource share one
        // block.
        auto it = st().rsrcOf.find(key);
        if (it != st().rsrcOf.end()) return HRSRC{it->second};
        // Handles are 16 bits wide; the highest one given out is 0xFFFE.
        if (st().rsrc.size() >= 0xFFFE) return HRSRC{};
        st().rsrc.push_back(key);
        WORD r = static_cast<WORD>(st().rsrc.size());
        st().rsrcOf[key] = r;
        return HRSRC{r};
    }
    return HRSRC{};
}

// Gives null for a null or unknown handle, and for one whose module has been unloaded.
static const ResourceEntry* entryOf(HRSRC r) {
    if (!r || r.value > st().rsrc.size()) return nullptr;
    auto [mh, i] = st().rsrc[r.value - 1];
    Module* m = st().modules.get(mh);
    return m && i < m->resources.size() ? &m->resources[i] : nullptr;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC r) {
    const ResourceEntry* e = entryOf(r);
    if (!e) return HGLOBAL{};
    auto& l = st().loaded[r.value];
    // A discarded block has lost its bytes, so it is dropped here and filled afresh from the
    // module's entry below.
    if (l.block && GlobalFlags(l.block) & GMEM_DISCARDED) {
        GlobalFree(l.block);
        l.block = HGLOBAL{};
    }
    if (!l.block) {
        l.block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, static_cast<DWORD>(e->bytes.size()));
        if (!l.block && e->bytes.empty()) l.block = GlobalAlloc(GMEM_FIXED, 0);
        if (!l.block) return HGLOBAL{};
        if (!e->bytes.empty()) {
            void* p = GlobalLock(l.block);
            std::memcpy(p, e->bytes.data(), e->bytes.size());
            GlobalUnlock(l.block);
        }
        l.count = 0;
    }
    ++l.count;
    return l.block;
}

LPVOID LockResource(HGLOBAL h) {
    return GlobalLock(h);
}

BOOL UnlockResource(HGLOBAL h) {
    return GlobalUnlock(h);
}

// The map is keyed by HRSRC, so the block has to be searched for. After two loads the first call
// only lowers the count to 1; the second frees the block.
BOOL FreeResource(HGLOBAL h) {
    for (auto it = st().loaded.begin(); it != st().loaded.end(); ++it) {
        if (it->second.block == h) {
            if (--it->second.count <= 0) {
                GlobalFree(h);
                st().loaded.erase(it);
            }
            return FALSE;
        }
    }
    return TRUE;  // not a resource
}

DWORD SizeofResource(HINSTANCE, HRSRC r) {
    const ResourceEntry* e = entryOf(r);
    return e ? static_cast<DWORD>(e->bytes.size()) : 0;
}

// String 35 is in block (35 >> 4) + 1 = 3, at place 35 & 15 = 3. Each string is a length byte
// followed by its characters, so the three before it are stepped over one by one.
int LoadString(HINSTANCE h, UINT id, LPSTR buffer, int size) {
    // Leaves an empty string in the buffer when the lookup fails.
    if (buffer && size > 0) buffer[0] = 0;
    ResId type{RT_STRING, {}};
    ResId block{static_cast<uint16_t>((id >> 4) + 1), {}};
    const ResourceEntry* e = detail::findResourceEntry(h, type, block);
    if (!e) return 0;
    // Sixteen counted strings; a truncated block simply ends the search.
    size_t pos = 0;
    for (UINT i = 0; i < (id & 15); ++i) {
        if (pos >= e->bytes.size()) return 0;
        pos += 1 + e->bytes[pos];
    }
    if (pos >= e->bytes.size()) return 0;
    size_t len = e->bytes[pos];
    // Clips a string that runs past the block: at pos 7 of 10 bytes, a stated length of 5 becomes
    // 2.
    if (pos + 1 + len > e->bytes.size()) len = e->bytes.size() - pos - 1;
    return detail::copyOut(std::string(reinterpret_cast<const char*>(e->bytes.data() + pos + 1), len), buffer, size);
}

// --- Libraries ------------------------------------------------------------

void registerBuiltinLibrary(BuiltinLibrary library) {
    library.moduleName = detail::upper(library.moduleName);
    // The same name replaces the earlier registration. A module already loaded from it keeps its
    // own copies of the resources and wep.
    for (auto& b : st().builtins) {
        if (b.moduleName == library.moduleName) {
            b = std::move(library);
            return;
        }
    }
    st().builtins.push_back(std::move(library));
}

HINSTANCE GetModuleHandle(LPCSTR name) {
    if (!name) return programInstance();
    std::string base = baseName(name);
    WORD found = 0;
    st().modules.forEach([&](WORD h, const Module& m) {
        if (!found && m.name == base) found = h;
    });
    return HINSTANCE{found};
}

// Tries a loaded module first, then a file on disk, then the registered libraries, so a file wins
// over a registered library of the same name. Failures come back as small numbers, below
// kFirstInstance.
HINSTANCE LoadLibrary(LPCSTR fileName) {
    if (!fileName || !*fileName) return HINSTANCE{2};
    std::string base = baseName(fileName);
    if (HINSTANCE loaded = GetModuleHandle(fileName); loaded && loaded != st().program) {
        ++st().modules.get(loaded.value)->refs;
        return loaded;
    }
    std::string path = fileName;
    // Looks for a dot only after the last separator, so "C:\A.B\LIB" still gets its extension.
    if (path.find('.', path.find_last_of("\\/:") == std::string::npos ? 0 : path.find_last_of("\\/:")) ==
        std::string::npos)
        path += ".DLL";
    std::vector<uint8_t> bytes;
    if (readWholeFile(path, bytes)) {
        std::string moduleName, error;
        auto res = readNeResources(bytes, moduleName, error);
        if (!res) return HINSTANCE{11};  // not a Windows executable we can read
        auto m = std::make_unique<Module>();
        m->name = moduleName.empty() ? base : detail::upper(moduleName);
        m->fileName = path;
        m->resources = std::move(*res);
        m->refs = 1;
        HINSTANCE h = addModule(std::move(m));
        return h ? h : HINSTANCE{8};
    }
    for (const auto& b : st().builtins) {
        if (b.moduleName != base) continue;
        auto m = std::make_unique<Module>();
        m->name = b.moduleName;
        m->fileName = path;
        m->resources = fromCompiled(b.resources, b.count);
        m->refs = 1;
        m->wep = b.wep;
        HINSTANCE h = addModule(std::move(m));
        if (!h) return HINSTANCE{8};
        // The module is already in the table, so the entry can use its handle to load resources.
        // If it returns zero the module is taken out again, without a call to wep.
        if (b.libMain && !b.libMain(h, h.value, 0, const_cast<LPSTR>(""))) {
            st().modules.remove(h.value);
            return HINSTANCE{};  // its entry refused to load
        }
        return h;
    }
    return HINSTANCE{2};  // file not found
}

void FreeLibrary(HINSTANCE h) {
    Module* m = st().modules.get(h.value);
    // The test for the program comes before the decrement, so the program is never counted down or
    // unloaded.
    if (!m || h == st().program || --m->refs > 0) return;
    // WEP_FREE_DLL: the library is being unloaded.
    if (m->wep) m->wep(0);
    // Frees the module's blocks whatever their counts. This must come before the loop that sets
    // the module numbers in rsrc to 0, since it finds the blocks by them.
    for (auto it = st().loaded.begin(); it != st().loaded.end();) {
        if (st().rsrc[it->first - 1].first == h.value) {
            GlobalFree(it->second.block);
            it = st().loaded.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& r : st().rsrc)
        if (r.first == h.value) r.first = 0;  // its HRSRCs go stale
    // Without this, a later module with the same handle value would be given the stale HRSRCs.
    for (auto it = st().rsrcOf.begin(); it != st().rsrcOf.end();)
        it = it->first.first == h.value ? st().rsrcOf.erase(it) : std::next(it);
    st().modules.remove(h.value);
}

FARPROC GetProcAddress(HINSTANCE, LPCSTR) {
    return nullptr;  // library code is never run
}

int GetModuleFileName(HINSTANCE h, LPSTR buffer, int size) {
    Module* m = st().modules.get(h ? h.value : programInstance().value);
    if (!m) return detail::copyOut("", buffer, size);
    if (h && h != st().program && !m->fileName.empty()) {
        std::string f = m->fileName;
        // A path without a drive is placed in the program's made-up directory: "SHELL.DLL" becomes
        // "C:\PROGRAM\SHELL.DLL" under the default name.
        if (f.size() < 2 || f[1] != ':') f = "C:\\" + st().modules.get(programInstance().value)->name + "\\" + f;
        return detail::copyOut(detail::upper(f), buffer, size);
    }
    return detail::copyOut("C:\\" + m->name + "\\" + m->name + ".EXE", buffer, size);
}

}  // namespace win16
