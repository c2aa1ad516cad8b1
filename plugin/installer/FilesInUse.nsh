; A host that has loaded the plug-in, or a running standalone, keeps its binary from
; being written or deleted. Replacing or removing the rest around it would leave a
; broken half of two versions, so the installer and the uninstaller look first and stop
; before changing anything: Retry once the user has closed the program, Cancel (and so
; a silent run) aborts with exit code 2.

!include LogicLib.nsh

; Uses $0.
!macro AbortIfFileInUse FILE MESSAGE
    ${If} ${FileExists} "${FILE}"
        ${Do}
            ClearErrors
            ; opens for writing without writing: fails only while someone holds the file
            FileOpen $0 "${FILE}" a
            ${IfNot} ${Errors}
                FileClose $0
                ${Break}
            ${EndIf}
            ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${MESSAGE}$\r$\n$\r$\n${FILE}" /SD IDCANCEL IDCANCEL`
                Abort
            ${EndIf}
        ${Loop}
    ${EndIf}
!macroend
