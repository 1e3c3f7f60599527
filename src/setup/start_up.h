// The run state that every stage relies on, set up before the first stage and released after
// the last. Shared by the sequence and by the work-stage tests, which run the stages without it.
#pragma once

// SourceDir from the program's own path; InputBuffer and OutputBuffer (DecoderBufferSize bytes
// each); DecoderSource and DecoderSink as the staging source and container sink; ScreenWidth
// and ScreenHeight. The backdrop and the Windows directory are the sequence's own steps.
void SetUpRunState();
// Frees InputBuffer and OutputBuffer; both are nullptr afterwards.
void ReleaseRunState();

// Reads the program's file list for what the installation will write into Needs (the
// Destination dialog's space check). When the list cannot be read, Needs.Known stays false and
// the copy stage, which reads it again, reports the damage. The FileTable is left empty.
void ReadInstallNeeds();
