; The Windows installer, tallyforge-setup.exe. Built by cmake/windows_packaging.cmake, which
; defines VERSION (as 1.5.0), VERSION4 (as 1.5.0.0), PUBLISHER, PROGRAM (the built
; tallyforge.exe), ICON, RUNTIME_SOURCE (src/shell/webview2/runtime.cpp) and OUTFILE.
;
; Per user and without administrator rights: the program goes to the user's own Programs
; folder, where its self-update can replace it, and its entry in "Installed apps" is the
; user's. The shop's data lives elsewhere (src/platform/folders_win32.cpp) and outlives
; the program unless the user asks otherwise on the uninstaller's page.

Unicode true
; The program is 64-bit only; a 64-bit installer reads the registry as it does.
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include nsDialogs.nsh
!include WinMessages.nsh

!define PRODUCT "tallyforge"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The store, its backups and the web view's data; and the settings with the passphrase.
!define DATA_FOLDER "$LOCALAPPDATA\${PRODUCT}"
!define SETTINGS_FOLDER "$APPDATA\${PRODUCT}"
; How long a silent run waits for the program to close, in half seconds.
!define SILENT_WAIT 60

; The same runtime, at the same places, as the program asks for (runtime.cpp).
!searchparse /file "${RUNTIME_SOURCE}" 'kOldestSupportedText = L"' WEBVIEW2_OLDEST '"'
!searchparse /file "${RUNTIME_SOURCE}" 'kDownloadPage = L"' WEBVIEW2_DOWNLOAD_PAGE '"'
!searchparse /file "${RUNTIME_SOURCE}" 'EdgeUpdate\\Clients\\{' WEBVIEW2_CLIENT_ID '}'
!define WEBVIEW2_MACHINE_KEY "SOFTWARE\WOW6432Node\Microsoft\EdgeUpdate\Clients\{${WEBVIEW2_CLIENT_ID}}"
!define WEBVIEW2_USER_KEY "Software\Microsoft\EdgeUpdate\Clients\{${WEBVIEW2_CLIENT_ID}}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

; Explorer's Properties of the installer; the program states no copyright line, as in
; its own resource (tallyforge.rc.in).
!pragma warning disable 9100
VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PRODUCT}.exe"
; Once the chosen language is in force (it is not yet in .onInit); a silent run has no
; GUI and says nothing anyway.
!define MUI_CUSTOMFUNCTION_GUIINIT CheckWebView2
; Every language in the list, whatever the system's code page: a French Windows offers
; Arabic too.
!define MUI_LANGDLL_ALLLANGUAGES
; The language chosen at installation is the uninstaller's, kept in the entry itself so
; that it goes with it.
!define MUI_LANGDLL_REGISTRY_ROOT HKCU
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Language"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

UninstPage custom un.DataPage un.DataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the default when the system's language is none of them.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"
!insertmacro MUI_LANGUAGE "Arabic"
!insertmacro MUI_RESERVEFILE_LANGDLL

!include "messages.nsh"

; Whether the program runs for this user, in $0 (1 or 0): it holds a lock on
; instance.lock beside the store for as long as it runs
; (src/platform/instance_lock_win32.cpp), and Windows refuses to open a running
; executable's file for writing. The second also covers a start still checking for an
; update, before the lock is taken.
!macro PROGRAM_RUNNING_FUNCTION un
  Function ${un}ProgramRunning
    Push $1
    Push $2
    Push $3
    StrCpy $0 0
    ; GENERIC_READ, shared in every way, OPEN_EXISTING: nothing is created.
    System::Call 'kernel32::CreateFileW(w "${DATA_FOLDER}\instance.lock", i 0x80000000, i 7, p 0, i 3, i 0, p 0) p .r1'
    ${If} $1 P<> -1
      ; An OVERLAPPED at offset 0; the lock is the program's: exclusive, the whole file.
      System::Call '*(p 0, p 0, i 0, i 0, p 0) p .r2'
      System::Call 'kernel32::LockFileEx(p r1, i 3, i 0, i -1, i -1, p r2) i .r3'
      ${If} $3 = 0
        StrCpy $0 1
      ${Else}
        System::Call 'kernel32::UnlockFileEx(p r1, i 0, i -1, i -1, p r2)'
      ${EndIf}
      System::Free $2
      System::Call 'kernel32::CloseHandle(p r1)'
    ${EndIf}
    ${If} $0 = 0
    ${AndIf} ${FileExists} "$INSTDIR\${PRODUCT}.exe"
      ClearErrors
      FileOpen $1 "$INSTDIR\${PRODUCT}.exe" a
      ${If} ${Errors}
        StrCpy $0 1
      ${Else}
        FileClose $1
      ${EndIf}
    ${EndIf}
    Pop $3
    Pop $2
    Pop $1
  FunctionEnd

  ; Returns once the program is closed. The user is asked to close it; a silent run,
  ; which has nobody to ask, waits a while and then ends with status 2 and a line on
  ; standard error.
  Function ${un}WaitForProgram
    StrCpy $R0 0
    ${Do}
      Call ${un}ProgramRunning
      ${IfThen} $0 = 0 ${|} Return ${|}
      ${If} ${Silent}
        ${If} $R0 >= ${SILENT_WAIT}
          System::Call 'kernel32::GetStdHandle(i -12) p .r1'
          ${If} $1 P<> 0
          ${AndIf} $1 P<> -1
            FileWrite $1 "$(ProgramStillRunning)$\r$\n"
          ${EndIf}
          SetErrorLevel 2
          Quit
        ${EndIf}
        Sleep 500
        IntOp $R0 $R0 + 1
      ${Else}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" IDRETRY retry
        Abort "$(ProgramStillRunning)"
        retry:
      ${EndIf}
    ${Loop}
  FunctionEnd
!macroend
!insertmacro PROGRAM_RUNNING_FUNCTION ""
!insertmacro PROGRAM_RUNNING_FUNCTION "un."

; The newest WebView2 runtime of one registry place, in $R1 ("" when there is none), kept
; when it is newer than $R1 already is. As the program does, a version of 0.0.0.0 is an
; uninstalled runtime, and one whose browser DLL is missing does not count.
!macro WEBVIEW2_AT root key default_folder
  ReadRegStr $2 ${root} "${key}" "pv"
  ReadRegStr $3 ${root} "${key}" "location"
  ${IfThen} $3 == "" ${|} StrCpy $3 "${default_folder}" ${|}
  ${If} $2 != ""
  ${AndIf} $2 != "0.0.0.0"
  ${AndIf} ${FileExists} "$3\$2\EBWebView\x64\EmbeddedBrowserWebView.dll"
    ${If} $R1 == ""
      StrCpy $R1 $2
    ${Else}
      ${VersionCompare} $2 $R1 $4
      ${IfThen} $4 = 1 ${|} StrCpy $R1 $2 ${|}
    ${EndIf}
  ${EndIf}
!macroend

; Without the runtime the program's window cannot open: say so, and offer Microsoft's
; download page. The installation goes on either way.
Function CheckWebView2
  StrCpy $R1 ""
  !insertmacro WEBVIEW2_AT HKLM "${WEBVIEW2_MACHINE_KEY}" "$PROGRAMFILES32\Microsoft\EdgeWebView\Application"
  !insertmacro WEBVIEW2_AT HKCU "${WEBVIEW2_USER_KEY}" "$LOCALAPPDATA\Microsoft\EdgeWebView\Application"
  ${If} $R1 == ""
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "$(WebView2Missing)" IDNO done
  ${Else}
    ${VersionCompare} $R1 "${WEBVIEW2_OLDEST}" $4
    ${IfThen} $4 <> 2 ${|} Return ${|}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION "$(WebView2Old)" IDNO done
  ${EndIf}
  ExecShell "open" "${WEBVIEW2_DOWNLOAD_PAGE}"
  done:
FunctionEnd

Function .onInit
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  Call WaitForProgram
  SetOutPath "$INSTDIR"
  ; What an update that could not finish its clean-up left beside the program.
  Delete "$INSTDIR\.${PRODUCT}.exe.old"
  Delete "$INSTDIR\.${PRODUCT}.exe.new"
  File "${PROGRAM}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"

  ; One entry, under a fixed name: an upgrade writes over the one before.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "$(DesktopShortcut)" SectionDesktop
  CreateShortCut "$DESKTOP\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe"
SectionEnd

Var DeleteData
Var DeleteDataBox

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
  ; Only a tick on the page deletes the data; a silent run shows no page.
  StrCpy $DeleteData ${BST_UNCHECKED}
FunctionEnd

Function un.DataPage
  !insertmacro MUI_HEADER_TEXT "$(UninstallTitle)" "$(UninstallSubtitle)"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 60u "$(DataKept)"
  Pop $0
  ${NSD_CreateCheckbox} 0 70u 100% 24u "$(DeleteData)"
  Pop $DeleteDataBox
  ${NSD_SetState} $DeleteDataBox $DeleteData
  GetDlgItem $0 $HWNDPARENT 1
  SendMessage $0 ${WM_SETTEXT} 0 "STR:$(^UninstallBtn)"
  nsDialogs::Show
FunctionEnd

; Deleting the data cannot be undone: a second question, whose default is No.
Function un.DataPageLeave
  ${NSD_GetState} $DeleteDataBox $DeleteData
  ${If} $DeleteData = ${BST_CHECKED}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$(DeleteDataConfirm)" IDYES confirmed
    Abort
    confirmed:
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.WaitForProgram
  ; The program's own files only: the folder goes if nothing else is left in it.
  Delete "$INSTDIR\${PRODUCT}.exe"
  Delete "$INSTDIR\.${PRODUCT}.exe.old"
  Delete "$INSTDIR\.${PRODUCT}.exe.new"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$DESKTOP\${PRODUCT}.lnk"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ${If} $DeleteData = ${BST_CHECKED}
    RMDir /r "${DATA_FOLDER}"
    RMDir /r "${SETTINGS_FOLDER}"
  ${EndIf}
SectionEnd
