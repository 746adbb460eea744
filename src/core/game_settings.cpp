#include "core/game_settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "core/game_engine.h"
#include "core/profile_engine.h"
#include "core/screen_state.h"
#include "platform/render/d3d9_setup.h"
#include "platform/render/renderer.h"
#include "platform/file_io.h"
#include "platform/localisation.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/ini_file.h"
#include "platform/os/user_folders.h"
#include "platform/os/utf16_reader.h"
#include "platform/os/window.h"
#include "platform/render/cursor_gamma.h"
#include "platform/sound.h"

bool ConfiguredFullScreen = false;
int32_t ConfiguredWindowX = 0;
int32_t ConfiguredWindowY = 0;
std::string ConfiguredRenderer = "DIRECT3D";

std::string StorageFolder;
std::string CEGameForumURL;
std::string GameForumURL;
bool DebugMode = false;

float GameGamma = 1.0f;
bool Force16BitMode = false;
std::string SoundDriver;
std::string StartProfileName;
bool HardwareCursorOption = false;
std::string GameWindowTitle;
int32_t PortalValue = 0;
float SavedMusicVolume = 0.0f;

namespace {

// The current profile's name; none during the tutorial.
std::string CurrentProfileName() {
  TGameEngine* engine = PublishedGameEngine();
  TProfileEngine* profiles = engine != nullptr ? engine->ProfileEngine() : nullptr;
  if (TutorialPlaying || profiles == nullptr || profiles->currProfile == nullptr) return {};
  return profiles->currProfile->name;
}

const char* const kProperties = "properties.ini";
const char* const kSettingsFile = "GameSettings.ini";
// The forum page of the maker, opened by the menus' forum button.
const char* const kDefaultForumURL = "https://www.tarnwick-games.example/forum";

std::string PropertiesPath() { return (BaseFolder.empty() ? std::string(".") : BaseFolder) + "/" + kProperties; }

bool HostFileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Makes the folder when it is missing. The first folder that cannot be made is kept in
// problem, with the system's reason: when the data folder is then missing, that is why.
void CreateFolder(const std::string& path, std::string& problem) {
  std::error_code ec;
  std::filesystem::create_directory(path, ec);
  if (ec && problem.empty()) problem = path + " (" + ec.message() + ")";
}

std::string Round100(float volume) { return std::to_string(static_cast<int32_t>(std::nearbyint(100.0 * volume))); }

}  // namespace

std::string (*CurrentProfileNameForSave)() = CurrentProfileName;

std::string NarrowText(const std::u16string& text) {
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += c < 256 ? static_cast<char>(c) : '?';
  return out;
}

void ResolutionFromText(const std::string& text, int32_t& width, int32_t& height) {
  const std::string value = UpperCaseAscii(TrimText(text));
  if (value == "800X600") {
    width = 800, height = 600;
  } else if (value == "640X480") {
    width = 640, height = 480;
  } else if (value == "320X240") {
    width = 320, height = 240;
  } else {
    width = 1024, height = 768;
  }
}

std::string ReadArchiveKey() {
  const std::string path = PropertiesPath();
  AddHostFolder(BaseFolder);
  if (!HostFileExists(path)) return {};
  const TIniFile ini(path);
  return ini.ReadString("Settings", "ArchiveKey", "");
}

namespace {

// The StorageFolder value as a host folder ending in "/", its folders made: "local" is the
// per-user data folder's game folder (with its "profile" folder), a relative value lies
// below the program folder (one level made). When the folder is not there afterwards,
// problem says why: the first folder on its way that could not be made, and the reason.
std::string MakeStorageFolder(std::string folder, std::string* problem = nullptr) {
  // Folder names in the file may use either separator; the host's is "/".
  for (char& c : folder) {
    if (c == '\\') c = '/';
  }
  if (folder.empty() || folder.back() != '/') folder += '/';

  std::string failure;
  if (folder == "local/") {
    const std::string appData = UserAppDataFolder();
    std::error_code ec;
    std::filesystem::create_directories(appData, ec);
    if (ec) failure = appData + " (" + ec.message() + ")";
    folder = appData + "/Tarnwick Games/";
    CreateFolder(folder, failure);
    folder += GameIdString + "/";
    CreateFolder(folder, failure);
    std::string profileFailure;  // the data folder itself is there: the profiles' own writes say more
    CreateFolder(folder + "profile", profileFailure);
  }
  if (folder.front() != '/') folder = (BaseFolder.empty() ? std::string(".") : BaseFolder) + "/" + folder;
  CreateFolder(folder, failure);
  std::error_code typeError;
  if (problem != nullptr && !std::filesystem::is_directory(folder, typeError)) {
    std::string shown = folder;
    if (shown.size() > 1) shown.pop_back();
    // Its own making failed: the reason alone; a folder on its way: that folder too.
    if (failure.rfind(folder + " (", 0) == 0) failure.erase(0, folder.size() + 1);
    *problem = "the data folder " + shown + " cannot be made" +
               (failure.empty() ? std::string() : failure[0] == '(' ? " " + failure : ": " + failure);
  }
  return folder;
}

}  // namespace

std::string PrepareStorageFolder(std::string* problem) {
  const std::string path = PropertiesPath();
  AddHostFolder(BaseFolder);
  if (!HostFileExists(path)) return MakeStorageFolder("local", problem);
  const TIniFile ini(path);
  return MakeStorageFolder(ini.ReadString("Settings", "StorageFolder", "local"), problem);
}

void GetStorageFolder() {
  const std::string path = PropertiesPath();
  // The settings files lie outside the content folder: the engine's files may use them.
  AddHostFolder(BaseFolder);
  std::string folder = "local";
  if (HostFileExists(path)) {
    const TIniFile ini(path);
    folder = ini.ReadString("Settings", "StorageFolder", "local");
    CEGameForumURL = ini.ReadString("Settings", "CEGameForumURL", kDefaultForumURL);
    GameForumURL = ini.ReadString("Settings", "GameForumURL", kDefaultForumURL);
    DefaultLanguageCode = ini.ReadString("Settings", "DefaultLanguage", "EN");
    DebugMode = ini.ReadBool("Settings", "DebugMode", false);
    EnableIntelGMAFix = ini.ReadBool("Settings", "EnableIntelGMAFix", true);
    UseIntelGMAFix = ini.ReadBool("Settings", "UseIntelGMAFix", false);
  } else {
    CEGameForumURL.clear();
    GameForumURL.clear();
    DebugMode = false;
    EnableIntelGMAFix = false;
    UseIntelGMAFix = false;
  }

  StorageFolder = MakeStorageFolder(folder);
  AddHostFolder(StorageFolder);
  LogStatus("Using storage folder:" + StorageFolder, "GetStorageFolder");
  if (!BaseFolder.empty()) {
    std::error_code ec;
    std::filesystem::current_path(BaseFolder, ec);
  }
}

void LoadGameOptionsFrom(const std::string& fileName, int32_t desktopWidth, int32_t desktopHeight) {
  // Something else in the file's place (a folder) is read as no options at all; the game
  // starts with the defaults, and the save at exit reports that it cannot write them.
  std::error_code error;
  const auto kind = std::filesystem::status(fileName, error).type();
  if (kind != std::filesystem::file_type::not_found && kind != std::filesystem::file_type::regular && !error)
    LogError("The options file " + fileName + " is not a file: the default options are used", "LoadGameOptions");
  const TIniFile ini(fileName);
  ConfiguredFullScreen = ini.ReadBool("Setup", "Fullscreen", true);
  ConfiguredRenderer = UpperCaseAscii(TrimText(ini.ReadString("Setup", "RenderingDriver", "DIRECT3D")));
  ResolutionFromText(ini.ReadString("Setup", "Resolution", "1024X768"), ConfiguredScreenWidth,
                     ConfiguredScreenHeight);
  // Centred on the desktop by default; at the desktop's corner when its size is unknown,
  // since a centre computed from 0 puts the window mostly off screen.
  const bool desktopKnown = desktopWidth > 0 && desktopHeight > 0;
  const int32_t centredX =
      desktopKnown ? static_cast<int32_t>(std::trunc(desktopWidth / 2.0 - ConfiguredScreenWidth / 2.0)) : 0;
  const int32_t centredY =
      desktopKnown ? static_cast<int32_t>(std::trunc(desktopHeight / 2.0 - ConfiguredScreenHeight / 2.0)) : 0;
  ConfiguredWindowX = ini.ReadInteger("Setup", "WindowX", centredX);
  ConfiguredWindowY = ini.ReadInteger("Setup", "WindowY", centredY);
  // A saved position whose window centre lies off the desktop (a run on another display,
  // or one that did not know the desktop's size) would open the window out of reach.
  const int64_t centreX = int64_t{ConfiguredWindowX} + ConfiguredScreenWidth / 2;
  const int64_t centreY = int64_t{ConfiguredWindowY} + ConfiguredScreenHeight / 2;
  const bool centreShown = desktopKnown ? centreX > 0 && centreX < desktopWidth && centreY > 0 && centreY < desktopHeight
                                        : centreX > 0 && centreY > 0;
  if (!centreShown) {
    ConfiguredWindowX = centredX;
    ConfiguredWindowY = centredY;
  }
  // The brightness slider spans 0 to 2: a hand-edited value beyond is taken as the
  // nearest end, before it becomes a float (1e308 would be infinity and be saved so).
  GameGamma = static_cast<float>(std::clamp(ini.ReadFloat("Setup", "Gamma", 1.0), 0.0, double{MaximumGameGamma}));
  Force16BitMode = ini.ReadBool("Setup", "Force16BitMode", false);
  SoundDriver = ini.ReadString("Setup", "SoundDriver", "autodetect");
  StartProfileName = ini.ReadString("Setup", "StartProfile", "");
  // Percentages: a hand-edited value outside 0..100 is taken as the nearest end, so it
  // is neither heard louder than full nor saved back as it was.
  const int32_t music = std::clamp(ini.ReadInteger("Setup", "MusicVolume", 50), 0, 100);
  const int32_t sample = std::clamp(ini.ReadInteger("Setup", "SampleVolume", 70), 0, 100);
  const int32_t stream = std::clamp(ini.ReadInteger("Setup", "StreamVolume", 70), 0, 100);

  std::string language = ini.ReadString("Setup", "Language", "-");
  if (language == "-" || !IsGameLanguageSupported(language)) language = DefaultLanguageCode;
  // With an empty language list there is no first language to fall back on: the default
  // stays.
  if (!IsGameLanguageSupported(language) && GetNumLanguages() > 0) language = GetLanguage(0);
  CurrentLanguageCode = language;

  SetStretchMode(ini.ReadBool("Setup", "AspectRatio", true));
  HardwareCursorOption = ini.ReadBool("Setup", "HardwareCursor", false);

  SetMusicVolume(static_cast<float>(music) / 100.0f);
  SetSampleVolume(static_cast<float>(sample) / 100.0f);
  SetStreamVolume(static_cast<float>(stream) / 100.0f);
}

void LoadGameOptions() {
  int32_t desktopWidth = 0, desktopHeight = 0;
  QueryDesktopSize(desktopWidth, desktopHeight);
  LoadGameOptionsFrom(StorageFolder + kSettingsFile, desktopWidth, desktopHeight);
}

bool SaveGameOptionsTo(const std::string& fileName) {
  LogStatus("Saving game options", "SaveGameOptions");
  // The keys are set in a copy held in memory (other lines of the file kept), which is
  // then written beside the file and renamed over it in one go, like every player file.
  std::string bytes;
  try {
    TIniFile ini(fileName, false);
    ini.WriteBool("Setup", "Fullscreen", ConfiguredFullScreen);
    ini.WriteString("Setup", "RenderingDriver", ConfiguredRenderer);
    ini.WriteString("Setup", "SoundDriver", SoundDriver);
    ini.WriteString("Setup", "StartProfile", CurrentProfileNameForSave());
    ini.WriteString("Setup", "Resolution",
                    std::to_string(ConfiguredScreenWidth) + "X" + std::to_string(ConfiguredScreenHeight));
    // The platform reports no outer rectangle of an SDL window; the position the window
    // was opened at stands for it.
    ini.WriteInteger("Setup", "WindowX", ConfiguredWindowX);
    ini.WriteInteger("Setup", "WindowY", ConfiguredWindowY);
    ini.WriteFloat("Setup", "Gamma", GameGamma);
    // The volumes as set, not as heard: without a sound device the game hears 0, and saving
    // that would mute every later start.
    ini.WriteString("Setup", "MusicVolume", Round100(std::max(GetSetMusicVolume(), SavedMusicVolume)));
    ini.WriteString("Setup", "SampleVolume", Round100(GetSampleVolume()));
    ini.WriteString("Setup", "StreamVolume", Round100(GetSetStreamVolume()));
    ini.WriteBool("Setup", "AspectRatio", GetStretchMode());
    ini.WriteBool("Setup", "HardwareCursor", HardwareCursorOption);
    ini.WriteString("Setup", "Language", CurrentLanguageCode);
    bytes = ini.Text();
  } catch (const std::exception& error) {
    // Building the new text failed (out of memory, say): nothing is written and the old
    // file stays. (A folder in the file's place reads as no file; the write below then
    // fails, is logged and reported.)
    LogError(std::string(error.what()) + ",error code:" + std::to_string(errno), "SaveGameOptions");
    return false;
  }
  return WriteFileBeside(
      fileName,
      [&bytes](int32_t handle, int32_t& position) {
        WriteVariable(bytes.data(), handle, position, static_cast<int32_t>(bytes.size()));
      },
      "SaveGameOptions");
}

int32_t ApplyGameGamma() { return SetGamma(std::max(GameGamma, MinimumAppliedGamma)); }

bool SaveGameOptions() { return SaveGameOptionsTo(StorageFolder + kSettingsFile); }

void UpdateWindowTitle() {
  const std::u16string title = GetLabel("WINDOW_TITLE");
  GameWindowTitle = NarrowText(title);
  std::u16string wide;
  for (unsigned char c : GameWindowTitle) wide += static_cast<char16_t>(c);
  SetWindowTitle(wide);
}

void GetPortalKey() {
  bool exists = false;
  const std::string path = ResolveContentPath("data_portal\\opening.jpg", &exists);
  PortalValue = 0;
  if (exists) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (!ec) PortalValue = static_cast<int32_t>(size);
  }
  LogStatus("Third Party Value :" + std::to_string(PortalValue), "GetPortalKey");
}
