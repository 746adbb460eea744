// The stored form shared by the close-up records that are flags after the base: the base's
// 11 bytes first, then the record's own fields in the order its Fields(io, record) names
// them (one function serves the writer and the reader).
#pragma once
#include "platform/binary_codec.h"

#define CLOSEUP_RECORD_CODEC(Class, Fields, subject)             \
  void Class::Encode(int32_t handle, int32_t& position) const { \
    TVignetteBaseSaveState::Encode(handle, position);           \
    TBinaryWriter out(handle, position, subject);               \
    Fields(out, *this);                                         \
  }                                                             \
  void Class::Decode(int32_t handle, int32_t& position) {       \
    TVignetteBaseSaveState::Decode(handle, position);           \
    TBinaryReader in(handle, position);                         \
    Fields(in, *this);                                          \
  }
