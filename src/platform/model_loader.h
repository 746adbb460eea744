#pragma once
// 3-D models in MilkShape 3D's plain-text export: meshes (vertices with texture
// coordinates and a bone index, normals, triangles), materials and bones with key frames.
// Only the part of the format that the game draws is read; other lines are skipped.
//
// The reader works line by line. A header keyword counts only at the start of its line
// ("Frames:", "Frame:", "Meshes: ", "Materials: ", "Bones: "); quotes around names are
// dropped. Each mesh, material and bone reader checks for the end of the file after every
// line it reads, so a file that ends inside one -- or right after its last line -- fails
// that part: loading stops there and the model keeps what was read.
//
// Every index a model carries is checked when it is loaded: a triangle's vertex and normal
// indices against its mesh, each mesh's material index and each vertex's bone index
// against the model (a negative material or bone index means none). A model with an index
// out of range, a count that is negative or larger than the file could hold, or a number
// that does not parse is refused: the load logs an error, empties the model and answers
// false, so no drawing code ever indexes past an array.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vectors.h"

// A 4 x 4 transform laid out like TMatrix: 16 entries row by row, the translation in
// entries 12, 13 and 14.
class clsMatrix {
 public:
  clsMatrix() { loadIdentity(); }
  void loadIdentity();
  // (x, y, z) through the upper 3 x 3 part, row vector on the left.
  void rotateVect(float& x, float& y, float& z) const;
  void translateVect(float& x, float& y, float& z) const;

  float m_matrix[16];
};

class clsVec {
 public:
  float x = 0, y = 0, z = 0;
  float w = 0;  // not in the file
  float u = 0, v = 0;
  int32_t bone = -1;
};

class clsTri {
 public:
  int32_t v[3] = {0, 0, 0};  // vertex indices
  int32_t n[3] = {0, 0, 0};  // normal indices
};

class clsNormal {
 public:
  float x = 0, y = 0, z = 0;
};

class clsKeyFrame {
 public:
  float Time = 0;
  float Value[3] = {0, 0, 0};
};

class TModelTextReader;

// One mesh.
class clsShape {
 public:
  clsShape();
  // The body after the mesh's header line: vertices, normals, triangles. False when the
  // file ends before or right after its last line; the reader's error flag is set for
  // anything malformed.
  bool loadFromMs3dAsciiSegment(TModelTextReader& file);

  std::string name;
  int32_t num_vertices = 0;
  std::vector<clsVec> vertices;
  int32_t num_triangles = 0;
  std::vector<clsTri> triangles;
  int32_t num_normals = 0;
  std::vector<clsNormal> normals;
  TVec3 m_Min;
  TVec3 m_Max;
};

class clsMaterial {
 public:
  bool loadFromMs3dAsciiSegment(TModelTextReader& file);

  std::string Name = "Default";
  float Ambient[4] = {1, 1, 1, 1};
  float Diffuse[4] = {1, 1, 1, 1};
  float Specular[4] = {1, 1, 1, 1};
  float Emissive[4] = {1, 1, 1, 1};
  float Shininess = 0;
  float Transparency = 1;
  std::string DiffuseTexture;
  std::string AlphaTexture;
};

class clsBone {
 public:
  bool loadFromMs3dAsciiSegment(TModelTextReader& file);

  std::string Name;
  std::string ParentName;  // empty for a root bone
  clsBone* Parent = nullptr;  // a slot of the same model's bone array, set by linkBones
  float startPosition[3] = {0, 0, 0};
  float startRotation[3] = {0, 0, 0};
  clsMatrix m_relative;
  clsMatrix m_final;
  int32_t NumPositionKeys = 0;
  std::vector<clsKeyFrame> PositionKeyFrames;
  int32_t NumRotationKeys = 0;
  std::vector<clsKeyFrame> RotationKeyFrames;
};

class clsModel {
 public:
  // Empty: no meshes, materials or bones; the bounding box inside out (min +2^31,
  // max -2^31) until a mesh widens it.
  clsModel();
  // A copy whose bones' parent links point into the copy's own bone array.
  clsModel(const clsModel& source);
  clsModel& operator=(const clsModel& source);

  // Reads the file at the path (a host path, already resolved by the data archive).
  // True when the bones link up; a file that ends early keeps what was read and still
  // answers that. False, with a logged error and an empty model, when the file cannot be
  // opened or is refused (see the file comment).
  bool loadFromMs3dAsciiFile(const std::string& path);
  // Points each bone with a parent name at the first bone of that name (letter case
  // counts); false when some parent name matches no bone.
  bool linkBones();
  // Back to the empty model.
  void Clear();

  float MaxTime = 0;
  float CurrentTime = 0;
  int32_t num_shapes = 0;
  std::vector<clsShape> shapes;
  std::vector<int32_t> material_indices;  // one per shape
  int32_t num_materials = 0;
  std::vector<clsMaterial> materials;
  int32_t num_bones = 0;
  std::vector<clsBone> bones;
  TVec3 m_Min;
  TVec3 m_Max;

 private:
  // The first index of the model that lies outside its range, as a message; empty when
  // every index is sound.
  std::string FindBadIndex() const;
};
