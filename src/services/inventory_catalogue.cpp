/*
 * Turns the item files into a table of definitions and copies a definition whenever an item is
 * handed out. Init reads the files in order, and each numbered section yields one definition
 * without scene nodes, stored under its name. GetInventoryItem clones a definition with nodes, so
 * changes to a handed-out item do not reach the table.
 */
#include "services/inventory_catalogue.h"

#include "platform/archive.h"
#include "platform/hash_map.h"
#include "platform/logger.h"
#include "platform/os/ini_file.h"
#include "services/inventory.h"

namespace {

const char* const kSource = "InventoryItemsManager";

// The five keys of a picture section.
struct TPictureValues {
  std::string filePath;
  std::string particleEmitters;
  int32_t numAssets = 1;
  int32_t frameDuration = 33;
  bool bounce = false;
};

// Each key falls back to its default, so a missing section reads as an empty path. For a cursor
// section that means the item gets no cursor picture.
TPictureValues ReadPicture(const TIniFile& ini, const std::string& section) {
  TPictureValues v;
  v.filePath = ini.ReadString(section, "FilePath", "");
  v.particleEmitters = ini.ReadString(section, "ParticleEmitters", "");
  v.numAssets = ini.ReadInteger(section, "NumAssets", 1);
  v.frameDuration = ini.ReadInteger(section, "FrameDuration", 33);
  v.bounce = ini.ReadBool(section, "BounceAnim", false);
  return v;
}

}  // namespace

std::string InventoryItemFileOf(const std::string& screenSetName) { return "data\\levels\\" + screenSetName + ".ini"; }

TInventoryItemsManager::TInventoryItemsManager() : m_MasterInventoryItemHash(std::make_unique<tStringHash>(false, 100)) {}

// Delegating creates the hash before Init starts to fill it.
TInventoryItemsManager::TInventoryItemsManager(const std::vector<std::string>& itemFiles) : TInventoryItemsManager() {
  Init(itemFiles);
}

// The definitions were made with plain new, so they are freed explicitly before the hash itself
// goes.
TInventoryItemsManager::~TInventoryItemsManager() { m_MasterInventoryItemHash->deleteAll(); }

// Definitions read before the missing file stay in the table; files after it are not tried.
void TInventoryItemsManager::Init(const std::vector<std::string>& itemFiles) {
  for (const std::string& file : itemFiles)
    if (!ReadItemFile(file)) break;
}

bool TInventoryItemsManager::ReadItemFile(const std::string& fileName) {
  const std::string path = pck_LoadFile(fileName, true);
  if (path.empty()) return false;
  {
    // The inner block ends the reader's life before pck_EndFile is called on the path it was
    // opened from.
    const TIniFile ini(path);
    for (int32_t n = 0;; ++n) {
      const std::string section = "ItemToFind " + std::to_string(n);
      // Numbers must run from 0 without a gap: with sections 0, 1 and 3, reading stops at 2 and
      // section 3 is not seen.
      if (!ini.SectionExists(section)) break;
      const std::string name = ini.ReadString(section, "ItemName", "");
      const bool previewCursor = ini.ReadBool(section, "RenderInventoryCursorInInventory", false);
      const std::string combinations = ini.ReadString(section, "Combinations", "");
      const int32_t uses = ini.ReadInteger(section, "NumberOfUses", 1);
      const bool renderCursor = ini.ReadBool(section, "RenderCursor", true);
      // Picture sections are found by item name, not by number: an item named Rope uses "Rope
      // Icon" and "Rope Cursor".
      const TPictureValues icon = ReadPicture(ini, name + " Icon");
      const TPictureValues cursor = ReadPicture(ini, name + " Cursor");
      // One hash serves all the files, so the first definition wins across files as well as within
      // one.
      if (m_MasterInventoryItemHash->containsKey(name)) {
        LogWarning("Duplicate Inventory Item Name: " + name);
        continue;
      }
      auto* item = new TInventoryItem(name, combinations, uses, previewCursor, renderCursor, icon.filePath,
                                      icon.particleEmitters, icon.numAssets, icon.frameDuration, icon.bounce,
                                      cursor.filePath, cursor.particleEmitters, cursor.numAssets,
                                      cursor.frameDuration, cursor.bounce, false);
      m_MasterInventoryItemHash->setValue(name, item);
    }
  }
  pck_EndFile(path);
  return true;
}

std::unique_ptr<TInventoryItem> TInventoryItemsManager::GetInventoryItem(const std::string& name) const {
  // The cast is unchecked, so nothing but TInventoryItem objects may be put into this hash.
  const auto* definition = static_cast<const TInventoryItem*>(m_MasterInventoryItemHash->getValue(name));
  return definition != nullptr ? definition->Clone(true) : nullptr;
}
