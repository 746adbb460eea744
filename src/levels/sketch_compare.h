#pragma once
// The comparison of a traced stroke with its hidden outline, shared by every tracing
// board: the outline's and the stroke's alpha bytes are compared pixel by pixel.
//
// A pixel is ink when its alpha is at least the threshold and blank when its alpha is
// exactly 0; the faint pixels between count neither as ink nor as blank.
//   match       pixels inked in both, or blank in both, over all pixels
//   blackMatch  pixels inked in both over the outline's inked pixels
// An outline without ink gives blackMatch 0, an empty picture match 0: neither can
// complete a trace by its quality.
#include <cstddef>
#include <cstdint>

struct TSprite;

struct TSketchScore {
  float match = 0.0f;
  float blackMatch = 0.0f;
  int64_t traceInk = 0;  // inked pixels of the outline
};

TSketchScore CompareSketch(const uint8_t* traceAlpha, const uint8_t* strokeAlpha, size_t count, float alphaThreshold);

// Reads both pictures back from their textures and compares them. False (and the score
// untouched) when either is missing or their sizes differ.
bool CompareSketchSprites(TSprite* trace, TSprite* stroke, float alphaThreshold, TSketchScore& score);
