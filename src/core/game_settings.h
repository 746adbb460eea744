#pragma once
// The player's options (GameSettings.ini in the storage folder) and the installation
// settings (properties.ini beside the program): where the player's data lives, the
// default language, developer mode, the graphics work-arounds, and the window, renderer,
// sound and language options that start-up hands to the platform layer.
//
// Host paths: the storage folder is a Linux folder and always ends with "/". The value
// "local" stands for the per-user data folder ($XDG_DATA_HOME, else ~/.local/share); a
// value starting with "/" is absolute; any other value lies below the program folder.
#include <cstdint>
#include <string>

// Installation values (properties.ini, section "Settings").
extern std::string StorageFolder;  // always ends with "/"
extern std::string CEGameForumURL;
extern std::string GameForumURL;
extern bool DebugMode;

// Option values (GameSettings.ini, section "Setup"), besides the window and renderer
// values below and the volumes held by the sound output.
extern float GameGamma;
extern bool Force16BitMode;
extern std::string SoundDriver;
extern std::string StartProfileName;
extern bool HardwareCursorOption;
// The window title: label "WINDOW_TITLE" as 8-bit text.
extern std::string GameWindowTitle;
// The portal value that GetPortalKey logs.
extern int32_t PortalValue;
// The music volume in force before the window lost focus (the main loop keeps it); a
// save takes the larger of it and the current music volume.
extern float SavedMusicVolume;
// The current profile's name for the save, or empty when there is no profile or the
// tutorial level is played.
extern std::string (*CurrentProfileNameForSave)();

// Window and renderer settings of the player (GameSettings.ini or the command line),
// handed to the renderer's set-up by the main block. The resolution lives with the
// renderer (ConfiguredScreenWidth, ConfiguredScreenHeight).
extern bool ConfiguredFullScreen;
extern int32_t ConfiguredWindowX;
extern int32_t ConfiguredWindowY;
// The renderer word: "SOFTWARE", "OPENGL" or "DIRECT3D".
extern std::string ConfiguredRenderer;

// The data archive's key: properties.ini [Settings] ArchiveKey, "" when missing. Read
// before the archive is opened; never logged or shown.
std::string ReadArchiveKey();
// Reads properties.ini from the program folder (BaseFolder), sets the storage folder and
// the installation values, and creates the folders.
void GetStorageFolder();
// The storage folder that properties.ini names, made as GetStorageFolder makes it, without
// logging or setting anything: start-up takes the data folder's single-instance lock in it
// before the log is opened. When the folder is not there afterwards, problem (when given)
// says why: "the data folder <folder> cannot be made: " and the first folder on its way
// that could not be made, with the system's reason.
std::string PrepareStorageFolder(std::string* problem = nullptr);
// Reads GameSettings.ini from the storage folder and applies it. The defaults of WindowX
// and WindowY centre the window on the desktop (asked of the platform).
void LoadGameOptions();
// The same with the file and the desktop size given.
void LoadGameOptionsFrom(const std::string& fileName, int32_t desktopWidth, int32_t desktopHeight);
// The lowest display gamma ever applied: below it the picture blacks out, and with it
// every later start. GameGamma itself keeps the whole stored range (0 to
// MaximumGameGamma, the brightness slider's span); a stored value beyond it is read as
// the nearest end.
constexpr float MinimumAppliedGamma = 0.3f;
constexpr float MaximumGameGamma = 2.0f;
// Applies GameGamma, raised to MinimumAppliedGamma where it is lower; SDL's answer.
int32_t ApplyGameGamma();
// Writes GameSettings.ini into the storage folder, keeping the file's other lines. The
// file is written whole beside the old one and renamed over it (WriteFileBeside), so an
// interrupted save keeps the old options. False, logged, when it could not be written.
bool SaveGameOptions();
bool SaveGameOptionsTo(const std::string& fileName);
// The window title becomes the label "WINDOW_TITLE"; handed to the renderer.
void UpdateWindowTitle();
// The size of "data_portal\opening.jpg" (0 when missing), logged.
void GetPortalKey();

// The resolution text to its size: "800X600", "640X480", "320X240", else 1024 x 768.
void ResolutionFromText(const std::string& text, int32_t& width, int32_t& height);
// UTF-16 to 8-bit text: characters above 255 become "?".
std::string NarrowText(const std::u16string& text);
