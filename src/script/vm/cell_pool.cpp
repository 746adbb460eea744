/*
 * Creates, links and releases the pages behind the cell pool. Each page is on the list of all
 * pages, and also on a second list while it has a free slot, which is where Alloc takes its cells.
 * A page leaves that second list when it fills up, returns when one of its cells is freed, and is
 * given back once it is empty.
 */
#include "script/vm/cell_pool.h"

#include <cstdlib>

bool TScVariantMemoryManager::NewPage() {
  // Alloc comes here only when no page has a free slot, so the cap is tested once per page, not
  // per cell.
  if (FLiveCells >= kScMaxLiveCells) return false;
  // malloc runs no constructors: the header fields are set below, while a slot stays unwritten
  // until Alloc hands it out.
  auto* page = static_cast<TPageData*>(std::malloc(sizeof(TPageData)));
  if (page == nullptr) return false;
  page->ItemCount = 0;
  // The chain 49 -> 48 -> ... -> 0 -> end, kept implicit by Fresh, so a fresh
  // page hands out slot 49 first.
  page->Fresh = kScCellsPerPage;
  page->FirstFreeItem = kScCellsPerPage - 1;
  page->PrevPage = nullptr;
  page->NextPage = FFirstPage;
  if (FFirstPage != nullptr) FFirstPage->PrevPage = page;
  FFirstPage = page;
  page->PrevFreeItemsPage = nullptr;
  page->NextFreeItemsPage = nullptr;
  LinkFreeFront(page);
  ++FPageCount;
  return true;
}

void TScVariantMemoryManager::UnlinkFree(TPageData* Page) {
  // A page that is not on the list has no neighbours and is not its head, so unlinking it changes
  // nothing.
  if (Page->PrevFreeItemsPage != nullptr) Page->PrevFreeItemsPage->NextFreeItemsPage = Page->NextFreeItemsPage;
  else if (FFirstFreeItemsPage == Page) FFirstFreeItemsPage = Page->NextFreeItemsPage;
  if (Page->NextFreeItemsPage != nullptr) Page->NextFreeItemsPage->PrevFreeItemsPage = Page->PrevFreeItemsPage;
  Page->PrevFreeItemsPage = nullptr;
  Page->NextFreeItemsPage = nullptr;
}

// Page must not be on the list already, or its old neighbours would keep pointing at it.
void TScVariantMemoryManager::LinkFreeFront(TPageData* Page) {
  Page->PrevFreeItemsPage = nullptr;
  Page->NextFreeItemsPage = FFirstFreeItemsPage;
  if (FFirstFreeItemsPage != nullptr) FFirstFreeItemsPage->PrevFreeItemsPage = Page;
  FFirstFreeItemsPage = Page;
}

void TScVariantMemoryManager::ReleasePage(TPageData* Page) {
  // Both lists must let go of the page before its memory is freed.
  UnlinkFree(Page);
  if (Page->PrevPage != nullptr) Page->PrevPage->NextPage = Page->NextPage;
  else FFirstPage = Page->NextPage;
  if (Page->NextPage != nullptr) Page->NextPage->PrevPage = Page->PrevPage;
  --FPageCount;
  std::free(Page);
}

void TScVariantMemoryManager::Clear() {
  TPageData* page = FFirstPage;
  while (page != nullptr) {
    TPageData* next = page->NextPage;
    // Slots below Fresh hold no valid NextFree and must not be read. After three Allocs on a new
    // page Fresh is 47, so slots 47 to 49 are examined.
    for (int32_t i = page->Fresh; i < kScCellsPerPage; ++i) {
      TScCellSlot& slot = page->Items[i];
      if (slot.NextFree == kInUse) reinterpret_cast<TScVariant*>(slot.Cell)->~TScVariant();
    }
    std::free(page);
    page = next;
  }
  // With the heads and counts reset, the next Alloc starts again with a new page.
  FFirstPage = nullptr;
  FFirstFreeItemsPage = nullptr;
  FPageCount = 0;
  FLiveCells = 0;
}

uint32_t TScVariantMemoryManager::FreeListPageCount() const {
  uint32_t n = 0;
  for (TPageData* p = FFirstFreeItemsPage; p != nullptr; p = p->NextFreeItemsPage) ++n;
  return n;
}

bool TScVariantMemoryManager::CheckLinks() const {
  uint32_t n = 0;
  const TPageData* prev = nullptr;
  for (const TPageData* p = FFirstPage; p != nullptr; p = p->NextPage) {
    if (p->PrevPage != prev) return false;
    prev = p;
    ++n;
  }
  if (n != FPageCount) return false;
  prev = nullptr;
  for (const TPageData* p = FFirstFreeItemsPage; p != nullptr; p = p->NextFreeItemsPage) {
    // Alloc unlinks a page as it hands out the last free slot, so a full page found here means a
    // broken list.
    if (p->PrevFreeItemsPage != prev || p->FirstFreeItem < 0) return false;
    prev = p;
  }
  return true;
}
