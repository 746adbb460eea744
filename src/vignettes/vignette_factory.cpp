/*
 * Expands the header's row list into a lookup table, a set of compile-time checks and a switch
 * that constructs close-ups. The checks compare the list with the registry's list of save records,
 * so a mismatch stops the build. FactoryBuilds answers from the table and the profile's records,
 * while BuildVignette constructs without asking, so a caller who wants the rules applied has to
 * call FactoryBuilds first.
 */
#include "vignettes/vignette_factory.h"

#include <type_traits>

#include "vignettes/combo_lock.h"
#include "vignettes/glyph_books.h"
#include "vignettes/item_closeups.h"
#include "vignettes/pedestal_panic.h"
#include "vignettes/pie_crest.h"
#include "vignettes/paper_bridge.h"
#include "vignettes/first_beacon.h"
#include "vignettes/music_staff.h"
#include "vignettes/librarian_desk.h"
#include "vignettes/librarian_eye.h"
#include "vignettes/popup_book.h"
#include "vignettes/chalkboard.h"
#include "vignettes/journal.h"
#include "vignettes/lion_eye.h"
#include "vignettes/foyer_sketches.h"
#include "vignettes/bell.h"
#include "vignettes/compass_ring.h"
#include "vignettes/hex_aim.h"
#include "vignettes/kite.h"
#include "vignettes/season_books.h"
#include "vignettes/text_notes.h"
#include "vignettes/child_statues.h"
#include "vignettes/frog_pond.h"
#include "vignettes/sundial.h"
#include "vignettes/boat.h"
#include "vignettes/beacon_gate.h"
#include "vignettes/hanging_sign.h"
#include "vignettes/net_and_card_note.h"
#include "vignettes/key_sketch.h"
#include "vignettes/cello_jigsaw.h"
#include "vignettes/window_puzzle.h"
#include "vignettes/scroll_game.h"
#include "vignettes/library_popup_book.h"
#include "vignettes/small_closeups.h"
#include "vignettes/cart_drawer.h"
#include "vignettes/attic_lamp.h"

namespace {

constexpr std::array<TVignetteFactoryRow, kNumVignetteTypes> MakeRows() {
  std::array<TVignetteFactoryRow, kNumVignetteTypes> rows{};
  // Numbers every row first, so a kind without a class still carries its own number beside a null
  // className.
  for (int32_t kind = 0; kind < kNumVignetteTypes; ++kind) rows[static_cast<size_t>(kind)].kind = kind;
// For EAlcoveNote this stores the name "TAlcoveNoteVignette", the frame Rectangle and hasRecord
// false, because its record column is NoRecord.
#define VIGNETTE_FACTORY_ROW(Kind, Class, Frame, Record) \
  rows[Kind] = {Kind, #Class, TVignetteFrame::Frame, !std::is_same_v<Record, NoRecord>};
  VIGNETTE_FACTORY_ROWS(VIGNETTE_FACTORY_ROW)
#undef VIGNETTE_FACTORY_ROW
  return rows;
}

constexpr std::array<TVignetteFactoryRow, kNumVignetteTypes> kRows = MakeRows();

// The factory's record column names the record the registry keeps for the kind, and every
// kind the registry keeps a record for has a class here: the compiler holds the two tables
// to each other (a kind named twice in either is a redefinition).
template <int32_t Kind>
struct RegistryRecord {
  using type = NoRecord;
};
#define VIGNETTE_REGISTRY_RECORD(Kind, Record) \
  template <>                                  \
  struct RegistryRecord<Kind> {                \
    using type = Record;                       \
  };
// Kinds the registry does not list keep NoRecord from the general template, which is what lets
// class rows with NoRecord pass the check below.
VIGNETTE_SAVE_STATES(VIGNETTE_REGISTRY_RECORD)
#undef VIGNETTE_REGISTRY_RECORD

template <int32_t Kind>
constexpr bool kHasClass = false;
// Checks each class row against the registry. The assertion after it goes the other way, since a
// record whose kind has no row would not be visited here.
#define VIGNETTE_HAS_CLASS(Kind, Class, Frame, Record) \
  template <>                                          \
  constexpr bool kHasClass<Kind> = true;               \
  static_assert(std::is_same_v<RegistryRecord<Kind>::type, Record>, #Kind ": the class row's record is not the registry's");
VIGNETTE_FACTORY_ROWS(VIGNETTE_HAS_CLASS)
#undef VIGNETTE_HAS_CLASS

#define VIGNETTE_RECORD_HAS_CLASS(Kind, Record) static_assert(kHasClass<Kind>, #Kind ": a record without a close-up class");
VIGNETTE_SAVE_STATES(VIGNETTE_RECORD_HAS_CLASS)
#undef VIGNETTE_RECORD_HAS_CLASS

// A class with a record takes its own record class; the kinds without one take nothing.
template <class Class, class Record>
std::unique_ptr<TVignette> Make(TVignetteBaseSaveState* record) {
  // The test must be made at compile time: the branch not taken is discarded, so a class without a
  // record needs no constructor that takes one. In the other branch a null or mismatched record
  // arrives as null, which the class's constructor has to accept.
  if constexpr (std::is_same_v<Record, NoRecord>) {
    return std::make_unique<Class>();
  } else {
    // A record of another class (never the registry's) is not handed over.
    return std::make_unique<Class>(dynamic_cast<Record*>(record));
  }
}
}  // namespace

TVignetteFactoryRow VignetteFactoryRow(int32_t kind) {
  // Negative values must be stopped before the cast to size_t, which would turn -1 into a huge
  // index.
  if (kind < 0 || kind >= kNumVignetteTypes) return {};
  return kRows[static_cast<size_t>(kind)];
}

bool FactoryBuilds(int32_t kind, const TVignetteSaveStateManager* records) {
  if (records == nullptr) return false;
  const TVignetteFactoryRow row = VignetteFactoryRow(kind);
  if (row.className == nullptr) return false;
  if (!row.hasRecord) return true;
  const TVignetteBaseSaveState* record = records->GetSaveState(kind);
  // A kind that should have a record but finds none in the profile is refused, just like a
  // completed one.
  return record != nullptr && !record->m_Completed;
}

std::unique_ptr<TVignette> BuildVignette(int32_t kind, TVignetteBaseSaveState* record) {
  // Each row becomes one case, so a kind listed twice does not compile. Constructing needs the
  // full class, so a new row also needs its header included above.
  switch (kind) {
#define VIGNETTE_FACTORY_CASE(Kind, Class, Frame, Record) \
  case Kind:                                              \
    return Make<Class, Record>(record);
    VIGNETTE_FACTORY_ROWS(VIGNETTE_FACTORY_CASE)
#undef VIGNETTE_FACTORY_CASE
    default:
      return nullptr;
  }
}
