// The product's logo (a BMP) and icon (an ICO): checked and taken out of their files as the
// setup program holds them, and the logo run-length encoded (BI_RLE4).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The logo's checks on a BMP file's bytes: 204 x 66, 4 bits per pixel, 16 colours, BI_RGB or
// sound BI_RLE4. On success *dib is the packed DIB that pack puts in the setup program's "logo" bitmap (header, palette, pixels).
[[nodiscard]] bool LogoDib(const std::vector<uint8_t>& bmp, std::vector<uint8_t>* dib,
                           std::string* reason);
// The icon's checks on an ICO file's bytes: one image, 32 x 32, 4 bits per pixel, uncompressed.
// On success *image is that image as an icon resource holds it.
[[nodiscard]] bool IconImage(const std::vector<uint8_t>& ico, std::vector<uint8_t>* image,
                             std::string* reason);
// A 4-bit packed DIB (40-byte header, 16 palette entries, pixels) as BI_RLE4, the shortest of
// the encodings with runs from 3 to 16 pixels on; one that is run-length encoded already is
// given back as it is.
std::vector<uint8_t> Rle4Logo(const std::vector<uint8_t>& dib);
