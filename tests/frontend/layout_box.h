#pragma once
// A screen rectangle of the layout tests (the sample's menu screens and its task board):
// whether two boxes overlap, whether one lies inside another, and how a failure prints it.
#include <algorithm>
#include <ostream>

namespace layout_test {

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Box& other) const {
    // Touching edges (less than a pixel shared) do not count.
    return std::min(x1, other.x1) - std::max(x0, other.x0) > 1.0f &&
           std::min(y1, other.y1) - std::max(y0, other.y0) > 1.0f;
  }
  bool Inside(const Box& outer, float margin) const {
    return x0 >= outer.x0 + margin && y0 >= outer.y0 + margin && x1 <= outer.x1 - margin && y1 <= outer.y1 - margin;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << "(" << box.x0 << ", " << box.y0 << ") - (" << box.x1 << ", " << box.y1 << ")";
}

}  // namespace layout_test
