/*
 * Sets up the run state that stages share, frees it again, and fills Needs from the program's file
 * list for the space check. SetUpRunState and ReleaseRunState bracket the run, since the buffers
 * are taken with new[] and given back with delete[]. ReadInstallNeeds sums the file list, then
 * clears the list and its totals.
 */
#include "setup/start_up.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "media/trailer.h"
#include "media/trailer_pure.h"
#include "run/profile.h"
#include "run/state.h"
#include "system/files.h"
#include "system/files_pure.h"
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

void ReadInstallNeeds() {
  // Reset first, so that a failed read leaves Known false and both size lists empty.
  Needs = InstallNeeds();
  std::string reason;
  if (!ReadSetupTrailer(&reason)) return;
  // The staging file holds the volumes joined: their sizes when the program carries them.
  Needs.ArchiveBytes = static_cast<uint64_t>(ArchiveSizeOf(DiskSums));
  Needs.UnpackedBytes = static_cast<uint64_t>(UnpackedSize);
  for (const TrailerEntry* entry = FileTable; entry != nullptr; entry = entry->Next) {
    const uint64_t size = static_cast<uint64_t>(entry->Size);
    // Help files are listed apart from the others, so that the space check can place their bytes
    // on their own folder.
    if (IsHelpFile(entry->Name))
      Needs.HelpBytes.push_back(size);
    else
      Needs.FileBytes.push_back(size);
    // A help file that finds no help folder goes to the destination too.
    Needs.LongestName = std::max(Needs.LongestName, entry->Name.size());
  }
  Needs.Known = true;
  // The list and the totals are cleared once Needs holds what it needs from them.
  FreeFileTable();
  UnpackedSize = 0;
  DiskSums = VolumeSums();
}
