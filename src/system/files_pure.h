// Path strings: pure, no file system access. The backslash is the only separator; a drive is a
// letter and a colon.
#pragma once
#include <string>
#include <vector>

// directory + name with exactly one backslash between; an empty directory gives name alone.
std::string JoinPath(const std::string& directory, const std::string& name);
// True when path contains '*' or '?'.
bool HasWildcards(const std::string& path);
// Everything up to and including the last '\' or ':'; empty when there is neither.
std::string DirectoryPart(const std::string& path);
// name with the part from its last '.' after the last '\' or ':' replaced by extension (which
// starts with its dot); a name without an extension gets it appended.
std::string ReplaceExtension(const std::string& name, const std::string& extension);
// The extension of name (from its last '.', the dot included; empty without a dot), with ASCII
// letters in upper case.
std::string UpperExtension(const std::string& name);
// True for a help book (".HLP" in any case), which is installed below the Windows directory.
bool IsHelpFile(const std::string& name);
// The folders above path that must exist before path itself can be created, from the top down:
// every prefix of path that ends right before a '\' and after its drive ("C:\A\B\C" gives C:\A
// and C:\A\B). Neither the drive nor its root, nor path itself, nor an empty part between two
// backslashes is one of them.
std::vector<std::string> ParentFolders(const std::string& path);
