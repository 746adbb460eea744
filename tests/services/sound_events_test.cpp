// Sound event definition files, the weighted choice of a file and the two volume draws.
#include "services/sound_events.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render_test_support.h"
#include "services/sound_wrp.h"
#include "sound_services_support.h"

namespace {

using SoundEventsTest = SoundServicesTest;

// Gives null both for an index outside the list and for a source that is not a file, so a caller
// checks the result before using it.
TSoundFile* FileOf(const TSoundEvent& event, int32_t index) { return dynamic_cast<TSoundFile*>(event.GetSoundSource(index)); }

TEST_F(SoundEventsTest, ReadsEventAndFileAttributes) {
  WriteEvents("Garden.xml",
              "  <!-- a comment among the events -->\n"
              "  <Bird name=\"SFX_Bird\" minVolume=\"0.25\" maxVolume=\"0.75\" looping=\"TRUE\" preload=\"True\">\n"
              "    <!-- a comment among the files -->\n"
              "    <a name=\"chirp\" fileName=\"data\\sfx\\short.ogg\" weight=\"2.5\" minVolume=\"0.5\" maxVolume=\"0.6\""
              " fadeIn=\"0\" preload=\"false\"/>\n"
              "    <b name=\"trill\" fileName=\"data\\sfx\\long.ogg\" weight=\"1\" minVolume=\"1\" maxVolume=\"1\""
              " fadeIn=\"10\"/>\n"
              "    <c name=\"call\" fileName=\"data\\sfx\\other.ogg\" weight=\"0.5\" minVolume=\"1\" maxVolume=\"1\""
              " fadeIn=\"10.5\" preload=\"TRUE\"/>\n"
              "  </Bird>\n" +
                  Event("SFX_Yes", " looping=\"yes\" preload=\"1\"", "") + Event("SFX_One", " looping=\"1\"", ""));
  TSoundEventList list;
  LoadLevelEventDefinitions("DATA\\SFX\\eventDefinitions\\Garden.xml", list);
  // The three are SFX_Bird, SFX_Yes and SFX_One; the comment among them does not become an event.
  // The element name, here Bird, plays no part either: the name comes from the attribute.
  ASSERT_EQ(list.m_events.size(), 3u);

  const TSoundEvent& bird = *list.m_events[0];
  EXPECT_EQ(bird.m_soundProperties->m_name, "SFX_Bird");
  EXPECT_FLOAT_EQ(bird.m_soundProperties->m_minVolume, 0.25f);
  EXPECT_FLOAT_EQ(bird.m_soundProperties->m_maxVolume, 0.75f);
  EXPECT_TRUE(bird.m_looping);
  EXPECT_TRUE(bird.m_soundProperties->m_preLoad);
  // Loading a definition gives the event no id of its own.
  EXPECT_EQ(bird.m_id, -1);
  ASSERT_EQ(bird.m_numFiles, 3);
  EXPECT_FLOAT_EQ(bird.m_weightSum, 4.0f);

  // The processed column is the running sum of the weights: 2.5, then 2.5 + 1 = 3.5, then 3.5 +
  // 0.5 = 4, which equals the event's weight sum. A fadeIn of 0 comes out as 10, while 10 and 10.5
  // stay as written. The second file has no preload attribute and reads as false.
  struct Row {
    const char* name;
    const char* fileName;
    float weight, processed, minVolume, maxVolume, fadeIn;
    bool preload;
  } rows[] = {
      {"chirp", "data\\sfx\\short.ogg", 2.5f, 2.5f, 0.5f, 0.6f, 10.0f, false},
      {"trill", "data\\sfx\\long.ogg", 1.0f, 3.5f, 1.0f, 1.0f, 10.0f, false},
      {"call", "data\\sfx\\other.ogg", 0.5f, 4.0f, 1.0f, 1.0f, 10.5f, true},
  };
  for (int32_t i = 0; i < 3; ++i) {
    const Row& row = rows[i];
    const TSoundFile* file = FileOf(bird, i);
    ASSERT_NE(file, nullptr) << i;
    EXPECT_EQ(file->m_soundProperties->m_name, row.name);
    EXPECT_EQ(file->m_fileName, row.fileName);
    EXPECT_FLOAT_EQ(file->m_weight, row.weight) << i;
    EXPECT_FLOAT_EQ(file->m_processedWeight, row.processed) << i;
    EXPECT_FLOAT_EQ(file->m_soundProperties->m_minVolume, row.minVolume) << i;
    EXPECT_FLOAT_EQ(file->m_soundProperties->m_maxVolume, row.maxVolume) << i;
    EXPECT_FLOAT_EQ(file->m_fadeInMS, row.fadeIn) << i;
    EXPECT_EQ(file->m_soundProperties->m_preLoad, row.preload) << i;
  }
  // One past the end and -1 both give null, so callers can pass on the -1 of a failed choice.
  EXPECT_EQ(bird.GetSoundSource(3), nullptr);
  EXPECT_EQ(bird.GetSoundSource(-1), nullptr);
  // Only "true" in any case counts.
  EXPECT_FALSE(list.m_events[1]->m_looping);
  EXPECT_FALSE(list.m_events[1]->m_soundProperties->m_preLoad);
  EXPECT_FALSE(list.m_events[2]->m_looping);

  // A clone carries every field of the file entry.
  const std::unique_ptr<TSoundSource> clone = FileOf(bird, 0)->Clone();
  // Clone returns the base type, so the cast also proves that the copy is still a file source.
  const auto* copy = dynamic_cast<const TSoundFile*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_fileName, "data\\sfx\\short.ogg");
  EXPECT_EQ(copy->m_soundProperties->m_name, "chirp");
  EXPECT_FLOAT_EQ(copy->m_weight, 2.5f);
  EXPECT_FLOAT_EQ(copy->m_fadeInMS, 10.0f);
  EXPECT_FLOAT_EQ(copy->m_soundProperties->m_maxVolume, 0.6f);
  // The copy owns its own properties; with a shared object, changing the clone's volumes would
  // change the original too.
  EXPECT_NE(copy->m_soundProperties.get(), FileOf(bird, 0)->m_soundProperties.get());
}

TEST_F(SoundEventsTest, ABadNumberEndsTheFileKeepingTheEventsBeforeIt) {
  // Each case spoils only the second of three events, leaving a good one on either side: the first
  // shows what is kept, the third that reading does not go on.
  struct Case {
    const char* what;
    std::string second;  // the second of three events
    const char* attribute;
  } cases[] = {
      {"event without maxVolume", "  <e name=\"SFX_B\" minVolume=\"1\"/>\n", "maxVolume"},
      {"file weight not a number", Event("SFX_B", "", File("data\\sfx\\short.ogg", "heavy")), "weight"},
      {"file without fadeIn",
       "  <e name=\"SFX_B\" minVolume=\"1\" maxVolume=\"1\"><f fileName=\"x\" weight=\"1\" minVolume=\"1\""
       " maxVolume=\"1\"/></e>\n",
       "fadeIn"},
  };
  for (const Case& c : cases) {
    // Made inside the loop, so each case is judged by its own log and not by the messages of the
    // one before.
    TestLog log;
    WriteEvents("Bad.xml", Event("SFX_A", "", File("data\\sfx\\short.ogg")) + c.second +
                               Event("SFX_C", "", File("data\\sfx\\long.ogg")));
    TSoundEventList list;
    EXPECT_NO_THROW(LoadLevelEventDefinitions("data\\sfx\\eventDefinitions\\Bad.xml", list)) << c.what;
    // A size of 1 means that the half-read second event is dropped whole and the valid third one
    // is never reached.
    ASSERT_EQ(list.m_events.size(), 1u) << c.what;
    EXPECT_EQ(list.m_events[0]->m_soundProperties->m_name, "SFX_A");
    EXPECT_TRUE(log.Has("** ERROR **")) << c.what << log.Text();
    EXPECT_TRUE(log.Has("Bad.xml")) << c.what << log.Text();
    // The quotes are part of the search, so the attribute must be named as such and not merely
    // occur inside another word.
    EXPECT_TRUE(log.Has(std::string("\"") + c.attribute + "\"")) << c.what << log.Text();
  }
}

TEST_F(SoundEventsTest, AbsentEmptyOrBrokenFilesAddNothing) {
  WriteWholeFile(dir_ / "data/sfx/eventDefinitions/Empty.xml", "");
  // The text ends inside a start tag, so it is not well-formed XML and even its one event must not
  // appear.
  WriteWholeFile(dir_ / "data/sfx/eventDefinitions/Broken.xml", "<events><e name=\"x\" minVolume=\"1\"");
  TestLog log;
  for (const char* name : {"Absent.xml", "Empty.xml", "Broken.xml"}) {
    TSoundEventList list;
    EXPECT_NO_THROW(LoadLevelEventDefinitions(std::string("data\\sfx\\eventDefinitions\\") + name, list)) << name;
    EXPECT_TRUE(list.m_events.empty()) << name;
  }
  // Only the broken file has to be named in the log; nothing is asked here about the other two.
  EXPECT_TRUE(log.Has("Broken.xml")) << log.Text();
}

TEST_F(SoundEventsTest, WeightedChoiceFollowsTheWeights) {
  TSoundEvent event;
  EXPECT_EQ(event.GetNextSoundSourceID(), -1);  // no sources
  // The running sums are 1 and 4, so three quarters of the draws should fall to index 1. The
  // weight is set before the source is added, and adding it brings the sums up to date.
  for (float weight : {1.0f, 3.0f}) {
    auto file = std::make_unique<TSoundFile>("x.ogg");
    file->m_weight = weight;
    event.AddSoundSource(std::move(file));
  }
  int counts[2] = {0, 0};
  const int draws = 4000;
  for (int i = 0; i < draws; ++i) {
    const int32_t id = event.GetNextSoundSourceID();
    ASSERT_TRUE(id == 0 || id == 1) << id;
    ++counts[id];
  }
  // The standard deviation of this share over 4000 draws is about 0.007, so 0.03 allows more than
  // four of them and a chance failure is rare.
  EXPECT_NEAR(counts[1] / static_cast<double>(draws), 0.75, 0.03);

  // All weights 0: nothing can be chosen, and playing plays nothing.
  TSoundEvent silent;
  silent.AddSoundSource(std::make_unique<TSoundFile>("data\\sfx\\short.ogg"));
  silent.m_soundSources[0]->m_weight = 0.0f;
  // Changing a weight after the source was added does not touch the sums; they have to be
  // recalculated by hand.
  silent.RecalculateWeights();
  EXPECT_FLOAT_EQ(silent.m_weightSum, 0.0f);
  EXPECT_EQ(silent.GetNextSoundSourceID(), -1);
  Manager();
  // An index of -1 leaves the choice to the weights, which find nothing here.
  silent.Play("SFX_Silent", -1, 1.0f);
  silent.Play("SFX_Silent", 1, 1.0f);  // outside the list
  EXPECT_EQ(manager_->GetOneShotSound("SFX_Silent"), nullptr);
}

TEST_F(SoundEventsTest, PlaysTheFileUnderTheEventNameAtTheDrawnVolumes) {
  struct Case {
    // Equal minimum and maximum make each draw a fixed number, so the result can be worked out:
    // 0.5 x 0.5 x 0.8 = 0.2 in the second row.
    float eventMin, eventMax, fileMin, fileMax, requested, expected;
  } cases[] = {
      {1.0f, 1.0f, 0.5f, 0.5f, 1.0f, 0.5f},  // the file's factor alone halves it
      {0.5f, 0.5f, 0.5f, 0.5f, 0.8f, 0.2f},  // both factors and the caller's volume
      {1.0f, 1.0f, 1.0f, 1.0f, 0.3f, 0.3f},
  };
  Manager();
  for (const Case& c : cases) {
    TSoundEvent event;
    event.m_soundProperties->m_minVolume = c.eventMin;
    event.m_soundProperties->m_maxVolume = c.eventMax;
    auto file = std::make_unique<TSoundFile>("data\\sfx\\long.ogg");
    file->m_soundProperties->m_minVolume = c.fileMin;
    file->m_soundProperties->m_maxVolume = c.fileMax;
    event.AddSoundSource(std::move(file));
    // With one file, the weighted choice can only return index 0; the file's default weight is
    // enough for it to be chosen.
    event.Play("SFX_Tone", -1, c.requested);
    TSoundWrp* sound = manager_->GetOneShotSound("SFX_Tone");
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->m_PlayVolume, c.expected);
    EXPECT_EQ(sound->m_FileName, "data\\sfx\\long.ogg");
    // The sound is registered under the name passed to Play. The file name is kept apart in
    // m_FileName.
    EXPECT_EQ(sound->m_soundID, "SFX_Tone");
    EXPECT_TRUE(sound->m_IsPlaying);
    // Stopped so that the lookup in the next round finds that round's sound and not this one.
    manager_->StopOneShotSound("SFX_Tone");
  }
  // A volume drawn in a range stays inside it.
  TSoundEvent ranged;
  ranged.m_soundProperties->m_minVolume = 0.2f;
  ranged.m_soundProperties->m_maxVolume = 0.4f;
  ranged.AddSoundSource(std::make_unique<TSoundFile>("data\\sfx\\long.ogg"));
  for (int i = 0; i < 20; ++i) {
    // Index 0 names the file directly and skips the weighted choice; only the volume is drawn. The
    // file keeps its default factors, which must leave the event's range unchanged for the bounds
    // to hold.
    ranged.Play("SFX_Ranged", 0, 1.0f);
    TSoundWrp* sound = manager_->GetOneShotSound("SFX_Ranged");
    ASSERT_NE(sound, nullptr);
    EXPECT_GE(sound->m_PlayVolume, 0.2f);
    // The upper bound is exclusive: a draw may equal 0.2 but not 0.4.
    EXPECT_LT(sound->m_PlayVolume, 0.4f);
    manager_->StopOneShotSound("SFX_Ranged");
  }
}

TEST_F(SoundEventsTest, LoopingFileFadesInOverWholeMilliseconds) {
  Manager();
  struct Case {
    // The fraction is cut off and not rounded: 250.9 passes on 250, and 10.5 passes on 10.
    float fadeIn, passed;
  } cases[] = {{10.0f, 10.0f}, {10.5f, 10.0f}, {250.9f, 250.0f}};
  for (const Case& c : cases) {
    TSoundEvent event;
    event.m_looping = true;
    auto file = std::make_unique<TSoundFile>("data\\sfx\\long.ogg");
    file->m_fadeInMS = c.fadeIn;
    event.AddSoundSource(std::move(file));
    event.Play("SFX_Loop", -1, 1.0f);
    // A looping event is kept apart from the one-shot sounds, so it is found only by this lookup.
    TSoundWrp* loop = manager_->GetLoopingSound("SFX_Loop");
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->m_Loop);
    EXPECT_EQ(manager_->GetOneShotSound("SFX_Loop"), nullptr);
    EXPECT_FLOAT_EQ(loop->m_SoundFader->m_Duration, c.passed) << c.fadeIn;
    // The sound leaves the looping list within this call, so the next case can use the same name
    // again.
    manager_->StopEvent("SFX_Loop");
    EXPECT_EQ(manager_->GetLoopingSound("SFX_Loop"), nullptr);
  }
}

TEST_F(SoundEventsTest, APausedSourceDoesNotStartAndKeepsItsPauseThroughAGlobalOne) {
  Manager();
  TSoundEvent event;
  event.AddSoundSource(std::make_unique<TSoundFile>("data\\sfx\\long.ogg"));
  // The event owns the source; this reference changes the very object that Play looks at.
  TSoundSource& source = *event.GetSoundSource(0);
  source.Pause(true);
  event.Play("SFX_Paused", 0, 1.0f);
  EXPECT_EQ(manager_->GetOneShotSound("SFX_Paused"), nullptr);
  // The global pause has to remember that the source was already paused. If lifting it simply
  // cleared m_paused, the source's own pause would be lost.
  source.GloballyPause(true);
  source.GloballyPause(false);
  EXPECT_TRUE(source.m_paused);  // paused on its own before the global pause
  EXPECT_FALSE(source.m_globallyPaused);
  // A source that was not paused follows the global pause.
  source.Pause(false);
  source.GloballyPause(true);
  EXPECT_TRUE(source.m_paused);
  EXPECT_TRUE(source.m_globallyPaused);
}

}  // namespace
