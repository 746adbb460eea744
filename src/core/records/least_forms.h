#pragma once
// The record classes that no close-up or level defines yet, in their least forms: a
// vignette record that writes only the 11-byte base, a level record that writes nothing.
// When a close-up or a level gets its own record class (in a header of this folder,
// included here), its row leaves these lists.
#include "core/save_state_registries.h"
#include "core/records/chapter1_closeup_records.h"
#include "core/records/chapter1_more_records.h"
#include "core/records/pirate_card_records.h"
#include "core/records/skip_level_records.h"
#include "core/records/story_level_records.h"
#include "core/records/windmill_city_records.h"
#include "core/records/tree_room_records.h"
#include "core/records/underground_records.h"
#include "core/records/trace_records.h"
#include "core/records/beacon_staff_records.h"
#include "core/records/library_book_records.h"
#include "core/records/librarian_records.h"
#include "core/records/theater_cart_records.h"
#include "core/records/popup_book_records.h"
#include "core/records/second_beacon_records.h"
#include "core/records/chalkboard_records.h"
#include "core/records/art_alley_records.h"
#include "core/records/kite_book_records.h"
#include "core/records/closeups_one_records.h"
#include "core/records/frog_records.h"
#include "core/records/scroll_records.h"
#include "core/records/periphery_records.h"
#include "core/records/closeups_two_records.h"
#include "core/records/closeups_three_records.h"
#include "core/records/window_records.h"
#include "core/records/library_popup_records.h"
#include "core/records/closeups_four_records.h"

#define LEAST_FORM_VIGNETTE_RECORDS(X)    \

#define LEAST_FORM_LEVEL_RECORDS(X)

#define DECLARE_LEAST_FORM_VIGNETTE_RECORD(Class) \
  class Class : public TVignetteBaseSaveState {};
#define DECLARE_LEAST_FORM_LEVEL_RECORD(Class) \
  class Class : public TBaseLevelSceneGraphSaveState {};
LEAST_FORM_VIGNETTE_RECORDS(DECLARE_LEAST_FORM_VIGNETTE_RECORD)
LEAST_FORM_LEVEL_RECORDS(DECLARE_LEAST_FORM_LEVEL_RECORD)
#undef DECLARE_LEAST_FORM_VIGNETTE_RECORD
#undef DECLARE_LEAST_FORM_LEVEL_RECORD
