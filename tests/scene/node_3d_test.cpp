// The 3-D corner of the scene graph: the camera node switching its subtree into 3-D and
// back, and the model node drawing under it -- in a real OpenGL picture, on the software
// back end and as recorded by the Direct3D 9 stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "../platform/drawing_test_support.h"
#include "platform/camera.h"
#include "platform/model_loader.h"
#include "platform/os/content_path.h"
#include "platform/render/batch_draw.h"
#include "scene/collision/bounding_box_3d.h"
#include "scene/collision/bounding_hierarchy.h"
#include "scene/nodes/camera_scene_node.h"
#include "scene/nodes/scene_node.h"
#include "scene/nodes/scene_node_3d.h"
#include "scene/transform.h"

namespace {

// A cube of half side h about the origin, 24 vertices so that each face has its own
// texture coordinate: the face toward the camera (z = -h) samples u = frontU, the far
// face (z = +h, written last) u = backU, the sides frontU.
std::string CubeModel(float h, float frontU, float backU, int material) {
  struct Face {
    float n[3];
    float corners[4][3];
    float u;
  };
  const Face faces[6] = {
      {{0, 0, -1}, {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}}, frontU},
      {{-1, 0, 0}, {{-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}}, frontU},
      {{1, 0, 0}, {{h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}}, frontU},
      {{0, 1, 0}, {{-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}}, frontU},
      {{0, -1, 0}, {{-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}}, frontU},
      {{0, 0, 1}, {{h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}}, backU},
  };
  std::string vertices, normals, triangles;
  for (int f = 0; f < 6; ++f) {
    const Face& face = faces[f];
    for (const auto& c : face.corners) {
      vertices += "0 " + std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]) + " " +
                  std::to_string(face.u) + " 0.5 -1\n";
    }
    normals += std::to_string(face.n[0]) + " " + std::to_string(face.n[1]) + " " + std::to_string(face.n[2]) + "\n";
    const int b = f * 4;
    const std::string n = " " + std::to_string(f);
    triangles += "0 " + std::to_string(b) + " " + std::to_string(b + 1) + " " + std::to_string(b + 2) + n + n + n + " 1\n";
    triangles += "0 " + std::to_string(b) + " " + std::to_string(b + 2) + " " + std::to_string(b + 3) + n + n + n + " 1\n";
  }
  std::string text = "// MilkShape 3D ASCII\n\nFrames: 30\nFrame: 1\n\nMeshes: 1\n\"Cube\" 0 " +
                     std::to_string(material) + "\n24\n" + vertices + "6\n" + normals + "12\n" + triangles;
  text +=
      "\nMaterials: 1\n\"Paint\"\n0.2 0.2 0.2 1\n0.5 0.25 0.125 1\n0 0 0 1\n0 0 0 1\n3\n1\n\"\"\n\"\"\n"
      "\nBones: 0\n";
  return text;
}

// A node that notes, while it renders, the camera it was handed and whatever else the
// test asks for.
struct Probe {
  TBaseSceneNode* node = new TBaseSceneNode();
  int calls = 0;
  TCamera* camera = nullptr;
  std::function<void()> inside;

  explicit Probe(TBaseSceneNode& parent) {
    parent.AddChild(node, true);
    node->AddRenderFunctionCallBack([this](int32_t, int32_t, float, float, bool, bool, bool, TMatrix*, bool,
                                           TCamera* c) {
      ++calls;
      camera = c;
      if (inside) inside();
    });
  }
};

class Node3D : public DrawingTest {
 protected:
  void TearDown() override {
    SetContentRoot("");
    DrawingTest::TearDown();
  }
  // Content with the cube model under "models\cube.txt".
  void WriteCube(float h, float frontU, float backU, int material = -1) {
    WriteWholeFile(content / "models/cube.txt", CubeModel(h, frontU, backU, material));
    SetContentRoot(content.path());
  }
  // A 2 x 1 texture, red on the left texel and blue on the right.
  TSprite& RedBlueTexture() {
    TSprite& s = Sprite(2, 1, {255, 0, 0});
    s.ColorData[3] = 255;  // blue, green, red of the second texel
    s.ColorData[5] = 0;
    RefreshSpriteDataDirect(s);
    return s;
  }
  static void Update(TBaseSceneNode& node, const TMatrix& base = TMatrix()) {
    TMatrix top = base;
    TMatrixStack stack{&top};
    node.Update(stack, nullptr, 16);
  }
  static void Draw(TBaseSceneNode& node, TCamera* camera = nullptr) {
    node.Render(1024, 768, 1, 1, false, false, false, nullptr, false, camera);
  }
  static bool IsRed(TRgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
  static bool IsBlue(TRgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }
  static bool IsGreen(TRgb c) { return c.g > 200 && c.r < 60 && c.b < 60; }
  static bool Same(const D3DMATRIX& d, const TMatrix& m) {
    for (int i = 0; i < 16; ++i) {
      if (d.m[i] != m.GetIndex(i)) return false;
    }
    return true;
  }
  D3DMATRIX Transform(D3DTRANSFORMSTATETYPE state) const {
    D3DMATRIX m{};
    Direct3DDevice->GetTransform(state, &m);
    return m;
  }
  bool LightOn(uint32_t index) const {
    bool on = false;
    Direct3DDevice->GetLightEnable(index, &on);
    return on;
  }

  TempDir content;
};

TEST_F(Node3D, OpenGLDrawsATexturedCubeWithTheDepthTestAndThenPlainSpritesAgain) {
  if (!Open(tOpenGL)) GTEST_SKIP() << "no display";
  WriteCube(50, 0.25f, 0.75f);
  TSprite& texture = RedBlueTexture();
  TSprite& green = Sprite(24, 24, {0, 255, 0});
  TCameraSceneNode camera;
  EXPECT_TRUE(camera.m_Camera->m_UpdateViewProjectionMatrix);
  auto* cube = new TSceneNode3D("models\\cube.txt", "skin", &texture);
  camera.AddChild(cube, true);
  ASSERT_EQ(cube->m_Model->num_shapes, 1) << log.Text();
  TSceneNode flat("v", &green, false);
  flat.Transform()->Position() = TVec3(500, 372, 0);
  Update(camera);
  Update(flat);

  for (bool depth : {true, false}) {
    SCOPED_TRACE(depth ? "depth test on" : "depth test off");
    camera.m_EnableZOrder = depth;
    BeginRendering();
    ClearScreen(0, 0, 0, 1);
    Draw(camera);
    // The near face is red, the far one (drawn last) blue: only the depth test keeps
    // the far face behind.
    const TRgb centre = Pixel(512, 384);
    EXPECT_TRUE(depth ? IsRed(centre) : IsBlue(centre)) << Text(centre);
    EXPECT_TRUE(IsRed(Pixel(512, 150))) << Text(Pixel(512, 150));
    EXPECT_EQ(Text(Pixel(40, 40)), Text({0, 0, 0}));
    // The 2-D state is back: a sprite lands on its design-screen place, over the cube.
    Draw(flat);
    EXPECT_TRUE(IsGreen(Pixel(505, 377))) << Text(Pixel(505, 377));
    EXPECT_TRUE(IsGreen(Pixel(522, 394))) << Text(Pixel(522, 394));
    EXPECT_TRUE(depth ? IsRed(Pixel(530, 400)) : IsBlue(Pixel(530, 400))) << Text(Pixel(530, 400));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EndRendering();
  }
}

TEST_F(Node3D, SoftwareBackEndRendersTheSubtreeAndKeepsItsPicture) {
  ASSERT_TRUE(Open(tSoftware));
  WriteCube(50, 0.25f, 0.75f);
  TSprite& texture = RedBlueTexture();
  TSprite& green = Sprite(24, 24, {0, 255, 0});
  TCameraSceneNode camera;
  EXPECT_FALSE(camera.m_Camera->m_UpdateViewProjectionMatrix);
  camera.AddChild(new TSceneNode3D("models\\cube.txt", "skin", &texture), true);
  Probe probe(camera);
  TSceneNode flat("v", &green, false);
  flat.Transform()->Position() = TVec3(100, 100, 0);
  Update(camera);
  Update(flat);
  BeginRendering();
  ClearScreen(0, 0, 0, 1);
  Draw(camera);
  EXPECT_EQ(probe.calls, 1);
  EXPECT_EQ(probe.camera, camera.m_Camera.get());
  ClearScreen(0, 0, 0, 1);
  Draw(flat);
  EXPECT_TRUE(IsGreen(Pixel(110, 110))) << Text(Pixel(110, 110));
  EXPECT_EQ(Text(Pixel(130, 110)), Text({0, 0, 0}));
}

TEST_F(Node3D, Direct3D9RecordsThe3DStateForTheSubtreeAndTheRestoredState) {
  if (!Open(tDirect3D9)) GTEST_SKIP() << "no display";
  WriteCube(50, 0.25f, 0.75f, 0);
  TSprite& texture = RedBlueTexture();
  TCameraSceneNode camera;
  EXPECT_FALSE(camera.m_Camera->m_UpdateViewProjectionMatrix);
  camera.m_CullMode = TFace;
  TLight light;
  light.m_LightType = TDirectional;
  light.m_Direction = TVec3(0, 0, 1);
  light.m_DiffuseRed = 1;
  camera.m_Camera->m_Lights.push_back(&light);
  // The probe renders before the model, whose own light switches then take over.
  Probe probe(camera);
  auto* cube = new TSceneNode3D("models\\cube.txt", "skin", &texture);
  cube->m_EnableLight[3] = true;
  camera.AddChild(cube, true);
  bool checked = false;
  // Render states while the subtree renders, and after.
  struct StateRow {
    D3DRENDERSTATETYPE state;
    uint32_t inside, after;
  };
  const StateRow states[] = {
      {D3DRS_ZENABLE, 1, 0},
      {D3DRS_ZWRITEENABLE, 1, 0},
      {D3DRS_CULLMODE, D3DCULL_CW, D3DCULL_NONE},
      {D3DRS_LIGHTING, 1, 0},
  };
  probe.inside = [&] {
    checked = true;
    for (const StateRow& row : states) EXPECT_EQ(State(row.state), row.inside) << row.state;
    EXPECT_TRUE(LightOn(0));
    EXPECT_FALSE(LightOn(3));
    EXPECT_TRUE(Same(Transform(D3DTS_VIEW), camera.m_Camera->m_ViewMatrix));
    EXPECT_TRUE(Same(Transform(D3DTS_PROJECTION), camera.m_Camera->m_ProjectionMatrix));
  };
  Update(camera);
  DrawCalls().clear();
  Direct3DDevice->ClearCalls.clear();
  Draw(camera);
  EXPECT_TRUE(checked);
  EXPECT_EQ(probe.camera, camera.m_Camera.get());

  // The depth buffer was cleared to 1.0 before the subtree.
  ASSERT_EQ(Direct3DDevice->ClearCalls.size(), 1u);
  EXPECT_EQ(Direct3DDevice->ClearCalls[0].Flags, static_cast<uint32_t>(D3DCLEAR_ZBUFFER));
  EXPECT_EQ(Direct3DDevice->ClearCalls[0].Z, 1.0f);
  // One batch of the twelve triangles, in model coordinates.
  ASSERT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(DrawCalls()[0].PrimitiveCount, 12u);
  ASSERT_GE(DrawCalls()[0].Vertices.size(), 3 * sizeof(TRendererVertex));
  TRendererVertex first;
  std::memcpy(&first, DrawCalls()[0].Vertices.data(), sizeof first);
  EXPECT_FLOAT_EQ(first.x, -50);
  EXPECT_FLOAT_EQ(first.y, -50);
  EXPECT_FLOAT_EQ(first.z, -50);
  EXPECT_FLOAT_EQ(first.nz, -1);
  EXPECT_FLOAT_EQ(first.u, 0.25f);

  // Afterwards: the 2-D state.
  for (const StateRow& row : states) EXPECT_EQ(State(row.state), row.after) << row.state;
  EXPECT_FALSE(LightOn(0));
  EXPECT_FALSE(LightOn(3));
  EXPECT_TRUE(Same(Transform(D3DTS_WORLD), TmpMatrix1));
  EXPECT_TRUE(Same(Transform(D3DTS_VIEW), TmpMatrix1));
  EXPECT_TRUE(Same(Transform(D3DTS_PROJECTION), ScreenProjection));
  // The mesh's material was set, then the default one again.
  D3DMATERIAL9 material{};
  Direct3DDevice->GetMaterial(&material);
  EXPECT_EQ(material.Diffuse.g, 1.0f);
  EXPECT_EQ(material.Power, 0.0f);
}

TEST_F(Node3D, AModelNodeDrawsOnlyUnderACameraAndAMissingModelDrawsNothing) {
  if (!Open(tDirect3D9)) GTEST_SKIP() << "no display";
  WriteCube(50, 0.25f, 0.75f);
  TSprite& texture = RedBlueTexture();

  // Not under a camera: no triangles, and the children are not drawn either.
  TSceneNode3D loose("models\\cube.txt", "skin", &texture);
  Probe below(loose);
  Update(loose);
  DrawCalls().clear();
  Draw(loose);
  EXPECT_TRUE(DrawCalls().empty());
  EXPECT_EQ(below.calls, 0);
  // Handed a camera, it draws and so do its children.
  TCameraSceneNode camera;
  Draw(loose, camera.m_Camera.get());
  EXPECT_EQ(DrawCalls().size(), 1u);
  EXPECT_EQ(below.calls, 1);

  // A model file that is not there leaves an empty model: nothing is drawn.
  auto* missing = new TSceneNode3D("models\\absent.txt", "skin", &texture);
  camera.AddChild(missing, true);
  EXPECT_EQ(missing->m_Model->num_shapes, 0);
  Update(camera);
  DrawCalls().clear();
  Draw(camera);
  EXPECT_TRUE(DrawCalls().empty());
  // Without a visual name there is no current visual, and nothing is drawn.
  TSceneNode3D unnamed("models\\cube.txt", "", &texture);
  EXPECT_EQ(unnamed.GetCurrentVisual(), nullptr);
  Draw(unnamed, camera.m_Camera.get());
  EXPECT_TRUE(DrawCalls().empty());
}

TEST_F(Node3D, TheCameraSubtreeLivesInTheCameraSpace) {
  ASSERT_TRUE(Open(tSoftware));
  WriteCube(1, 0.25f, 0.25f);
  TSprite& texture = Sprite(2, 2, {255, 255, 255});
  TCameraSceneNode camera;
  camera.Transform()->Position() = TVec3(5, 0, 0);
  auto* cube = new TSceneNode3D("models\\cube.txt", "skin", &texture);
  cube->Transform()->Position() = TVec3(0, 10, 20);
  cube->Transform()->RotationMatrix().RotateAroundVector(0, 1, 0, 90);
  camera.AddChild(cube, true);
  // The stack's base does not reach the subtree.
  Update(camera, TMatrix::CreateTranslationMatrix(100, 50, 0));
  EXPECT_FLOAT_EQ(camera.WorldMatrix().GetIndex(12), 5);
  EXPECT_FLOAT_EQ(cube->WorldMatrix().GetIndex(12), 5);
  EXPECT_FLOAT_EQ(cube->WorldMatrix().GetIndex(13), 10);
  EXPECT_FLOAT_EQ(cube->WorldMatrix().GetIndex(14), 20);
  // The model node turns by its rotation matrix: x goes to -z (a quarter turn about y).
  EXPECT_TRUE(cube->m_UseRotationMatrix);
  const TVec3 x = cube->WorldMatrix().Transform(1, 0, 0).Sub(cube->WorldMatrix().Transform(0, 0, 0));
  EXPECT_NEAR(x.m_X, 0, 1e-5);
  EXPECT_NEAR(std::fabs(x.m_Z), 1, 1e-5);
}

TEST_F(Node3D, TheModelsHitBoxFindsTheMouseThroughTheCamera) {
  ASSERT_TRUE(Open(tSoftware));
  WriteCube(20, 0.25f, 0.25f);
  TSprite& texture = Sprite(2, 2, {255, 255, 255});
  TCameraSceneNode camera;
  auto* cube = new TSceneNode3D("models\\cube.txt", "skin", &texture);
  cube->Transform()->Position() = TVec3(0, 40, 0);
  camera.AddChild(cube, true);
  cube->AddFrameBoundingFrame(0, false);
  ASSERT_NE(cube->GetBoundingHierarchies(), nullptr);
  ASSERT_EQ(cube->GetBoundingHierarchies()->size(), 1u);
  const TBoundingHierarchy* hierarchy = (*cube->GetBoundingHierarchies())[0];
  ASSERT_EQ(hierarchy->BoundingVolumes().size(), 1u);
  ASSERT_EQ(hierarchy->BoundingVolumes()[0]->GetType(), tBoundingBox3DType);
  const auto* box = static_cast<const TBoundingBox3D*>(hierarchy->BoundingVolumes()[0]);
  EXPECT_TRUE(box->m_Min.Equals(-20, -20, -20, 1e-6f));
  EXPECT_TRUE(box->m_Max.Equals(20, 20, 20, 1e-6f));
  EXPECT_EQ(box->Name(), "");

  Update(camera);
  // 40 units up in the camera's world is above the middle of the screen.
  EXPECT_TRUE(cube->CheckCollision(512, 200, 0));
  EXPECT_FALSE(cube->CheckCollision(512, 384, 0));
  EXPECT_FALSE(cube->CheckCollision(512, 570, 0));
  EXPECT_FALSE(cube->CheckCollision(100, 200, 0));
  // It follows the node.
  cube->Transform()->Position() = TVec3(0, -40, 0);
  Update(camera);
  EXPECT_FALSE(cube->CheckCollision(512, 200, 0));
  EXPECT_TRUE(cube->CheckCollision(512, 570, 0));
}

TEST_F(Node3D, TheHitBoxOutlineIsDrawnInModelSpace) {
  if (!Open(tDirect3D9)) GTEST_SKIP() << "no display";
  WriteCube(50, 0.25f, 0.75f);
  TSprite& texture = RedBlueTexture();
  TCameraSceneNode camera;
  auto* cube = new TSceneNode3D("models\\cube.txt", "skin", &texture);
  cube->Transform()->Position() = TVec3(7, 0, 0);
  camera.AddChild(cube, true);
  cube->AddFrameBoundingFrame(0, false);
  cube->m_IsRenderingBoundingVolumes = true;
  Update(camera);
  DrawCalls().clear();
  Draw(camera);
  // The model's batch, then the twelve edges as lines in the box's own coordinates.
  ASSERT_EQ(DrawCalls().size(), 13u);
  int lines = 0;
  for (size_t i = 1; i < DrawCalls().size(); ++i) {
    const TD3D9DrawCall& call = DrawCalls()[i];
    ASSERT_EQ(call.PrimitiveType, D3DPT_LINELIST);
    ASSERT_GE(call.Vertices.size(), 2 * sizeof(TRendererVertex));
    TRendererVertex a, b;
    std::memcpy(&a, call.Vertices.data(), sizeof a);
    std::memcpy(&b, call.Vertices.data() + sizeof a, sizeof b);
    int differ = 0;
    for (auto [p, q] : {std::pair{a.x, b.x}, std::pair{a.y, b.y}, std::pair{a.z, b.z}}) {
      EXPECT_EQ(std::fabs(p), 50.0f);
      EXPECT_EQ(std::fabs(q), 50.0f);
      differ += p != q;
    }
    EXPECT_EQ(differ, 1);  // an edge: one coordinate changes
    ++lines;
  }
  EXPECT_EQ(lines, 12);
  EXPECT_TRUE(Same(Transform(D3DTS_WORLD), TmpMatrix1));
}

TEST_F(Node3D, ClonesCopyTheirOwnClass) {
  ASSERT_TRUE(Open(tSoftware));
  WriteCube(2, 0.25f, 0.75f, 0);
  TSprite& texture = Sprite(2, 2, {255, 255, 255});
  TCameraSceneNode camera;
  camera.m_EnableZOrder = false;
  camera.m_CullMode = TBackFace;
  camera.m_ClearZBufferOnRender = false;
  camera.m_Camera->m_FOVY = 30;
  auto* cube = new TSceneNode3D("models\\cube.txt", "skin", &texture);
  cube->m_EnableLight[5] = true;
  camera.AddChild(cube, true);

  std::unique_ptr<TBaseSceneNode> copy(camera.Clone());
  auto* cameraCopy = dynamic_cast<TCameraSceneNode*>(copy.get());
  ASSERT_NE(cameraCopy, nullptr);
  EXPECT_EQ(cameraCopy->Parent(), nullptr);
  ASSERT_NE(cameraCopy->m_Camera, nullptr);
  EXPECT_NE(cameraCopy->m_Camera.get(), camera.m_Camera.get());
  EXPECT_FLOAT_EQ(cameraCopy->m_Camera->m_FOVY, 30);
  EXPECT_FALSE(cameraCopy->m_EnableZOrder);
  EXPECT_EQ(cameraCopy->m_CullMode, TBackFace);
  EXPECT_FALSE(cameraCopy->m_ClearZBufferOnRender);

  ASSERT_EQ(cameraCopy->Children().size(), 1u);
  auto* cubeCopy = dynamic_cast<TSceneNode3D*>(cameraCopy->Children()[0]);
  ASSERT_NE(cubeCopy, nullptr);
  ASSERT_NE(cubeCopy->m_Model, nullptr);
  EXPECT_NE(cubeCopy->m_Model.get(), cube->m_Model.get());
  EXPECT_EQ(cubeCopy->m_Model->num_shapes, 1);
  EXPECT_EQ(cubeCopy->m_Model->shapes[0].num_triangles, 12);
  EXPECT_EQ(cubeCopy->m_Model->material_indices[0], 0);
  EXPECT_FLOAT_EQ(cubeCopy->m_Model->materials[0].Diffuse[1], 0.25f);
  EXPECT_FLOAT_EQ(cubeCopy->m_Model->m_Max.m_Y, 2);
  EXPECT_TRUE(cubeCopy->m_EnableLight[5]);
  EXPECT_FALSE(cubeCopy->m_EnableLight[4]);
  EXPECT_TRUE(cubeCopy->m_UseRotationMatrix);
  EXPECT_EQ(cubeCopy->CurrentVisualName(), "skin");
  ASSERT_NE(cubeCopy->GetCurrentVisual(), nullptr);
  EXPECT_NE(cubeCopy->GetCurrentVisual()->GetCurrentFrame(), nullptr);
}

}  // namespace
