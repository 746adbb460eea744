/*
 * Wraps store sprites in C++ objects that control when pixels are read, uploaded and released. A
 * single wrapper either fills a sprite it owns or points at an outside one, and drawing code reads
 * whichever its pointer names. A frame list holds heap-allocated wrappers in playing order and
 * passes loading, unloading and cloning on to them. Uploading can be put off at construction, in
 * which case LoadIntoVRAM or LoadImageIntoVRAM has to follow later.
 */
#include "platform/sprite_wrappers.h"

#include "platform/render/render_state.h"
#include "platform/render/sprite_store.h"

// ---------------------------------------------------------------------------------------
// TSpriteWrp

TSpriteWrp::TSpriteWrp(const std::string& fileName, bool uploadNow) {
  CreateSprite(m_Sprite);
  if (uploadNow) {
    LoadSpritePNGorJPGWithAlpha(fileName, m_Sprite);
  } else {
    LoadSpriteWithoutRefreshing(fileName, "", m_Sprite);
  }
}

// The own sprite is still initialised although it is never shown, because the destructor disposes
// it in every case.
TSpriteWrp::TSpriteWrp(TSprite* outside) : m_PSprite(outside) { CreateSprite(m_Sprite); }

TSpriteWrp::TSpriteWrp(int32_t width, int32_t height, bool renderTarget, bool hasAlpha, bool uploadNow) {
  CreateSprite(m_Sprite);
  MakeBlank(width, height, renderTarget, hasAlpha, uploadNow);
}

TSpriteWrp::TSpriteWrp(const TSpriteWrp& source) {
  CreateSprite(m_Sprite);
  if (source.IsWrappingOutsideSprite()) {
    // A wrapper around an outside sprite has no image of its own to copy; its clone
    // shows the same outside sprite, so it draws what the source draws.
    m_PSprite = source.m_PSprite;
    return;
  }
  // m_PSprite keeps its default, the clone's own sprite; taking over the source's pointer here
  // would dangle once the source is deleted.
  CopySprite(source.m_Sprite, m_Sprite);
}

TSpriteWrp::~TSpriteWrp() {
  if (m_SpriteLocked) UnlockTexture();
  DisposeSprite(m_Sprite);
}

void TSpriteWrp::MakeBlank(int32_t width, int32_t height, bool renderTarget, bool hasAlpha, bool uploadNow) {
  ReserveSprite(width, height, m_Sprite);
  m_Sprite.isTarget = renderTarget;
  m_Sprite.NoAlphaMode = !hasAlpha;
  // AlphaData is null when no pixels could be reserved. Width is widened before multiplying so
  // that the pixel count is computed in 64 bits.
  if (hasAlpha && m_Sprite.AlphaData != nullptr) {
    for (int64_t i = 0, n = static_cast<int64_t>(m_Sprite.Width) * m_Sprite.Height; i < n; ++i) m_Sprite.AlphaData[i] = 0;
  }
  if (uploadNow) RefreshSpriteData(m_Sprite);
}

// A change of size or alpha mode discards the old pixels: they are disposed before the new blank
// image is reserved.
void TSpriteWrp::SetDimensions(int32_t width, int32_t height, bool renderTarget, bool hasAlpha, bool uploadNow) {
  if (m_Sprite.Width == width && m_Sprite.Height == height && m_Sprite.NoAlphaMode == !hasAlpha) {
    if (uploadNow) RefreshSpriteData(m_Sprite);
    return;
  }
  DisposeSprite(m_Sprite);
  MakeBlank(width, height, renderTarget, hasAlpha, uploadNow);
}

// Uploads the own sprite only; an outside sprite is left to its owner.
void TSpriteWrp::LoadIntoVRAM() { RefreshSpriteData(m_Sprite); }

void TSpriteWrp::UnloadFromVRAM() { DisposeSpriteDetailed(m_Sprite, false, true); }

void TSpriteWrp::UnlockTexture() {
  if (!m_SpriteLocked) return;
  if (m_PSprite != nullptr) ::UnlockTexture(*m_PSprite);
  m_SpriteLocked = false;
}

// ---------------------------------------------------------------------------------------
// TFrameSprite

TFrameSprite::TFrameSprite(const std::string& folder, const std::string& baseName, int32_t frameCount,
                           const std::string& /*extension*/, int32_t firstIndex, int32_t digits, bool deferUpload) {
  for (int32_t i = firstIndex; i < firstIndex + frameCount; ++i) {
    // Files are numbered from firstIndex but stored from position 0: with firstIndex 5,
    // GetFrame(0) gives file 5.
    m_Frames.push_back(new TSpriteWrp(FrameFileName(folder, baseName, i, digits), !deferUpload));
  }
}

TFrameSprite::TFrameSprite(const std::string& fileName, bool deferUpload) {
  if (!fileName.empty()) m_Frames.push_back(new TSpriteWrp(fileName, !deferUpload));
}

TFrameSprite::TFrameSprite(TSprite* outside) { m_Frames.push_back(new TSpriteWrp(outside)); }

TFrameSprite::TFrameSprite(const TFrameSprite& source) {
  for (const TSpriteWrp* frame : source.m_Frames) m_Frames.push_back(frame->Clone());
}

TFrameSprite::~TFrameSprite() {
  // With the flag cleared the wrappers outlive this list, and whoever took them must delete them.
  if (m_DiposeFramesOnDestroy) {
    for (TSpriteWrp* frame : m_Frames) delete frame;
  }
  m_Frames.clear();
}

TSprite* TFrameSprite::GetFrame(int32_t index) const {
  if (index < 0 || index >= GetNumFrames()) return nullptr;
  return m_Frames[static_cast<size_t>(index)]->GetSprite();
}

void TFrameSprite::LoadImageIntoVRAM() {
  for (TSpriteWrp* frame : m_Frames) frame->LoadIntoVRAM();
}

void TFrameSprite::UnloadImageFromVRAM() {
  for (TSpriteWrp* frame : m_Frames) frame->UnloadFromVRAM();
}

// The sign is set aside while padding, so -7 with 3 digits becomes "-007". Longer numbers are not
// cut: 1234 stays "1234".
std::string TFrameSprite::AddLeadingZero(int32_t number, int32_t digits) {
  std::string text = std::to_string(number);
  const bool negative = !text.empty() && text[0] == '-';
  std::string magnitude = negative ? text.substr(1) : text;
  if (static_cast<int32_t>(magnitude.size()) < digits) magnitude.insert(0, static_cast<size_t>(digits) - magnitude.size(), '0');
  return negative ? "-" + magnitude : magnitude;
}

std::string TFrameSprite::FrameFileName(const std::string& folder, const std::string& baseName, int32_t index,
                                        int32_t digits) {
  std::string path = folder;
  // A folder that already ends in a backslash gets no second one: "fx\" and "fx" both give
  // "fx\boom007.png" for "boom", 7 and 3 digits.
  if (path.empty() || path.back() != '\\') path += '\\';
  return path + baseName + AddLeadingZero(index, digits) + ".png";
}
