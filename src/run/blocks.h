// The block that every file call of the installer moves: the copy loop, the decoder's source
// and its sink all read and write 2048 bytes at a time.
#pragma once

constexpr int BufferBlockSize = 2048;                    // bytes moved per file call
constexpr int DecoderBufferSize = BufferBlockSize + 16;  // bytes of InputBuffer / OutputBuffer
