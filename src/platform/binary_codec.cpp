/*
 * Holds the codec steps that check values or combine several fields. The reader throws on a bad
 * count or length, while the writer logs a bad count and stores it clamped.
 */
#include "platform/binary_codec.h"

#include "platform/logger.h"
#include "platform/utilities.h"
#include "platform/vectors.h"

void TBinaryReader::Vec3(TVec3& v) {
  F32(v.m_X);
  F32(v.m_Y);
  F32(v.m_Z);
}

void TBinaryReader::Str(std::string& text, int32_t capacity) {
  uint8_t buffer[256] = {};
  // Takes the whole field however short the text is, so the position lands on the next one. The
  // capacity may be at most 255, or buffer overflows.
  ReadVariable(buffer, fHandle, fPos, DNoDecode, capacity + 1);
  if (buffer[0] > capacity) Refuse("a text of " + ITS(buffer[0]) + " characters in a field of " + ITS(capacity));
  text.assign(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

void TBinaryReader::Count(int32_t& count, int32_t limit, const char* what) {
  I32(count);
  if (count < 0 || count > limit) Refuse(std::string(what) + " count " + ITS(count) + " outside 0.." + ITS(limit));
}

void TBinaryReader::CheckUnbounded(int32_t count, int64_t minBytes, const char* what) {
  if (count < 0) Refuse(std::string(what) + " count " + ITS(count) + " is negative");
  if (fSize >= 0 && static_cast<int64_t>(count) * minBytes > fSize - fPos) {
    throw EEngineError("Error reading out of EOF");
  }
}

void TBinaryReader::Refuse(const std::string& why) { throw EBinaryFormatRefused(why + " at byte " + ITS(fPos)); }

void TBinaryWriter::Vec3(const TVec3& v) {
  F32(v.m_X);
  F32(v.m_Y);
  F32(v.m_Z);
}

void TBinaryWriter::Count(int32_t& count, int32_t limit, const char* what) {
  if (count < 0 || count > limit) {
    LogError(std::string("Saving a ") + fSubject + " with a " + what + " count of " + ITS(count), fLogSource);
    // Changes the caller's variable as well, so a loop that uses it afterwards agrees with the
    // stored count.
    count = count < 0 ? 0 : limit;
  }
  I32(count);
}
