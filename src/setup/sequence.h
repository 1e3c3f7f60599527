// The setup sequence: start-up, the fixed chain of stage dialogs, the closing steps, and the
// clean-up after an abort.
#pragma once
#include <windows.h>
#include "setup/switches_pure.h"

// Runs the dialog templateName with proc, owned by the backdrop; its result goes to
// StageResult. False when the template is not in the program's resources (nothing is run).
[[nodiscard]] bool RunStage(const char* templateName, DLGPROC proc);

// The whole installation, from the backdrop to the final question or the clean-up, as the
// switches ask for it (none: as a person takes it). Gives the process's exit code
// (SetupExitCode); the log, when asked for, ends with it. switches must outlive the run.
[[nodiscard]] int RunSetupSequence(const Switches& switches);
