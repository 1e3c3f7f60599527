#include "setup/sequence.h"

#include <string>

#include "media/copy_stage.h"
#include "media/trailer.h"
#include "media/trailer_pure.h"
#include "runtime/runtime.h"
#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "setup/exit_code_pure.h"
#include "setup/single_instance.h"
#include "setup/start_up.h"
#include "setup/switches_pure.h"
#include "system/destination.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/install_record.h"
#include "system/log.h"
#include "system/rollback.h"
#include "system/rollback_pure.h"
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
  ProductValue Name;        // for the log
  int (*Unattended)();      // a question stage's own answer when no question may be asked
  const WorkStage* Work;    // a work stage's work, run without its dialog when no window may show
};

int AcceptDestinationUnattended();
int AcceptLicenceUnattended();

// The fixed chain. The Group dialog is not in it: its result only decides the shortcut.
const Stage Stages[] = {
    {"Main", DestinationDialogProc, WhenMissing::EndAtOnce, PvStageDestination,
     AcceptDestinationUnattended, nullptr},
    {"License", LicenseDialogProc, WhenMissing::Skip, PvStageLicence, AcceptLicenceUnattended,
     nullptr},
    {"IProgress", CopyStageProc, WhenMissing::Abort, PvStageCopying, nullptr, &CopyWork},
    {"Progress", UnpackStageProc, WhenMissing::Abort, PvStageUnpacking, nullptr, &UnpackWork},
};

const Switches* CommandLine = nullptr;  // the switches the run was started with (TakeSwitches)

// How the run ended, for the exit code.
bool Completed = false;           // the closing steps ran to their end (RunChain)
bool GroupMissing = false;        // the Group template was not in the resources (Finish)
bool EntryWritten = false;        // the uninstall entry was written (Finish)
bool CommandLineRefused = false;  // a switch, its value or the log could not be used
bool DestinationTaken = false;    // a silent run's destination is another product's

// The exit code of the run so far; allocates nothing, so that the end after a failed
// allocation can use it.
int RunExitCode() {
  const SetupRunOutcome outcome = {Completed,
                                   EntryWritten,
                                   SetupDamaged,
                                   CommandLineRefused,
                                   StageFailed || !StageFailure.empty() || GroupMissing,
                                   DestinationDirCreated,
                                   StagingFileWritten,
                                   ContainerWritten,
                                   DestinationTaken};
  return static_cast<int>(ExitCodeOf(outcome));
}

// The run's last log line, with its exit code; the log is closed. Gives the code.
int EndRun() {
  const int code = RunExitCode();
  LogLine(Words(PvLogSetupEnded, Decimal(code).Digits));
  CloseLog();
  return code;
}

// A command line the run cannot go on with: said in a box or the log, and the exit code 1.
void Refuse(const std::string& text) {
  ShowMessage(nullptr, text, MB_OK);
  CommandLineRefused = true;
}

// The command line, before anything shows: /? lists the switches; the mode is set and the log
// opened; a switch that is not understood, or a /GROUP that cannot name a file, ends the run.
// False when the run ends here.
bool TakeSwitches(const Switches& given) {
  CommandLine = &given;
  if (given.Help) {
    Refuse(SwitchListText());  // asked for by a person, so shown whatever else the line says
    return false;
  }
  Silent = given.Silent;
  VerySilent = given.VerySilent;
  BoxesSuppressed = given.SuppressMsgBoxes;
  DWORD error = 0;
  if (given.LogGiven && !OpenLog(given.Log, &error)) {
    Refuse(FileMessage(PvLogNotCreated, given.Log, error));
    return false;
  }
  LogLine(Words(PvLogSetupStarted, GetCommandLineA()));
  if (given.Fault != SwitchFault::None) {
    Refuse(SwitchFaultText(given));
    return false;
  }
  if (given.GroupGiven) {
    const std::string refusal = GroupNameRefusal(given.Group);
    if (!refusal.empty()) {
      Refuse(refusal);
      return false;
    }
    GroupName = given.Group;
  }
  GivenDestination = given.Dir;
  return true;
}

// The Destination dialog's part when no question may be asked: /DIR, else the registry's
// proposal, in capitals as the dialog's edit would hold it, through the dialog's own check. A
// refused /DIR is the command line's fault; a refused proposal a failure of the run; either
// one that holds another product's installation ends the run as a refused command line does.
int AcceptDestinationUnattended() {
  std::string entry = CommandLine->DirGiven ? CommandLine->Dir : ProposeDestination();
  if (!entry.empty()) CharUpperBuffA(&entry[0], static_cast<DWORD>(entry.size()));
  std::string refusal;
  DestinationRefusal why = DestinationRefusal::None;
  if (AcceptDestination(entry, &refusal, &why)) {
    LogLine(Words(DestinationDirCreated ? PvLogDestinationCreated : PvLogDestination,
                  DestinationDir.c_str()));
    return 1;
  }
  ShowMessage(BackdropWindow,
              Words(PvDestinationNotUsable, ProductName.c_str(), entry.c_str(),
                    refusal.empty() ? TextOf(PvFolderNotUsable) : refusal.c_str()),
              MB_OK);
  if (why == DestinationRefusal::OtherProduct) DestinationTaken = true;
  else if (CommandLine->DirGiven) CommandLineRefused = true;
  else StageFailed = true;
  return 0;
}

// Whoever runs a silent installation accepts the licence by doing so (README).
int AcceptLicenceUnattended() {
  LogLine(TextOf(PvLogLicenceAccepted));
  return 1;
}

// Runs a stage of the chain as this run shows it: its question answered unattended (Silent), its
// work without a window (VerySilent), or its dialog. False when its template is missing.
bool RunChainStage(const Stage& stage) {
  if (Silent && stage.Unattended != nullptr) {
    StageResult = stage.Unattended();
    return true;
  }
  if (VerySilent && stage.Work != nullptr) {
    StageResult = RunWorkWithoutWindow(*stage.Work);
    return true;
  }
  return RunStage(stage.TemplateName, stage.Proc);
}

// Steps 2 to 11: the state the stages share, and the backdrop over the whole screen (none when
// no window may show).
void StartUp(HINSTANCE instance) {
  WNDCLASSA backdropClass = {};
  backdropClass.style = CS_PARENTDC;
  backdropClass.lpfnWndProc = BackdropWindowProc;
  backdropClass.lpszClassName = BackdropClassName;

  SetUpRunState();

  if (!VerySilent) {
    backdropClass.hInstance = instance;
    RegisterClassA(&backdropClass);
    BackdropWindow = CreateWindowExA(0, BackdropClassName,
                                     ProductText(PvBackdropCaption, "Installation"),
                                     WS_POPUP | WS_VISIBLE, 0, 0, ScreenWidth, ScreenHeight,
                                     nullptr, nullptr, instance, nullptr);
    LogoBitmap = LoadBitmapA(instance, "logo");
  }
  GetWindowsDirectoryA(WindowsDir, sizeof WindowsDir);
  ReadInstallNeeds();
  InstallAborted = 0;
}

// Step 19: after a cancelled or failed stage. Every file the run wrote goes, and every file of
// an earlier installation that it kept aside comes back (system/rollback.h): the staging file,
// the container and each file extracted so far.
void CleanUpAfterAbort() {
  if (!StageFailure.empty()) ShowMessage(BackdropWindow, StageFailure, MB_OK);
  std::string path;
  DWORD error = 0;
  if (!RollBack(&path, &error)) {
    StageFailed = true;
    ShowMessage(BackdropWindow,
                Words(PvKeptNotPutBack, path.c_str(), ErrorWords(error).c_str(),
                      JoinPath(DestinationDir, KeptFolderName).c_str()),
                MB_OK);
  }
  RemoveCreatedFolders(0);
  ShowMessage(BackdropWindow, TerminatedMessage, MB_OK);
}

// Step 16: the Group dialog and the shortcut; without questions the group is /GROUP's or the
// profile's, and /NOICONS leaves both out. False when the Group template is missing.
bool MakeShortcut() {
  if (CommandLine->NoIcons) return true;
  LogLine(Words(PvLogStageStarted, TextOf(PvStageGroup)));
  if (Silent) StageResult = 1;
  else if (!RunStage("Group", GroupDialogProc)) return false;
  if (StageResult == 1) CreateProgramShortcut();
  LogLine(Words(PvLogStageEnded, TextOf(PvStageGroup), Decimal(StageResult).Digits));
  return true;
}

// Steps 16 to 18, once the product's files are in place. Without questions the product is not
// started.
void Finish() {
  if (!MakeShortcut()) {
    GroupMissing = true;
    InstallAborted = 1;
    return;
  }
  // The uninstaller removes only what the record names, and only while the record is the one
  // whose sum the entry keeps: the record first, then the entry with its sum. Without the
  // record no entry is written (the log says why).
  DWORD recordError = NO_ERROR;
  std::string recordSha256;
  const bool recorded = WriteInstallRecord(&recordError, &recordSha256);
  EntryWritten = recorded && RegisterUninstall(UnpackedSize, recordSha256);
  // The earlier installation's files are no longer needed once the record names this one's.
  DiscardKept();
  if (!recorded)
    ShowMessage(BackdropWindow,
                Words(PvNotRecorded, ProductName.c_str(), InstallRecordPath().c_str(),
                      ErrorWords(recordError).c_str()),
                MB_OK);
  else if (!EntryWritten)
    ShowMessage(BackdropWindow,
                Words(PvNotRegistered, ProductName.c_str(), UninstallerPath().c_str()), MB_OK);
  if (!QuestionsAsked()) return;
  std::string question = SuccessMessagePrefix + ProductName + "?";
  if (ShowMessage(nullptr, question, MB_YESNO) == IDYES)
    LaunchProduct();
}

// Steps 12 to 19. Without the first template the sequence ends at once, without a message.
void RunChain() {
  for (const Stage& stage : Stages) {
    LogLine(Words(PvLogStageStarted, TextOf(stage.Name)));
    if (!RunChainStage(stage)) {
      LogLine(Words(PvLogStageMissing, TextOf(stage.Name)));
      if (stage.WhenMissing == WhenMissing::Skip) continue;
      SetupDamaged = true;
      if (stage.WhenMissing == WhenMissing::EndAtOnce) return;
      InstallAborted = 1;
      break;
    }
    LogLine(Words(PvLogStageEnded, TextOf(stage.Name), Decimal(StageResult).Digits));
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

// The claim comes before the log: a second run given the same /LOG would otherwise find the log held by
// the first and say so, instead of bringing the first forward. Its own log, when it can open
// one, still says why it ended.
int RunSetupSequence(const Switches& switches) {
  // The product's values first: its name names the claim, the log and every window.
  std::string damage;
  const bool productRead = ReadProductRecord(&damage);
  if (!ClaimSingleInstance()) {
    DWORD error = 0;
    if (switches.LogGiven && !switches.Log.empty() && OpenLog(switches.Log, &error)) {
      LogLine(Words(PvLogAnotherRunning, ProductName.c_str()));
      LogLine(Words(PvLogSetupEnded, "1"));
      CloseLog();
    }
    return static_cast<int>(SetupExitCode::CouldNotStart);
  }
  if (!TakeSwitches(switches)) return EndRun();
  if (!productRead) {
    SetupDamaged = true;
    ShowMessage(nullptr, DamagedSetupText(damage), MB_OK);
    return EndRun();
  }
  StartUp(GetModuleHandleA(nullptr));
  RunChain();
  ReleaseRunState();
  return EndRun();
}

// The program has no exceptions: a failure that the run time cannot hand back (an allocation
// the heap cannot serve, a fault of the string library) ends the run from wherever it is, with
// the words the stages and the sequence have always given and the usual clean-up. The
// decoder's buffers go first, which leaves the clean-up room to work in. Gives the activity of
// the work that was running, 0 outside work.
static ProductValue StopEverything() {
  static bool stopping = false;
  StageFailed = true;
  if (stopping) ExitProcess(static_cast<UINT>(RunExitCode()));  // the clean-up itself failed
  stopping = true;
  ReleaseRunState();
  const ProductValue activity = RunningWorkActivity();
  StopWork();
  return activity;
}

[[noreturn]] static void EndAfterFailure() {
  InstallAborted = 1;
  CleanUpAfterAbort();
  ExitProcess(static_cast<UINT>(EndRun()));
}

void OutOfMemory() {
  const ProductValue activity = StopEverything();
  StageFailure = activity != 0 ? Words(PvWorkOutOfMemory, TextOf(activity)) : TextOf(PvOutOfMemory);
  EndAfterFailure();
}

void LibraryFault(const char* what) {
  StopEverything();
  StageFailure = Words(PvLibraryFault, what);
  EndAfterFailure();
}
