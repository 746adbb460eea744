/*
 * Loads a text model file into a clsModel holding meshes, materials and bones. The file loader
 * splits the text into lines, matches section keywords and passes the shared TModelTextReader to
 * the segment loaders, which consume the following lines in a fixed order. Two kinds of stop are
 * kept apart: running out of lines keeps what was read, while a malformed line recorded through
 * Fail empties the model. Material and bone indices are checked once reading has ended, and
 * linkBones then turns parent names into pointers.
 */
#include "platform/model_loader.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>

#include "platform/logger.h"

namespace {

constexpr float kInsideOut = 2147483648.0f;  // 2^31: any real vertex widens the box
constexpr const char* kCategory = "ms3d";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Searching backwards from position 0 can match only at the start of the line, so the rest is not
// scanned.
bool StartsWith(const std::string& line, const char* keyword) { return line.rfind(keyword, 0) == 0; }

std::string WithoutQuotes(std::string text) {
  // Removes every quote in the text, not just an enclosing pair.
  text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
  return text;
}

// The numbers of one line, read left to right; whatever follows the last one asked for
// is ignored.
class TLineFields {
 public:
  // Keeps a reference to the text, so the string must outlive this object and must not be refilled
  // while fields are still being read. The loaders create a new object for each line.
  explicit TLineFields(const std::string& text, size_t from = 0) : m_Text(text), m_Pos(from) {}

  bool Int(int32_t& value) {
    std::string_view token = Token();
    // std::from_chars does not accept a leading plus sign, so it is dropped here.
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be a number in range: "12x", a missing field and a value too large for
    // 32 bits all give false.
    return ec == std::errc() && end == token.data() + token.size() && !token.empty();
  }
  bool Float(float& value) {
    // The same rules as Int. std::from_chars ignores the locale, so the decimal separator is a
    // point on every system.
    std::string_view token = Token();
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    return ec == std::errc() && end == token.data() + token.size() && !token.empty();
  }
  bool Floats(float* values, int count) {
    for (int i = 0; i < count; ++i) {
      // Values before the bad one have already been stored when this returns false.
      if (!Float(values[i])) return false;
    }
    return true;
  }

 private:
  std::string_view Token() {
    while (m_Pos < m_Text.size() && IsBlank(m_Text[m_Pos])) ++m_Pos;
    const size_t start = m_Pos;
    while (m_Pos < m_Text.size() && !IsBlank(m_Text[m_Pos])) ++m_Pos;
    // At the end of the line start equals the text size, which yields an empty token, and Int and
    // Float reject that.
    return std::string_view(m_Text).substr(start, m_Pos - start);
  }

  const std::string& m_Text;
  size_t m_Pos;
};

// Starting from the inside-out box, the first vertex sets both corners: with x = 3, min goes from
// 2^31 to 3 and max from -2^31 to 3.
void Widen(TVec3& min, TVec3& max, float x, float y, float z) {
  min.SetVec(std::min(min.m_X, x), std::min(min.m_Y, y), std::min(min.m_Z, z));
  max.SetVec(std::max(max.m_X, x), std::max(max.m_Y, y), std::max(max.m_Z, z));
}

}  // namespace

// The open model file: its lines (LF or CR LF), the position, and the first malformed
// line found.
class TModelTextReader {
 public:
  explicit TModelTextReader(const std::string& text) {
    size_t start = 0;
    // A final line break adds no empty line, so Eof is true right after the last line with text.
    // Blank lines elsewhere are kept and counted, which keeps error line numbers correct.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      m_Lines.push_back(std::move(line));
      start = end + 1;
    }
  }

  bool Eof() const { return m_Next >= m_Lines.size(); }
  // The next line; false at the end of the file.
  bool ReadLine(std::string& line) {
    if (Eof()) return false;
    line = m_Lines[m_Next++];
    return true;
  }
  size_t LinesLeft() const { return m_Lines.size() - m_Next; }
  // Marks the file malformed at the line just read; always false, for returning.
  bool Fail(const std::string& what) {
    // Only the first error is kept. m_Next has already moved past the line just read, so as a
    // number it counts that line from 1.
    if (m_Error.empty()) m_Error = what + " at line " + std::to_string(m_Next);
    return false;
  }
  bool Failed() const { return !m_Error.empty(); }
  const std::string& Error() const { return m_Error; }

  // A line holding one count (a non-negative integer, the rest ignored).
  bool ReadCount(int32_t& count, const char* what) {
    std::string line;
    // Returns false without calling Fail, so a missing line counts as a cut-off file and not as a
    // malformed one.
    if (!ReadLine(line)) return false;
    return ParseCount(line, 0, count, what);
  }
  bool ParseCount(const std::string& line, size_t from, int32_t& count, const char* what) {
    // Parsing begins at from, which lets a header line skip its keyword and a plain count line
    // start at 0.
    TLineFields fields(line, from);
    if (!fields.Int(count)) return Fail(std::string("no ") + what + " count");
    if (count < 0) return Fail(std::string("negative ") + what + " count");
    return true;
  }
  // Room for the entries a count announces, no more than the file could still hold.
  template <class T>
  void Reserve(std::vector<T>& list, int32_t count) const {
    // The cast relies on ParseCount having refused negative counts. A count of 1000000 with ten
    // lines left reserves ten entries.
    list.reserve(std::min(static_cast<size_t>(count), LinesLeft()));
  }

 private:
  std::vector<std::string> m_Lines;
  size_t m_Next = 0;
  std::string m_Error;
};

// ---------------------------------------------------------------------------------------
// clsMatrix

void clsMatrix::loadIdentity() {
  // Indices 0, 5, 10 and 15 are the diagonal.
  for (int i = 0; i < 16; ++i) m_matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Applies only the upper 3 x 3 block; the offset in entries 12 to 14 is left to translateVect. The
// results go through locals because each one needs all three old components.
void clsMatrix::rotateVect(float& x, float& y, float& z) const {
  const float* m = m_matrix;
  const float rx = x * m[0] + y * m[4] + z * m[8];
  const float ry = x * m[1] + y * m[5] + z * m[9];
  const float rz = x * m[2] + y * m[6] + z * m[10];
  x = rx;
  y = ry;
  z = rz;
}

void clsMatrix::translateVect(float& x, float& y, float& z) const {
  x += m_matrix[12];
  y += m_matrix[13];
  z += m_matrix[14];
}

// ---------------------------------------------------------------------------------------
// Segments. Each keeps what it has read when it stops early; the lists hold exactly the
// entries read, and the counts follow them.

clsShape::clsShape()
    : m_Min(kInsideOut, kInsideOut, kInsideOut), m_Max(-kInsideOut, -kInsideOut, -kInsideOut) {}

bool clsShape::loadFromMs3dAsciiSegment(TModelTextReader& file) {
  // Reading runs inside a lambda so that every early return still reaches the count updates below
  // it.
  const bool ok = [&] {
    std::string line;
    int32_t count = 0;
    // Each step expects a further line, so even a count of 0 on the file's last line ends the mesh
    // as cut short.
    if (!file.ReadCount(count, "vertex") || file.Eof()) return false;
    file.Reserve(vertices, count);
    for (int32_t i = 0; i < count; ++i) {
      if (!file.ReadLine(line)) return false;
      TLineFields fields(line);
      clsVec v;
      int32_t flags = 0;
      // The tests run from left to right, which makes their order the column order of the file.
      // The leading flags must be read to reach the coordinates, and are then dropped.
      if (!fields.Int(flags) || !fields.Float(v.x) || !fields.Float(v.y) || !fields.Float(v.z) ||
          !fields.Float(v.u) || !fields.Float(v.v) || !fields.Int(v.bone))
        return file.Fail("malformed vertex");
      vertices.push_back(v);
      Widen(m_Min, m_Max, v.x, v.y, v.z);
      if (file.Eof()) return false;
    }
    if (!file.ReadCount(count, "normal") || file.Eof()) return false;
    file.Reserve(normals, count);
    for (int32_t i = 0; i < count; ++i) {
      if (!file.ReadLine(line)) return false;
      TLineFields fields(line);
      clsNormal n;
      if (!fields.Float(n.x) || !fields.Float(n.y) || !fields.Float(n.z)) return file.Fail("malformed normal");
      normals.push_back(n);
      if (file.Eof()) return false;
    }
    if (!file.ReadCount(count, "triangle") || file.Eof()) return false;
    file.Reserve(triangles, count);
    // The limits come from the entries stored, not from the counts the file announces.
    const auto vertexCount = static_cast<int32_t>(vertices.size());
    const auto normalCount = static_cast<int32_t>(normals.size());
    for (int32_t i = 0; i < count; ++i) {
      if (!file.ReadLine(line)) return false;
      TLineFields fields(line);
      clsTri t;
      int32_t flags = 0;
      if (!fields.Int(flags) || !fields.Int(t.v[0]) || !fields.Int(t.v[1]) || !fields.Int(t.v[2]) ||
          !fields.Int(t.n[0]) || !fields.Int(t.n[1]) || !fields.Int(t.n[2]))
        return file.Fail("malformed triangle");
      // A triangle is stored only after all six indices have passed, so a stored triangle refers
      // to existing vertices and normals of its own mesh.
      for (int k = 0; k < 3; ++k) {
        if (t.v[k] < 0 || t.v[k] >= vertexCount) {
          return file.Fail("vertex index " + std::to_string(t.v[k]) + " outside 0.." + std::to_string(vertexCount - 1));
        }
        if (t.n[k] < 0 || t.n[k] >= normalCount) {
          return file.Fail("normal index " + std::to_string(t.n[k]) + " outside 0.." + std::to_string(normalCount - 1));
        }
      }
      triangles.push_back(t);
      // Also true after the last announced triangle when it ends the file. The mesh is then
      // complete, and the false result merely stops further reading.
      if (file.Eof()) return false;
    }
    return true;
  }();
  // Brings the counts in line with the lists after a full, shortened or failed read alike.
  num_vertices = static_cast<int32_t>(vertices.size());
  num_normals = static_cast<int32_t>(normals.size());
  num_triangles = static_cast<int32_t>(triangles.size());
  return ok;
}

// Takes nine lines: the name, four colours of four numbers, two single values and two texture
// names. Running out of lines leaves the later fields as they were.
bool clsMaterial::loadFromMs3dAsciiSegment(TModelTextReader& file) {
  std::string line;
  if (!file.ReadLine(line)) return false;
  Name = WithoutQuotes(line);
  if (file.Eof()) return false;
  float* colours[4] = {Ambient, Diffuse, Specular, Emissive};
  for (float* colour : colours) {
    if (!file.ReadLine(line)) return false;
    if (!TLineFields(line).Floats(colour, 4)) return file.Fail("malformed material colour");
    if (file.Eof()) return false;
  }
  for (float* value : {&Shininess, &Transparency}) {
    if (!file.ReadLine(line)) return false;
    if (!TLineFields(line).Float(*value)) return file.Fail("malformed material value");
    if (file.Eof()) return false;
  }
  if (!file.ReadLine(line)) return false;
  DiffuseTexture = WithoutQuotes(line);
  if (file.Eof()) return false;
  if (!file.ReadLine(line)) return false;
  AlphaTexture = WithoutQuotes(line);
  // The material is already complete here; false only reports that no line follows it.
  return !file.Eof();
}

bool clsBone::loadFromMs3dAsciiSegment(TModelTextReader& file) {
  // As for meshes, the lambda lets each early exit pass through the key counts below.
  const bool ok = [&] {
    std::string line;
    if (!file.ReadLine(line)) return false;
    Name = WithoutQuotes(line);
    if (file.Eof()) return false;
    if (!file.ReadLine(line)) return false;
    ParentName = WithoutQuotes(line);
    if (file.Eof()) return false;
    if (!file.ReadLine(line)) return false;
    TLineFields fields(line);
    int32_t flags = 0;
    if (!fields.Int(flags) || !fields.Floats(startPosition, 3) || !fields.Floats(startRotation, 3))
      return file.Fail("malformed bone start");
    if (file.Eof()) return false;
    // Position keys and rotation keys have the same layout, a count followed by one line per key,
    // and the position block comes first.
    for (std::vector<clsKeyFrame>* keys : {&PositionKeyFrames, &RotationKeyFrames}) {
      int32_t count = 0;
      if (!file.ReadCount(count, "key") || file.Eof()) return false;
      file.Reserve(*keys, count);
      for (int32_t i = 0; i < count; ++i) {
        if (!file.ReadLine(line)) return false;
        TLineFields key(line);
        clsKeyFrame frame;
        if (!key.Float(frame.Time) || !key.Floats(frame.Value, 3)) return file.Fail("malformed key frame");
        keys->push_back(frame);
        if (file.Eof()) return false;
      }
    }
    return true;
  }();
  NumPositionKeys = static_cast<int32_t>(PositionKeyFrames.size());
  NumRotationKeys = static_cast<int32_t>(RotationKeyFrames.size());
  return ok;
}

// ---------------------------------------------------------------------------------------
// clsModel

namespace {

// Up to count materials or bones, one after another; false once one is cut short. An
// entry is added only when the file still has a line for it.
template <class T>
bool ReadSegments(TModelTextReader& file, int32_t count, std::vector<T>& list, int32_t& listCount) {
  file.Reserve(list, count);
  // Reaching the end of the file between entries leaves the loop with true; the caller's next
  // ReadLine then ends the load.
  for (int32_t i = 0; i < count && !file.Eof(); ++i) {
    // The entry joins the list before it is filled, so one cut short stays in the list and in the
    // count.
    list.emplace_back();
    listCount = static_cast<int32_t>(list.size());
    if (!list.back().loadFromMs3dAsciiSegment(file)) return false;
  }
  return true;
}

}  // namespace

clsModel::clsModel() { Clear(); }

// Goes through the assignment operator because a memberwise copy would leave the parent links
// pointing into the source.
clsModel::clsModel(const clsModel& source) { *this = source; }

clsModel& clsModel::operator=(const clsModel& source) {
  // Self-assignment must stop here, since the loop below reads the source's links while replacing
  // its own.
  if (this == &source) return *this;
  MaxTime = source.MaxTime;
  CurrentTime = source.CurrentTime;
  num_shapes = source.num_shapes;
  shapes = source.shapes;
  material_indices = source.material_indices;
  num_materials = source.num_materials;
  materials = source.materials;
  num_bones = source.num_bones;
  bones = source.bones;
  m_Min = source.m_Min;
  m_Max = source.m_Max;
  // The copied parent links still point into the source's bones.
  for (size_t i = 0; i < bones.size(); ++i) {
    const clsBone* parent = source.bones[i].Parent;
    // The distance from the start of the source's array is the parent's index: a link to its bone
    // 2 becomes a link to bone 2 here. This requires every non-null link to point into
    // source.bones.
    bones[i].Parent = parent != nullptr ? &bones[static_cast<size_t>(parent - source.bones.data())] : nullptr;
  }
  return *this;
}

void clsModel::Clear() {
  MaxTime = 0;
  CurrentTime = 0;
  shapes.clear();
  material_indices.clear();
  materials.clear();
  bones.clear();
  num_shapes = num_materials = num_bones = 0;
  // The inside-out box lets the first mesh with vertices set both corners.
  m_Min.SetVec(kInsideOut, kInsideOut, kInsideOut);
  m_Max.SetVec(-kInsideOut, -kInsideOut, -kInsideOut);
}

// Must run after the last bone is added, because growing the vector can move the bones and leave
// the links dangling. The search covers the whole list, so a parent may come after its child, and
// the first of several equal names wins.
bool clsModel::linkBones() {
  bool result = true;
  for (clsBone& bone : bones) {
    bone.Parent = nullptr;
    if (bone.ParentName.empty()) continue;
    for (clsBone& candidate : bones) {
      if (candidate.Name == bone.ParentName) {
        bone.Parent = &candidate;
        break;
      }
    }
    // An unknown parent leaves a null link and a false result, but the remaining bones are still
    // linked.
    if (bone.Parent == nullptr) result = false;
  }
  return result;
}

std::string clsModel::FindBadIndex() const {
  for (size_t s = 0; s < shapes.size(); ++s) {
    // This relies on the loader adding one material index with each mesh, which keeps the two
    // lists equally long.
    const int32_t material = material_indices[s];
    // Only the upper limit is tested, so a negative index is accepted here, as it is for bones
    // below. Material 2 of 2 is refused because valid indices end at 1.
    if (material >= num_materials) {
      return "mesh \"" + shapes[s].name + "\" names material " + std::to_string(material) + " of " +
             std::to_string(num_materials);
    }
    for (const clsVec& v : shapes[s].vertices) {
      if (v.bone >= num_bones) {
        return "mesh \"" + shapes[s].name + "\" has a vertex on bone " + std::to_string(v.bone) + " of " +
               std::to_string(num_bones);
      }
    }
  }
  return "";
}

bool clsModel::loadFromMs3dAsciiFile(const std::string& path) {
  Clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogError("Cannot open model file " + path, kCategory);
    return false;
  }
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  TModelTextReader file(text);

  auto headerCount = [&](const std::string& line, const char* keyword, int32_t& count, const char* what) {
    return file.ParseCount(line, std::char_traits<char>::length(keyword), count, what);
  };

  std::string line;
  bool reading = true;
  // A line that matches no keyword is skipped, so blank lines and other text between sections do
  // no harm.
  while (reading && !file.Failed() && file.ReadLine(line)) {
    int32_t count = 0;
    if (StartsWith(line, "Frames:")) {
      int32_t frames = 0;
      // The 7 is the length of "Frames:"; parsing starts just behind the keyword.
      if (!TLineFields(line, 7).Int(frames)) file.Fail("malformed frame count");
      MaxTime = static_cast<float>(frames);
    } else if (StartsWith(line, "Frame:")) {
      int32_t frame = 0;
      // The frame number is checked for form and then dropped, so CurrentTime keeps the 0 set by
      // Clear.
      if (!TLineFields(line, 6).Int(frame)) file.Fail("malformed frame");
    } else if (StartsWith(line, "Meshes: ")) {
      // ParseCount has already recorded the error, so leaving the loop leads to the refusal below.
      if (!headerCount(line, "Meshes: ", count, "mesh")) break;
      file.Reserve(shapes, count);
      for (int32_t i = 0; i < count && reading; ++i) {
        std::string header;
        if (!file.ReadLine(header)) {
          reading = false;
          break;
        }
        // With the quotes gone, the name runs to the first blank: "Box" 0 2 gives the name Box,
        // flags 0 and material 2.
        header = WithoutQuotes(header);
        size_t nameEnd = 0;
        while (nameEnd < header.size() && !IsBlank(header[nameEnd])) ++nameEnd;
        TLineFields fields(header, nameEnd);
        int32_t flags = 0;
        int32_t material = 0;
        if (!fields.Int(flags) || !fields.Int(material)) {
          file.Fail("malformed mesh header");
          break;
        }
        shapes.emplace_back();
        clsShape& shape = shapes.back();
        shape.name = header.substr(0, nameEnd);
        // Recorded before the mesh is read, so a mesh cut short still has its material index.
        material_indices.push_back(material);
        num_shapes = static_cast<int32_t>(shapes.size());
        reading = shape.loadFromMs3dAsciiSegment(file);
        // A mesh cut short by the end of the file is kept, and so is what it covers.
        m_Max.SetVec(std::max(m_Max.m_X, shape.m_Max.m_X), std::max(m_Max.m_Y, shape.m_Max.m_Y),
                     std::max(m_Max.m_Z, shape.m_Max.m_Z));
        // A mesh without vertices still has its inside-out box, which changes neither corner of
        // the model's box.
        m_Min.SetVec(std::min(m_Min.m_X, shape.m_Min.m_X), std::min(m_Min.m_Y, shape.m_Min.m_Y),
                     std::min(m_Min.m_Z, shape.m_Min.m_Z));
      }
    } else if (StartsWith(line, "Materials: ")) {
      if (!headerCount(line, "Materials: ", count, "material")) break;
      reading = ReadSegments(file, count, materials, num_materials);
    } else if (StartsWith(line, "Bones: ")) {
      if (!headerCount(line, "Bones: ", count, "bone")) break;
      reading = ReadSegments(file, count, bones, num_bones);
    }
  }

  // Indices can be judged only now, because the material and bone sections may follow the meshes.
  // A file that ends before its materials is therefore refused if a mesh names material 0.
  std::string refusal = file.Failed() ? file.Error() : FindBadIndex();
  if (!refusal.empty()) {
    LogError("Model file " + path + " refused: " + refusal, kCategory);
    Clear();
    return false;
  }
  // False here means that a parent name was not found. Unlike the refusals above, this leaves the
  // loaded model in place and logs nothing, so a false result does not imply an empty model.
  return linkBones();
}
