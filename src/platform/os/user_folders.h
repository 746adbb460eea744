#pragma once
// Per-user folders on Linux, standing in for the Windows shell folders.
#include <string>

// The per-user application-data folder: $XDG_DATA_HOME, else ~/.local/share.
// Empty when neither the variable nor a home folder is known.
std::string UserAppDataFolder();
// The user's Desktop folder: $XDG_DESKTOP_DIR, else the XDG_DESKTOP_DIR line of
// user-dirs.dirs in $XDG_CONFIG_HOME (else ~/.config), with a leading $HOME expanded,
// else ~/Desktop. Only an absolute folder counts; empty when none is known.
std::string UserDesktopFolder();
// The system temporary-files folder: $TMPDIR, else /tmp.
std::string SystemTempFolder();

// Creates a folder and its missing parents; an existing folder is no error.
bool ForceFolder(const std::string& path);
