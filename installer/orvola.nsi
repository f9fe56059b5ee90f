; Setup of Orvola 2002, in Czech.
;
; Puts the programs and the manual into the fixed install folder, creates
; there the two prepared shortcut files, and has REMOVE.EXE /INSTALL complete
; the installation: the uninstall entry, the install log REMOVE.DAT and the
; shortcuts in the Start menu and Startup.  The setup writes no uninstaller
; and no uninstall entry of its own; REMOVE.EXE is both.
;
;   makensis -INPUTCHARSET UTF8 -DRELEASE=<folder> -DOUTFILE=<setup.exe> orvola.nsi
;
; where <folder> holds DV2.EXE, DV2.RTF, DV.EXE, DV.RTF and REMOVE.EXE: the
; editions of 2002 and 2001 with their manuals, and the tool.

Unicode true
RequestExecutionLevel admin
ManifestSupportedOS all
ManifestDPIAware true
; Not solid: a solid setup's stub unpacks all its data into one file in the
; TEMP of the administrator who runs it and reads each installed file back
; from there by its path, for as long as the setup runs.
SetCompressor lzma

!ifndef RELEASE
  !error "RELEASE must name the folder that holds DV2.EXE, DV2.RTF, DV.EXE, DV.RTF and REMOVE.EXE"
!endif
!ifndef OUTFILE
  !define OUTFILE "orvola-2002-setup.exe"
!endif

; The folder that the install log's entries and the uninstall command name.
; It is fixed: not $PROGRAMFILES, which for a 32-bit setup on 64-bit Windows
; is "Program Files (x86)".
!define INSTALL_FOLDER "C:\Program Files\Orvola"

Name "Orvola 2002"
Caption "Instalace programu Orvola 2002"
OutFile "${OUTFILE}"
InstallDir "${INSTALL_FOLDER}"
BrandingText "Orvola 2002"
ShowInstDetails show
; the last word is REMOVE.EXE's own box; the window stays open only when
; the setup was stopped
AutoCloseWindow true

!include LogicLib.nsh

; The setup uses no plug-in (a plug-in is a DLL that the setup writes into
; a temporary folder and loads while it runs as administrator): NSIS's own
; pages, no modern UI, whose welcome page loads plug-ins.  The welcome is
; the first page, which shows welcome.txt; the second copies the files and
; runs REMOVE.EXE /INSTALL.
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Czech.nlf"
SubCaption 0 ": Vítejte"
LicenseData "welcome.txt"
LicenseText "Vítejte v instalaci programu Orvola 2002." "&Instalovat"
Page license
Page instfiles

VIProductVersion "2002.0.0.0"
VIFileVersion "2002.0.0.0"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductName" "Orvola"
VIAddVersionKey /LANG=${LANG_CZECH} "ProductVersion" "2002"
VIAddVersionKey /LANG=${LANG_CZECH} "CompanyName" "Orvola"
VIAddVersionKey /LANG=${LANG_CZECH} "LegalCopyright" "Orvola"
VIAddVersionKey /LANG=${LANG_CZECH} "FileDescription" "Instalace programu Orvola 2002"
VIAddVersionKey /LANG=${LANG_CZECH} "FileVersion" "2002"
VIAddVersionKey /LANG=${LANG_CZECH} "OriginalFilename" "orvola-2002-setup.exe"

Function .onInit
  ; /D= on the command line cannot move the installation elsewhere
  StrCpy $INSTDIR "${INSTALL_FOLDER}"
  ; The install folder lies in C:\Program Files, whose rights let only
  ; administrators write and which every new folder in it inherits; that is
  ; what keeps REMOVE.EXE and REMOVE.DAT, which the removal runs and trusts
  ; as administrator, from the hands of other users.  Where C:\Program Files
  ; is not the system's folder of programs (Windows on another drive), or is
  ; missing, a folder made there would inherit the drive's rights, which let
  ; every user change it: the setup refuses.  The system's own value is
  ; asked (it lies in HKLM), not whether a folder of that name exists, which
  ; any user may have made in the drive's root.
  ${If} $PROGRAMFILES64 != "C:\Program Files"
    MessageBox MB_OK|MB_ICONSTOP "Orvola se instaluje vždy do složky ${INSTALL_FOLDER}, ale složkou programů Windows je na tomto počítači $PROGRAMFILES64. Složku vytvořenou mimo ni by mohli měnit všichni uživatelé počítače, a proto instalace nemůže pokračovat." /SD IDOK
    SetErrorLevel 3  ; ERROR_PATH_NOT_FOUND
    Quit
  ${ElseIfNot} ${FileExists} "C:\Program Files\*.*"
    MessageBox MB_OK|MB_ICONSTOP "Orvola se instaluje vždy do složky ${INSTALL_FOLDER}, ale složka C:\Program Files na tomto počítači chybí. Složku vytvořenou na jejím místě by mohli měnit všichni uživatelé počítače, a proto instalace nemůže pokračovat." /SD IDOK
    SetErrorLevel 3  ; ERROR_PATH_NOT_FOUND
    Quit
  ${EndIf}
  ; The manifest asks for administrator rights; a system that starts the
  ; setup without them (no UAC) is told so instead of failing halfway.  The
  ; right that matters is tried without a plug-in (a plug-in is a DLL that
  ; the setup writes into a temporary folder and loads): writing a file
  ; into the install folder.  Nothing of the try is left behind.
  ClearErrors
  CreateDirectory "$INSTDIR"
  FileOpen $0 "$INSTDIR\~ORVOLA.TMP" w
  ${If} ${Errors}
    RMDir "$INSTDIR"
    MessageBox MB_OK|MB_ICONSTOP "Instalace programu Orvola potřebuje práva správce počítače. Spusťte ji prosím jako správce." /SD IDOK
    SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
  FileClose $0
  Delete "$INSTDIR\~ORVOLA.TMP"
  ; an install folder made only for the try goes again (RMDir leaves one
  ; that holds anything)
  RMDir "$INSTDIR"
FunctionEnd

; Cancel is asked about first
Function .onUserAbort
  MessageBox MB_YESNO|MB_ICONEXCLAMATION "Opravdu chcete instalaci programu Orvola 2002 ukončit?" IDYES +2
  Abort
FunctionEnd

Section "Orvola"
  SetShellVarContext current

  ; A file in use (a viewer still showing its boxes) gets the usual
  ; question: stop, try again or skip it.
  SetOverwrite on
  SetOutPath "$INSTDIR"
  File "${RELEASE}/DV2.EXE"
  File "${RELEASE}/DV2.RTF"
  ; the edition of 2001, which DV2.EXE starts for a day of that year
  File "${RELEASE}/DV.EXE"
  File "${RELEASE}/DV.RTF"
  File "${RELEASE}/REMOVE.EXE"

  ; The prepared shortcut files that REMOVE.EXE copies into the Start menu
  ; and Startup as they are; both are those of the edition of 2002.  A
  ; shortcut's working folder is $OUTDIR at its creation: the viewer runs in
  ; the user's Documents, where it finds DIAR.TXT.  $OUTDIR is set as a
  ; variable, not by SetOutPath, which would create the folder at the path
  ; that the user's registry gives, with the administrator's rights.
  StrCpy $OUTDIR "$DOCUMENTS"
  CreateShortcut "$INSTDIR\Orvola.lnk" "$INSTDIR\DV2.EXE" "" "" 0 SW_SHOWNORMAL "" "Verdika na každý den roku 2002"
  SetOutPath "$INSTDIR"
  CreateShortcut "$INSTDIR\Něco jako manuál.lnk" "$INSTDIR\DV2.RTF" "" "" 0 SW_SHOWNORMAL "" "Orvola 2002 – něco jako manuál"

  ; REMOVE.EXE completes the installation in its own folder, asks its own
  ; question and reports the outcome in its own box.
  ClearErrors
  ExecWait '"$INSTDIR\REMOVE.EXE" /INSTALL'
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Instalaci se nepodařilo dokončit: program $INSTDIR\REMOVE.EXE nelze spustit." /SD IDOK
    Abort "Program REMOVE.EXE nelze spustit."
  ${EndIf}
SectionEnd
