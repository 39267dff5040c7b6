; The Windows installer of Foldwatch (NSIS 3): the program in Program Files, a Start menu
; shortcut for every user, and an uninstaller registered in Add/Remove Programs. Silent with
; /S, both ways. The uninstaller removes what the installer put there and leaves the user's
; own data alone: the settings (HKCU\Software\Chipsentinel/Foldwatch) and %LOCALAPPDATA%\Chipsentinel.
;
; Built by scripts/windows-package, which gathers the files first:
;   makensis -DVERSION=0.2 -DSTAGE=<folder> -DOUTFILE=<setup.exe> foldwatch.nsi
; VERSION   the program's version, CMake's PROJECT_VERSION (two to four numbers)
; STAGE     a folder holding foldwatch.exe, README.txt, LICENSE.txt and foldwatch.ico
;           when there are such files
; OUTFILE   the installer to write

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be given (-DVERSION=0.2 -DSTAGE=... -DOUTFILE=...)"
!endif

; A 64-bit installer for a 64-bit program: it runs on every system foldwatch.exe runs on, and
; under a 64-bit Wine alone. It sees the 64-bit Program Files and registry without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
; A file that cannot be written stops the installation, never skipped: a silent installer
; would otherwise report success and leave the old file.
AllowSkipFiles off
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Foldwatch"
!define PUBLISHER "Chipsentinel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Foldwatch"

; The four numbers of the version resource, from VERSION padded with zeros ("0.2" -> 0.2.0.0).
!searchparse /noerrors "${VERSION}.0.0.0." "" VERSION_1 "." VERSION_2 "." VERSION_3 "." VERSION_4 "."

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; An update goes where the last installation went.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION_1}.${VERSION_2}.${VERSION_3}.${VERSION_4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!if /FileExists "${STAGE}/foldwatch.ico"
  !define MUI_ICON "${STAGE}/foldwatch.ico"
  !define MUI_UNICON "${STAGE}/foldwatch.ico"
!endif
!define MUI_ABORTWARNING
; No "Run Foldwatch" on the last page: started by the elevated installer, the program would
; keep its settings under the administrator's account, not the user's.
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\README.txt"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; Program Files, HKLM and the shortcut for all users need an administrator. The manifest asks
; for one; where the system did not grant it, stop before anything is written.
!macro REQUIRE_ADMIN
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_OK|MB_ICONSTOP "Administrator rights are needed to change ${PRODUCT} in Program Files." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

; A running program cannot be replaced or removed: it goes first, or the user is asked to
; close it, told why (AllowSkipFiles off alone would stop the installer too, but only with
; "Error opening file for writing"). Silent, the answer is Cancel: nothing is changed, and
; the exit status is 5.
!macro DELETE_PROGRAM_OR_STOP
  ${Do}
    ClearErrors
    Delete "$INSTDIR\foldwatch.exe"
    ${IfNot} ${Errors}
      ${ExitDo}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${PRODUCT} is running. Close it, then choose Retry." /SD IDCANCEL IDRETRY`
      SetErrorLevel 5 ; ERROR_ACCESS_DENIED
      Abort "${PRODUCT} is running; nothing was changed."
    ${EndIf}
  ${Loop}
!macroend

Function .onInit
  !insertmacro REQUIRE_ADMIN
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  !insertmacro REQUIRE_ADMIN
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Foldwatch" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  !insertmacro DELETE_PROGRAM_OR_STOP
  File "${STAGE}/foldwatch.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\foldwatch.exe" "" \
    "$INSTDIR\foldwatch.exe" 0 SW_SHOWNORMAL "" "${PRODUCT}, the Texas Hold'em assistant"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\foldwatch.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Only the files the installer wrote, by name, then the folder if nothing else is left in it:
; a folder the user chose may hold files of the user's own.
Section "Uninstall"
  !insertmacro DELETE_PROGRAM_OR_STOP
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; Last: an uninstaller stopped before this point stays listed in Add/Remove Programs.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
