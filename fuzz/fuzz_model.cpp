// 3-D models in the MilkShape text format: any bytes as a model file. A model the reader
// takes has the tables its counts announce, and its bones link to bones of the model.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/model_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Put("in.txt", std::string(reinterpret_cast<const char*>(data), size));
  clsModel model;
  if (model.loadFromMs3dAsciiFile(fuzz::Folder() + "/in.txt")) {
    FUZZ_CHECK(model.num_shapes >= 0 && model.shapes.size() == static_cast<size_t>(model.num_shapes));
    FUZZ_CHECK(model.material_indices.size() == model.shapes.size());
    // Parent links point into the model's own bones, also in a copy.
    clsModel copy(model);
    for (const clsModel* m : {&model, &copy}) {
      for (const clsBone& bone : m->bones) {
        FUZZ_CHECK(bone.Parent == nullptr ||
                   (bone.Parent >= m->bones.data() && bone.Parent < m->bones.data() + m->bones.size()));
      }
    }
  }
  return 0;
}
