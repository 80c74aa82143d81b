; SPDX-License-Identifier: MIT
; Korvel Remote for Windows: a per-user installer that needs no administrator rights.
;
; Built by packaging/windows/make-packages.sh, which passes:
;   VERSION      1.0.6.1
;   STAGE        the folder with the programs, Qt and licences (build-programs.sh)
;   FILES_NSH    generated lists of every file and folder, for install and uninstall
;   LICENSE_TXT  the licence text shown on the licence page
;   ICON         the installer's icon
;   OUTFILE      the installer to write
;
; It installs into %LOCALAPPDATA%\Programs\Korvel Remote, adds Start-menu entries and an
; entry under "Apps" (HKCU), and copies the terminal files (the 32-bit korvel_link.dll
; and KorvelAgent.mq4) into MQL4\Libraries and MQL4\Experts of every MT4 data folder of
; this user (%APPDATA%\MetaQuotes\Terminal\<id>), and the 64-bit korvel_link.dll and
; KorvelAgent.mq5 into MQL5\Libraries and MQL5\Experts of every MT5 data folder there.
; The uninstaller removes exactly what
; was installed, the terminal files it placed and the Expert Advisor the terminal
; compiled from them, and the empty folders left behind.

; A 64-bit installer for 64-bit programs; it also runs where 32-bit code cannot (a
; 64-bit-only wine, for one).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Korvel Remote"
!define PUBLISHER "Korvel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KorvelRemote"
!define SETTINGS_KEY "Software\Korvel\Korvel Remote"
!define TERMINALS "$APPDATA\MetaQuotes\Terminal"
!define PLACED_LIST "terminal-files.txt"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${SETTINGS_KEY}" "InstallDir"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\korvel-remote.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\MT4"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the MT4 terminal files"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_TXT}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!include "${FILES_NSH}"

Section "${PRODUCT} and Korvel Tester" SecPrograms
    SectionIn RO
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    !insertmacro KorvelInstallFiles
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateDirectory "$SMPROGRAMS\${PRODUCT}"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\korvel-remote.exe" "" \
        "$INSTDIR\korvel-remote.exe" 0 SW_SHOWNORMAL "" "Trade panel for the MT4 strategy tester"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Korvel Tester.lnk" "$INSTDIR\korvel-tester.exe" "" \
        "$INSTDIR\korvel-tester.exe" 0 SW_SHOWNORMAL "" "Visual tester that plays the terminal agent"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\MT4 terminal files.lnk" "$INSTDIR\MT4"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\MT5 terminal files.lnk" "$INSTDIR\MT5"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"

    WriteRegStr HKCU "${SETTINGS_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\korvel-remote.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Copies one file into a terminal's folder and notes it for the uninstaller; a file that
; is there already (from an earlier install) is replaced and noted once.
!macro PlaceTerminalFile SOURCE FOLDER NAME
    CreateDirectory "${FOLDER}"
    ClearErrors
    CopyFiles /SILENT "${SOURCE}" "${FOLDER}"
    ${If} ${Errors}
        DetailPrint "Could not copy ${NAME} to ${FOLDER} (is the terminal running?)"
    ${Else}
        DetailPrint "Placed ${FOLDER}\${NAME}"
        FileWrite $9 "${FOLDER}\${NAME}$\r$\n"
    ${EndIf}
!macroend

Section "MT4 terminal files (into every MT4 data folder found)" SecTerminal
    SetShellVarContext current
    FileOpen $9 "$INSTDIR\${PLACED_LIST}" a
    FileSeek $9 0 END
    FindFirst $0 $1 "${TERMINALS}\*"
    ${DoWhile} $1 != ""
        ${If} $1 != "."
        ${AndIf} $1 != ".."
        ${AndIf} ${FileExists} "${TERMINALS}\$1\MQL4\*.*"
            !insertmacro PlaceTerminalFile "$INSTDIR\MT4\MQL4\Libraries\korvel_link.dll" \
                "${TERMINALS}\$1\MQL4\Libraries" "korvel_link.dll"
            !insertmacro PlaceTerminalFile "$INSTDIR\MT4\MQL4\Experts\KorvelAgent.mq4" \
                "${TERMINALS}\$1\MQL4\Experts" "KorvelAgent.mq4"
        ${EndIf}
        FindNext $0 $1
    ${Loop}
    FindClose $0
    FileClose $9
SectionEnd

Section "MT5 terminal files (into every MT5 data folder found)" SecTerminal5
    SetShellVarContext current
    FileOpen $9 "$INSTDIR\${PLACED_LIST}" a
    FileSeek $9 0 END
    FindFirst $0 $1 "${TERMINALS}\*"
    ${DoWhile} $1 != ""
        ${If} $1 != "."
        ${AndIf} $1 != ".."
        ${AndIf} ${FileExists} "${TERMINALS}\$1\MQL5\*.*"
            !insertmacro PlaceTerminalFile "$INSTDIR\MT5\MQL5\Libraries\korvel_link.dll" \
                "${TERMINALS}\$1\MQL5\Libraries" "korvel_link.dll"
            !insertmacro PlaceTerminalFile "$INSTDIR\MT5\MQL5\Experts\KorvelAgent.mq5" \
                "${TERMINALS}\$1\MQL5\Experts" "KorvelAgent.mq5"
        ${EndIf}
        FindNext $0 $1
    ${Loop}
    FindClose $0
    FileClose $9
SectionEnd

Section "Uninstall"
    SetShellVarContext current
    ; The terminal files this installer placed, and the Expert Advisor each terminal
    ; compiled from the placed source.
    ClearErrors
    FileOpen $9 "$INSTDIR\${PLACED_LIST}" r
    ${IfNot} ${Errors}
        ${Do}
            ClearErrors
            FileRead $9 $1
            ${If} ${Errors}
                ${Break}
            ${EndIf}
            StrCpy $2 $1 -2 ; drop the line end
            Delete "$2"
            ${GetFileExt} "$2" $3
            ${If} $3 == "mq4"
                ${GetParent} "$2" $4
                Delete "$4\KorvelAgent.ex4"
            ${EndIf}
            ${If} $3 == "mq5"
                ${GetParent} "$2" $4
                Delete "$4\KorvelAgent.ex5"
            ${EndIf}
        ${Loop}
        FileClose $9
    ${EndIf}
    Delete "$INSTDIR\${PLACED_LIST}"

    !insertmacro KorvelUninstallFiles
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\Korvel Tester.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\MT4 terminal files.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\MT5 terminal files.lnk"
    Delete "$SMPROGRAMS\${PRODUCT}\Uninstall ${PRODUCT}.lnk"
    RMDir "$SMPROGRAMS\${PRODUCT}"

    ; The link's rendezvous folder, once no endpoint uses it any more.
    RMDir "$LOCALAPPDATA\Korvel\link"
    RMDir "$LOCALAPPDATA\Korvel"

    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
    DeleteRegKey /ifempty HKCU "Software\Korvel"
SectionEnd
