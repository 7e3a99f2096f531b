; The Windows installer of 合并表 (tamsorel.exe and tamsorel-console.exe),
; built by scripts/windows.sh with:
;   makensis -DSTAGE=<folder of files to install> -DFILES=<list.nsh>
;            -DUNFILES=<unlist.nsh> -DVERSION=<x.y> -DOUT=<setup.exe> installer.nsi
; FILES holds a "File" line per installed file and UNFILES the matching
; "Delete" lines, so that the uninstaller removes what was installed and
; nothing else, even when the user chose a folder that held other files.
; A 64-bit installer: it runs where the 64-bit programs it installs run, and
; Program Files and the registry are their 64-bit views without redirection.
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
RequestExecutionLevel admin

!include "MUI2.nsh"

!define APPNAME "合并表"
!define REGKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tamsorel"

Name "${APPNAME}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Tamsorel"
InstallDirRegKey HKLM "${REGKEY}" "InstallLocation"
BrandingText "${APPNAME} ${VERSION}"

!define MUI_ICON "${STAGE}/tamsorel.ico"
!define MUI_UNICON "${STAGE}/tamsorel.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tamsorel.exe"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${APPNAME}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${APPNAME} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Tamsorel"

; For every user of the machine: the Start-menu entry goes to the common menu.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "install"
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${APPNAME}.lnk" "$INSTDIR\tamsorel.exe" "" "$INSTDIR\tamsorel.ico" 0

  WriteRegStr HKLM "${REGKEY}" "DisplayName" "${APPNAME}"
  WriteRegStr HKLM "${REGKEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${REGKEY}" "Publisher" "Tamsorel"
  WriteRegStr HKLM "${REGKEY}" "DisplayIcon" "$INSTDIR\tamsorel.ico"
  WriteRegStr HKLM "${REGKEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${REGKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${REGKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${REGKEY}" "NoModify" 1
  WriteRegDWORD HKLM "${REGKEY}" "NoRepair" 1
SectionEnd

Section "uninstall"
  Delete "$SMPROGRAMS\${APPNAME}.lnk"
  !include "${UNFILES}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only folders left empty go: a file the user put there stays, and so does
  ; the folder holding it.
  RMDir "$INSTDIR\platforms"
  RMDir "$INSTDIR\styles"
  RMDir "$INSTDIR\translations"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${REGKEY}"
  ; The options the window remembers, kept per user in an INI file.
  SetShellVarContext current
  Delete "$APPDATA\Tamsorel\tamsorel.ini"
  RMDir "$APPDATA\Tamsorel"
SectionEnd
