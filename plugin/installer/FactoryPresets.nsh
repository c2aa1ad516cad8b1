; The factory presets share their folder with the presets the user's hosts save there,
; so they are removed by name: the names of the files an install put there are kept in
; the registry (FACTORY_PRESETS_KEY), and nothing else in the folder is ever touched.

!include LogicLib.nsh

; Removes the factory presets the last install put there (an upgrade may rename or drop
; some), then the folders if nothing else is left in them.
!macro DefineRemoveFactoryPresets PREFIX
Function ${PREFIX}RemoveFactoryPresets
    Push $0
    Push $1
    StrCpy $0 0
    ${Do}
        ClearErrors
        EnumRegValue $1 HKLM "${FACTORY_PRESETS_KEY}" $0
        ${If} ${Errors}
        ${OrIf} $1 == ""
            ${Break}
        ${EndIf}
        Delete "${PRESETS_DIR}\$1"
        IntOp $0 $0 + 1
    ${Loop}
    DeleteRegKey HKLM "${FACTORY_PRESETS_KEY}"
    RMDir "${PRESETS_DIR}"
    RMDir "${PRESETS_VENDOR_DIR}"
    Pop $1
    Pop $0
FunctionEnd
!macroend

; Unpacks the presets into the installer's own temporary folder, whose listing gives
; their names at run time, and copies them from there: a copy takes the permissions of
; the shared folder, where a moved file would keep those of the installing user's
; temporary folder. Uses $0 and $1.
!macro InstallFactoryPresets SOURCE_PATTERN
    InitPluginsDir
    SetOutPath "$PLUGINSDIR\presets"
    File "${SOURCE_PATTERN}"
    CreateDirectory "${PRESETS_DIR}"
    FindFirst $0 $1 "$PLUGINSDIR\presets\*.vstpreset"
    ${DoWhile} $1 != ""
        ClearErrors
        CopyFiles /SILENT "$PLUGINSDIR\presets\$1" "${PRESETS_DIR}"
        ${If} ${Errors}
            FindClose $0
            MessageBox MB_ICONSTOP "$(CopyFailed)$\r$\n$\r$\n${PRESETS_DIR}\$1" /SD IDOK
            Abort
        ${EndIf}
        WriteRegStr HKLM "${FACTORY_PRESETS_KEY}" "$1" ""
        FindNext $0 $1
    ${Loop}
    FindClose $0
    ; leaves the temporary folder, which is deleted when the installer ends
    SetOutPath "$INSTDIR"
!macroend
