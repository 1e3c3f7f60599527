// Pelcore.dll: the atlas library of Marrowgate. Pelworth.Exe loads it at start with LoadLibrary
// and finds these two functions by name.
#pragma once
#include <stddef.h>

#ifdef PELCORE_BUILD
#define PELCORE_API extern "C" __declspec(dllexport)
#else
#define PELCORE_API extern "C"
#endif

// "Pelcore 1.0" and the like.
PELCORE_API const char* PelcoreVersion(void);
typedef const char* (*PelcoreVersionProc)(void);

// Checks an atlas (the main program's ATLAS resource: a 32-byte header "PWATLAS1", tile count,
// bytes per tile, CRC-32 of the tiles, then the tiles) and describes it in text (at most
// textSize bytes with the terminating zero). Returns 1 when the tiles match their CRC-32, 0
// when the atlas is damaged or too short.
PELCORE_API int PelcoreDescribeAtlas(const unsigned char* atlas, size_t size, char* text,
                                     size_t textSize);
typedef int (*PelcoreDescribeAtlasProc)(const unsigned char*, size_t, char*, size_t);
