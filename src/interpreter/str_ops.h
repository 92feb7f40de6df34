// Text helpers of the string-operation command: splitting off a first line
// or a first character, text-mode file contents, and folder listings of the
// game folder. Texts are Shift-JIS bytes.
#pragma once

#include <string>
#include <string_view>

namespace lantern {

class FileLayer;

/// A text cut in two: `head` is what the command takes, `rest` what stays in
/// the source variable.
struct TextSplit {
  std::string head;
  std::string rest;
};

/// Up to (not including) the first line break; the rest after it.
TextSplit SplitFirstLine(std::string_view text);

/// The first character: two bytes after a Shift-JIS lead byte, else one (the
/// whole text when shorter).
TextSplit SplitFirstCharacter(std::string_view text);

/// Bytes read from a text file as the game sees them: CR LF becomes LF, and
/// the text ends at the first zero byte.
std::string TextFromFileBytes(std::string_view bytes);

/// A text written to a text file: every LF becomes CR LF.
std::string TextToFileBytes(std::string_view text);

/// The contents of the loose text file at a game path; nothing when it
/// cannot be read or the path leaves the game folder.
bool ReadGameTextFile(const FileLayer& files, std::string_view gamePath, std::string& out);

/// Names of the entries (files and folders) of the game folder's sub-folder
/// `gamePath`, sorted without regard to ASCII case, separated by line breaks;
/// empty when the folder is missing, unreadable or outside the game folder.
std::string ListGameFolder(const FileLayer& files, std::string_view gamePath);

}  // namespace lantern
