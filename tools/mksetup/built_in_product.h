// The built-in product's words in a packed program: where a product replaces them, pack blanks
// them in its copies of the setup program and the uninstaller, so that no program of another
// product carries the sample's names (a search of the file for them finds nothing).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Whether text names the built-in product: its name, its company or its main program's name
// without the extension, in any case.
bool NamesBuiltInProduct(const std::string& text);

// Blanks, in the first imageBytes of program, every whole string that is one of words (code page
// 1252) and names the built-in product: where the program's data holds it as a string ending
// in a zero byte after one, its bytes become zero; where a dialog template holds it in UTF-16,
// ending in a zero character, its characters become blanks, so that the template keeps its
// layout. The program's own code reads none of them once the product record gives their values.
void BlankBuiltInWords(std::vector<uint8_t>* program, size_t imageBytes,
                       const std::vector<std::string>& words);
