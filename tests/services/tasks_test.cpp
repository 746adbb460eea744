/*
 * Checks the task list: reading tasks, steps and hints from XML, completing them, handing out
 * hints and storing the lot as bytes. Every test has its own temporary content folder; most write
 * a task file there and build a list that reads it, while the others build tasks by hand. Storage
 * tests encode a list to bytes and decode those bytes into another list, so the two directions
 * check each other. Hint answers depend on which step is the first one still open, so the order in
 * which steps are completed matters throughout.
 */
#include "services/tasks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/binary_codec.h"
#include "platform/file_io.h"
#include "platform/hash_map.h"
#include "platform/os/content_path.h"
#include "stored_bytes.h"
#include "test_support.h"

namespace {

// Each part exercises one reading rule: mixed-case step labels, comments between siblings, an
// empty easy label, a missing one, and a repeated task label. The repeated "FindKey" holds a step
// found nowhere else, which tells a test which definition was kept.
const char kTasks[] =
    "<?xml version=\"1.0\"?>\n"
    "<Tasks>\n"
    "  <Task label=\"FindKey\" easylabel=\"FindKeyEasy\">\n"
    "    <Step label=\"look_desk\"><Hint label=\"h1\"/><!-- between hints --><Hint label=\"h2\"/></Step>\n"
    "    <Step label=\"Open_Drawer\"/>\n"
    "    <Step label=\"take_key\"><Hint label=\"h3\"/></Step>\n"
    "  </Task>\n"
    "  <!-- between tasks -->\n"
    "  <Task label=\"NoSteps\" easylabel=\"\"/>\n"
    "  <Task label=\"NoEasy\"><Step label=\"a\"/></Task>\n"
    "  <Task label=\"FindKey\"><Step label=\"other\"/></Task>\n"
    "</Tasks>\n";

class TaskListTest : public ::testing::Test {
 protected:
  // The content root has to point at the temporary folder before a list is made, because a list
  // made with true reads data/Tasks.xml during construction.
  void SetUp() override { SetContentRoot(dir_.path()); }
  void TearDown() override { SetContentRoot(""); }

  // Writes the file first, then builds the list that reads it. Each call replaces list_, so a
  // reference from an earlier call dangles afterwards; take what is needed from the old list
  // before loading again.
  TTaskList& Load(const std::string& xml = kTasks) {
    WriteWholeFile(dir_ / "data/Tasks.xml", xml);
    list_ = std::make_unique<TTaskList>(true);
    return *list_;
  }
  std::string Encode(const TTaskList& list) {
    return WrittenBytes(dir_, [&](int32_t handle, int32_t& position) { list.Encode(handle, position); });
  }
  // Decodes the bytes into the list; the position reached.
  int32_t Decode(TTaskList& list, const std::string& bytes) {
    return ReadBytes(dir_, bytes, [&](int32_t handle, int32_t& position) { list.Decode(handle, position); });
  }

  TempDir dir_;
  std::unique_ptr<TTaskList> list_;
};

TEST_F(TaskListTest, ReadsTheFileByPositionWithLabelRules) {
  TTaskList& list = Load();
  // The duplicate "FindKey" is dropped; comments take no place.
  ASSERT_EQ(list.Count(), 3);
  // Task labels keep the case of the file, unlike the step and hint labels below, which come out
  // in upper case.
  EXPECT_EQ(list.Task(0)->m_TaskLabel, "FindKey");
  EXPECT_EQ(list.Task(1)->m_TaskLabel, "NoSteps");
  EXPECT_EQ(list.Task(2)->m_TaskLabel, "NoEasy");
  // A given easy label is used as it stands. Otherwise it is built from the task label plus
  // "_Easy", whether the attribute is empty or absent.
  EXPECT_EQ(list.Task(0)->m_EasyTaskLabel, "FindKeyEasy");
  EXPECT_EQ(list.Task(1)->m_EasyTaskLabel, "NoSteps_Easy");  // empty attribute
  EXPECT_EQ(list.Task(2)->m_EasyTaskLabel, "NoEasy_Easy");   // no attribute
  const TTask& first = *list.Task(0);
  ASSERT_EQ(first.m_TaskStep.size(), 3u);
  EXPECT_EQ(first.m_TaskStep[0]->m_StepLabel, "LOOK_DESK");
  EXPECT_EQ(first.m_TaskStep[0]->m_Hints, (std::vector<std::string>{"H1", "H2"}));
  EXPECT_EQ(first.m_TaskStep[1]->m_StepLabel, "OPEN_DRAWER");
  EXPECT_TRUE(first.m_TaskStep[1]->m_Hints.empty());
  EXPECT_EQ(first.m_TaskStep[2]->m_Hints, (std::vector<std::string>{"H3"}));
  // The first definition is the one kept: the dropped one's step is unknown.
  EXPECT_EQ(list.GetTask("FindKey"), list.Task(0));
  EXPECT_EQ(list.Task(0)->GetTaskStep("other"), nullptr);
}

TEST_F(TaskListTest, MissingOrBrokenFileGivesAnEmptyList) {
  // The missing file has to come first: Load leaves a file behind, and the empty string stands for
  // writing none at all. The second text never closes its Task element, so it does not parse.
  for (const char* xml : {"", "<Tasks><Task label=\"x\"></Tasks>"}) {
    SCOPED_TRACE(xml);
    TTaskList& list = *xml == '\0' ? *(list_ = std::make_unique<TTaskList>(true)) : Load(xml);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.CompleteTaskStep("x", "y"));
    EXPECT_FALSE(list.IsTaskComplete("x"));
    EXPECT_FALSE(list.IsTaskStepComplete("x", "y"));
    // An unknown task answers -1, which keeps it apart from a known task with 0 completed steps.
    EXPECT_EQ(list.GetNumTaskStepsLeft("x"), -1);
    EXPECT_EQ(list.GetFirstActiveTask(), nullptr);
    // With no active task both calls have nothing to act on and must simply return.
    list.CompleteFirstActiveTask();
    list.CompleteFirstActiveTaskStep();
  }
  // A list made without reading stays empty even when the file exists.
  WriteWholeFile(dir_ / "data/Tasks.xml", kTasks);
  EXPECT_EQ(TTaskList(false).Count(), 0);
}

TEST_F(TaskListTest, CompletingStepsCountsCompletedStepsAndMatchesLabels) {
  TTaskList& list = Load();
  // The result tells whether the whole task is complete, not whether this step was found; with
  // three steps the first two calls answer false.
  EXPECT_FALSE(list.CompleteTaskStep("FindKey", "LOOK_DESK"));
  EXPECT_FALSE(list.CompleteTaskStep("FindKey", "open_drawer"));
  // The count is of completed steps, not of those left.
  EXPECT_EQ(list.GetNumTaskStepsLeft("FindKey"), 2);
  EXPECT_FALSE(list.IsTaskComplete("FindKey"));
  // Step labels match in any case, so "Look_Desk" finds the stored "LOOK_DESK".
  EXPECT_TRUE(list.IsTaskStepComplete("FindKey", "Look_Desk"));
  EXPECT_FALSE(list.IsTaskStepComplete("FindKey", "take_key"));
  EXPECT_FALSE(list.IsTaskStepComplete("FindKey", "no_such_step"));
  // Task labels compare exactly: another case changes nothing.
  EXPECT_FALSE(list.CompleteTaskStep("findkey", "take_key"));
  EXPECT_FALSE(list.IsTaskStepComplete("FindKey", "take_key"));
  EXPECT_EQ(list.GetNumTaskStepsLeft("findkey"), -1);
  // The last step, in lower case, completes the task.
  EXPECT_TRUE(list.CompleteTaskStep("FindKey", "take_key"));
  EXPECT_TRUE(list.IsTaskComplete("FindKey"));
  EXPECT_EQ(list.GetNumTaskStepsLeft("FindKey"), 3);
  // Completing a step again keeps answering that the task is complete.
  EXPECT_TRUE(list.CompleteTaskStep("FindKey", "take_key"));
  // An unknown step answers false even though the task is already complete, so the result is not
  // just the task's state.
  EXPECT_FALSE(list.CompleteTaskStep("FindKey", "unknown"));
}

TEST_F(TaskListTest, TaskWithoutStepsStaysActiveUntilCompletedWhole) {
  TTaskList& list = Load();
  list.CompleteTaskStep("FindKey", "look_desk");
  list.CompleteTaskStep("FindKey", "open_drawer");
  list.CompleteTaskStep("FindKey", "take_key");
  // With all three steps of FindKey done, the search moves on in file order to the next incomplete
  // task.
  ASSERT_EQ(list.GetFirstActiveTask(), list.GetTask("NoSteps"));
  // Having no steps does not make a task complete, and a step label it lacks cannot complete it
  // either.
  EXPECT_FALSE(list.CompleteTaskStep("NoSteps", "anything"));
  EXPECT_FALSE(list.IsTaskComplete("NoSteps"));
  // The developer keys: step by step, then whole tasks.
  list.CompleteFirstActiveTaskStep();  // NoSteps has no open step: nothing
  EXPECT_FALSE(list.IsTaskComplete("NoSteps"));
  list.CompleteFirstActiveTask();
  EXPECT_TRUE(list.IsTaskComplete("NoSteps"));
  ASSERT_EQ(list.GetFirstActiveTask(), list.GetTask("NoEasy"));
  // "a" is the only step of NoEasy, so completing it completes the task as well and leaves no
  // active task.
  list.CompleteFirstActiveTaskStep();
  EXPECT_TRUE(list.IsTaskStepComplete("NoEasy", "a"));
  EXPECT_TRUE(list.IsTaskComplete("NoEasy"));
  EXPECT_EQ(list.GetFirstActiveTask(), nullptr);
}

// The check-list board's request: a new hint first, else the next unlocked one.
std::string AskHint(TTask& task) {
  std::string label = task.GetNewHintLabel();
  if (label == "NO_NEW_HINT") label = task.GetHintLabel();
  return label;
}

TEST_F(TaskListTest, HintRequestsUnlockThenCycleAndResetKeepsThemUnlocked) {
  TTaskList& list = Load();
  TTask& task = *list.GetTask("FindKey");
  std::vector<std::string> answers;
  // The first two requests unlock H1 and H2. From the third on nothing new is left, so
  // GetHintLabel steps on from H2, wraps to H1 and keeps alternating.
  for (int i = 0; i < 5; ++i) answers.push_back(AskHint(task));
  EXPECT_EQ(answers, (std::vector<std::string>{"H1", "H2", "H1", "H2", "H1"}));
  // After a reset both hints stay unlocked and none is current.
  list.Reset();
  // Both hints are already unlocked, so the request falls through to GetHintLabel, which has no
  // current hint to move on from.
  EXPECT_EQ(AskHint(task), "NO_HINT");
  // The maximum is the index of the last unlocked hint, so 1 means two hints are unlocked.
  EXPECT_EQ(task.m_TaskStep[0]->m_MaxHintIndex, 1);
  // A step without hints, then a task with every step complete.
  list.CompleteTaskStep("FindKey", "look_desk");
  // OPEN_DRAWER is now the first open step and has no hints, so neither kind of request finds one.
  EXPECT_EQ(AskHint(task), "NO_HINT");
  list.CompleteTaskStep("FindKey", "open_drawer");
  EXPECT_EQ(AskHint(task), "H3");
  list.CompleteTaskStep("FindKey", "take_key");
  EXPECT_EQ(task.GetNewHintLabel(), "NO_NEW_HINT");
  // With no open step left the answer is "NO_TASK", which differs from the "NO_HINT" of an open
  // step without a hint to show.
  EXPECT_EQ(task.GetHintLabel(), "NO_TASK");
}

TEST_F(TaskListTest, ResetClearsCompletionButKeepsTheDefinition) {
  TTaskList& list = Load();
  list.CompleteTaskStep("FindKey", "look_desk");
  // NoSteps can only be completed whole, so this covers the task's own flag, while the line above
  // covers a step's flag.
  list.GetTask("NoSteps")->CompleteTask();
  list.Reset();
  EXPECT_EQ(list.Count(), 3);
  EXPECT_FALSE(list.IsTaskComplete("NoSteps"));
  EXPECT_FALSE(list.IsTaskStepComplete("FindKey", "look_desk"));
  EXPECT_EQ(list.GetNumTaskStepsLeft("FindKey"), 0);
}

TEST_F(TaskListTest, PieceBytesOneRowPerField) {
  TTaskList list(false);
  auto task = std::make_unique<TTask>("Tk");
  auto first = std::make_unique<TTaskStep>("s1");
  first->AddHint("ha");
  first->AddHint("hb");
  auto second = std::make_unique<TTaskStep>("S2");
  task->AddTaskStep(std::move(first));
  task->AddTaskStep(std::move(second));
  list.AddTask(std::move(task));
  // Steps may be completed out of order. S1 stays open, so the task's own byte below is still 0.
  list.CompleteTaskStep("Tk", "S2");
  // The hint comes from S1, the first open step, although S2 was completed before. That moves both
  // indexes of S1 from -1 to 0, while S2 keeps -1 in both.
  list.GetTask("Tk")->GetNewHintLabel();  // unlocks and shows "HA"
  // Fields follow each other depth first: a count, then each item in full, including its own
  // nested count and items. Saved profiles depend on this order and on the field widths.
  ExpectFields(Encode(list), {
                                 {"task count", LE32(1)},
                                 {"task label", Str256("Tk")},
                                 {"easy label", Str256("Tk_Easy")},
                                 {"task complete", Byte(0)},
                                 {"step count", LE32(2)},
                                 {"step 1 label", Str256("S1")},
                                 {"step 1 complete", Byte(0)},
                                 {"step 1 max hint", LE32(0)},
                                 {"step 1 current hint", LE32(0)},
                                 {"step 1 hint count", LE32(2)},
                                 {"step 1 hint 1", Str256("HA")},
                                 {"step 1 hint 2", Str256("HB")},
                                 {"step 2 label", Str256("S2")},
                                 {"step 2 complete", Byte(1)},
                                 {"step 2 max hint", LE32(-1)},
                                 {"step 2 current hint", LE32(-1)},
                                 {"step 2 hint count", LE32(0)},
                             });
}

TEST_F(TaskListTest, LoadedPieceReplacesTheFileDefinition) {
  TTaskList& saved = Load();
  saved.CompleteTaskStep("FindKey", "open_drawer");
  saved.GetTask("FindKey")->GetNewHintLabel();  // "H1" of the first step
  // A label longer than a record holds is cut to 255 characters.
  saved.AddTask(std::make_unique<TTask>(std::string(300, 'L')));
  // The bytes must be taken before the next Load, which destroys the list that saved refers to.
  const std::string bytes = Encode(saved);

  // The file now defines something else; the loaded profile keeps the saved tasks.
  TTaskList& loaded = Load("<Tasks><Task label=\"New\"/></Tasks>");
  // Dropping the file's "New" first means that the four tasks counted below, three from kTasks and
  // the long one, all come from the bytes.
  loaded.Clear();
  EXPECT_EQ(Decode(loaded, bytes), static_cast<int32_t>(bytes.size()));
  ASSERT_EQ(loaded.Count(), 4);
  EXPECT_EQ(loaded.GetTask("New"), nullptr);
  EXPECT_EQ(loaded.Task(3)->m_TaskLabel, std::string(255, 'L'));
  EXPECT_TRUE(loaded.IsTaskStepComplete("FindKey", "open_drawer"));
  EXPECT_FALSE(loaded.IsTaskStepComplete("FindKey", "look_desk"));
  EXPECT_EQ(loaded.GetTask("FindKey")->m_TaskStep[0]->m_MaxHintIndex, 0);
  // Encoding again must give the same bytes, which covers every stored field without naming each
  // one.
  EXPECT_EQ(Encode(loaded), bytes);
  // H1 was unlocked before saving, so the restored index makes H2 the next new hint.
  EXPECT_EQ(AskHint(*loaded.GetTask("FindKey")), "H2");
}

TEST_F(TaskListTest, ShortPieceRaisesTheReadError) {
  TTaskList& saved = Load();
  const std::string bytes = Encode(saved);
  // The cuts fall before the task count, after the count and the first label (4 + 256 bytes), and
  // before the last hint count, which is the final field because step "a" has no hints.
  for (size_t cut : {size_t{0}, size_t{4 + 256}, bytes.size() - 4}) {
    SCOPED_TRACE(cut);
    TTaskList list(false);
    try {
      Decode(list, bytes.substr(0, cut));
      FAIL() << "expected the read error";
    } catch (const EEngineError& e) {
      EXPECT_STREQ(e.what(), "Error reading out of EOF");
    }
  }
}

TEST_F(TaskListTest, NegativeCountsAreRefused) {
  const std::string task = Str256("T") + Str256("T_Easy") + Byte(0);
  const std::string step = Str256("S") + Byte(0) + LE32(-1) + LE32(-1);
  // Each row is valid up to one negative count: the tasks, then the steps of a task, then the
  // hints of a step. Every level needs its own check, and the refusal is a different exception
  // from the one for bytes that run out.
  for (const std::string& bytes : {LE32(-1), LE32(1) + task + LE32(-2), LE32(1) + task + LE32(1) + step + LE32(-3)}) {
    TTaskList list(false);
    EXPECT_THROW(Decode(list, bytes), EBinaryFormatRefused);
  }
}

TEST_F(TaskListTest, StoredHintIndexesOutsideTheHintsReadNothingOutside) {
  // A step whose stored indexes name hints it does not hold.
  TTaskList saved(false);
  auto task = std::make_unique<TTask>("T");
  auto step = std::make_unique<TTaskStep>("s");
  step->AddHint("a");
  step->AddHint("b");
  // Two hints allow indexes 0 and 1 only. Storage carries 5 and 3 through unchanged, so the
  // requests themselves have to cope with them.
  step->m_MaxHintIndex = 5;
  step->m_CurrentHintIndex = 3;
  task->AddTaskStep(std::move(step));
  saved.AddTask(std::move(task));
  TTaskList loaded(false);
  Decode(loaded, Encode(saved));
  TTask& t = *loaded.GetTask("T");
  EXPECT_EQ(t.GetNewHintLabel(), "NO_NEW_HINT");
  EXPECT_EQ(t.GetHintLabel(), "NO_HINT");  // index 4: no such hint
  t.m_TaskStep[0]->m_CurrentHintIndex = 5;
  EXPECT_EQ(t.GetHintLabel(), "A");  // past the maximum: back to the first
  // The index after -7 is still negative, so there is no hint to unlock there.
  t.m_TaskStep[0]->m_MaxHintIndex = -7;
  EXPECT_EQ(t.GetNewHintLabel(), "NO_NEW_HINT");
  // Adding one to INT32_MAX overflows a signed integer, which is undefined in C++, so both
  // requests have to give their answers without doing that.
  t.m_TaskStep[0]->m_MaxHintIndex = INT32_MAX;
  t.m_TaskStep[0]->m_CurrentHintIndex = INT32_MAX;
  EXPECT_EQ(t.GetNewHintLabel(), "NO_NEW_HINT");
  EXPECT_EQ(t.GetHintLabel(), "A");
}

}  // namespace
