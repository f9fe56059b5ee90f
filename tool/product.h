// What the tool knows of the product it installs and removes.
#pragma once

#include "web_page.h"  // WebPage, which the viewer offers as well

// The product's name: key and display name of its uninstall entry, and the
// name of its Start-menu subfolder.
inline const char ProductName[] = "Orvola";

// Where the product's files are put before the tool completes the
// installation; only administrators can change what is there.
#define INSTALL_FOLDER_TEXT "C:\\Program Files\\Orvola"
inline const char InstallFolder[] = INSTALL_FOLDER_TEXT;

// The installed tool, which the list of installed programs starts, and the
// install log, which the installation writes beside it.
#define INSTALLED_TOOL_TEXT INSTALL_FOLDER_TEXT "\\REMOVE.EXE"
inline const char InstalledToolPath[] = INSTALLED_TOOL_TEXT;
inline const char InstallLogPath[] = INSTALL_FOLDER_TEXT "\\REMOVE.DAT";

// The product's files in the install directory, as the log lists them.
inline const char* const InstalledFiles[] = {
    "\\DV2.EXE",
    "\\DV2.RTF",
    "\\Orvola.lnk",
    // "\Něco jako manuál.lnk", in two literals so that the "c" is no hex digit
    ("\\N\xEC" "co jako manu\xE1l.lnk"),
    "\\REMOVE.EXE",
    "\\REMOVE.DAT",
    "\\DV.EXE",
    "\\DV.RTF",
};

// The product's edition and its maker, as the system's list of installed
// programs shows them beside its web page.
inline const char ProductVersion[] = "2002";
inline const char Publisher[] = "Orvola";
// The viewer, whose first icon stands for the product.
inline const char ProductIcon[] = INSTALL_FOLDER_TEXT "\\DV2.EXE,0";
// What the installed files take, in KiB: the programs, the manual, the
// shortcuts and the log; the release's check holds it to what it ships.
constexpr unsigned EstimatedSizeKiB = 360;

// The caption of every box of the removal.
inline const char RemovalCaption[] = "Odinstalace programu Orvola";
