#pragma once
// What the sample's layout tests share (its menu screens, its task board, its screen sets
// and its close-ups): a screen rectangle (whether two boxes overlap, whether one lies
// inside another, how a failure prints it), a node's rectangle and a text's laid-out block
// on the screen, and the placeholder pictures the manifests of tools/content_art draw.
#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "../tools/placeholder_art.h"
#include "platform/matrices.h"
#include "platform/vectors.h"
#include "scene/nodes/base_scene_node.h"
#include "scene/nodes/text_scene_node.h"
#include "scene/transform.h"
#include "test_support.h"

namespace layout_test {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Box& other) const {
    // Touching edges (less than a pixel shared) do not count.
    return std::min(x1, other.x1) - std::max(x0, other.x0) > 1.0f &&
           std::min(y1, other.y1) - std::max(y0, other.y0) > 1.0f;
  }
  bool Inside(const Box& outer, float margin = 0.0f) const {
    return x0 >= outer.x0 + margin && y0 >= outer.y0 + margin && x1 <= outer.x1 - margin && y1 <= outer.y1 - margin;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.x0 << ", " << box.y0 << ") - (" << box.x1 << ", " << box.y1 << ")";
}

// The rectangle from (x0, y0) to (x1, y1) of the node's own units, on the screen.
inline Box OnScreen(const TBaseSceneNode& node, float x0, float y0, float x1, float y1) {
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}}) {
    const TVec3 at = node.WorldMatrix().Transform(x, y, 0);
    box.x0 = std::min(box.x0, at.m_X);
    box.y0 = std::min(box.y0, at.m_Y);
    box.x1 = std::max(box.x1, at.m_X);
    box.y1 = std::max(box.y1, at.m_Y);
  }
  return box;
}

// The text's block as laid out in the node's own units: its widest line and its lines'
// height, placed by its justification (the glyphs are laid out unscaled; the node's
// matrix scales them).
inline Box TextBlock(const TTextSceneNode& text) {
  const TVec3& scale = text.Transform()->m_Scale;
  const float w = text.GetTextWidth() / (scale.m_X != 0 ? scale.m_X : 1.0f);
  const float h = text.GetTextBlockHeight() / (scale.m_Y != 0 ? scale.m_Y : 1.0f);
  float x0 = 0, y0 = 0;
  if (text.m_Justification == TCenterJustify) x0 = -w / 2;
  if (text.m_Justification == TRightJustify) x0 = -w;
  if (text.m_VerticleJustification == TVeritcleCenterJustify) y0 = -h / 2;
  if (text.m_VerticleJustification == TVeritcleBottomJustify) y0 = -h;
  return {x0, y0, x0 + w, y0 + h};
}

// That block on the screen (the box round it, when the text is turned).
inline Box TextBox(const TTextSceneNode& text) {
  const Box block = TextBlock(text);
  return OnScreen(text, block.x0, block.y0, block.x1, block.y1);
}

// Every line of the placeholder manifests (tools/content_art/*.txt), by normalised path.
inline const std::map<std::string, placeholder_art::TArtLine>& ManifestPictures() {
  static const std::map<std::string, placeholder_art::TArtLine> pictures = [] {
    std::map<std::string, placeholder_art::TArtLine> out;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ENGINE_SOURCE_DIR) / "tools/content_art")) {
      if (entry.path().extension() != ".txt") continue;
      std::vector<placeholder_art::TArtLine> lines;
      std::string error;
      EXPECT_TRUE(placeholder_art::ReadManifest(ReadWholeFile(entry.path().string()), lines, error))
          << entry.path() << ": " << error;
      for (const placeholder_art::TArtLine& line : lines) out.emplace(placeholder_art::NormalisedPath(line.path), line);
    }
    return out;
  }();
  return pictures;
}

}  // namespace layout_test
