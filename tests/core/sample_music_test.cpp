// The sample's music: every sequence its world definition names exists, and each track's
// generated Ogg layers load and play together.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <set>
#include <string>

#include "core/world_definition.h"
#include "platform/os/content_path.h"
#include "platform/sound.h"
#include "platform/utilities.h"
#include "services/music_manager.h"
#include "services/music_sequences.h"

namespace {

// Collects the distinct sequence names from the world's screen sets, then switches one music
// manager through them on a dummy audio device. Sound and the active clean-up manager are set up
// before the world loads, and are taken down only after the music manager is gone.
TEST(SampleMusic, TheWorldsSequencesExistAndTheirLayersPlay) {
  SetContentRoot(std::string(ENGINE_SOURCE_DIR) + "/sample");
  // The final 0 keeps a driver already set in the environment.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  InitSound("dummy");
  ASSERT_TRUE(SoundEnabled);
  TCleanUpManager cleanUp;
  ActiveCleanUpManager = &cleanUp;
  LoadWorldDefinition();
  std::set<std::string> named;
  for (int32_t i = 0; i < WorldDefinition.numberOfScreenSets; ++i) {
    if (WorldDefinition.screenSet[i].musicSequence != "INVALID") named.insert(WorldDefinition.screenSet[i].musicSequence);
  }
  EXPECT_EQ(named, (std::set<std::string>{"StudyTheme", "AtticTheme"}));
  {
    TMusicManager manager;
    EXPECT_EQ(manager.CurrSequenceID(), "MAIN_MENU");
    // Added only after the exact comparison above, since no screen set is expected to name it. The
    // sorted set plays AtticTheme, MAIN_MENU, StudyTheme, so the menu's turn is a real change too.
    named.insert("MAIN_MENU");
    for (const std::string& name : named) {
      SCOPED_TRACE(name);
      TMusicSequence* sequence = manager.GetSequence(name);
      ASSERT_NE(sequence, nullptr);
      ASSERT_FALSE(sequence->TrackDefinitions().empty());
      manager.LoadSequenceAssets(name);
      manager.SetSequence(name, 0, 0, false);
      EXPECT_EQ(manager.CurrSequenceID(), name);
      const size_t layers = sequence->TrackDefinitions()[0]->m_layers.size();
      EXPECT_GE(layers, 2u);
      EXPECT_LE(layers, 3u);
      EXPECT_EQ(sequence->CurrentTrack().m_soundLayers.size(), layers);
      for (TMusicWrp* layer : sequence->CurrentTrack().m_soundLayers) {
        ASSERT_NE(layer->m_Sound, nullptr) << layer->m_FileName;
        EXPECT_EQ(Mix_Playing(layer->m_Channel), 1);
      }
      // Equality also catches leftovers: two layers plus one still sounding from the previous
      // sequence would give 3, not 2.
      EXPECT_EQ(ChannelsPlaying(), static_cast<int32_t>(layers));
    }
  }
  EndSound();
  cleanUp.Update();
  ActiveCleanUpManager = nullptr;
  SetContentRoot("");
}

}  // namespace
