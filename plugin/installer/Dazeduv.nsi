; The Windows installer: the VST3 plug-in where every host looks for it, the factory
; presets where hosts list them for all users, and the standalone application with a
; Start-menu shortcut, for all users of the machine; an uninstaller registered with
; Windows takes them away again. /S installs or uninstalls silently.
;
;   makensis -WX -DVERSION=1.0.0 -DSTAGING=<folder> [-DOUTFILE=<path>] Dazeduv.nsi
;
; VERSION is three numbers (the version resource takes them with a fourth, 0).
; STAGING holds what the Windows build made: Dazeduv.vst3\ (the bundle folder),
; presets\*.vstpreset and Dazeduv.exe.

!ifndef VERSION
    !error "pass the product version: -DVERSION=1.2.3"
!endif
!ifndef STAGING
    !error "pass the folder the Windows build staged its files in: -DSTAGING=<folder>"
!endif
!ifndef OUTFILE
    !define OUTFILE "Dazeduv-${VERSION}-setup.exe"
!endif

!include "${__FILEDIR__}\Locations.nsh"

Unicode true
; A 64-bit program: Windows itself refuses to start it on 32-bit Windows.
Target amd64-unicode
RequestExecutionLevel admin
ManifestDPIAware true
SetCompressor /SOLID lzma
; a file the installer could not write is an error, never a file silently left out
AllowSkipFiles off

Name "Dazeduv"
OutFile "${OUTFILE}"
BrandingText "Vadorud Dazeduv ${VERSION}"
InstallDir "$PROGRAMFILES64\Vadorud\Dazeduv"
; an upgrade goes where the last install went
InstallDirRegKey HKLM "${PRODUCT_KEY}" "InstallDir"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Dazeduv"
VIAddVersionKey /LANG=0 "CompanyName" "Vadorud"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 Vadorud"
VIAddVersionKey /LANG=0 "FileDescription" "Dazeduv Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh
!include "${__FILEDIR__}\FilesInUse.nsh"
!include "${__FILEDIR__}\FactoryPresets.nsh"

!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${__FILEDIR__}\License.txt"
!insertmacro MUI_PAGE_COMPONENTS
!define MUI_DIRECTORYPAGE_TEXT_TOP "$(DirectoryPageTop)"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$(FinishPageText)"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

LangString DirectoryPageTop ${LANG_ENGLISH} "Setup will install the Dazeduv standalone application and the uninstaller in the following folder.$\r$\n$\r$\nThe VST3 plug-in always goes to the shared VST3 folder, where every host looks for it:$\r$\n$COMMONFILES64\VST3"
LangString FinishPageText ${LANG_ENGLISH} "Dazeduv has been installed on your computer.$\r$\n$\r$\nYour audio software finds the VST3 plug-in at its next plug-in scan.$\r$\n$\r$\nClick Finish to close Setup."
LangString DescPlugin ${LANG_ENGLISH} "The Dazeduv VST3 plug-in, in the shared VST3 folder."
LangString DescStandalone ${LANG_ENGLISH} "Dazeduv as an application of its own, with a Start-menu shortcut."
LangString DescPresets ${LANG_ENGLISH} "The factory presets, listed by hosts that browse VST3 presets."
LangString NeedsAdmin ${LANG_ENGLISH} "Dazeduv is installed for all users of this computer, which takes administrator rights: run this program as an administrator."
LangString Needs64Bit ${LANG_ENGLISH} "Dazeduv needs 64-bit Windows."
LangString InUse ${LANG_ENGLISH} "Dazeduv is in use. Close every program that has loaded the plug-in (your audio software) and the Dazeduv application, then choose Retry."
LangString NotReplaced ${LANG_ENGLISH} "Setup could not remove the previous version of the plug-in:"
LangString CopyFailed ${LANG_ENGLISH} "Setup could not copy a factory preset:"

; The install folder the last install recorded, if any.
Var PreviousDir

; Ends Setup or the uninstaller, with a message (none in silent mode) and a Windows error
; code as the exit code, unless it runs with administrator rights (with UAC turned off,
; Windows starts it without them for a standard user).
!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP "$(NeedsAdmin)" /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
!macroend

; Removes the parent of FOLDER if it is the vendor's folder and nothing else is left in it.
; Uses $0 and $1.
!macro RemoveEmptyVendorFolder FOLDER
    ${GetParent} "${FOLDER}" $0
    ${GetFileName} "$0" $1
    ${If} $1 == "Vadorud"
        RMDir "$0"
    ${EndIf}
!macroend

!insertmacro DefineRemoveFactoryPresets ""
!insertmacro DefineRemoveFactoryPresets "un."

Function .onInit
    SetShellVarContext all
    SetRegView 64
    ; Always true in this 64-bit program; it keeps the refusal (message and exit code)
    ; should the installer ever be built as a 32-bit program.
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "$(Needs64Bit)" /SD IDOK
        SetErrorLevel 216 ; ERROR_EXE_MACHINE_TYPE_MISMATCH
        Quit
    ${EndIf}
    !insertmacro RequireAdministrator
    ReadRegStr $PreviousDir HKLM "${PRODUCT_KEY}" "InstallDir"
FunctionEnd

Section "-Files in use"
    !insertmacro AbortIfFileInUse "${BUNDLE_BINARY}" "$(InUse)"
    !insertmacro AbortIfFileInUse "$INSTDIR\${STANDALONE}" "$(InUse)"
    ${If} $PreviousDir != ""
        !insertmacro AbortIfFileInUse "$PreviousDir\${STANDALONE}" "$(InUse)"
    ${EndIf}
SectionEnd

Section "VST3 plug-in" SecPlugin
    SectionIn RO
    ; the bundle is replaced whole: no file of an earlier version may stay in it
    ${If} ${FileExists} "${BUNDLE_DIR}\*.*"
        RMDir /r "${BUNDLE_DIR}"
        ${If} ${FileExists} "${BUNDLE_DIR}\*.*"
            MessageBox MB_ICONSTOP "$(NotReplaced)$\r$\n$\r$\n${BUNDLE_DIR}" /SD IDOK
            Abort
        ${EndIf}
    ${EndIf}
    SetOutPath "${BUNDLE_DIR}"
    File /r "${STAGING}\Dazeduv.vst3\*"
    ; Explorer reads a folder's desktop.ini (the bundle's icon) only when the folder is
    ; marked as a system folder; the file and its icon stay out of sight
    ${If} ${FileExists} "${BUNDLE_DIR}\desktop.ini"
        SetFileAttributes "${BUNDLE_DIR}" SYSTEM
        SetFileAttributes "${BUNDLE_DIR}\desktop.ini" HIDDEN|SYSTEM
        ${If} ${FileExists} "${BUNDLE_DIR}\PlugIn.ico"
            SetFileAttributes "${BUNDLE_DIR}\PlugIn.ico" HIDDEN|SYSTEM
        ${EndIf}
    ${EndIf}
    SetOutPath "$INSTDIR"
SectionEnd

Section "Standalone application" SecStandalone
    SetOutPath "$INSTDIR"
    File "${STAGING}\${STANDALONE}"
    CreateDirectory "${SHORTCUT_DIR}"
    CreateShortCut "${SHORTCUT}" "$INSTDIR\${STANDALONE}"
SectionEnd

Section "Factory presets" SecPresets
    Call RemoveFactoryPresets
    !insertmacro InstallFactoryPresets "${STAGING}\presets\*.vstpreset"
SectionEnd

; After an upgrade the machine holds what was ticked this time: a component left out is
; removed, and so is what the last install put into another folder.
Section "-Register"
    ${IfNot} ${SectionIsSelected} ${SecStandalone}
        Delete "$INSTDIR\${STANDALONE}"
        Delete "${SHORTCUT}"
        RMDir "${SHORTCUT_DIR}"
    ${EndIf}
    ${IfNot} ${SectionIsSelected} ${SecPresets}
        Call RemoveFactoryPresets
    ${EndIf}
    ${If} $PreviousDir != ""
    ${AndIf} $PreviousDir != $INSTDIR
        Delete "$PreviousDir\${STANDALONE}"
        Delete "$PreviousDir\${UNINSTALLER}"
        RMDir "$PreviousDir"
        !insertmacro RemoveEmptyVendorFolder "$PreviousDir"
    ${EndIf}

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"

    WriteRegStr HKLM "${PRODUCT_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${PRODUCT_KEY}" "Version" "${VERSION}"

    ${GetSize} "${BUNDLE_DIR}" "/S=0K" $0 $1 $2
    StrCpy $3 $0
    ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
    IntOp $3 $3 + $0
    ${If} ${SectionIsSelected} ${SecPresets}
        ${GetSize} "$PLUGINSDIR\presets" "/S=0K" $0 $1 $2
        IntOp $3 $3 + $0
    ${EndIf}
    ${If} ${SectionIsSelected} ${SecStandalone}
        StrCpy $4 "$INSTDIR\${STANDALONE},0"
    ${Else}
        StrCpy $4 "$INSTDIR\${UNINSTALLER},0"
    ${EndIf}

    ; written anew, so that no value of an earlier version stays
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Dazeduv"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vadorud"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "https://www.vadorud.com"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$4"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $3
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPlugin} "$(DescPlugin)"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecStandalone} "$(DescStandalone)"
    !insertmacro MUI_DESCRIPTION_TEXT ${SecPresets} "$(DescPresets)"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

Function un.onInit
    SetShellVarContext all
    SetRegView 64
    !insertmacro RequireAdministrator
FunctionEnd

; Removes what the installer put there, by name: the user's own presets (those hosts
; saved beside the factory ones, and the plug-in's own in the user's application data)
; stay, and so does anything else in the install folder.
Section "Uninstall"
    !insertmacro AbortIfFileInUse "${BUNDLE_BINARY}" "$(InUse)"
    !insertmacro AbortIfFileInUse "$INSTDIR\${STANDALONE}" "$(InUse)"

    RMDir /r "${BUNDLE_DIR}"
    Call un.RemoveFactoryPresets
    Delete "${SHORTCUT}"
    RMDir "${SHORTCUT_DIR}"
    Delete "$INSTDIR\${STANDALONE}"
    Delete "$INSTDIR\${UNINSTALLER}"
    RMDir "$INSTDIR"
    !insertmacro RemoveEmptyVendorFolder "$INSTDIR"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${PRODUCT_KEY}"
    DeleteRegKey /ifempty HKLM "${VENDOR_KEY}"
SectionEnd
