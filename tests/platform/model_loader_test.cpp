// The MilkShape 3D text model reader: what it reads, where a short file stops it, and
// which files it refuses.
#include "platform/model_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render_test_support.h"

namespace {

// "Frames:" supplies the model's MaxTime. The "Frame:" line is a near miss that the reader has to
// pass over.
const std::string kHeader =
    "// MilkShape 3D ASCII\n"
    "\n"
    "Frames: 30\n"
    "Frame: 1\n"
    "\n";

// One mesh: a triangle over the corners (0,0,0), (1,2,3), (-1,5,0).
std::string Mesh(const std::string& headerLine, const std::string& triangleLine, const std::string& bone = "-1") {
  // The header line holds name, flags and material index. A vertex line holds flags, position,
  // texture coordinates and bone, where -1 means no bone; the bone argument applies to the first
  // vertex alone. In a triangle line such as "0 0 1 2 0 1 0 1" the three numbers after the first
  // are vertex indices and the next three are normal indices.
  return "Meshes: 1\n" + headerLine + "\n" +
         "3\n"
         "0 0.000000 0.000000 0.000000 0.000000 0.000000 " + bone + "\n"
         "0 1.000000 2.000000 3.000000 1.000000 0.000000 -1\n"
         "0 -1.000000 5.000000 0.000000 0.000000 1.000000 -1\n"
         "2\n"
         "0.000000 0.000000 1.000000\n"
         "0.000000 1.000000 0.000000\n"
         "1\n" +
         triangleLine + "\n";
}

// Materials built here differ in name and texture alone. The line order matters, since the reader
// goes by position: name, four colours (ambient first, emissive last), shininess, transparency,
// then the diffuse and the alpha texture.
std::string Material(const std::string& name, const std::string& texture) {
  return "\"" + name + "\"\n" +
         "0.200000 0.250000 0.300000 1.000000\n"
         "0.800000 0.700000 0.600000 1.000000\n"
         "0.000000 0.000000 0.000000 1.000000\n"
         "0.100000 0.000000 0.000000 1.000000\n"
         "12.500000\n"
         "0.750000\n"
         "\"" + texture + "\"\n"
         "\"\"\n";
}

// Two materials make 0 and 1 the valid indices, so 2 is the first one out of range.
const std::string kMaterials = "\nMaterials: 2\n" + Material("Skin", "skin.png") + Material("Cloth", "cloth.png");

// The mesh uses material 1, the last valid index, and its vertices name no bone, which fits the
// bone count of 0.
const std::string kSmallModel = kHeader + Mesh("\"Body\" 0 1", "0 0 1 2 0 1 0 1") + kMaterials + "\nBones: 0\n";

class ModelLoader : public ::testing::Test {
 protected:
  // Repeated calls within a test load into the same model, so they also show that a load discards
  // what the previous one left behind.
  bool Load(const std::string& text) {
    WriteWholeFile(dir / "model.txt", text);
    return model.loadFromMs3dAsciiFile(dir / "model.txt");
  }
  static void ExpectVec(const TVec3& v, float x, float y, float z) {
    EXPECT_FLOAT_EQ(v.m_X, x);
    EXPECT_FLOAT_EQ(v.m_Y, y);
    EXPECT_FLOAT_EQ(v.m_Z, z);
  }
  // The bounds of an empty model are inside out, with the minimum at 2^31 and the maximum at
  // -2^31, so that the first vertex read replaces both.
  static void ExpectEmpty(const clsModel& m) {
    EXPECT_EQ(m.num_shapes, 0);
    EXPECT_TRUE(m.shapes.empty());
    EXPECT_TRUE(m.material_indices.empty());
    EXPECT_EQ(m.num_materials, 0);
    EXPECT_EQ(m.num_bones, 0);
    ExpectVec(m.m_Min, 2147483648.0f, 2147483648.0f, 2147483648.0f);
    ExpectVec(m.m_Max, -2147483648.0f, -2147483648.0f, -2147483648.0f);
  }

  TestLog log;
  TempDir dir;
  clsModel model;
};

TEST_F(ModelLoader, ReadsMeshesMaterialsAndTheTrailingBoneCount) {
  ExpectEmpty(model);
  ASSERT_TRUE(Load(kSmallModel)) << log.Text();
  EXPECT_FLOAT_EQ(model.MaxTime, 30);
  ASSERT_EQ(model.num_shapes, 1);
  const clsShape& body = model.shapes[0];
  EXPECT_EQ(body.name, "Body");
  // The material index is kept in the model, in a list parallel to the shapes, and not in the
  // shape itself.
  EXPECT_EQ(model.material_indices, std::vector<int32_t>{1});
  ASSERT_EQ(body.num_vertices, 3);
  EXPECT_FLOAT_EQ(body.vertices[1].z, 3);
  EXPECT_FLOAT_EQ(body.vertices[2].v, 1);
  EXPECT_EQ(body.vertices[2].bone, -1);
  ASSERT_EQ(body.num_normals, 2);
  EXPECT_FLOAT_EQ(body.normals[1].y, 1);
  ASSERT_EQ(body.num_triangles, 1);
  EXPECT_EQ(body.triangles[0].v[2], 2);
  EXPECT_EQ(body.triangles[0].n[0], 0);
  EXPECT_EQ(body.triangles[0].n[1], 1);
  // The bounds are taken per axis over (0,0,0), (1,2,3) and (-1,5,0): x runs from -1 to 1, y from
  // 0 to 5 and z from 0 to 3. With a single mesh the model's bounds are the same.
  ExpectVec(body.m_Min, -1, 0, 0);
  ExpectVec(body.m_Max, 1, 5, 3);
  ExpectVec(model.m_Min, -1, 0, 0);
  ExpectVec(model.m_Max, 1, 5, 3);

  ASSERT_EQ(model.num_materials, 2);
  const clsMaterial& cloth = model.materials[1];
  EXPECT_EQ(cloth.Name, "Cloth");
  EXPECT_FLOAT_EQ(cloth.Ambient[1], 0.25f);
  EXPECT_FLOAT_EQ(cloth.Diffuse[2], 0.6f);
  EXPECT_FLOAT_EQ(cloth.Emissive[0], 0.1f);
  EXPECT_FLOAT_EQ(cloth.Shininess, 12.5f);
  EXPECT_FLOAT_EQ(cloth.Transparency, 0.75f);
  EXPECT_EQ(cloth.DiffuseTexture, "cloth.png");
  EXPECT_EQ(cloth.AlphaTexture, "");
  EXPECT_EQ(model.num_bones, 0);

  // Windows line ends read the same.
  std::string crlf;
  for (char c : kSmallModel) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  clsModel again;
  WriteWholeFile(dir / "crlf.txt", crlf);
  ASSERT_TRUE(again.loadFromMs3dAsciiFile(dir / "crlf.txt"));
  EXPECT_EQ(again.shapes[0].name, "Body");
  EXPECT_EQ(again.materials[1].DiffuseTexture, "cloth.png");
  ExpectVec(again.m_Max, 1, 5, 3);
}

TEST_F(ModelLoader, KeywordsCountOnlyAtTheStartOfTheirLine) {
  // Indented or commented, the mesh header is just another line, and so is everything
  // after it that is not a keyword.
  ASSERT_TRUE(Load(kHeader + "  " + Mesh("\"Body\" 0 -1", "0 0 1 2 0 1 0 1")));
  EXPECT_EQ(model.num_shapes, 0);
  ASSERT_TRUE(Load(kHeader + "// " + Mesh("\"Body\" 0 -1", "0 0 1 2 0 1 0 1")));
  EXPECT_EQ(model.num_shapes, 0);
  // "Frame:" does not pass for "Frames:".
  ASSERT_TRUE(Load("Frame: 7\n"));
  // The earlier loads had set 30 from "Frames:", so the 0 also shows that MaxTime is reset by a
  // new load.
  EXPECT_FLOAT_EQ(model.MaxTime, 0);
}

TEST_F(ModelLoader, AFileEndingInsideAMeshKeepsWhatWasRead) {
  // The material index is -1, meaning none, because this text has no materials and index 0 would
  // be refused.
  const std::string full = kHeader + Mesh("\"Body\" 0 -1", "0 0 1 2 0 1 0 1");
  // Ending right after the last triangle line fails that mesh, which is kept whole.
  ASSERT_TRUE(Load(full)) << log.Text();
  ASSERT_EQ(model.num_shapes, 1);
  EXPECT_EQ(model.shapes[0].num_triangles, 1);
  EXPECT_EQ(model.shapes[0].num_vertices, 3);
  ExpectVec(model.m_Max, 1, 5, 3);

  // Ending after the second vertex: two vertices, nothing after them.
  const size_t cut = full.find("0 -1.000000 5.000000");
  // The cut falls at the start of the third vertex line. The file announced three vertices, but
  // num_vertices drops to the two that were read, and the bounds cover just those.
  ASSERT_TRUE(Load(full.substr(0, cut)));
  ASSERT_EQ(model.num_shapes, 1);
  EXPECT_EQ(model.shapes[0].num_vertices, 2);
  EXPECT_EQ(model.shapes[0].num_normals, 0);
  EXPECT_EQ(model.shapes[0].num_triangles, 0);
  ExpectVec(model.m_Min, 0, 0, 0);
  ExpectVec(model.m_Max, 1, 2, 3);

  // A material cut short is kept with what it has; the load ends there.
  const std::string materials = kSmallModel.substr(0, kSmallModel.find("\"Cloth\"") + 8) + "0.5 0.5 0.5 1\n";
  // The 8 skips the seven characters of the quoted name and its line feed, so the text ends with
  // the name and one colour line. Fields that were not reached keep their defaults, as the
  // shininess of 0 shows.
  ASSERT_TRUE(Load(materials));
  ASSERT_EQ(model.num_materials, 2);
  EXPECT_EQ(model.materials[1].Name, "Cloth");
  EXPECT_FLOAT_EQ(model.materials[1].Ambient[0], 0.5f);
  EXPECT_FLOAT_EQ(model.materials[1].Shininess, 0);
}

TEST_F(ModelLoader, RefusesAModelWithAnIndexOutOfRangeOrAMalformedLine) {
  // The text in logged is a part of the expected message. It ties the refusal to the intended
  // rule, since a file could also be refused for some other reason.
  struct Case {
    const char* what;
    std::string text;
    const char* logged;
  };
  // A valid triangle line for three vertices and two normals, used where the fault lies elsewhere.
  const std::string ok = "0 0 1 2 0 1 0 1";
  // Valid indices run from 0 to 2 for vertices, 0 to 1 for normals and 0 to 1 for materials. A -1
  // is accepted as "none" for a material or a bone but not for a vertex or a normal. Materials and
  // bones follow the meshes in the file, so those two indices can be judged only after the later
  // sections have been read.
  const Case cases[] = {
      {"vertex index past the end", kHeader + Mesh("\"Body\" 0 1", "0 0 1 3 0 1 0 1") + kMaterials, "vertex index 3"},
      {"negative vertex index", kHeader + Mesh("\"Body\" 0 1", "0 -1 1 2 0 1 0 1") + kMaterials, "vertex index -1"},
      {"normal index past the end", kHeader + Mesh("\"Body\" 0 1", "0 0 1 2 0 2 0 1") + kMaterials, "normal index 2"},
      {"negative normal index", kHeader + Mesh("\"Body\" 0 1", "0 0 1 2 0 1 -1 1") + kMaterials, "normal index -1"},
      {"material past the end", kHeader + Mesh("\"Body\" 0 2", ok) + kMaterials, "material 2"},
      {"material of a file without materials", kHeader + Mesh("\"Body\" 0 0", ok), "material 0"},
      {"bone of a model without bones", kHeader + Mesh("\"Body\" 0 1", ok, "0") + kMaterials, "bone 0"},
      {"negative count", kHeader + "Meshes: -1\n" + kMaterials, "negative mesh count"},
      {"count that is not a number", kHeader + "Meshes: one\n", "no mesh count"},
      {"triangle short of its normals", kHeader + Mesh("\"Body\" 0 1", "0 0 1 2 0 1") + kMaterials,
       "malformed triangle"},
      {"vertex with a word for a number", kHeader + Mesh("\"Body\" 0 1", ok, "none") + kMaterials, "malformed vertex"},
      {"mesh header without a material", kHeader + Mesh("\"Body\" 0", ok) + kMaterials, "malformed mesh header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh log, a message from an earlier case could satisfy the checks of this one.
    log.Restart();
    EXPECT_FALSE(Load(c.text));
    // A refused file leaves nothing behind, unlike a file that merely ends early, which keeps the
    // part already read.
    ExpectEmpty(model);
    EXPECT_TRUE(log.Has("** ERROR **:")) << log.Text();
    EXPECT_TRUE(log.Has(c.logged)) << log.Text();
  }
}

TEST_F(ModelLoader, BonesLinkToTheirParentsByName) {
  // Each bone gives its name, its parent's name (empty for a root), a line of flags, start
  // position and start rotation, then the position keys and the rotation keys. Each key list is
  // led by its count, and a key is a time followed by three values.
  const std::string bones =
      "Bones: 2\n"
      "\"Root\"\n"
      "\"\"\n"
      "8 1.0 2.0 3.0 0.1 0.2 0.3\n"
      "1\n"
      "1.0 0.0 0.0 0.0\n"
      "0\n"
      "\"Arm\"\n"
      "\"Root\"\n"
      "8 0.0 4.0 0.0 0.0 0.0 0.0\n"
      "0\n"
      "2\n"
      "1.0 0.0 0.5 0.0\n"
      "30.0 0.0 1.5 0.0\n"
      "GroupComments: 0\n";
  // The first vertex uses bone 1, the last valid index for two bones.
  ASSERT_TRUE(Load(kHeader + Mesh("\"Body\" 0 -1", "0 0 1 2 0 1 0 1", "1") + "\n" + bones)) << log.Text();
  ASSERT_EQ(model.num_bones, 2);
  EXPECT_EQ(model.bones[0].Parent, nullptr);
  EXPECT_EQ(model.bones[1].Parent, &model.bones[0]);
  EXPECT_FLOAT_EQ(model.bones[0].startPosition[2], 3);
  EXPECT_FLOAT_EQ(model.bones[0].startRotation[1], 0.2f);
  EXPECT_EQ(model.bones[0].NumPositionKeys, 1);
  EXPECT_EQ(model.bones[0].NumRotationKeys, 0);
  ASSERT_EQ(model.bones[1].NumRotationKeys, 2);
  EXPECT_FLOAT_EQ(model.bones[1].RotationKeyFrames[1].Time, 30);
  EXPECT_FLOAT_EQ(model.bones[1].RotationKeyFrames[1].Value[1], 1.5f);

  // A copy links into its own bones.
  const clsModel copy(model);
  // Parent is a pointer into the bones of one model. A plain memberwise copy would leave it aimed
  // at the source's bones, where it would dangle once the source is gone.
  EXPECT_EQ(copy.bones[1].Parent, &copy.bones[0]);

  // A parent name that matches no bone (letter case counts) fails the load, the model
  // staying as read.
  std::string orphan = bones;
  // The longer search text matches the parent line of "Arm" alone, because the name line of "Root"
  // is followed by an empty parent. The 6 covers the name with its quotes.
  orphan.replace(orphan.find("\"Root\"\n8 0.0"), 6, "\"root\"");
  EXPECT_FALSE(Load(kHeader + Mesh("\"Body\" 0 -1", "0 0 1 2 0 1 0 1") + "\n" + orphan));
  EXPECT_EQ(model.num_bones, 2);
  // The unmatched bone gets a null parent, and no pointer from the load before survives.
  EXPECT_EQ(model.bones[1].Parent, nullptr);
}

TEST_F(ModelLoader, AMissingFileIsLoggedAndLeavesTheModelEmpty) {
  EXPECT_FALSE(model.loadFromMs3dAsciiFile(dir / "absent.txt"));
  ExpectEmpty(model);
  EXPECT_TRUE(log.Has("absent.txt")) << log.Text();
}

// The entries left unset must already be those of an identity matrix: z stays 2 only if entry 10
// is 1. The point (1, 0, 2) turns to (0, 1, 2), and the fourth row then moves it to (10, 21, 32).
TEST(ModelMatrix, RotatesAsARowVectorAndTranslatesByTheFourthRow) {
  clsMatrix m;
  // A quarter turn about z: x goes to y.
  m.m_matrix[0] = 0;
  m.m_matrix[1] = 1;
  m.m_matrix[4] = -1;
  m.m_matrix[5] = 0;
  m.m_matrix[12] = 10;
  m.m_matrix[13] = 20;
  m.m_matrix[14] = 30;
  float x = 1, y = 0, z = 2;
  m.rotateVect(x, y, z);
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 1);
  EXPECT_FLOAT_EQ(z, 2);
  m.translateVect(x, y, z);
  EXPECT_FLOAT_EQ(x, 10);
  EXPECT_FLOAT_EQ(y, 21);
  EXPECT_FLOAT_EQ(z, 32);
  m.loadIdentity();
  m.rotateVect(x, y, z);
  EXPECT_FLOAT_EQ(y, 21);
}

}  // namespace
