/*
 * Reads sound events from XML and plays them by weighted random choice. The loader turns elements
 * into TSoundEvent objects that own TSoundFile sources, and keeps the running weight sums current
 * as sources are added. Play picks a source, scales the volume by a draw from the event's range
 * and calls Start, which draws again from the file's range and passes the result to the sound
 * manager's free functions. A bad numeric attribute travels as an exception from the readers up to
 * the loader, which logs it.
 */
#include "services/sound_events.h"

#include <cmath>
#include <stdexcept>

#include "platform/logger.h"
#include "platform/os/xml_doc.h"
#include "platform/random.h"
#include "services/sound_manager.h"

namespace {

const char* const kLogSource = "LoadLevelEventDefinitions";

// A random factor in the properties' volume range.
float DrawVolume(const TSoundProperties& properties) {
  // With a range of 0.6 to 0.8, a Random() of 0.5 gives 0.7; equal bounds give a fixed volume.
  return Random() * (properties.m_maxVolume - properties.m_minVolume) + properties.m_minVolume;
}

// A numeric attribute that is missing or not a number ends the file: the error names the
// attribute so that the log says which entry is broken.
class EBadAttribute : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns the conversion error into the type that LoadLevelEventDefinitions catches. Since it
// throws, the half-built file or event is freed by its unique_ptr.
float Number(const TXNode& node, const std::string& attribute) {
  try {
    return node.ReadSingle(attribute);
  } catch (const EConvertError&) {
    throw EBadAttribute("attribute \"" + attribute + "\" of <" + node.GetName() + " name=\"" +
                        node.ReadString("name") + "\"> is missing or not a number");
  }
}

std::unique_ptr<TSoundFile> ReadSoundFile(const TXNode& node) {
  auto file = std::make_unique<TSoundFile>("");
  TSoundProperties& properties = *file->m_soundProperties;
  properties.m_name = node.ReadString("name");
  file->m_fileName = node.ReadString("fileName");
  file->m_weight = Number(node, "weight");
  properties.m_minVolume = Number(node, "minVolume");
  properties.m_maxVolume = Number(node, "maxVolume");
  const float fadeIn = Number(node, "fadeIn");
  // A fade-in has a floor of 10 ms: 0 becomes 10, 250 stays. It matters just for looping plays.
  file->m_fadeInMS = fadeIn <= 10.0f ? 10.0f : fadeIn;
  properties.m_preLoad = node.ReadBoolean("preload");
  return file;
}

// A bad entry among the children loses the whole event, including the files already read for it.
std::unique_ptr<TSoundEvent> ReadSoundEvent(const TXNode& node) {
  auto event = std::make_unique<TSoundEvent>();
  TSoundProperties& properties = *event->m_soundProperties;
  properties.m_name = node.ReadString("name");
  properties.m_minVolume = Number(node, "minVolume");
  properties.m_maxVolume = Number(node, "maxVolume");
  event->m_looping = node.ReadBoolean("looping");
  properties.m_preLoad = node.ReadBoolean("preload");
  const int32_t count = node.GetNumChildren();
  for (int32_t i = 0; i < count; ++i) {
    const std::unique_ptr<TXNode> child = node.GetNode(i);
    if (child == nullptr) continue;  // a comment
    event->AddSoundSource(ReadSoundFile(*child));
  }
  return event;
}

}  // namespace

// --- TSoundSource -------------------------------------------------------------------------

TSoundSource::TSoundSource() : m_soundProperties(std::make_unique<TSoundProperties>()) {}

TSoundSource::~TSoundSource() = default;

void TSoundSource::Start(const std::string&, float, bool) {}

void TSoundSource::Stop() {}

// Sets a flag that TSoundFile::Start checks; a sound already playing is not touched.
void TSoundSource::Pause(bool flag) { m_paused = flag; }

void TSoundSource::GloballyPause(bool flag) {
  m_globallyPaused = flag;
  if (!m_paused) Pause(flag);
}

// --- TSoundFile ---------------------------------------------------------------------------

TSoundFile::TSoundFile(std::string fileName) : m_fileName(std::move(fileName)) {}

// The event decides about looping, not the file. The fade is cut to whole milliseconds, so 12.7 is
// passed as 12.
void TSoundFile::Start(const std::string& eventName, float volume, bool looping) {
  if (m_paused) return;
  const float w = DrawVolume(*m_soundProperties);
  if (looping) {
    PlayLoopingSoundEffect(eventName, m_fileName, volume * w, static_cast<int32_t>(std::trunc(m_fadeInMS)));
  } else {
    PlaySoundEffect(eventName, m_fileName, volume * w);
  }
}

// The copy gets its own properties object. The pause flags and the running sum keep their
// defaults; the sum is filled in when the copy is added to an event.
std::unique_ptr<TSoundSource> TSoundFile::Clone() const {
  auto copy = std::make_unique<TSoundFile>(m_fileName);
  *copy->m_soundProperties = *m_soundProperties;
  copy->m_weight = m_weight;
  copy->m_fadeInMS = m_fadeInMS;
  return copy;
}

// --- TSoundEvent --------------------------------------------------------------------------

TSoundEvent::TSoundEvent() : m_soundProperties(std::make_unique<TSoundProperties>()) {}

TSoundEvent::~TSoundEvent() = default;

// Sources must be added here, since a direct push into the vector would leave m_numFiles and the
// sums stale.
void TSoundEvent::AddSoundSource(std::unique_ptr<TSoundSource> source) {
  m_soundSources.push_back(std::move(source));
  m_numFiles = static_cast<int32_t>(m_soundSources.size());
  RecalculateWeights();
}

// Weights 1, 2 and 1 give running sums 1, 3 and 4. Must run again after a weight changes.
void TSoundEvent::RecalculateWeights() {
  m_weightSum = 0.0f;
  for (const std::unique_ptr<TSoundSource>& source : m_soundSources) {
    m_weightSum += source->m_weight;
    source->m_processedWeight = m_weightSum;
  }
}

// The null past the end is what stops the loop over sources in LoadScreenSetSoundEvents.
TSoundSource* TSoundEvent::GetSoundSource(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(m_soundSources.size())) return nullptr;
  return m_soundSources[static_cast<size_t>(index)].get();
}

// With sums 1, 3 and 4, an r of 0.5 picks index 0, 2.9 picks 1 and 3.0 picks 2. The strict
// comparison keeps a source of weight 0 from being drawn.
int32_t TSoundEvent::GetNextSoundSourceID() const {
  const float r = Random() * m_weightSum;
  for (size_t i = 0; i < m_soundSources.size(); ++i) {
    if (m_soundSources[i]->m_processedWeight > r) return static_cast<int32_t>(i);
  }
  return -1;
}

void TSoundEvent::Play(const std::string& eventName, int32_t index, float volume) {
  TSoundSource* source = index == -1 ? GetSoundSource(GetNextSoundSourceID()) : GetSoundSource(index);
  if (source == nullptr) return;
  const float v = DrawVolume(*m_soundProperties);
  source->Start(eventName, volume * v, m_looping);
}

// --- Reading ------------------------------------------------------------------------------

void LoadLevelEventDefinitions(const std::string& fileName, TSoundEventList& list) {
  // A broken file must not throw out of the loading job, which would start over and
  // fail the same way for ever: what was read before the fault is kept and logged.
  try {
    const TXDoc document(fileName);
    const std::unique_ptr<TXNode> root = document.GetRootNode();
    if (root == nullptr) return;
    const int32_t count = root->GetNumChildren();
    for (int32_t i = 0; i < count; ++i) {
      const std::unique_ptr<TXNode> node = root->GetNode(i);
      if (node == nullptr) continue;  // a comment
      // An event joins the list once it is completely read. File order matters, as the manager's
      // lookup takes the first event of a name.
      list.m_events.push_back(ReadSoundEvent(*node));
    }
  } catch (const EBadAttribute& error) {
    LogError(fileName + ": " + error.what() + "; the events after it are not read", kLogSource);
  } catch (const EXmlError& error) {
    LogError(fileName + ": " + error.what(), kLogSource);
  }
}
