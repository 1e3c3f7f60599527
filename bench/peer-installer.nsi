; The peer bench's NSIS installer of the benches' product: the same files, destination, help
; book, shortcut and uninstall entry as our setup.exe installs, in one solid stream.
;   makensis -DTARGET=amd64-unicode -DCOMPRESSOR=zlib|lzma -DPRODUCT=dir -DOUT=file
;            -DDEST=C:\dir -DKEY=name peer-installer.nsi
Unicode true
Target ${TARGET}
SetCompressor /SOLID ${COMPRESSOR}
Name "Marrowgate"
OutFile "${OUT}"
InstallDir "${DEST}"
RequestExecutionLevel admin
SilentInstall silent
SilentUnInstall silent
ShowInstDetails nevershow
CRCCheck on

!define ENTRY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${KEY}"

Section
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${PRODUCT}\Pelworth.Exe"
  File "${PRODUCT}\Core.dll"
  File "${PRODUCT}\Tools.exe"
  File "${PRODUCT}\ReadMe.txt"
  File "${PRODUCT}\UnInstal.Exe"
  ; The help book beside the other help books, as our installer puts it.
  SetOutPath "$WINDIR\Help"
  File "${PRODUCT}\Guide.hlp"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\${KEY}.lnk" "$INSTDIR\Pelworth.Exe"
  WriteUninstaller "$INSTDIR\Uninst.exe"
  WriteRegStr HKLM "${ENTRY}" "DisplayName" "Marrowgate"
  WriteRegStr HKLM "${ENTRY}" "UninstallString" '"$INSTDIR\Uninst.exe"'
  WriteRegStr HKLM "${ENTRY}" "QuietUninstallString" '"$INSTDIR\Uninst.exe" /S'
  WriteRegStr HKLM "${ENTRY}" "DisplayIcon" "$INSTDIR\Pelworth.Exe"
  WriteRegStr HKLM "${ENTRY}" "DisplayVersion" "1.0"
  WriteRegStr HKLM "${ENTRY}" "Publisher" "Halverdane Software Ltd."
  WriteRegStr HKLM "${ENTRY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${ENTRY}" "EstimatedSize" 4883
  WriteRegDWORD HKLM "${ENTRY}" "NoModify" 1
  WriteRegDWORD HKLM "${ENTRY}" "NoRepair" 1
SectionEnd

Section Uninstall
  SetShellVarContext current
  Delete "$INSTDIR\Pelworth.Exe"
  Delete "$INSTDIR\Core.dll"
  Delete "$INSTDIR\Tools.exe"
  Delete "$INSTDIR\ReadMe.txt"
  Delete "$INSTDIR\UnInstal.Exe"
  Delete "$WINDIR\Help\Guide.hlp"
  Delete "$SMPROGRAMS\${KEY}.lnk"
  Delete "$INSTDIR\Uninst.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${ENTRY}"
SectionEnd
