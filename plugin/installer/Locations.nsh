; Where Dazeduv goes on Windows, shared by the installer and the uninstaller. Both run
; with the all-users shell folders and the 64-bit registry view (see .onInit).

; VST3 hosts look for plug-ins in this one shared folder, whatever the install folder.
!define BUNDLE_DIR "$COMMONFILES64\VST3\Dazeduv.vst3"
!define BUNDLE_BINARY "${BUNDLE_DIR}\Contents\x86_64-win\Dazeduv.vst3"

; Hosts list the .vstpreset files of this folder under the plug-in for every user, and
; save their users' own presets into it as well. ($APPDATA in the all-users context is
; the machine's ProgramData folder.)
!define PRESETS_VENDOR_DIR "$APPDATA\VST3 Presets\Vadorud"
!define PRESETS_DIR "${PRESETS_VENDOR_DIR}\Dazeduv"

!define SHORTCUT_DIR "$SMPROGRAMS\Vadorud"
!define SHORTCUT "${SHORTCUT_DIR}\Dazeduv.lnk"

!define STANDALONE "Dazeduv.exe"
!define UNINSTALLER "Uninstall.exe"

!define VENDOR_KEY "Software\Vadorud"
!define PRODUCT_KEY "${VENDOR_KEY}\Dazeduv"
; the names of the factory preset files this install put into PRESETS_DIR, as value names
!define FACTORY_PRESETS_KEY "${PRODUCT_KEY}\FactoryPresets"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dazeduv"
