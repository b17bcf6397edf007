; Pellora's installer: per user, no administrator rights, into the user's own programs
; folder. scripts/package runs makensis with
;   /DVERSION=a.b.c.d  the product version (from the project() call in CMakeLists.txt)
;   /DSTAGE=folder     holding the stripped Pellora.exe, README.txt and LICENSE.txt
;   /DOUTFILE=file     the installer to write
; Silent use: Pellora-<version>-x64-setup.exe /S [/AUTOSTART=0|1] [/D=folder]
; (/D last, unquoted, as NSIS wants it); the uninstaller takes /S as well.

Unicode true
; The program is 64-bit only, and so is the installer.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestSupportedOS all

!ifndef VERSION
  !error "VERSION is not defined (scripts/package defines it)"
!endif
!ifndef STAGE
  !error "STAGE is not defined (scripts/package defines it)"
!endif
!ifndef OUTFILE
  !error "OUTFILE is not defined (scripts/package defines it)"
!endif

!define PRODUCT "Pellora"
!define PUBLISHER "The Pellora developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The program keeps its logon entry here itself: the value is named after the program
; file without its extension and holds the file's full path in double quotes.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "${PRODUCT}"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 ${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Pellora.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the user's language when it is one of these, else English.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString SecProgramName ${LANG_ENGLISH} "Pellora (required)"
LangString SecProgramName ${LANG_SIMPCHINESE} "Pellora (必需)"
; The same words as the switch in the program's options dialog.
LangString SecAutoStartName ${LANG_ENGLISH} "Auto start when user logs on Windows"
LangString SecAutoStartName ${LANG_SIMPCHINESE} "当用户登录到Windows时自动启动"
LangString MsgRunning ${LANG_ENGLISH} "Pellora is running. Please close it (the panel's menu, Exit Application) and click Retry, or click Cancel to stop."
LangString MsgRunning ${LANG_SIMPCHINESE} "Pellora 正在运行。请先关闭它(面板菜单中的“退出程序”),然后单击“重试”;或单击“取消”以停止。"

; Pellora runs once per user, holding a mutex named after the product and the user
; name; a program file in use must not be replaced or removed under it. Interactive
; runs ask until it has been closed; a silent run gives up (exit code 2).
!macro DEFINE_CHECK_NOT_RUNNING prefix
  Function ${prefix}CheckNotRunning
    Push $0
    Push $1
    Push $2
    StrCpy $2 ${NSIS_MAX_STRLEN}
    System::Call 'advapi32::GetUserNameW(w .r1, *i r2r2) i .r0'
    ${If} $0 == 0
      StrCpy $1 ""
    ${EndIf}
    ${Do}
      ; SYNCHRONIZE is all it takes to see that the name exists.
      System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${PRODUCT}$1") p .r0'
      ${If} $0 P= 0
        ${Break}
      ${EndIf}
      System::Call 'kernel32::CloseHandle(p r0)'
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(MsgRunning)" /SD IDCANCEL IDRETRY +2
      Abort
    ${Loop}
    Pop $2
    Pop $1
    Pop $0
  FunctionEnd
!macroend
!insertmacro DEFINE_CHECK_NOT_RUNNING ""
!insertmacro DEFINE_CHECK_NOT_RUNNING "un."

Section "$(SecProgramName)" SecProgram
  SectionIn RO
  Call CheckNotRunning
  SetOutPath "$INSTDIR"
  File "${STAGE}/Pellora.exe"
  File "${STAGE}/README.txt"
  File "${STAGE}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Pellora.exe"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Pellora.exe"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; On by default, as in the program itself: a launcher is wanted at hand from logon on.
Section "$(SecAutoStartName)" SecAutoStart
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\Pellora.exe"'
SectionEnd

; The program brings the Run value in line with its own switch (Settings.ini, on when
; missing) at every start. Switched off here for a user who has no settings yet, the
; switch is written off too, or the first start would turn auto start back on. An
; existing Settings.ini is the user's and is not touched: the option then starts
; from its value (see .onInit), and the options dialog stays where it is changed.
Section "-AutoStartOff"
  ${IfNot} ${SectionIsSelected} ${SecAutoStart}
    Call RemoveOwnRunValue
    ${IfNot} ${FileExists} "$DOCUMENTS\${PRODUCT}\Settings.ini"
      CreateDirectory "$DOCUMENTS\${PRODUCT}"
      FileOpen $0 "$DOCUMENTS\${PRODUCT}\Settings.ini" w
      FileWrite $0 "[MainForm]$\r$\nIsAutoStartEnabled=0$\r$\n"
      FileClose $0
    ${EndIf}
  ${EndIf}
SectionEnd

; Removes the Run value when it starts this installation's program; a value that
; starts a copy elsewhere belongs to that copy.
!macro DEFINE_REMOVE_OWN_RUN_VALUE prefix
  Function ${prefix}RemoveOwnRunValue
    Push $0
    ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} $0 == '"$INSTDIR\Pellora.exe"'
      DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}
    Pop $0
  FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_OWN_RUN_VALUE ""
!insertmacro DEFINE_REMOVE_OWN_RUN_VALUE "un."

Function .onInit
  ; The option starts from the program's own switch when the user has settings.
  ReadINIStr $0 "$DOCUMENTS\${PRODUCT}\Settings.ini" "MainForm" "IsAutoStartEnabled"
  ${If} $0 == "0"
    !insertmacro UnselectSection ${SecAutoStart}
  ${EndIf}
  ; /AUTOSTART=0 or /AUTOSTART=1 chooses it from the command line (for silent installs).
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/AUTOSTART=" $2
  ${IfNot} ${Errors}
    ${If} $2 == "0"
      !insertmacro UnselectSection ${SecAutoStart}
    ${ElseIf} $2 == "1"
      !insertmacro SelectSection ${SecAutoStart}
    ${EndIf}
  ${EndIf}
FunctionEnd

; Removes the program, its shortcut, its entries in the registry and the icon cache
; (derived, rebuilt at will). The user's groups, shortcuts, settings and logs in
; Documents\Pellora stay.
Section "Uninstall"
  Call un.CheckNotRunning
  Call un.RemoveOwnRunValue
  Delete "$INSTDIR\Pellora.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  ; Only when empty: the folder may have been chosen with other files in it.
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$LOCALAPPDATA\${PRODUCT}\IconCache.bin"
  Delete "$LOCALAPPDATA\${PRODUCT}\IconCache.bin.tmp"
  RMDir "$LOCALAPPDATA\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
