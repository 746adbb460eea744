#pragma once
// Video playback: one movie file decoded by FFmpeg into a sprite, with an optional Ogg
// sound played beside it as a one-shot sound.
//
// Threads: each playing video has one reading thread that demuxes packets of the picture
// stream into the packet queue. Everything else (decoding, conversion to RGB32, timing,
// the sprite upload, listeners and callbacks) runs on the main thread inside Update, one
// packet at most per call. Stop joins the reading thread before it releases anything the
// thread uses. The queue's list is guarded by its mutex; the flags the two sides poll are
// atomics written by one side only.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/sprite.h"

extern "C" {
struct AVPacket;
struct AVFrame;
struct AVFormatContext;
struct AVStream;
struct AVCodecContext;
struct SwsContext;
}

class TBaseAnimationListener;
class TListenerManager;

// One demuxed packet; a new wrapper holds a packet without data (stream 0).
class TAVPacketWrp {
 public:
  TAVPacketWrp();
  ~TAVPacketWrp();  // releases the packet's data
  TAVPacketWrp(const TAVPacketWrp&) = delete;
  TAVPacketWrp& operator=(const TAVPacketWrp&) = delete;

  AVPacket* Packet;  // owned
};

// A packet without data tells the decoding step to flush the decoder (the reading thread
// queues one after it seeks back to the start of a looping video).
bool IsFlushPacket(const AVPacket& packet);

// First-in first-out queue of packet wrappers, shared by the reading and main threads.
class TVideoPacketQueue {
 public:
  TVideoPacketQueue() = default;
  ~TVideoPacketQueue();
  TVideoPacketQueue(const TVideoPacketQueue&) = delete;
  TVideoPacketQueue& operator=(const TVideoPacketQueue&) = delete;

  // Takes the wrapper over. 0, or -1 when the packet's data cannot be made the packet's
  // own (the wrapper is then left with the caller).
  int32_t Put(std::unique_ptr<TAVPacketWrp>& wrapper);
  // The oldest wrapper, or null at once when none is queued (never blocks).
  std::unique_ptr<TAVPacketWrp> Get();
  // Frees every queued wrapper.
  void Flush();
  // The sum of the queued packets' data sizes in bytes.
  int32_t Size() const { return m_Size.load(); }
  int32_t Count() const { return m_Count.load(); }

 private:
  std::deque<std::unique_ptr<TAVPacketWrp>> m_Queue;
  std::atomic<int32_t> m_Size{0};
  std::atomic<int32_t> m_Count{0};
  std::mutex m_Mutex;
};

// The reading thread waits while this many bytes of packet data are queued.
constexpr int32_t MaxVideoQueueBytes = 1310720;

// One slot of the three-picture ring: a 32-bit BGRA picture and the scaling context
// that made it, kept until the decoder's size changes or the video stops.
class TVideoPicture {
 public:
  TVideoPicture() = default;
  ~TVideoPicture() { Clear(); }
  TVideoPicture(const TVideoPicture&) = delete;
  TVideoPicture& operator=(const TVideoPicture&) = delete;
  void Clear();

  AVFrame* m_PRGBFrame = nullptr;
  uint8_t* m_Buffer = nullptr;
  int32_t m_BufferWidth = 0;  // pixels per buffer row (the texture's width with OpenGL)
  int32_t m_BufferHeight = 0;
  int32_t m_Width = -1;
  int32_t m_Height = -1;
  bool m_Allocated = false;
  double m_PTS = -1.0;
  int32_t m_RepeatFrame = 0;
  SwsContext* m_imgContext = nullptr;
};

using TVideoCallback = std::function<void()>;

class TVideo {
 public:
  TVideo();
  TVideo(const std::string& fileName, const std::string& audioFileName, bool hasAlpha);
  ~TVideo();
  TVideo(const TVideo&) = delete;
  TVideo& operator=(const TVideo&) = delete;

  void Init(const std::string& fileName, const std::string& audioFileName, bool hasAlpha);
  void SetAudioFileName(const std::string& name) { m_AudioFileName = name; }

  void Play();
  void Stop();
  void Pause();
  // dt: the frame time in ms.
  void Update(float dt);
  void Render(float offsetX, float offsetY, float alpha);
  // The sprite once the first picture is decoded, else null.
  TSprite* GetFrame();

  void SetOnStopCallbackFunction(TVideoCallback callback) { m_OnStopCallbackFunction = std::move(callback); }
  void SetOnPlayCallbackFunction(TVideoCallback callback) { m_OnPlayCallbackFunction = std::move(callback); }
  void SetOnPauseCallbackFunction(TVideoCallback callback) { m_OnPauseCallbackFunction = std::move(callback); }
  void SetOnVideoFinishedCallbackFunction(TVideoCallback callback) {
    m_OnVideoFinishedCallbackFunction = std::move(callback);
  }
  // Takes the listener over; it runs when picture number frame is shown (0 at a fresh Play).
  void AddFrameListener(TBaseAnimationListener* listener, int32_t frame);
  void AddFrameListener(int32_t frame, TVideoCallback callback);
  // Runs the "ONVIDEOCOMPLETED" event of the item that started the global video.
  void ProcessLevelVideoCompleteEvent();

  const std::string& VideoFileName() const { return m_VideoFileName; }
  const std::string& UnpackedFilePath() const { return m_UnpackedFilePath; }
  const std::string& AudioFileName() const { return m_AudioFileName; }
  bool IsPlaying() const { return m_IsPlaying; }
  bool IsPaused() const { return m_IsPaused; }
  bool IsLooping() const { return m_doLoop.load(); }
  bool FinishedDecoding() const { return m_FinishedDecoding.load(); }
  int32_t CurrentFrame() const { return m_CurrentFrame; }
  float TotalElaspedTime() const { return m_TotalElaspedTime; }
  float NextRenderElaspedTime() const { return m_NextRenderElaspedTime; }
  int32_t DecodeThreadErrorCode() const { return m_DecodeThreadErrorCode.load(); }
  const TSprite& Sprite() const { return m_Sprite; }

  std::string m_VideoFileName;
  float m_XPos = 0;
  float m_YPos = 0;
  std::atomic<bool> m_doLoop{false};
  bool m_AlphaSupport = false;
  bool m_HasAlpha = false;
  bool m_HoldForFirstFrame = false;

 private:
  void ReadingThread();
  bool OpenStream(int32_t streamIndex);
  void DecodeStep();
  bool QueuePicture(AVFrame* frame);
  void RefreshVideoTimer();
  void ShowPicture();
  void CloseDecoder();
  float FrameDuration() const;
  // The debug text belongs to the main thread: the reading thread's lines wait here
  // until the main thread hands them on (after the wait in Play, after the join in Stop,
  // at each Update).
  void ThreadDebugLog(const std::string& message);
  void FlushThreadDebugLog();

  std::string m_UnpackedFilePath;
  std::string m_AudioFileName;
  TSprite m_Sprite;
  bool m_SpriteReserved = false;
  bool m_IsPlaying = false;
  bool m_IsPaused = false;
  std::atomic<bool> m_FinishedDecoding{false};
  bool m_TriggerStopVideo = false;
  bool m_FirstFrameDecoded = false;
  bool m_FirstFrameUpdateCompleted = false;
  std::atomic<bool> m_VideoCodecInitialized{false};
  bool m_TriggerLoopVideo = false;
  int32_t m_CurrentFrame = 0;
  std::unique_ptr<TListenerManager> m_FrameListenerManager;
  float m_TotalElaspedTime = 0;
  float m_NextRenderElaspedTime = 0;
  // Written by the reading thread before it sets m_VideoCodecInitialized or an error code.
  AVFormatContext* m_PFormatCtx = nullptr;
  AVCodecContext* m_CodecCtx = nullptr;
  std::atomic<int32_t> m_VideoStreamIndex{-1};
  AVStream* m_VideoStream = nullptr;
  TVideoPacketQueue m_VideoPacketQueue;
  TVideoPicture m_PictureQueue[3];
  int32_t m_PictureQueueSize = 0;
  int32_t m_PictureQueueRenderIndex = 0;
  int32_t m_PictureQueueWorkingIndex = 0;
  std::thread m_DecodeThreadID;
  std::atomic<bool> m_DecodeThreadEnded{false};
  std::atomic<int32_t> m_DecodeThreadErrorCode{0};
  std::atomic<int32_t> m_Quit{0};
  bool m_PlayCallbackFunctionCalled = false;
  std::mutex m_ThreadDebugLock;
  std::vector<std::string> m_ThreadDebugLines;
  TVideoCallback m_OnStopCallbackFunction;
  TVideoCallback m_OnPlayCallbackFunction;
  TVideoCallback m_OnPauseCallbackFunction;
  TVideoCallback m_OnVideoFinishedCallbackFunction;
};

// The item event run when the global video completes lives in the game core, which
// installs it at start-up; until then nothing runs.
extern std::function<void()> VideoCompletedHook;

// The global video driven by the script API; made when the program starts and kept for
// the whole run.
extern std::unique_ptr<TVideo> GlobalVideo;
