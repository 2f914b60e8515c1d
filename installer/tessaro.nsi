; The Windows installer of Velkor Tessaro. Built by installer/make-release.sh, which passes:
;   VERSION  the product version (from the file VERSION)
;   STAGE    the staged program folder to install (what the release zip holds)
;   OUTFILE  the installer to write
;   UNINSTALL_LIST  a generated include with the removal lines of every staged entry and of
;                   every language folder the launcher may create
;   SIZE_KB  the size of the staged folder in KB
Unicode true
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Velkor Tessaro"
!define MAKER "Velkor"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; A 32-bit installer: on a 64-bit system $PROGRAMFILES is the "(x86)" folder, the path the
; wizard's firewall rule names there; on a 32-bit system it is the plain Program Files.
InstallDir "$PROGRAMFILES\${MAKER}\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails nevershow
ShowUninstDetails nevershow
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "© ${MAKER}"

!define MUI_ABORTWARNING
; No folder page: the firewall rules the wizard adds name this folder, so it is fixed.
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Tessaro.exe"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Korean"

LangString NeedAdmin ${LANG_ENGLISH} "${PRODUCT} must be installed by an administrator. Sign in with an administrator account and run the setup again."
LangString NeedAdmin ${LANG_KOREAN} "${PRODUCT}는 관리자만 설치할 수 있습니다. 관리자 계정으로 로그인한 후 설치 프로그램을 다시 실행하세요."
LangString UninstallLink ${LANG_ENGLISH} "Uninstall ${PRODUCT}"
LangString UninstallLink ${LANG_KOREAN} "${PRODUCT} 제거"

; Both the installer and the uninstaller refuse a user without administrator rights: the
; program folder and the uninstall key belong to the whole machine.
!macro RequireAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    IfSilent +2
    MessageBox MB_ICONSTOP|MB_OK "$(NeedAdmin)"
    SetErrorLevel 740
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RequireAdmin
  SetShellVarContext all
FunctionEnd

Function un.onInit
  !insertmacro RequireAdmin
  SetShellVarContext all
FunctionEnd

Section "Tessaro"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*.*"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\Tessaro.exe" "" "$INSTDIR\Tessaro.exe" 0
  CreateShortcut "$SMPROGRAMS\${PRODUCT}\$(UninstallLink).lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Tessaro.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  ; What the setup put there (generated from the staged folder)...
  !include "${UNINSTALL_LIST}"
  ; ...and what the wizard leaves in the program folder when it runs: the PC information, the
  ; log, the application list and a migration store (the working copies of the rules are in
  ; the tool folders, removed above with the language folders the launcher refreshes).
  Delete "$INSTDIR\PCInfo.txt"
  Delete "$INSTDIR\JXQ_LOG.txt"
  Delete "$INSTDIR\Applist.ini"
  Delete "$INSTDIR\ResumeTask.xml"
  RMDir /r "$INSTDIR\USMT"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."

  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT} 제거.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
