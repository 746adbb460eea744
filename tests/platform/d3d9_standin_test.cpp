// The Direct3D 9 stand-in itself: what tests and the renderer rely on it to do.
#include "platform/d3d9/d3d9.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

class D3D9StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetD3D9StandIn();
    D3D9StandIn().Available = true;
    // The top bit is set on top of the version number, so creation has to succeed with it as well;
    // the plain number and a wrong one are covered by LoadingFailsUnlessSwitchedOn.
    d3d = Direct3DCreate9(0x80000000u | D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p;
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 32;
    p.Windowed = true;
    p.EnableAutoDepthStencil = true;
    p.AutoDepthStencilFormat = D3DFMT_D24S8;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, 1, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
  }
  void TearDown() override {
    // The null checks matter because gtest runs TearDown even after a failed ASSERT in SetUp, when
    // one or both pointers may still be null.
    if (device != nullptr) device->Release();
    if (d3d != nullptr) d3d->Release();
    EXPECT_EQ(D3D9StandIn().LiveObjects, 0);
    // Comes after the LiveObjects check, which must see the count the test left and not a reset
    // one.
    ResetD3D9StandIn();
  }
  IDirect3D9* d3d = nullptr;
  IDirect3DDevice9* device = nullptr;
};

TEST(D3D9StandIn, LoadingFailsUnlessSwitchedOn) {
  ResetD3D9StandIn();
  EXPECT_FALSE(IsDirect3D9Available());
  EXPECT_EQ(Direct3DCreate9(D3D_SDK_VERSION), nullptr);
  D3D9StandIn().Available = true;
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  EXPECT_EQ(Direct3DCreate9(31), nullptr);  // another SDK version
  d3d->Release();
  ResetD3D9StandIn();
}

TEST_F(D3D9StandInTest, LostDeviceIsReported) {
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // One successful Present before the loss gives the count at the end something to show: it stays
  // at 1, so the refused Present was not counted.
  ASSERT_EQ(device->Present(nullptr, nullptr, 0, nullptr), D3D_OK);
  device->LoseDevice();
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, 0, nullptr), D3DERR_DEVICELOST);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3DERR_DEVICELOST);
  // A refused creation leaves the pointer null, so there is nothing to release here.
  EXPECT_EQ(texture, nullptr);
  EXPECT_EQ(device->PresentCount(), 1u);
}

TEST_F(D3D9StandInTest, TexturesOfTheTwoFormatsLockAndKeepTheirPixels) {
  IDirect3DTexture9* argb = nullptr;
  IDirect3DTexture9* small = nullptr;
  IDirect3DTexture9* other = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &argb, nullptr), D3D_OK);
  ASSERT_EQ(device->CreateTexture(4, 2, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &small, nullptr), D3D_OK);
  // Both refusals use arguments that differ in one point from the accepted call: the format here,
  // the width of 8192 in the next one.
  EXPECT_EQ(device->CreateTexture(4, 2, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &other, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->CreateTexture(8192, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &other, nullptr),
            D3DERR_INVALIDCALL);
  D3DLOCKED_RECT locked;
  ASSERT_EQ(argb->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // Four pixels of 4 bytes each make a row of 16 bytes.
  EXPECT_EQ(locked.Pitch, 16);
  const uint32_t pixel = 0x80FF2010u;
  // Skips one row and one pixel, 16 + 4 = byte 20, which is pixel (1, 1) as read back below.
  std::memcpy(static_cast<uint8_t*>(locked.pBits) + locked.Pitch + 4, &pixel, 4);
  EXPECT_EQ(argb->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  ASSERT_EQ(argb->UnlockRect(0), D3D_OK);
  EXPECT_EQ(argb->Level0()->Pixel(1, 1), pixel);
  // The lock is already gone, so a second unlock is refused: locks and unlocks must come in pairs.
  EXPECT_EQ(argb->UnlockRect(0), D3DERR_INVALIDCALL);

  ASSERT_EQ(small->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // The same four pixels take 2 bytes each in this format, hence 8.
  EXPECT_EQ(locked.Pitch, 8);
  const uint16_t packed = 0xF80Fu;  // alpha 15, red 8, green 0, blue 15
  std::memcpy(locked.pBits, &packed, 2);
  small->UnlockRect(0);
  // Pixel widens each 4-bit channel by repeating its digit: F becomes FF, 8 becomes 88 and 0
  // becomes 00, so 0xF80F reads as 0xFF8800FF.
  EXPECT_EQ(small->Level0()->Pixel(0, 0), 0xFF8800FFu);
  argb->Release();
  small->Release();
}

TEST_F(D3D9StandInTest, ScenesDrawCallsAndReadBack) {
  IDirect3DTexture9* target = nullptr;
  IDirect3DTexture9* copy = nullptr;
  ASSERT_EQ(device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(target->GetSurfaceLevel(0, &surface), D3D_OK);
  ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699u, 1.0f, 0), D3D_OK);
  EXPECT_EQ(surface->Pixel(7, 7), 0xFF336699u);
  // The copy still reads as zero, which proves that the colour found after GetRenderTargetData
  // came from that call and not from Clear.
  EXPECT_EQ(copy->Level0()->Pixel(7, 7), 0u);
  ASSERT_EQ(device->GetRenderTargetData(surface, copy->Level0()), D3D_OK);
  EXPECT_EQ(copy->Level0()->Pixel(7, 7), 0xFF336699u);

  // Three vertices of ten floats, so 40 bytes each; that is the stride passed to the draw calls
  // and to SetStreamSource.
  const float vertices[3 * 10] = {};
  device->SetFVF(0x1D2);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 40), D3DERR_INVALIDCALL);  // outside a scene
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // Scenes do not nest: a second BeginScene before EndScene is refused, and the first scene stays
  // open for the draws below.
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  device->SetTexture(0, copy);
  ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 40), D3D_OK);
  IDirect3DVertexBuffer9* buffer = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(120000, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC, 0x1D2, D3DPOOL_DEFAULT, &buffer,
                                       nullptr),
            D3D_OK);
  void* data = nullptr;
  ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
  // Byte 40 is the first byte of the second vertex. Finding the 7 again in the recorded call shows
  // that the buffer's contents were captured.
  static_cast<uint8_t*>(data)[40] = 7;
  device->SetStreamSource(0, buffer, 0, 40);
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);  // still locked
  buffer->Unlock();
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  // The buffer holds 120000 / 40 = 3000 vertices, numbered 0 to 2999. A triangle starting at 2999
  // would need 3000 and 3001 too.
  EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 2999, 1), D3DERR_INVALIDCALL);  // past the end
  ASSERT_EQ(device->EndScene(), D3D_OK);
  // Five draws were tried and three refused (outside a scene, locked buffer, past the end);
  // refused draws leave no record.
  ASSERT_EQ(device->DrawCalls.size(), 2u);
  EXPECT_TRUE(device->DrawCalls[0].UserPointer);
  EXPECT_EQ(device->DrawCalls[0].Texture, copy);
  EXPECT_EQ(device->DrawCalls[0].RenderTarget, surface);
  // One listed triangle takes 3 vertices, 3 x 40 = 120 bytes. The strip of two triangles shares an
  // edge and takes 4, so 160.
  EXPECT_EQ(device->DrawCalls[0].Vertices.size(), 120u);
  EXPECT_EQ(device->DrawCalls[1].Vertices.size(), 160u);
  EXPECT_EQ(device->DrawCalls[1].Vertices[40], 7);
  EXPECT_EQ(device->DrawCalls[1].FVF, 0x1D2u);

  // Everything bound to the device is replaced before the releases, so that the device does not go
  // on referring to these objects when TearDown counts what is alive.
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0, 0);
  device->SetRenderTarget(0, device->BackBuffer());
  buffer->Release();
  surface->Release();
  target->Release();
  copy->Release();
}

TEST_F(D3D9StandInTest, StatesKeepWhatWasSetAndStartAtTheDefaults) {
  uint32_t v = 0;
  device->GetRenderState(D3DRS_STENCILFUNC, &v);
  EXPECT_EQ(v, D3DCMP_ALWAYS);
  device->GetRenderState(D3DRS_CLIPPING, &v);
  EXPECT_EQ(v, 1u);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->GetTextureStageState(0, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_SELECTARG1);
  // Stage 1 still has its own default after the write to stage 0, so stages do not share their
  // values; the sampler checks below show the same.
  device->GetTextureStageState(1, D3DTSS_COLOROP, &v);
  EXPECT_EQ(v, D3DTOP_DISABLE);
  device->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
  EXPECT_EQ(v, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
  device->GetSamplerState(0, D3DSAMP_MAGFILTER, &v);
  EXPECT_EQ(v, D3DTEXF_LINEAR);
  device->GetSamplerState(1, D3DSAMP_MAGFILTER, &v);
  EXPECT_EQ(v, D3DTEXF_POINT);
  device->GetSamplerState(0, D3DSAMP_ADDRESSU, &v);
  EXPECT_EQ(v, D3DTADDRESS_WRAP);
}

TEST_F(D3D9StandInTest, AdapterQueries) {
  D3DDISPLAYMODE mode;
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                   D3DFMT_D24S8),
            D3D_OK);
  EXPECT_TRUE(FAILED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE,
                                            D3DFMT_D15S1)));
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), D3D9StandIn().Modes.size());
  // Modes are listed by display format, so asking for the format with alpha finds none, although
  // textures may use it.
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_A8R8G8B8), 0u);
  D3DDISPLAYMODE listed;
  // Index 99 lies beyond the listed modes and must be refused.
  EXPECT_EQ(d3d->EnumAdapterModes(0, D3DFMT_X8R8G8B8, 99, &listed), D3DERR_INVALIDCALL);
}

}  // namespace
