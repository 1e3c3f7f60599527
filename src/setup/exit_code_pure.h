// The installer's exit code: what a deployment tool learns from the process's end.
#pragma once

// The codes, on the scheme of the widespread installers.
enum class SetupExitCode : int {
  Installed = 0,                 // the product's files are in place and its entry is written
  CouldNotStart = 1,             // the setup program is damaged, or its command line refused,
                                 // or a silent run's destination is another product's
  CancelledBeforeWriting = 2,    // the user cancelled; the run had written nothing
  FailedBeforeWriting = 3,       // a fatal error; the run had written nothing
  FailedWhileInstalling = 4,     // a fatal error after the run had written something
  CancelledWhileInstalling = 5,  // the user cancelled after the run had written something
};

// What the sequence knows about its run when it ends. "Written" means that this run changed
// the disk: the Destination dialog created the destination directory, the copy stage created
// the staging file, or the unpack stage created or opened the container (the main program).
// Reading the disks, the registry and an existing directory writes nothing.
struct SetupRunOutcome {
  bool Completed;           // the chain and the closing steps ran to their end
  bool EntryWritten;        // the uninstall entry was written (only looked at when Completed)
  bool SetupDamaged;        // a template the chain needs, or the trailer, was unusable
  bool CommandLineRefused;  // a switch, its value, or the log it names could not be used
  bool Failed;              // a stage or the run time met an error (else an abort is a cancel)
  bool DirectoryCreated;    // the run created the destination or a folder above it
  bool StagingFileWritten;  // the copy stage created the staging file
  bool ContainerWritten;    // the unpack stage created or opened the container
  bool DestinationTaken = false;  // a silent run's destination (given by /DIR or proposed) holds
                                  // another product's installation
};

// The exit code of a run. A damaged program is CouldNotStart whatever the run wrote: no run of
// that copy can install; so is a refused command line: no run of it can; and so is a silent
// run whose destination holds another product's installation: no run into it can. A completed
// run whose uninstall entry could not be written is FailedWhileInstalling: the product cannot
// then be removed the usual way.
[[nodiscard]] SetupExitCode ExitCodeOf(const SetupRunOutcome& outcome);
