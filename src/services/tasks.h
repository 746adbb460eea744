#pragma once
// The task list: the player's objectives, each task a list of steps that scripts mark
// complete, each step with hints the player unlocks one at a time. The list is read from
// "data\Tasks.xml" for a new profile; a profile's saved piece carries the whole
// definition (labels and hints) with the state, so a loaded profile keeps the tasks as
// they were when it was saved.
//
// Task labels compare exactly; step and hint labels are kept in upper case, so steps are
// found whatever the case of the label asked for.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// What a task or step answers when every hint is already unlocked.
inline constexpr const char* kNoNewHint = "NO_NEW_HINT";

class TTaskStep {
 public:
  // Not complete, no hint unlocked or shown, no hints.
  explicit TTaskStep(const std::string& label);
  // An empty step, then its stored record.
  static std::unique_ptr<TTaskStep> CreateDecode(int32_t handle, int32_t& position);

  void AddHint(const std::string& label);
  // Unlocks the next hint and makes it the current one; "NO_NEW_HINT" (and no change)
  // when every hint is unlocked.
  std::string GetNewHintStringLabel();
  // The unlocked hints in turn, back to the first after the last; "NO_HINT" while none
  // is current.
  std::string GetHintStringLabel();
  // Open again with no current hint; the unlocked hints stay unlocked.
  void Reset();
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  std::string m_StepLabel;
  bool m_Complete = false;
  int32_t m_MaxHintIndex = -1;
  int32_t m_CurrentHintIndex = -1;
  std::vector<std::string> m_Hints;
};

class TTask {
 public:
  // The easy label is the label + "_Easy".
  explicit TTask(const std::string& label);
  static std::unique_ptr<TTask> CreateDecode(int32_t handle, int32_t& position);

  void AddTaskStep(std::unique_ptr<TTaskStep> step);
  // The first step of that label in upper case, or null.
  TTaskStep* GetTaskStep(const std::string& label) const;
  // Completes the step; the result tells whether the task is now complete (false for an
  // unknown step).
  bool SetStepComplete(const std::string& stepLabel);
  // True, and the task marked complete, when every step is complete (also with none).
  bool CheckTaskComplete();
  bool IsStepComplete(const std::string& stepLabel) const;
  // Counts the steps that are complete, not the ones left: scripts rely on the count as
  // it has always been answered.
  int32_t GetNumStepsLeft() const;
  // The first step that is not complete, or null.
  TTaskStep* GetFirstUnfinishedTask() const;
  void CompleteTask();
  std::string GetNewHintLabel();
  std::string GetHintLabel();
  void Reset();
  void Encode(int32_t handle, int32_t& position) const;
  void Decode(int32_t handle, int32_t& position);

  std::string m_TaskLabel;
  std::string m_EasyTaskLabel;
  bool m_Complete = false;
  std::vector<std::unique_ptr<TTaskStep>> m_TaskStep;
};

class TTaskList {
 public:
  // Empty; with readFile the tasks of "data\Tasks.xml".
  explicit TTaskList(bool readFile);
  TTaskList(const TTaskList&) = delete;
  TTaskList& operator=(const TTaskList&) = delete;

  // Appends the tasks of the file; a missing file or one without a root adds nothing.
  // Comments among the elements are skipped.
  void DecodeXML(const std::string& fileName);
  // Registers the task unless one of the same label (exact) is registered already, in
  // which case the new one is dropped.
  void AddTask(std::unique_ptr<TTask> task);
  TTask* GetTask(const std::string& label) const;
  TTask* GetFirstActiveTask() const;
  // SetStepComplete on the task of that exact label; false when there is none.
  bool CompleteTaskStep(const std::string& taskLabel, const std::string& stepLabel);
  void CompleteFirstActiveTask();
  void CompleteFirstActiveTaskStep();
  // The task's count of completed steps; -1 for an unknown task.
  int32_t GetNumTaskStepsLeft(const std::string& taskLabel) const;
  bool IsTaskComplete(const std::string& taskLabel) const;
  bool IsTaskStepComplete(const std::string& taskLabel, const std::string& stepLabel) const;
  void Reset();
  void Clear();
  // The task count, then every task in list order.
  void Encode(int32_t handle, int32_t& position) const;
  // Appends the stored tasks (through AddTask).
  void Decode(int32_t handle, int32_t& position);

  int32_t Count() const { return static_cast<int32_t>(m_TasksList.size()); }
  TTask* Task(int32_t index) const { return m_TasksList[static_cast<size_t>(index)].get(); }

 private:
  std::unordered_map<std::string, TTask*> m_Tasks;  // exact label -> task of m_TasksList
  std::vector<std::unique_ptr<TTask>> m_TasksList;  // file order; owns the tasks
};
