/*
 * Gives the close-up codec macro a single field list, which puts the word count before the done
 * flag.
 */
#include "core/records/scroll_records.h"

#include "core/records/closeup_record_codec.h"

namespace {

template <class IO, class R>
void ScrollFields(IO& io, R& r) {
  io.I32(r.m_NumWordsDone);
  io.Bool(r.m_Done);
}

}  // namespace

CLOSEUP_RECORD_CODEC(TLBScrollsSaveState, ScrollFields, "scroll game record")
#undef CLOSEUP_RECORD_CODEC
