/*
 * Counts two pictures' alpha bytes pixel against pixel and turns the counts into ratios; the
 * sprite version first makes sure that both pictures exist, agree in size and have their alpha
 * read back.
 */
#include "levels/sketch_compare.h"

#include "platform/render/sprite.h"
#include "platform/render/sprite_upload.h"

TSketchScore CompareSketch(const uint8_t* traceAlpha, const uint8_t* strokeAlpha, size_t count, float alphaThreshold) {
  TSketchScore score;
  if (count == 0 || traceAlpha == nullptr || strokeAlpha == nullptr) return score;
  int64_t both = 0, agree = 0, traceInk = 0;
  for (size_t i = 0; i < count; ++i) {
    const bool traceIsInk = static_cast<float>(traceAlpha[i]) >= alphaThreshold;
    const bool strokeIsInk = static_cast<float>(strokeAlpha[i]) >= alphaThreshold;
    if (traceIsInk) ++traceInk;
    if (traceIsInk && strokeIsInk) {
      ++both;
      ++agree;
    } else if (traceAlpha[i] == 0 && strokeAlpha[i] == 0) {
      ++agree;
    }
  }
  score.traceInk = traceInk;
  score.match = static_cast<float>(agree) / static_cast<float>(count);
  // With a threshold of 10, outline 255, 255, 0, 0 and stroke 255, 0, 0, 5 give both 1, agree 2
  // and traceInk 2, so match is 2 / 4 = 0.5 and blackMatch 1 / 2 = 0.5.
  score.blackMatch = traceInk > 0 ? static_cast<float>(both) / static_cast<float>(traceInk) : 0.0f;
  return score;
}

bool CompareSketchSprites(TSprite* trace, TSprite* stroke, float alphaThreshold, TSketchScore& score) {
  if (trace == nullptr || stroke == nullptr) return false;
  if (trace->Width != stroke->Width || trace->Height != stroke->Height) return false;
  RefreshSpriteColorData(*trace);
  RefreshSpriteColorData(*stroke);
  if (trace->AlphaData == nullptr || stroke->AlphaData == nullptr) return false;
  // A negative size becomes 0 before the cast, which would otherwise turn it into a huge count.
  const size_t count = static_cast<size_t>(trace->Width > 0 ? trace->Width : 0) *
                       static_cast<size_t>(trace->Height > 0 ? trace->Height : 0);
  score = CompareSketch(trace->AlphaData, stroke->AlphaData, count, alphaThreshold);
  return true;
}
