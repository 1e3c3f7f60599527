/*
 * Checks ExitCodeOf, which turns what a setup run did into its exit code, against one row for each
 * way a run can end. Each row gives its outcome flags by position, so the table depends on the
 * order of SetupRunOutcome's members.
 */
#include "setup/exit_code_pure.h"

#include <gtest/gtest.h>

namespace {

// Shorthand for the table: what the run wrote.
constexpr bool Y = true;
constexpr bool N = false;

struct ExitCase {
  const char* Label;
  // Completed, EntryWritten, SetupDamaged, CommandLineRefused, Failed, Dir, Staging, Container,
  // and DestinationTaken (N where left out)
  SetupRunOutcome Outcome;
  // Most rows leave out the ninth flag, DestinationTaken, so aggregate initialisation sets it to
  // false.
  SetupExitCode Expected;
};

// The rows encode these rules. A completed run that wrote no entry counts as a failure. A damaged
// setup, a refused command line or a folder taken by another product gives CouldNotStart, even
// after something was written. Otherwise, whether the run wrote anything (Dir, Staging or
// Container) decides between the BeforeWriting and WhileInstalling codes for a cancel or a
// failure.
const ExitCase Cases[] = {
    {"installed", {Y, Y, N, N, N, Y, Y, Y}, SetupExitCode::Installed},
    {"installed into a directory that was there", {Y, Y, N, N, N, N, Y, Y},
     SetupExitCode::Installed},
    {"installed, entry not written", {Y, N, N, N, N, N, Y, Y},
     SetupExitCode::FailedWhileInstalling},
    {"no Destination template", {N, N, Y, N, N, N, N, N}, SetupExitCode::CouldNotStart},
    {"damaged trailer, directory created", {N, N, Y, N, Y, Y, N, N},
     SetupExitCode::CouldNotStart},
    {"damaged trailer, directory there", {N, N, Y, N, Y, N, N, N}, SetupExitCode::CouldNotStart},
    {"cancel at the Destination dialog", {N, N, N, N, N, N, N, N},
     SetupExitCode::CancelledBeforeWriting},
    {"licence refused, directory there", {N, N, N, N, N, N, N, N},
     SetupExitCode::CancelledBeforeWriting},
    {"licence refused, directory created", {N, N, N, N, N, Y, N, N},
     SetupExitCode::CancelledWhileInstalling},
    {"cancel while copying", {N, N, N, N, N, N, Y, N}, SetupExitCode::CancelledWhileInstalling},
    {"cancel at a disk prompt", {N, N, N, N, N, Y, Y, N},
     SetupExitCode::CancelledWhileInstalling},
    {"cancel while unpacking", {N, N, N, N, N, N, Y, Y},
     SetupExitCode::CancelledWhileInstalling},
    {"staging file not created", {N, N, N, N, Y, N, N, N}, SetupExitCode::FailedBeforeWriting},
    {"staging file not created in a new directory", {N, N, N, N, Y, Y, N, N},
     SetupExitCode::FailedWhileInstalling},
    {"volume unreadable while copying", {N, N, N, N, Y, N, Y, N},
     SetupExitCode::FailedWhileInstalling},
    {"disk full while unpacking", {N, N, N, N, Y, N, Y, Y},
     SetupExitCode::FailedWhileInstalling},
    {"unknown switch", {N, N, N, Y, N, N, N, N}, SetupExitCode::CouldNotStart},
    {"/DIR refused after creating its parents", {N, N, N, Y, Y, Y, N, N},
     SetupExitCode::CouldNotStart},
    {"container not created", {N, N, N, N, Y, N, Y, N}, SetupExitCode::FailedWhileInstalling},
    {"silent run into another product's folder", {N, N, N, N, N, N, N, N, Y},
     SetupExitCode::CouldNotStart},
    {"silent run into another product's folder, a failure too", {N, N, N, N, Y, N, N, N, Y},
     SetupExitCode::CouldNotStart},
};

TEST(ExitCodeOf, GivesEachRoadItsCode) {
  for (const ExitCase& row : Cases) {
    SCOPED_TRACE(row.Label);
    // Both sides are cast to int so that a mismatch prints as two numbers.
    EXPECT_EQ(static_cast<int>(ExitCodeOf(row.Outcome)), static_cast<int>(row.Expected));
  }
}

}  // namespace
