/*
 * Builds small test products and their installation disks, and drives setup.exe's dialogs as a
 * user would, finding each one by caption within the installer's process. SmallProduct's text
 * feeds MakeProductDisks, which writes the files under dir\product, packs them with MakeDisks into
 * dir\disks and records where disk 1, setup and each volume lie. CopySetupWithoutTemplate patches
 * one dialog name in a copy of setup.exe. Each Pass function waits for one dialog, answers it and
 * waits until it has gone, so a test calls them in the order setup shows its dialogs. WaitAnyStage
 * tells which dialog came up next.
 */
#include "driver/road.h"

#include <cctype>

TestProduct SmallProduct() {
  TestProduct p;
  auto text = [](const std::string& seed, size_t size) {
    std::string s;
    // Each line is the seed, a number and CRLF, so i = 1 gives seed + " 919\r\n". Lines are added
    // until size is reached, and the last one is cut so the text is exactly size bytes.
    for (size_t i = 0; s.size() < size; ++i) s += seed + " " + std::to_string(i * 7919 % 1000) + "\r\n";
    s.resize(size);
    return s;
  };
  p.Names = {"Pelworth.Exe", "UnInstal.Exe", "Readme.txt", "Pelcore.dll"};
  p.Bytes = {text("MZ main program", 30000), text("MZ uninstaller", 5000),
             text("Read me first.", 2049), text("MZ library", 12000)};
  return p;
}

bool MakeProductDisks(const std::string& dir, const TestProduct& product,
                      const std::string& setupExe, int diskCount, bool allOnDisk1, Disks* disks,
                      std::string* log) {
  std::string productDir = dir + "\\product";
  CreateDirectoryA(productDir.c_str(), nullptr);
  std::vector<std::string> files;
  for (size_t i = 0; i < product.Names.size(); ++i) {
    std::string path = productDir + "\\" + product.Names[i];
    if (!WriteBytes(path, product.Bytes[i])) return false;
    // The main program (index 0) is handed to MakeDisks on its own, so only the other files go
    // into the list.
    if (i > 0) files.push_back(path);
  }
  std::string out = dir + "\\disks";
  if (!MakeDisks(out, setupExe, productDir + "\\" + product.Names[0], files, diskCount, log))
    return false;
  disks->Disk1 = out + "\\disk1";
  // With no backslash or colon, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
  // name is kept. "C:\t\setup.exe" gives "setup.exe".
  disks->Setup = disks->Disk1 + "\\" + setupExe.substr(setupExe.find_last_of("\\:") + 1);
  disks->Volumes.clear();
  for (int k = 1; k <= diskCount; ++k) {
    std::string name = "Pelworth.00" + std::to_string(k);
    std::string path = out + "\\disk" + std::to_string(k) + "\\" + name;
    // Volumes keeps each volume's path on its own disk, even when a copy was also put beside
    // volume 1.
    if (allOnDisk1 && k > 1) {
      if (!CopyOneFile(path, disks->Disk1 + "\\" + name)) return false;
    }
    disks->Volumes.push_back(path);
  }
  return true;
}

bool CopySetupWithoutTemplate(const std::string& path, const char* templateName) {
  // The resource directory holds the name as a counted UTF-16 string in capitals. Its last
  // letter is lowered by one, which keeps the names in their sorted order (the lookup is a
  // binary search) while no lookup by the old name can find it any more.
  std::string image;
  if (!ReadBytes(SetupExePath(), &image)) return false;
  std::string name(templateName);
  std::string counted(1, static_cast<char>(name.size()));
  counted += '\0';
  for (char c : name) {
    counted += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    counted += '\0';
  }
  size_t at = image.find(counted);
  // The pattern must occur exactly once. No match, or a second match, gives false, and no copy is
  // written.
  if (at == std::string::npos || image.find(counted, at + 1) != std::string::npos) return false;
  // This is the low byte of the last UTF-16 letter. For "ABC", counted is 8 bytes and at + 6 holds
  // 'C', which becomes 'B'.
  image[at + counted.size() - 2] -= 1;
  return WriteBytes(path, image);
}

bool PassDestination(DWORD pid, const std::string& directory) {
  HWND dialog = WaitWindow("Destination Directory", 15000, pid);
  if (!dialog) return false;
  SetItemText(dialog, 104, directory);
  ClickItem(dialog, IDOK);
  return WaitGone(dialog, 10000);
}

bool PassLicence(DWORD pid) {
  HWND dialog = WaitWindow("License Agreement", 10000, pid);
  if (!dialog) return false;
  ClickItem(dialog, IDOK);
  return WaitGone(dialog, 10000);
}

bool PassGroup(DWORD pid, const std::string* groupName) {
  HWND dialog = WaitWindow("Program Group", 60000, pid);
  if (!dialog) return false;
  // Without a name, the group that the dialog proposes stays as it is.
  if (groupName) SetItemText(dialog, 102, *groupName);
  ClickItem(dialog, IDOK);
  return WaitGone(dialog, 10000);
}

std::string WaitAnyStage(DWORD pid, int timeoutMs) {
  const char* captions[] = {"Destination Directory", "License Agreement", "Please Stand By...",
                            "Program Group", ProductCaption};
  ProcessWatch owner(pid);
  // Each round looks at every caption once with no wait, and the earliest caption in the list
  // wins. The loop stops early once the installer has ended.
  for (int waited = 0; waited < timeoutMs; waited += 100) {
    for (const char* caption : captions)
      if (WaitWindow(caption, 0, pid)) return caption;
    if (owner.Ended("any of the installer's dialogs")) break;
    Sleep(100);
  }
  return std::string();
}
