// links: trail_game
// The saved-game loader on arbitrary bytes, then the journal's date line and
// supplies entry built from whatever state it accepted. When the first byte
// is odd the program's own header is laid over the input, so that the fields
// of the record are explored rather than only the header check.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/trail_saved_game.h"
#include "trail/game/daily_simulation.h"
#include "trail/game/game_context.h"
#include "trail/game/game_document.h"
#include "trail/game/journal_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> file = fuzzing::trailSavedGame(data, size);

    static trail::StringTable strings;
    trail::PreferenceFlags prefs;
    prefs.metricUnits = size > 1 ? data[1] & 1 : 0;
    trail::ScreenWords words;
    fuzzing::QuietTrailUi ui;
    trail::GameContext context;
    trail::JournalStore journal(context, strings, prefs);
    trail::GameDocument document(context, journal, strings, ui, nullptr, words);
    trail::DailySimulation daily(context, strings, journal, nullptr);
    journal.attach(&ui, &daily);

    if (document.loadBytes(file, "fuzz.gam") != 0) return 0;
    // What loaded saves back unchanged.
    const auto image = document.image();
    if (!std::equal(image.begin(), image.end(), file.begin())) std::abort();

    const std::string date = journal.dateLine();
    journal.forceSupplies();
    journal.addJournalEntry(trail::JournalStore::kSupplies, 0);
    journal.addJournalEntry(trail::JournalStore::kJourneyBegun, 0);
    if (date.empty() || journal.text().size() > trail::JournalStore::kMaxText) std::abort();
    return 0;
}
