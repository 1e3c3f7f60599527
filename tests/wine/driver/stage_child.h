// The started copy's side of the work-stage tests: sets the process-wide state as the setup
// sequence would and runs the stages as real dialogs, then writes what it saw to a result file.
// Inline, so that the test program's own object brings the stages in from hv_win.
//
//   --run-stage MODE DISKCOUNT DESTDIR WINDIR RESULTFILE
// MODE: copy (copy stage), unpack (the trailer is read, then the unpack stage over the staging
// file already in DESTDIR), both (copy, then unpack when it passed), split (both without
// windows, as /VERYSILENT runs them, the unpack stage's decode and its split of the container
// timed apart: decode_seconds and split_seconds).
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "media/copy_stage.h"
#include "media/trailer.h"
#include "media/trailer_pure.h"
#include "run/continue_flag.h"
#include "run/profile.h"
#include "run/state.h"
#include "setup/start_up.h"
#include "system/rollback.h"
#include "ui/meter_pure.h"
#include "unpack/unpack_stage.h"

inline INT_PTR RunStageTemplate(const char* name, DLGPROC proc) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), name, nullptr, proc, 0);
}

// Gives true with the exit code in *code when started with --run-stage; false otherwise.
inline bool RunStageChildIfAsked(int argc, char** argv, int* code) {
  if (argc < 7 || std::strcmp(argv[1], "--run-stage") != 0) return false;
  std::string mode = argv[2];
  DiskCount = std::atoi(argv[3]);
  DestinationDir = argv[4];
  std::snprintf(WindowsDir, sizeof WindowsDir, "%s", argv[5]);
  std::string resultFile = argv[6];

  SetUpRunState();  // what the setup sequence sets up before its stages

  std::ofstream out(resultFile, std::ios::trunc);
  INT_PTR copy = -2;
  INT_PTR unpack = -2;
  LARGE_INTEGER frequency, t0, t1, t2;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&t0);
  if (mode == "copy" || mode == "both") copy = RunStageTemplate("IProgress", CopyStageProc);
  const int copyPercent = LastDrawnPercent;
  QueryPerformanceCounter(&t1);
  if (mode == "unpack") {
    std::string reason;
    if (!ReadSetupTrailer(&reason)) out << "trailer=" << reason << "\n";
  }
  if (mode == "unpack" || (mode == "both" && copy == 1))
    unpack = RunStageTemplate("Progress", UnpackStageProc);
  LARGE_INTEGER decoded = t1;
  if (mode == "split") {
    copy = RunWorkWithoutWindow(CopyWork);
    QueryPerformanceCounter(&t1);
    decoded = t1;
    if (copy == 1) {
      ContinueFlag = 1;
      DecodeArchive(nullptr);
      QueryPerformanceCounter(&decoded);
      if (ContinueFlag == 1) SplitContainer(nullptr);
      unpack = ContinueFlag;
      ContinueFlag = 0;
    }
  }
  QueryPerformanceCounter(&t2);
  auto seconds = [&](LARGE_INTEGER a, LARGE_INTEGER b) {
    return static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(frequency.QuadPart);
  };
  out << "copy=" << copy << "\n"
      << "unpack=" << unpack << "\n"
      << "staging_written=" << StagingFileWritten << "\n"
      << "container_written=" << ContainerWritten << "\n"
      << "volume=" << VolumeFile << "\n"
      << "failure=" << StageFailure << "\n"
      << "file_table=" << (FileTable == nullptr ? "freed" : "kept") << "\n"
      << "continue=" << ContinueFlag << "\n"
      << "copy_percent=" << copyPercent << "\n"
      << "copy_seconds=" << seconds(t0, t1) << "\n"
      << "unpack_seconds=" << seconds(t1, t2) << "\n"
      << "decode_seconds=" << seconds(t1, decoded) << "\n"
      << "split_seconds=" << seconds(decoded, t2) << "\n";
  out.close();
  DiscardKept();  // the stages alone: what they kept aside goes, as after a finished run
  ReleaseRunState();
  *code = 0;
  return true;
}

// The main of a work-stage test program: the stage child when started as one, else the tests.
inline int StageTestMain(int argc, char** argv) {
  int code = 0;
  if (RunStageChildIfAsked(argc, argv, &code)) return code;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
