// Process-wide state of the setup sequence. One thread; each variable says who writes it.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "lzh/lzh_callbacks.h"
#include "run/blocks.h"
#include "run/needs.h"

extern std::string SourceDir;       // the installer's own directory, trailing backslash kept (sequence)
extern char WindowsDir[256];        // the Windows directory (sequence)
extern int32_t ScreenWidth;         // screen size in pixels, read once at start (sequence)
extern int32_t ScreenHeight;
extern HWND BackdropWindow;         // owner of every stage dialog (sequence)
extern HBITMAP LogoBitmap;          // the "logo" bitmap (sequence)
extern uint8_t* InputBuffer;        // decoder source's block, DecoderBufferSize bytes (sequence)
extern uint8_t* OutputBuffer;       // decoder sink's block (sequence)
extern LzhBlockSource DecoderSource;  // handed to LzhDecodeBlocks by the unpack stage (sequence)
extern LzhBlockSink DecoderSink;
extern int32_t StageResult;         // result of the last stage dialog (sequence)
extern uint8_t InstallAborted;      // 1 once a stage was cancelled or failed (sequence)
extern std::string DestinationDir;  // as typed, then its absolute path (Destination dialog)
extern std::string GivenDestination;  // /DIR's value, the Destination dialog's proposal (sequence)

// What this run has written, so that the clean-up after an abort removes only that:
extern bool StagingFileWritten;     // the copy stage created the staging file
extern bool ContainerWritten;       // the unpack stage created or opened the container
// The run created the destination directory or a folder above it (MakeDestinationDir,
// MakeParentFolders); cleared again when the Destination dialog took them away after a failure.
extern bool DestinationDirCreated;
// Every folder this run created for the destination, from the top down: its missing parents
// and the destination itself (AcceptDestination, MakeDestinationDir). An aborted run removes
// the empty ones, deepest first.
extern std::vector<std::string> CreatedFolders;

// What the installation will write, for the Destination dialog's space check (sequence, at
// start-up; Known stays false without it).
extern InstallNeeds Needs;

// The copy stage found the program's trailer unusable, or the sequence a template it needs
// missing: the setup program is damaged (sequence, copy stage).
extern bool SetupDamaged;
// A stage stopped on an error, not on the user's cancel (StopStage, FailWork, the unpack stage).
extern bool StageFailed;

// How the run meets people, from the command line's switches (sequence, before the backdrop):
extern bool Silent;           // /SILENT or /VERYSILENT: no question dialog, no final question
extern bool VerySilent;       // /VERYSILENT: no window at all; the work stages run without dialog
extern bool BoxesSuppressed;  // /SUPPRESSMSGBOXES or /VERYSILENT: no message box (ShowMessage)
// Whether the run may wait for a person's answer to a question: not in the silent modes, and not
// when message boxes, the only way such questions are put, are suppressed.
inline bool QuestionsAsked() { return !Silent && !BoxesSuppressed; }

// A failure that a stage met and could not report itself (an exception from the decoder, a
// file error): the stage stores plain words here, clears ContinueFlag and ends with 0; the
// sequence shows it before its clean-up.
extern std::string StageFailure;
