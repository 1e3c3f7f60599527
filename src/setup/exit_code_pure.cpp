/*
 * Maps a run's outcome to its exit code by precedence: start-up faults first, then completion,
 * then failure or cancel, each split by whether this run wrote to the disk.
 */
#include "setup/exit_code_pure.h"

SetupExitCode ExitCodeOf(const SetupRunOutcome& outcome) {
  if (outcome.SetupDamaged || outcome.CommandLineRefused || outcome.DestinationTaken)
    return SetupExitCode::CouldNotStart;
  if (outcome.Completed)
    return outcome.EntryWritten ? SetupExitCode::Installed : SetupExitCode::FailedWhileInstalling;
  const bool written =
      outcome.DirectoryCreated || outcome.StagingFileWritten || outcome.ContainerWritten;
  if (outcome.Failed)
    return written ? SetupExitCode::FailedWhileInstalling : SetupExitCode::FailedBeforeWriting;
  return written ? SetupExitCode::CancelledWhileInstalling : SetupExitCode::CancelledBeforeWriting;
}
