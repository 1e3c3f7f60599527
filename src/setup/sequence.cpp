#include "setup/sequence.h"

#include <string>

#include "media/copy_stage.h"
#include "media/trailer_pure.h"
#include "runtime/runtime.h"
#include "run/profile.h"
#include "run/state.h"
#include "setup/exit_code_pure.h"
#include "setup/single_instance.h"
#include "setup/start_up.h"
#include "system/files.h"
#include "system/shortcut.h"
#include "system/uninstall.h"
#include "ui/backdrop.h"
#include "ui/conventions.h"
#include "ui/destination.h"
#include "ui/group.h"
#include "ui/licence.h"
#include "ui/work_dialog.h"
#include "unpack/unpack_stage.h"

namespace {

// What the sequence does when a stage's template is not in the resources.
enum class WhenMissing { EndAtOnce, Skip, Abort };

struct Stage {
  const char* TemplateName;
  DLGPROC Proc;
  WhenMissing WhenMissing;
};

// The fixed chain. The Group dialog is not in it: its result only decides the shortcut.
const Stage Stages[] = {
    {"Main", DestinationDialogProc, WhenMissing::EndAtOnce},
    {"License", LicenseDialogProc, WhenMissing::Skip},
    {"IProgress", CopyStageProc, WhenMissing::Abort},
    {"Progress", UnpackStageProc, WhenMissing::Abort},
};

// How the run ended, for the exit code.
bool Completed = false;     // the closing steps ran to their end (RunChain)
bool GroupMissing = false;  // the Group template was not in the resources (Finish)
bool EntryWritten = false;  // the uninstall entry was written (Finish)

// The exit code of the run so far; allocates nothing, so that the end after a failed
// allocation can use it.
int RunExitCode() {
  const SetupRunOutcome outcome = {Completed,
                                   EntryWritten,
                                   SetupDamaged,
                                   StageFailed || !StageFailure.empty() || GroupMissing,
                                   DestinationDirCreated,
                                   StagingFileWritten,
                                   ContainerWritten};
  return static_cast<int>(ExitCodeOf(outcome));
}

// Steps 2 to 11: the state the stages share, and the backdrop over the whole screen.
void StartUp(HINSTANCE instance) {
  WNDCLASSA backdropClass = {};
  backdropClass.style = CS_PARENTDC;
  backdropClass.lpfnWndProc = BackdropWindowProc;
  backdropClass.lpszClassName = BackdropClassName;

  SetUpRunState();

  backdropClass.hInstance = instance;
  RegisterClassA(&backdropClass);
  BackdropWindow = CreateWindowExA(0, BackdropClassName, "Installation", WS_POPUP | WS_VISIBLE, 0, 0,
                                   ScreenWidth, ScreenHeight, nullptr, nullptr, instance, nullptr);
  LogoBitmap = LoadBitmapA(instance, "logo");
  GetWindowsDirectoryA(WindowsDir, sizeof WindowsDir);
  ReadInstallNeeds();
  InstallAborted = 0;
}

// Deletes path in the destination, but only when this run wrote it: a file of that name that
// was there before (an earlier installation, or anything in the directory the Destination
// dialog left in DestinationDir) stays.
void DeleteIfWritten(bool written, const std::string& path) {
  if (written && FileExists(path)) DeleteFileA(path.c_str());
}

// Step 19: after a cancelled or failed stage.
void CleanUpAfterAbort() {
  if (!StageFailure.empty()) ShowMessage(BackdropWindow, StageFailure, MB_OK);
  DeleteIfWritten(StagingFileWritten, StagingPath());
  DeleteIfWritten(ContainerWritten, MainProgramPath());
  RemoveCreatedFolders(0);
  ShowMessage(BackdropWindow, TerminatedMessage, MB_OK);
}

// Steps 16 to 18, once the product's files are in place.
void Finish() {
  bool groupFound = RunStage("Group", GroupDialogProc);
  if (!groupFound) {
    GroupMissing = true;
    InstallAborted = 1;
    return;
  }
  if (StageResult == 1) CreateProgramShortcut();
  EntryWritten = RegisterUninstall(UnpackedSize);
  if (!EntryWritten)
    ShowMessage(BackdropWindow,
                "The files of " + ProductName + " are installed, but " + ProductName +
                    " could not be registered for removal: the uninstall entry could not be "
                    "written to the registry (administrator rights may be needed). To remove " +
                    ProductName + " later, run " + UninstallerPath() +
                    ".",
                MB_OK);
  std::string question = SuccessMessagePrefix + ProductName + "?";
  if (ShowMessage(nullptr, question, MB_YESNO) == IDYES)
    LaunchProduct();
}

// Steps 12 to 19. Without the first template the sequence ends at once, without a message.
void RunChain() {
  for (const Stage& stage : Stages) {
    if (!RunStage(stage.TemplateName, stage.Proc)) {
      if (stage.WhenMissing == WhenMissing::Skip) continue;
      SetupDamaged = true;
      if (stage.WhenMissing == WhenMissing::EndAtOnce) return;
      InstallAborted = 1;
      break;
    }
    if (StageResult != 1) {
      InstallAborted = 1;
      break;
    }
  }
  if (!InstallAborted) {
    Finish();
    Completed = InstallAborted == 0;
  }
  if (InstallAborted) CleanUpAfterAbort();
}

}  // namespace

bool RunStage(const char* templateName, DLGPROC proc) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(instance, templateName, MAKEINTRESOURCEA(5) /* RT_DIALOG */);
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  if (!loaded) return false;
  StageResult = static_cast<int32_t>(DialogBoxParamA(instance, templateName, BackdropWindow,
                                                     proc, 0));
  FreeResource(loaded);
  return true;
}

int RunSetupSequence() {
  if (!ClaimSingleInstance()) return static_cast<int>(SetupExitCode::CouldNotStart);
  StartUp(GetModuleHandleA(nullptr));
  RunChain();
  ReleaseRunState();
  return RunExitCode();
}

// The program has no exceptions: a failure that the run time cannot hand back (an allocation
// the heap cannot serve, a fault of the string library) ends the run from wherever it is, with
// the words the stages and the sequence have always given and the usual clean-up. The
// decoder's buffers go first, which leaves the clean-up room to work in. Gives the activity of
// the work that was running, nullptr outside work.
static const char* StopEverything() {
  static bool stopping = false;
  StageFailed = true;
  if (stopping) ExitProcess(static_cast<UINT>(RunExitCode()));  // the clean-up itself failed
  stopping = true;
  ReleaseRunState();
  const char* activity = RunningWorkActivity();
  StopWork();
  return activity;
}

[[noreturn]] static void EndAfterFailure() {
  InstallAborted = 1;
  CleanUpAfterAbort();
  ExitProcess(static_cast<UINT>(RunExitCode()));
}

void OutOfMemory() {
  const char* activity = StopEverything();
  StageFailure = activity != nullptr
                     ? std::string("Setup ran out of memory while ") + activity + "."
                     : std::string("There is not enough memory to run the installation.");
  EndAfterFailure();
}

void LibraryFault(const char* what) {
  StopEverything();
  StageFailure = std::string("The installation failed: ") + what;
  EndAfterFailure();
}
