#include "ui/destination.h"

#include <algorithm>
#include <string>
#include <vector>

#include "run/profile.h"
#include "run/state.h"
#include "run/texts.h"
#include "system/destination.h"
#include "system/files.h"
#include "system/files_pure.h"
#include "system/rollback.h"
#include "ui/conventions.h"
#include "ui/destination_pure.h"
#include "ui/question_dialog.h"
#include "ui/space_pure.h"

namespace {

constexpr int DirectoryEdit = 104;
constexpr int EntryBufferSize = 255;  // characters, the terminating zero included

constexpr DialogText Texts[] = {{0, PvDestinationCaption}, {IDOK, PvOkButton},
                                {IDCANCEL, PvCancelButton}, {LabelId, PvDestinationPrompt},
                                {0, 0}};

void OnInitDialog(HWND dialog) {
  DestinationDir = OwnDirectory();
  SetWindowTextA(dialog, "Destination Directory");
  SetProductTexts(dialog, Texts);
  DefaultDestination = GivenDestination.empty() ? ProposeDestination() : GivenDestination;
  SetDlgItemTextA(dialog, DirectoryEdit, DefaultDestination.c_str());
  CentreOnScreen(dialog);
  SetFocus(GetDlgItem(dialog, DirectoryEdit));
}

// DestinationDir keeps the entry even when it is refused; a refusal says why in a box and
// leaves the dialog open with the text as typed.
void OnOk(HWND dialog) {
  char text[EntryBufferSize] = "";
  SendDlgItemMessageA(dialog, DirectoryEdit, WM_GETTEXT, EntryBufferSize,
                      reinterpret_cast<LPARAM>(text));
  std::string refusal;
  if (AcceptDestination(text, &refusal))
    EndDialog(dialog, 1);
  else if (!refusal.empty())
    ShowMessage(dialog, refusal, MB_OK);
}

const QuestionHandlers Handlers = {OnInitDialog, OnOk, EndIfExitConfirmed};

// The longest name the installer writes into the destination: its own files, and the product's
// when the file list has been read.
size_t LongestWrittenName() {
  return std::max({Needs.LongestName, MainProgramFile.size(), StagingFileName.size()});
}

// The entry itself, or one of the folders above it, that is a file; None when there is none.
DestinationRefusal FileRefusal(const std::string& entry, std::string* file) {
  for (const std::string& parent : ParentFolders(entry)) {
    if (FileExists(parent)) {
      *file = parent;
      return DestinationRefusal::FileInTheWay;
    }
  }
  std::string bare = entry;
  if (bare.size() > 3 && bare.back() == '\\') bare.pop_back();
  return FileExists(bare) ? DestinationRefusal::IsAFile : DestinationRefusal::None;
}

// The deepest folder of entry that exists already: where the free space is read (a folder may
// be another volume mounted on the drive).
std::string DeepestExisting(const std::string& entry) {
  const std::vector<std::string> parents = ParentFolders(entry);
  for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent)
    if (DirectoryExists(*parent)) return *parent;
  return entry.substr(0, 2) + "\\";
}

// False with *refusal set when the drive of entry has less free space than the installation
// needs at its peak. A drive whose free space cannot be read, or an installation whose needs
// are unknown, passes.
bool SpaceSuffices(const std::string& entry, std::string* refusal) {
  if (!Needs.Known) return true;
  uint64_t free = 0, cluster = 1;
  if (!DiskSpaceOf(DeepestExisting(entry), &free, &cluster)) return true;
  // Help files go below the Windows directory: they count when it is on the same drive.
  const uint64_t needed = PeakBytes(Needs, cluster, HelpOnSameDrive(WindowsDir, entry));
  if (needed <= free) return true;
  *refusal = SpaceRefusalText(entry.substr(0, 2), needed, free);
  return false;
}

// Creates the missing folders of entry and the destination itself; on a failure, takes away
// again what this call created and gives the system's reason in *refusal.
bool MakeFolders(const std::string& entry, std::string* refusal) {
  const size_t before = CreatedFolders.size();
  std::string failed = entry;
  DWORD error = NO_ERROR;
  if (MakeParentFolders(entry, &failed, &error) && MakeDestinationDir(entry, &error)) return true;
  RemoveCreatedFolders(before);
  DestinationDirCreated = false;  // nothing of it is left
  RefusalFacts facts;
  facts.Entry = entry;
  facts.Path = failed;
  facts.Reason = ErrorWords(error);
  *refusal = DestinationRefusalText(DestinationRefusal::CannotCreate, facts);
  return false;
}

}  // namespace

// Everything from here on works with the entry's one absolute path (DestinationTextRefusal):
// the folders are created, entered, recorded and removed by it, so that no step depends on
// which folder is current.
bool AcceptDestination(const std::string& entry, std::string* refusal, DestinationRefusal* kind) {
  refusal->clear();
  DestinationDir = entry;
  RefusalFacts facts;
  facts.Entry = entry;
  facts.LongestName = LongestWrittenName();
  std::string path;
  DestinationRefusal why = DestinationTextRefusal(entry, facts.LongestName, &path);
  if (why == DestinationRefusal::None) {
    const char root[4] = {path[0], ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) why = DestinationRefusal::NoSuchDrive;
  }
  if (why == DestinationRefusal::None) why = FileRefusal(path, &facts.Path);
  // Its uninstaller and record would replace the other product's, whose entry would then run
  // this product's uninstaller (README, "The Destination dialog").
  if (why == DestinationRefusal::None && OtherInstallationIn(path, &facts.Reason))
    why = DestinationRefusal::OtherProduct;
  if (kind != nullptr) *kind = why;
  if (why != DestinationRefusal::None) {
    *refusal = DestinationRefusalText(why, facts);
    return false;
  }
  if (!SpaceSuffices(path, refusal) || !MakeFolders(path, refusal)) return false;
  DestinationDir = path;
  // What a run into this folder that never ended kept aside comes back first: the files there
  // are then the earlier installation's again.
  DWORD error = 0;
  if (!PutBackInterrupted(&path, &error)) {
    *refusal = Words(PvInterruptedNotPutBack, path.c_str(), ErrorWords(error).c_str());
    return false;
  }
  return true;
}

INT_PTR CALLBACK DestinationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  return QuestionDialogMessage(Handlers, dialog, message, wParam);
}
