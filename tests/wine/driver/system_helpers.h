// What the system-integration tests need beyond the shared driver: a stage dialog run in-process
// while another thread drives it, synchronous clicks, the focus of another thread, and registry
// values put aside and put back.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// Runs the dialog template on this thread (owner none) while a second thread waits for a window
// with this caption and calls drive with it. If drive leaves the dialog open, a WM_DESTROY ends
// it. Gives DialogBoxParamA's result; *seen tells whether the window showed up at all.
INT_PTR RunDrivenDialog(const char* templateName, DLGPROC proc, const std::string& caption,
                        const std::function<void(HWND)>& drive, bool* seen);
// Clicks a button and returns once the dialog has handled the click: only for a click that
// opens no modal box.
void ClickNow(HWND dialog, int id);
// True while the window exists and shows.
bool DialogOpen(HWND window);
// The window that has the keyboard focus in the thread that owns window.
HWND FocusOf(HWND window);
std::string CurrentDirectory();

// A registry value as it was, to be put back after a test changed it.
struct SavedValue {
  HKEY Root = nullptr;
  std::string Key;
  std::string Name;
  bool Existed = false;
  DWORD Type = 0;
  std::vector<BYTE> Data;
};
SavedValue SaveValue(HKEY root, const std::string& key, const std::string& name);
void RestoreValue(const SavedValue& saved);
bool RegDeleteValueOf(HKEY root, const std::string& key, const std::string& name);
bool RegSetRaw(HKEY root, const std::string& key, const std::string& name, DWORD type,
               const void* data, DWORD size);
// The type of a value, 0 with false when it is missing.
bool RegValueType(HKEY root, const std::string& key, const std::string& name, DWORD* type);
// A REG_DWORD value; 0xFFFFFFFF when it is missing or of another type.
DWORD RegDword(HKEY root, const std::string& key, const std::string& name);
// Number of values and subkeys of a key; false when it cannot be opened.
bool RegKeyCounts(HKEY root, const std::string& key, DWORD* values, DWORD* subkeys);

// The names of a key's values as the registry spells them, in byte order; empty when the key
// cannot be opened.
std::vector<std::string> RegValueNames(HKEY root, const std::string& key);

// Creates key (when missing) with an access list that lets everyone read it, delete it and
// change its list, but write nothing: as for a user without the right to write there. False
// when the registry does not enforce it (the key can still be opened for writing).
bool MakeKeyReadOnly(HKEY root, const std::string& key);

// The string name of a program's version resource in US English and code page 1252
// ("CompanyName", "FileDescription", ...), as Windows reads it for the file's Properties;
// found is false when the program has none or not that string.
std::string VersionString(const std::string& program, const std::string& name,
                          bool* found = nullptr);
