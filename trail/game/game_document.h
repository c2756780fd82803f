// GameDocument: the saved game's file name and header, the dirty flag that
// every change of the game context sets, and the File menu's operations: new
// game, save, save as, load, the save-changes question and the journal
// export. Paths come from the file dialogs as host paths.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "trail/game/saved_game.h"

namespace trail {

class GameContext;
class GameShell;
class GameUi;
class JournalStore;
class StringSource;
struct ScreenWords;

// Document: the file header in memory. Its own save and load do nothing;
// its new game rewrites the header.
class Document {
public:
    virtual ~Document() = default;
    virtual int save() { return 0; }
    virtual int load() { return 0; }
    virtual void newGame() { header_ = savefile::programHeader(); }
    const savefile::Header& header() const { return header_; }

protected:
    savefile::Header header_ = savefile::programHeader();
};

class GameDocument : public Document {
public:
    static constexpr std::string_view kUntitled = "Untitled.gam";

    // Attaches itself as the context's dirty flag, then starts a new game.
    GameDocument(GameContext& game, JournalStore& journal, const StringSource& strings, GameUi& ui,
                 GameShell* shell, ScreenWords& words);

    // 0 saved; -1 cancelled or failed (the message was shown, dirty stays).
    int save() override;
    int saveAs();
    // 0 loaded; -1 cancelled or unreadable; otherwise the header result
    // (1 older, -1 signature, -2 title, -3 newer), with its message shown.
    int load() override;
    // Loads a file's bytes as load does once the file is read; display name
    // is the path its messages show.
    int loadBytes(std::span<const uint8_t> bytes, const std::string& path);
    void newGame() override;
    // The save-changes question: mb::IDYES, mb::IDNO or mb::IDCANCEL.
    int askSaveChanges();
    // 1 written, 0 cancelled, -1 refused or failed (the message was shown).
    int exportJournal();
    bool fileIsNamed() const;

    // Before the game is left or replaced (New Game, Load Game, Close Game,
    // Exit, closing the window, ending the Windows session): with unsaved
    // changes the save-changes question. Yes saves; false when the player
    // cancelled or the save failed, and the game goes on.
    bool confirmSaveChanges();
    // WM_QUERYENDSESSION: 1 lets the session end, 0 keeps playing.
    int queryEndSession() { return confirmSaveChanges() ? 1 : 0; }

    // Free bytes of the file system holding a directory, nothing when it
    // cannot be told (the layer's query by default; tests put in their own).
    using FreeSpace = std::function<std::optional<uint64_t>(const std::string& directory)>;
    void setFreeSpace(FreeSpace f) { freeSpace_ = std::move(f); }

    uint16_t dirty() const { return dirty_; }
    // Counts new games and loads, so that screens made for one game can tell
    // that another has taken its place.
    uint32_t generation() const { return generation_; }
    void setDirty(uint16_t v) { dirty_ = v; }
    const std::string& path() const { return path_; }
    const std::string& fileTitle() const { return fileTitle_; }
    // The bytes a save writes.
    savefile::Image image() const;

private:
    int writeGame();
    std::string shownName(const std::string& path) const;
    void fileMessage(const char* format, const std::string& path);
    void flushJournalEditor();
    void rememberPath(const std::string& path);

    GameContext& game_;
    JournalStore& journal_;
    const StringSource& strings_;
    GameUi& ui_;
    GameShell* shell_;
    ScreenWords& words_;
    FreeSpace freeSpace_;

    uint16_t dirty_ = 0;
    uint32_t generation_ = 0;
    std::string path_;
    std::string fileTitle_;
};

}  // namespace trail
