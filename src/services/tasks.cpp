/*
 * Keeps tasks with their steps and hints in memory, fills them from XML or from a binary record,
 * and answers questions about progress. A call on the list finds the task through a map by exact
 * label, the task finds its step by upper-cased label, and the step holds the complete flag and
 * the hint indexes. A task stores its own complete flag beside those of its steps, so code that
 * changes one has to keep the other in line. Saving and loading run through the same field
 * templates, which fix the order of the stored record.
 */
#include "services/tasks.h"

#include "platform/binary_codec.h"
#include "platform/logger.h"
#include "platform/os/utf16_reader.h"
#include "platform/os/xml_doc.h"

namespace {

const char* const kNoHint = "NO_HINT";
const char* const kNoTask = "NO_TASK";

// The element children of a node in document order; comments give no node and are
// skipped.
template <class F>
void ForEachChild(const TXNode& parent, F&& visit) {
  const int32_t count = parent.GetNumChildren();
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TXNode> child = parent.GetNode(i);
    if (child != nullptr) visit(*child);
  }
}

// A stored count of entries that each take at least one string record; a negative one is
// refused. The entries are read one at a time, so a count the file cannot hold runs
// into the end of the file rather than into memory.
template <class IO>
int32_t ListCount(IO& io, size_t size, const char* what) {
  // When writing, size is the length of the list; when reading, the stored number replaces it,
  // which is why TTaskList::Decode can pass 0.
  int32_t count = static_cast<int32_t>(size);
  io.I32(count);
  if constexpr (IO::kReading) io.CheckUnbounded(count, 256, what);
  return count;
}

// The step record, for both directions.
template <class IO, class S>
void StepFields(IO& io, S& step) {
  io.Name(step.m_StepLabel);
  io.Bool(step.m_Complete);
  io.I32(step.m_MaxHintIndex);
  io.I32(step.m_CurrentHintIndex);
  const int32_t count = ListCount(io, step.m_Hints.size(), "hint");
  // The reading half is discarded at compile time when writing; it has to be, because Encode
  // passes a const step, on which clear would not compile. Clearing first makes a decode replace
  // the hints instead of adding to them.
  if constexpr (IO::kReading) {
    step.m_Hints.clear();
    for (int32_t i = 0; i < count; ++i) io.Name(step.m_Hints.emplace_back());
  } else {
    for (const std::string& hint : step.m_Hints) io.Name(hint);
  }
}

// The task record after nothing: labels, flag, then the steps.
template <class IO, class T>
void TaskFields(IO& io, T& task) {
  io.Name(task.m_TaskLabel);
  io.Name(task.m_EasyTaskLabel);
  io.Bool(task.m_Complete);
  const int32_t count = ListCount(io, task.m_TaskStep.size(), "step");
  if constexpr (IO::kReading) {
    task.m_TaskStep.clear();
    for (int32_t i = 0; i < count; ++i) {
      // The empty step is appended and then filled in place through the same io as the task, so
      // one cursor runs over the whole record and the steps keep their stored order.
      task.m_TaskStep.push_back(std::make_unique<TTaskStep>(""));
      StepFields(io, *task.m_TaskStep.back());
    }
  } else {
    for (const auto& step : task.m_TaskStep) StepFields(io, *step);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TTaskStep

TTaskStep::TTaskStep(const std::string& label) : m_StepLabel(UpperCaseAscii(label)) {}

std::unique_ptr<TTaskStep> TTaskStep::CreateDecode(int32_t handle, int32_t& position) {
  auto step = std::make_unique<TTaskStep>("");
  step->Decode(handle, position);
  return step;
}

void TTaskStep::AddHint(const std::string& label) { m_Hints.push_back(UpperCaseAscii(label)); }

std::string TTaskStep::GetNewHintStringLabel() {
  // A stored record may hold any index: only a hint the list holds is unlocked.
  const int64_t next = static_cast<int64_t>(m_MaxHintIndex) + 1;
  // The sum is taken in 64 bits, so a stored index of 2147483647 gives 2147483648 and is refused
  // here instead of overflowing. With three hints the index goes from -1 to 0, 1 and 2, and the
  // next call finds 3 and changes nothing.
  if (next < 0 || next >= static_cast<int64_t>(m_Hints.size())) return kNoNewHint;
  m_MaxHintIndex = static_cast<int32_t>(next);
  m_CurrentHintIndex = m_MaxHintIndex;
  return m_Hints[static_cast<size_t>(m_MaxHintIndex)];
}

std::string TTaskStep::GetHintStringLabel() {
  // Reset puts the index back to -1 and leaves m_MaxHintIndex, so a reset step answers this until
  // another hint is unlocked.
  if (m_CurrentHintIndex == -1) return kNoHint;
  const int64_t next = static_cast<int64_t>(m_CurrentHintIndex) + 1;
  // With two hints unlocked m_MaxHintIndex is 1: from current hint 1 the next would be 2, so the
  // cycle returns to 0, then 1, then 0 again. A hint just unlocked is already current, so the
  // first call after it moves on from it.
  m_CurrentHintIndex = next > m_MaxHintIndex ? 0 : static_cast<int32_t>(next);
  // A stored record may name indexes its hint list does not hold.
  if (m_CurrentHintIndex < 0 || m_CurrentHintIndex >= static_cast<int32_t>(m_Hints.size())) return kNoHint;
  return m_Hints[static_cast<size_t>(m_CurrentHintIndex)];
}

void TTaskStep::Reset() {
  m_Complete = false;
  m_CurrentHintIndex = -1;
}

void TTaskStep::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "task step");
  StepFields(out, *this);
}

void TTaskStep::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  StepFields(in, *this);
}

// ---------------------------------------------------------------------------------------
// TTask

TTask::TTask(const std::string& label) : m_TaskLabel(label), m_EasyTaskLabel(label + "_Easy") {}

std::unique_ptr<TTask> TTask::CreateDecode(int32_t handle, int32_t& position) {
  auto task = std::make_unique<TTask>("");
  task->Decode(handle, position);
  return task;
}

void TTask::AddTaskStep(std::unique_ptr<TTaskStep> step) { m_TaskStep.push_back(std::move(step)); }

TTaskStep* TTask::GetTaskStep(const std::string& label) const {
  const std::string wanted = UpperCaseAscii(label);
  for (const auto& step : m_TaskStep) {
    if (step->m_StepLabel == wanted) return step.get();
  }
  return nullptr;
}

bool TTask::SetStepComplete(const std::string& stepLabel) {
  TTaskStep* step = GetTaskStep(stepLabel);
  if (step == nullptr) return false;
  step->m_Complete = true;
  return CheckTaskComplete();
}

// Sets the flag but never clears it: an open step ends the check early and leaves m_Complete as it
// was.
bool TTask::CheckTaskComplete() {
  for (const auto& step : m_TaskStep) {
    if (!step->m_Complete) return false;
  }
  m_Complete = true;
  return true;
}

bool TTask::IsStepComplete(const std::string& stepLabel) const {
  const TTaskStep* step = GetTaskStep(stepLabel);
  return step != nullptr && step->m_Complete;
}

int32_t TTask::GetNumStepsLeft() const {
  int32_t count = 0;
  for (const auto& step : m_TaskStep) count += step->m_Complete ? 1 : 0;
  return count;
}

TTaskStep* TTask::GetFirstUnfinishedTask() const {
  for (const auto& step : m_TaskStep) {
    if (!step->m_Complete) return step.get();
  }
  return nullptr;
}

void TTask::CompleteTask() {
  for (const auto& step : m_TaskStep) step->m_Complete = true;
  m_Complete = true;
}

std::string TTask::GetNewHintLabel() {
  TTaskStep* step = GetFirstUnfinishedTask();
  return step != nullptr ? step->GetNewHintStringLabel() : kNoNewHint;
}

std::string TTask::GetHintLabel() {
  TTaskStep* step = GetFirstUnfinishedTask();
  return step != nullptr ? step->GetHintStringLabel() : kNoTask;
}

void TTask::Reset() {
  m_Complete = false;
  for (const auto& step : m_TaskStep) step->Reset();
}

void TTask::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "task");
  TaskFields(out, *this);
}

void TTask::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  TaskFields(in, *this);
}

// ---------------------------------------------------------------------------------------
// TTaskList

TTaskList::TTaskList(bool readFile) {
  if (readFile) DecodeXML("data\\Tasks.xml");
}

void TTaskList::DecodeXML(const std::string& fileName) {
  std::unique_ptr<TXNode> root;
  // root is declared outside the try because the walk below runs after document has been
  // destroyed; it relies on a node staying usable without its TXDoc.
  try {
    TXDoc document(fileName);
    root = document.GetRootNode();
  } catch (const EXmlError& error) {
    LogError(fileName + ": " + error.what(), "TaskList");
    return;
  }
  if (root == nullptr) return;
  ForEachChild(*root, [this](const TXNode& taskNode) {
    auto task = std::make_unique<TTask>(taskNode.ReadString("label"));
    task->m_EasyTaskLabel = taskNode.ReadString("easylabel");
    // Reading easylabel overwrites the constructor's default even with an empty string, so the
    // default is put back: a task labelled Find_Key without one gets Find_Key_Easy.
    if (task->m_EasyTaskLabel.empty()) task->m_EasyTaskLabel = task->m_TaskLabel + "_Easy";
    ForEachChild(taskNode, [&task](const TXNode& stepNode) {
      auto step = std::make_unique<TTaskStep>(stepNode.ReadString("label"));
      ForEachChild(stepNode, [&step](const TXNode& hintNode) { step->AddHint(hintNode.ReadString("label")); });
      task->AddTaskStep(std::move(step));
    });
    AddTask(std::move(task));
  });
}

void TTaskList::AddTask(std::unique_ptr<TTask> task) {
  if (task == nullptr || m_Tasks.count(task->m_TaskLabel) != 0) return;
  // The raw pointer is taken before the move empties task. Tasks live on the heap, so the map's
  // pointers stay valid when the vector grows.
  m_Tasks.emplace(task->m_TaskLabel, task.get());
  m_TasksList.push_back(std::move(task));
}

TTask* TTaskList::GetTask(const std::string& label) const {
  const auto it = m_Tasks.find(label);
  return it != m_Tasks.end() ? it->second : nullptr;
}

TTask* TTaskList::GetFirstActiveTask() const {
  for (const auto& task : m_TasksList) {
    if (!task->m_Complete) return task.get();
  }
  return nullptr;
}

bool TTaskList::CompleteTaskStep(const std::string& taskLabel, const std::string& stepLabel) {
  TTask* task = GetTask(taskLabel);
  return task != nullptr && task->SetStepComplete(stepLabel);
}

void TTaskList::CompleteFirstActiveTask() {
  if (TTask* task = GetFirstActiveTask()) task->CompleteTask();
}

void TTaskList::CompleteFirstActiveTaskStep() {
  TTask* task = GetFirstActiveTask();
  if (task == nullptr) return;
  // Goes through SetStepComplete instead of setting the step's flag, so that finishing the last
  // step also completes the task.
  if (TTaskStep* step = task->GetFirstUnfinishedTask()) task->SetStepComplete(step->m_StepLabel);
}

int32_t TTaskList::GetNumTaskStepsLeft(const std::string& taskLabel) const {
  const TTask* task = GetTask(taskLabel);
  return task != nullptr ? task->GetNumStepsLeft() : -1;
}

bool TTaskList::IsTaskComplete(const std::string& taskLabel) const {
  const TTask* task = GetTask(taskLabel);
  return task != nullptr && task->m_Complete;
}

bool TTaskList::IsTaskStepComplete(const std::string& taskLabel, const std::string& stepLabel) const {
  const TTask* task = GetTask(taskLabel);
  return task != nullptr && task->IsStepComplete(stepLabel);
}

void TTaskList::Reset() {
  for (const auto& task : m_TasksList) task->Reset();
}

void TTaskList::Clear() {
  // The map goes first because its pointers lead into the list. Pointers handed out earlier by
  // GetTask are dangling after this.
  m_Tasks.clear();
  m_TasksList.clear();
}

void TTaskList::Encode(int32_t handle, int32_t& position) const {
  TBinaryWriter out(handle, position, "task list");
  ListCount(out, m_TasksList.size(), "task");
  for (const auto& task : m_TasksList) TaskFields(out, *task);
}

void TTaskList::Decode(int32_t handle, int32_t& position) {
  TBinaryReader in(handle, position);
  const int32_t count = ListCount(in, 0, "task");
  for (int32_t i = 0; i < count; ++i) {
    auto task = std::make_unique<TTask>("");
    TaskFields(in, *task);
    // The record is read before the task is added, because AddTask keys it by label. A stored task
    // whose label is already in the list is dropped with its saved state, so a decode that
    // restores a profile needs an empty list.
    AddTask(std::move(task));
  }
}
