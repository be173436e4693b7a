; What the installer adds to CPack's NSIS script (cmake/Zn84Installer.cmake
; includes this file and defines ZN84_VERSION, ZN84_VENDOR_KEY and
; ZN84_SIGN_COMMAND first).
!include "WinMessages.nsh"

; The line under the pages, where NSIS would name itself and its build.
; (CPack's own setting for it writes a /TRIM option Linux's makensis refuses.)
BrandingText "ZN84-DUZE"

; The pages' words (Modern UI 1, which CPack uses: \r\n is a line break in
; the welcome text): the version on the welcome page, the dialog's name on the
; finish page's checkbox, and what the uninstaller leaves behind.
!define MUI_WELCOMEPAGE_TITLE "Welcome to ZN84-DUZE ${ZN84_VERSION} Setup"
!define MUI_WELCOMEPAGE_TEXT "Setup will install ZN84-DUZE ${ZN84_VERSION}: the dialog for setting up and watching a ZN84 engine controller, and zn84ctl, its command line, which every new command prompt will find.\r\n\r\n$_CLICK"
!define MUI_FINISHPAGE_RUN_TEXT "Run ZN84-DUZE"
!define MUI_FINISHPAGE_RUN_FUNCTION Zn84RunDialog
!define MUI_UNCONFIRMPAGE_TEXT_TOP "ZN84-DUZE will be removed from the folder below. Kept for a later install: the serial port the dialog remembers (registry, HKEY_CURRENT_USER\Software\zn84\zn84-duze), the units' history (%LOCALAPPDATA%\zn84\units) and zn84ctl's earlier safety backups (%LOCALAPPDATA%\zn84ctl); delete them by hand if they are no longer wanted."

; The installer runs as administrator; the dialog it starts at the end should
; not (its remembered port belongs to the user, not to the administrator who
; may have typed the password). Explorer starts it as the signed-in user.
Function Zn84RunDialog
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\bin\zn84-duze.exe"'
FunctionEnd

; The bin folder on the machine's PATH, so that zn84ctl is a command in every
; new command prompt (the installer is per machine: Program Files, HKLM).
; NSIS strings hold 1023 characters: a PATH longer than that cannot be read
; whole (ReadRegStr then fails), and writing back what was read would cut it,
; so such a PATH is left as it is and the user told what to add.
!define ZN84_MACHINE_ENV 'HKLM "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"'
!define /math ZN84_PATH_ROOM ${NSIS_MAX_STRLEN} - 3

Function Zn84AddBinToPath
  Push $0
  Push $1
  ClearErrors
  ReadRegStr $0 ${ZN84_MACHINE_ENV} "Path"
  IfErrors cannot
  ; Already there (StrCmp ignores case, as Windows does for paths).
  Push ";$0;"
  Push ";$INSTDIR\bin;"
  Call StrStr
  Pop $1
  StrCmp $1 "" 0 done
  StrLen $1 "$0;$INSTDIR\bin"
  IntCmp $1 ${ZN84_PATH_ROOM} 0 0 cannot
  StrCpy $1 $0 1 -1
  StrCmp $1 ";" 0 +3
    StrCpy $0 "$0$INSTDIR\bin"
    Goto write
  StrCpy $0 "$0;$INSTDIR\bin"
  write:
  WriteRegExpandStr ${ZN84_MACHINE_ENV} "Path" $0
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  DetailPrint "Added $INSTDIR\bin to the PATH"
  Goto done
  cannot:
  MessageBox MB_OK|MB_ICONINFORMATION "The PATH is too long for Setup to change. To run zn84ctl from any command prompt, add this folder to it yourself:$\r$\n$INSTDIR\bin" /SD IDOK
  done:
  Pop $1
  Pop $0
FunctionEnd

; Takes exactly the entry Zn84AddBinToPath made out of the PATH again.
Function un.Zn84RemoveBinFromPath
  Push $0
  Push $1
  Push $2
  ClearErrors
  ReadRegStr $0 ${ZN84_MACHINE_ENV} "Path"
  IfErrors done
  StrLen $1 $0
  IntCmp $1 ${ZN84_PATH_ROOM} 0 0 done
  StrCpy $0 ";$0;"
  Push $0
  Push ";$INSTDIR\bin;"
  Call un.StrStr
  Pop $1           ; ";bin;rest;" from our entry on, or nothing
  StrCmp $1 "" done
  StrLen $2 $1
  StrCpy $0 $0 -$2 ; before our entry
  StrLen $2 ";$INSTDIR\bin"
  StrCpy $1 $1 "" $2
  StrCpy $0 "$0$1" ; ";before;rest;"
  StrCpy $0 $0 "" 1
  StrCpy $0 $0 -1
  WriteRegExpandStr ${ZN84_MACHINE_ENV} "Path" $0
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  done:
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

; CPack's uninstaller deletes its own key under the vendor's but leaves the
; vendor's key behind, empty.
Function un.onUninstSuccess
  DeleteRegKey /ifempty SHCTX "Software\${ZN84_VENDOR_KEY}"
FunctionEnd

; Both the installer and the uninstaller it writes are signed when a
; certificate is given (cmake/Zn84Sign.cmake; a no-op otherwise).
!finalize '${ZN84_SIGN_COMMAND}'
!uninstfinalize '${ZN84_SIGN_COMMAND}'
