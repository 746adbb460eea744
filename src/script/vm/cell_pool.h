#pragma once
// The paged pool that value cells come from. Cells are made and released for
// every pushed parameter and temporary, so they are carved from pages of 50 slots
// instead of the general heap; a page goes back to the system as soon as its
// last cell is released.
#include <cstddef>
#include <cstdint>
#include <new>

#include "script/vm/variant.h"

constexpr int32_t kScCellsPerPage = 50;
// Live cells one pool hands out at most; beyond it allocation answers null (the
// caller reports the cell as impossible to create), so a damaged or runaway
// script cannot exhaust memory with cells.
constexpr uint32_t kScMaxLiveCells = 1u << 21;

struct TPageData;

// One slot: the page it belongs to and, while in use, a cell; while free, the
// index of the next free slot of its page.
struct TScCellSlot {
  TPageData* Page;
  int32_t NextFree;
  alignas(TScVariant) unsigned char Cell[sizeof(TScVariant)];
};

struct TPageData {
  int32_t ItemCount;       // cells in use
  int32_t FirstFreeItem;   // -1 when the page is full
  // Slots below Fresh have never been handed out. They form the end of the free
  // chain (Fresh - 1 -> Fresh - 2 -> ... -> 0) without being written, so a new
  // page costs no pass over its slots.
  int32_t Fresh;
  TPageData* PrevPage;
  TPageData* NextPage;
  TPageData* PrevFreeItemsPage;
  TPageData* NextFreeItemsPage;
  TScCellSlot Items[kScCellsPerPage];
};

class TScVariantMemoryManager {
 public:
  TScVariantMemoryManager() = default;
  ~TScVariantMemoryManager() { Clear(); }
  TScVariantMemoryManager(const TScVariantMemoryManager&) = delete;
  TScVariantMemoryManager& operator=(const TScVariantMemoryManager&) = delete;

  // A fresh cell (no type, reference count 0, zero value); null when no page can
  // be made or the live-cell cap is reached.
  TScVariant* Alloc() {
    if (FFirstFreeItemsPage == nullptr && !NewPage()) return nullptr;
    TPageData* page = FFirstFreeItemsPage;
    int32_t index = page->FirstFreeItem;
    TScCellSlot& slot = page->Items[index];
    if (index < page->Fresh) {
      page->Fresh = index;
      page->FirstFreeItem = index - 1;
    } else {
      page->FirstFreeItem = slot.NextFree;
    }
    ++page->ItemCount;
    ++FLiveCells;
    slot.Page = page;
    slot.NextFree = kInUse;
    if (page->FirstFreeItem < 0) UnlinkFree(page);
    return new (slot.Cell) TScVariant();
  }

  // Returns a cell made by Alloc to its page (its contents must be released already).
  void Free(TScVariant* P) {
    TScCellSlot* slot = reinterpret_cast<TScCellSlot*>(reinterpret_cast<unsigned char*>(P) - offsetof(TScCellSlot, Cell));
    P->~TScVariant();
    TPageData* page = slot->Page;
    int32_t index = static_cast<int32_t>(slot - page->Items);
    slot->NextFree = page->FirstFreeItem;
    page->FirstFreeItem = index;
    --page->ItemCount;
    --FLiveCells;
    if (page->ItemCount == 0) {
      ReleasePage(page);
    } else if (page->ItemCount == kScCellsPerPage - 1) {
      LinkFreeFront(page);
    }
  }

  // Returns every page to the system (cells still in use are destroyed without
  // their contents being released).
  void Clear();

  uint32_t PageCount() const { return FPageCount; }
  uint32_t LiveCells() const { return FLiveCells; }
  // Pages of the free-slot list (for checks of the list structure).
  uint32_t FreeListPageCount() const;
  // True when both page lists are consistently linked in both directions.
  bool CheckLinks() const;

 private:
  static constexpr int32_t kInUse = -2;
  bool NewPage();
  void ReleasePage(TPageData* Page);
  void UnlinkFree(TPageData* Page);
  void LinkFreeFront(TPageData* Page);

  TPageData* FFirstFreeItemsPage = nullptr;
  TPageData* FFirstPage = nullptr;
  uint32_t FPageCount = 0;
  uint32_t FLiveCells = 0;
};
