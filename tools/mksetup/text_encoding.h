// Names and texts between the command line's encoding, UTF-8 and Windows code page 1252, the
// form the file list and the product record store.
#pragma once
#include <string>

// Equal as Windows file names: letters of code page 1252 compared without regard to case.
bool SameFileName(const std::string& a, const std::string& b);
// A file's name as the command line gives it (UTF-8; in the Windows build, the ANSI code page)
// in code page 1252, the form the file list stores. false with *reason when the bytes are not
// valid UTF-8 or a character has no place in 1252.
[[nodiscard]] bool NameToCp1252(const std::string& name, std::string* stored, std::string* reason);
// UTF-8 text in code page 1252. false with *reason (what names the text: "the name") when the
// bytes are not valid UTF-8 or a character has no place in 1252.
[[nodiscard]] bool Utf8ToCp1252(const std::string& text, const char* what, std::string* out,
                                std::string* reason);
// A stored 1252 name as this system shows text: UTF-8 (the Windows build shows it unchanged).
std::string NameForDisplay(const std::string& stored);
