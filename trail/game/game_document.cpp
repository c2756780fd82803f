/*
 * Moves one game between its file and the running state. Saving lays the header, the context's
 * record and the journal buffer into one image of fixed layout, and loading checks such an image
 * and splits it again. The dirty flag is shared with the context through a pointer: new game, load
 * and a finished write clear it here, and confirmSaveChanges reads it to decide whether to ask.
 * The path and title steer saving, since a game without a title has to go through the file dialog
 * first. The journal export writes the text alone and leaves title and dirty flag as they are.
 */
#include "trail/game/game_document.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/win16/windows.h"
#include "trail/game/game_context.h"
#include "trail/game/game_services.h"
#include "trail/game/journal_store.h"

namespace trail {

namespace {

// A path without a slash comes back whole: "saves/trip.gam" and "trip.gam" both give "trip.gam".
std::string baseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A bare name gives "." for the current directory, and a slash at position 0 gives "/", where
// cutting would leave an empty text.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Journal screen id; its editor holds text not yet in the journal.
constexpr uint16_t kJournalScreen = 500;

}  // namespace

GameDocument::GameDocument(GameContext& game, JournalStore& journal, const StringSource& strings, GameUi& ui,
                           GameShell* shell, ScreenWords& words)
    : game_(game), journal_(journal), strings_(strings), ui_(ui), shell_(shell), words_(words),
      freeSpace_(win16::freeSpaceOf) {
    game_.attach(&dirty_, shell_);
    newGame();
}

void GameDocument::newGame() {
    header_ = savefile::programHeader();
    ++generation_;
    words_ = ScreenWords{};
    // Without a title the first save of the new game asks for a name, so it cannot write over the
    // previous game's file.
    fileTitle_.clear();
    dirty_ = 0;
    // Every byte of the record and the journal starts at zero, so nothing of
    // an earlier game reaches the next save.
    game_.clearRecord();
    game_.reset();
    journal_.clear();
}

// A file really called "Untitled.gam" counts as unnamed too, so saving it opens the dialog each
// time.
bool GameDocument::fileIsNamed() const { return !fileTitle_.empty() && fileTitle_ != kUntitled; }

std::string GameDocument::shownName(const std::string& path) const {
    return path.empty() ? std::string(kUntitled) : ui_.shownName(path);
}

// Only the first "%s" is replaced, as plain text and not by printf, so percent signs in a path do
// no harm.
void GameDocument::fileMessage(const char* format, const std::string& path) {
    std::string text = format;
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, shownName(path));
    ui_.messageBox(text, savefile::kTitleText, mb::OK | mb::ICONEXCLAMATION);
}

void GameDocument::flushJournalEditor() {
    if (shell_ && shell_->currentScreenId() == kJournalScreen) shell_->flushJournalEditor();
}

void GameDocument::rememberPath(const std::string& path) {
    path_ = path;
    fileTitle_ = baseName(path);
}

// The image starts zeroed, so bytes that no part covers are written as zero. Text still in the
// editor is not included; writeGame flushes it first.
savefile::Image GameDocument::image() const {
    savefile::Image bytes{};
    std::copy(header_.begin(), header_.end(), bytes.begin());
    const auto& record = game_.record();
    std::copy(record.begin(), record.end(), bytes.begin() + savefile::kRecord);
    const auto& journal = journal_.buffer();
    std::copy(journal.begin(), journal.end(), bytes.begin() + savefile::kJournal);
    return bytes;
}

int GameDocument::save() {
    if (!fileIsNamed()) return saveAs();
    return writeGame();
}

int GameDocument::saveAs() {
    const std::string initial = fileTitle_.empty() ? std::string(kUntitled) : fileTitle_;
    const auto chosen = ui_.chooseFile(FileDialog::SaveGame, initial);
    // Cancelling leaves the old path and title alone, so the next plain save still goes to the
    // earlier file.
    if (!chosen || chosen->empty()) return -1;
    // Must come before writeGame, which takes its target from path_.
    rememberPath(*chosen);
    return writeGame();
}

int GameDocument::writeGame() {
    // Has to run before image(), which copies the journal buffer as it stands at that moment.
    flushJournalEditor();
    const savefile::Image bytes = image();
    bool openFailed = false;
    if (!win16::writeFileReplacing(path_, bytes, &openFailed)) {
        fileMessage(openFailed ? "Could not open the file %s!" : "Could not write the file %s!", path_);
        // The next save asks for a name again; the game stays unsaved.
        path_.clear();
        fileTitle_.clear();
        return -1;
    }
    dirty_ = 0;
    return 0;
}

int GameDocument::load() {
    const auto chosen = ui_.chooseFile(FileDialog::OpenGame, "*.gam");
    if (!chosen || chosen->empty()) return -1;
    std::ifstream in(*chosen, std::ios::binary);
    if (!in) {
        fileMessage("Could not open the file %s!", *chosen);
        return -1;
    }
    // Only the first 11,221 bytes are a saved game; a longer file is read that far.
    std::vector<uint8_t> bytes(savefile::kFileBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short file stops the read early. Cutting the vector to gcount lets checkSavedGame see the
    // true length instead of zero padding.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return loadBytes(bytes, *chosen);
}

int GameDocument::loadBytes(std::span<const uint8_t> bytes, const std::string& path) {
    const SaveCheck check = checkSavedGame(bytes);
    // The message is an index into string list 1000, and the result is handed on as loadBytes' own
    // return value.
    auto refuse = [&](int message, int result) {
        showAlert(ui_, strings_.getString(1000, static_cast<uint16_t>(message)));
        return result;
    };
    switch (check) {
    case SaveCheck::Ok: break;
    case SaveCheck::Older: return refuse(4, 1);
    case SaveCheck::BadSignature: return refuse(5, -1);
    case SaveCheck::BadTitle: return refuse(6, -2);
    case SaveCheck::Newer: return refuse(7, -3);
    case SaveCheck::Short:
    case SaveCheck::BadField: fileMessage("Could not read the file %s!", path); return -1;
    }
    // Checked whole: only now does the running game change.
    ++generation_;
    words_ = ScreenWords{};
    // The file's own header is kept, so the next save writes it back in place of the program's
    // default one.
    std::copy_n(bytes.begin(), savefile::kHeaderBytes, header_.begin());
    // Subspans of fixed size need their bytes to be present; this relies on checkSavedGame having
    // turned away a file that is too short.
    game_.replaceRecord(bytes.subspan<savefile::kRecord, ctx::kRecordSize>());
    journal_.replaceBuffer(bytes.subspan<savefile::kJournal, JournalStore::kBufferBytes>());
    rememberPath(path);
    // Cleared last, so that a flag raised while the record and journal were being replaced does
    // not outlive the load.
    dirty_ = 0;
    return 0;
}

int GameDocument::askSaveChanges() {
    const std::string title = fileTitle_.empty() ? std::string(kUntitled) : fileTitle_;
    return ui_.messageBox("Do you wish to save changes to the file " + title + "?", "Save?",
                          mb::YESNOCANCEL | mb::ICONQUESTION);
}

// A game without changes passes with no question. Yes followed by a cancelled file dialog counts
// as a cancel as well.
bool GameDocument::confirmSaveChanges() {
    if (dirty_ == 0) return true;
    switch (askSaveChanges()) {
    case mb::IDYES: return save() == 0;
    case mb::IDNO: return true;
    default: return false;
    }
}

int GameDocument::exportJournal() {
    const auto chosen = ui_.chooseFile(FileDialog::ExportJournal, "");
    if (!chosen || chosen->empty()) return 0;
    std::string path = *chosen;
    // Only the last part of the path is searched for a dot, so "my.files/log" still becomes
    // "my.files/log.WRI".
    if (baseName(path).find('.') == std::string::npos) path += ".WRI";
    flushJournalEditor();
    const std::string_view text = journal_.text();

    // The free space of the file system that will hold the file. When it
    // cannot be told, the write itself finds out.
    if (const auto space = freeSpace_(directoryOf(path))) {
        if (*space < text.size()) {
            ui_.beep();
            ui_.messageBox("The disk is too full to save your file.", "Disk Full", mb::OK | mb::ICONEXCLAMATION);
            return -1;
        }
    }
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    if (!win16::writeFileReplacing(path, {data, text.size()})) {
        fileMessage("Could not write the file %s!", path);
        return -1;
    }
    return 1;
}

}  // namespace trail
