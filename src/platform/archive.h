#pragma once
// The data archive: turns a content file name into the path of a real file that the
// image, sound, font, XML, INI and binary readers can open: the loose file on disk when
// one exists (found through ResolveFileName, any letter case), otherwise a copy
// extracted from the archive into a private temporary folder (owner-only, unique per
// process), created when the archive is opened and held by the process while it uses it.
// Opening also removes the folders that earlier runs left behind (killed before they could
// remove theirs) and that no running copy holds.
//
// Archive file, little-endian: "BASPACK", the directory offset (u32), the directory
// field (entries x 64, u32); at the directory offset one 263-byte entry after another:
// the name (255 bytes, NUL-padded, "\data\images\x.png" form, any case), the contents
// offset (u32) and size (u32). Contents are scrambled by exclusive-or with the key,
// restarted at every entry. The key is an installation setting, never built in or
// logged.
//
// Lock order: SpriteLock, then the archive lock (re-entrant), then the log lock.
#include <cstdint>
#include <string>

#include "platform/hash_map.h"

// One directory entry.
class TFileItem : public TObject {
 public:
  std::string name;
  uint32_t size = 0;
  uint32_t offset = 0;
};

// Opens the archive (a content name or engine path) and reads its directory. False,
// with nothing changed, when the file is missing, its header is wrong, the key is empty
// or the directory runs past the end of the file. Entries whose contents lie outside the
// file are left out with a logged error. A second call replaces the directory.
bool pck_SetDataSource(const std::string& fileName, const std::string& key);

// The path to open for a content name: the loose file when it exists on disk (or the
// name itself when empty), else a copy extracted from the archive, else "" (no archive,
// no dot in the name, no such entry, or the extraction failed).
// A non-persistent copy stays until the next non-persistent request for another file
// (from any thread); a persistent one until pck_EndFile of its path or pck_End.
std::string pck_LoadFile(const std::string& name, bool persistent);

// Releases an extracted copy (deleted unless files are kept). Paths that are not
// extracted copies are left alone. False when the file could not be deleted.
bool pck_EndFile(const std::string& released);

// With an archive that has entries: whether it holds the name; otherwise whether the
// file exists on disk.
bool pck_FileExists(const std::string& name);

// Size of the loose file, else of the archive entry (names with a dot only), else 0.
int32_t pck_getFileSize(const std::string& name);

// pck_SetAutoDelete(false) keeps extracted files when they are released.
void pck_SetAutoDelete(bool autoDelete);

// Deletes every file of the private temporary folder that is not a persistent copy.
// False when a file could not be deleted.
bool pck_PurgeFiles();

// Releases all extracted files, removes the temporary folder when empty and closes the
// archive.
void pck_End();

// Writes the entry's unscrambled contents to the destination. The entry name is looked
// up as the directory stores it ("\DATA\X.PNG"), trimmed and in any letter case; unlike
// a content name it gets no leading "\" and no separator is turned. False when no open
// archive holds the entry, or the destination cannot be replaced or written.
bool PAK_ExtractFile(const std::string& entryName, const std::string& destination);
// The stored size of the entry of that name (looked up as PAK_ExtractFile does), or 0.
uint32_t PAK_ExtractFileSize(const std::string& entryName);
// Whether a persistent copy has this file name (compared without case).
bool isPersistentFile(const std::string& fileName);

// The private temporary folder ("" before the archive is opened).
std::string pck_TempFolder();
