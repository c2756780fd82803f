// What the story maker does with whole stories: the File menu, new, open,
// close, save, save as, revert and quit, the story file in memory (written
// from and read into the story's records and page text files), the open
// and save-as choosers and the question whether to save changes.
#pragma once

#include <string>

#include "story/engine/storyfile.h"

namespace story {

// The story's path: the drive, directory, name and extension.
std::string& StoryPath();

// The story's records as its file holds them; the shown page must have
// been saved into its record and text file. False when a page's text
// file cannot be read.
bool GatherStory(StoredStory& out);
// Makes the story's records from a story read from its file: the title
// page, then a page record and a text file per page while memory and disk
// last. Answers the pages made, the title page included.
int PlaceStory(const StoredStory& story);

// The file commands. A save answers whether the story was written (or the
// user chose not to overwrite, which counts as a save only for a close).
enum class SaveResult { Saved, NotSaved, Kept };
SaveResult WriteStoryFile(const std::string& path);
bool ReadStoryFile(const std::string& path, bool fatalOpen);
SaveResult SaveStory();
void SaveStoryAs();
void RevertStory();
void ResetStory();
// False when the user cancelled the save question.
bool CloseStory(bool offerSave);
// 1 Cancel, 2 Don't Save, 3 Save.
int SaveChangesDialog();
// The choosers: the path chosen, or empty when cancelled.
std::string OpenStoryDialog(const std::string& path, bool forPrinting);
std::string SaveAsDialog(const std::string& path);

// The list of a chooser: the directory's entries matching the pattern
// and its subdirectories (with ".." below the root), sorted by name.
struct ChooserEntry {
    std::string name;
    bool directory = false;
    bool operator==(const ChooserEntry&) const = default;
};
std::vector<ChooserEntry> ListDirectory(const std::string& dir, const std::string& pattern);

// The story file's alerts.
constexpr const char* kOverwriteQuestion = "The previously saved story with this name will be overwritten.";
constexpr const char* kNeverSaved = "A story with this name has not been saved before.";
constexpr const char* kRevertQuestion = "Changes to the current story will be lost!";
constexpr const char* kSavePageProblem =
    "Problem saving the story. Make sure you have write access and sufficient hard disk space.";

}  // namespace story
