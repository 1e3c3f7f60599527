#include "setup/start_up.h"

#include <windows.h>

#include "run/state.h"
#include "system/files.h"
#include "unpack/source_sink.h"

void SetUpRunState() {
  SourceDir = OwnDirectory();
  InputBuffer = new uint8_t[DecoderBufferSize];
  OutputBuffer = new uint8_t[DecoderBufferSize];
  DecoderSource = StagingSource;
  DecoderSink = ContainerSink;
  ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
}

void ReleaseRunState() {
  delete[] InputBuffer;
  delete[] OutputBuffer;
  InputBuffer = OutputBuffer = nullptr;
}
