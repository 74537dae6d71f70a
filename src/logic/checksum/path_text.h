// Small helpers on path texts: folder paths with their trailing separator, the folder part of a
// path, and whether a file name carries an extension.
#pragma once

#include <string>
#include <string_view>

// The path with one "/" appended unless it already ends in "/"; the empty path stays empty.
std::string WithTrailingSeparator(const std::string& path);
std::u16string WithTrailingSeparator(const std::u16string& path);

// The path up to and including its last "/"; empty when it has none. A backslash is part of a
// name, not a separator.
std::string FolderPart(const std::string& path);
std::u16string FolderPart(const std::u16string& path);

// True when the last dot of the name's file part starts a non-empty extension. The name is read
// from its end back to the first dot, blank or "/": only a dot counts, and only when it is
// neither the first character of the name nor right after a "/" (".bashrc" is a name,
// not an extension). So "results." and "archive.2024 final" have none.
bool HasExtension(const std::u16string& name);

// The text as it is shown to a user: every character that turns the direction of the text around
// it (the bidirectional embeddings and overrides U+202A-U+202E, the isolates U+2066-U+2069 and the
// marks U+200E, U+200F) becomes a visible mark such as "⟨U+202E⟩". Unseen, they make
// "photo\u202Egpj.exe" read as "photoexe.jpg", a program passing for a picture. The code names
// the character in every language and can be looked up; the angle brackets set it apart from the
// name. Only for showing: files are opened, saved, exported and copied by their own names.
std::u16string WithDirectionControlsShown(std::u16string_view text);
