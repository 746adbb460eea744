/*
 * Plays a video file into a sprite, with an optional separate sound. A reading thread opens the
 * file and moves compressed packets into a queue limited by its byte size. The main thread does
 * the rest: each Update decodes at most one picture into a ring of three slots, uploads the
 * pictures whose time has come and handles the end or a restart. Play starts the thread and waits
 * until the codec is open; Stop joins it before anything it uses is released. Time is the sum of
 * the Update steps in milliseconds, counted afresh once the first picture is there.
 */
#include "services/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <chrono>

#include "platform/archive.h"
#include "platform/debug_text.h"
#include "platform/logger.h"
#include "platform/main_thread.h"
#include "platform/render/frame_draw.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_store.h"
#include "platform/render/sprite_upload.h"
#include "scene/animation/listeners.h"
#include "services/sound_manager.h"

std::function<void()> VideoCompletedHook;
std::unique_ptr<TVideo> GlobalVideo;

namespace {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The event name under which a frame's listeners are stored and fired, so both sides must build it
// here: frame 12 gives "FrameListener12".
std::string FrameEvent(int32_t frame) { return "FrameListener" + std::to_string(frame); }

// Null while the hook is not installed or has no manager to give, so each caller tests the result
// before using it.
TSoundManager* SoundManager() { return EngineSoundManager ? EngineSoundManager() : nullptr; }

}  // namespace

// ---- packets ------------------------------------------------------------------------

TAVPacketWrp::TAVPacketWrp() : Packet(av_packet_alloc()) {}

// Freeing the packet also drops its reference to the data, so letting go of a wrapper is all the
// cleanup a packet needs.
TAVPacketWrp::~TAVPacketWrp() { av_packet_free(&Packet); }

// DecodeStep answers a packet without data by resetting the codec. Sent to the codec instead, an
// empty packet would mean the end of the stream, and it would take no more input.
bool IsFlushPacket(const AVPacket& packet) { return packet.data == nullptr; }

TVideoPacketQueue::~TVideoPacketQueue() { Flush(); }

// Takes the wrapper over only on success. After -1 the caller still owns it and can unref the
// packet and use it again.
int32_t TVideoPacketQueue::Put(std::unique_ptr<TAVPacketWrp>& wrapper) {
  // A packet that only borrows the demuxer's buffer would be overwritten by the next read.
  if (av_packet_make_refcounted(wrapper->Packet) < 0) return -1;
  // Read before the move below, which leaves the wrapper empty.
  const int32_t size = wrapper->Packet->size;
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Queue.push_back(std::move(wrapper));
  m_Size += size;
  ++m_Count;
  return 0;
}

std::unique_ptr<TAVPacketWrp> TVideoPacketQueue::Get() {
  // A cheap look without the lock for the common empty case; the queue is tested again under the
  // lock before the front is taken.
  if (m_Count.load() == 0) return nullptr;
  std::lock_guard<std::mutex> lock(m_Mutex);
  if (m_Queue.empty()) return nullptr;
  std::unique_ptr<TAVPacketWrp> wrapper = std::move(m_Queue.front());
  m_Queue.pop_front();
  m_Size -= wrapper->Packet->size;
  --m_Count;
  return wrapper;
}

void TVideoPacketQueue::Flush() {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Queue.clear();
  m_Size = 0;
  m_Count = 0;
}

// ---- picture slots ------------------------------------------------------------------

void TVideoPicture::Clear() {
  // Sets the pointer to null as well, so clearing a slot twice is harmless. The frame freed next
  // only points into this buffer and does not own it.
  av_freep(&m_Buffer);
  av_frame_free(&m_PRGBFrame);
  sws_freeContext(m_imgContext);
  m_imgContext = nullptr;
  m_BufferWidth = 0;
  m_BufferHeight = 0;
  // No picture has a width of -1, so the next QueuePicture sees a mismatch and allocates the slot
  // anew.
  m_Width = -1;
  m_Height = -1;
  m_Allocated = false;
  m_PTS = -1.0;
  m_RepeatFrame = 0;
}

// ---- the video ----------------------------------------------------------------------

TVideo::TVideo() { Init("", "", false); }

TVideo::TVideo(const std::string& fileName, const std::string& audioFileName, bool hasAlpha) {
  Init(fileName, audioFileName, hasAlpha);
}

// Stop joins the reading thread; destroying a std::thread that is still joinable would end the
// program. The stop callback can therefore still run from here.
TVideo::~TVideo() { Stop(); }

// Overwrites the pointers without releasing what they held, so it suits only a freshly constructed
// object.
void TVideo::Init(const std::string& fileName, const std::string& audioFileName, bool hasAlpha) {
  m_VideoFileName = fileName;
  m_AudioFileName = audioFileName;
  m_HasAlpha = hasAlpha;
  m_XPos = 0;
  m_YPos = 0;
  m_IsPlaying = false;
  m_IsPaused = false;
  m_FinishedDecoding = false;
  m_TriggerStopVideo = false;
  m_TriggerLoopVideo = false;
  m_AlphaSupport = false;
  m_FirstFrameDecoded = false;
  m_FirstFrameUpdateCompleted = false;
  m_PlayCallbackFunctionCalled = false;
  m_HoldForFirstFrame = false;
  m_TotalElaspedTime = 0;
  m_NextRenderElaspedTime = 0;
  m_PFormatCtx = nullptr;
  m_VideoStream = nullptr;
  m_VideoStreamIndex = -1;
  m_PictureQueueSize = 0;
  m_PictureQueueRenderIndex = 0;
  m_PictureQueueWorkingIndex = 0;
  m_DecodeThreadErrorCode = 0;
  m_Quit = 0;
  m_OnStopCallbackFunction = nullptr;
  m_OnPlayCallbackFunction = nullptr;
  m_OnPauseCallbackFunction = nullptr;
  m_OnVideoFinishedCallbackFunction = nullptr;
  m_FrameListenerManager = std::make_unique<TListenerManager>(true);
  m_doLoop = false;
}

// Frame 0 fires in Play before the file is opened; the first picture shown is frame 1, because
// ShowPicture counts up before it fires the event.
void TVideo::AddFrameListener(TBaseAnimationListener* listener, int32_t frame) {
  m_FrameListenerManager->AddListener(FrameEvent(frame), listener);
}

void TVideo::AddFrameListener(int32_t frame, TVideoCallback callback) {
  AddFrameListener(new TBaseAnimationListener(std::move(callback)), frame);
}

void TVideo::ProcessLevelVideoCompleteEvent() {
  if (VideoCompletedHook) VideoCompletedHook();
}

// The sprite stays the video's own. The result is null before the first picture is decoded and
// again after Stop.
TSprite* TVideo::GetFrame() { return m_FirstFrameDecoded ? &m_Sprite : nullptr; }

// ---- reading thread -----------------------------------------------------------------

bool TVideo::OpenStream(int32_t streamIndex) {
  if (streamIndex < 0 || streamIndex >= static_cast<int32_t>(m_PFormatCtx->nb_streams)) return false;
  AVStream* stream = m_PFormatCtx->streams[streamIndex];
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  AVCodecContext* context = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
  if (context == nullptr || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
      avcodec_open2(context, codec, nullptr) < 0) {
    // Accepts null too, so this one branch serves an unknown codec, a failed allocation and a
    // codec that will not open.
    avcodec_free_context(&context);
    const std::string message = std::string("Unsupported codec: ") + avcodec_get_name(stream->codecpar->codec_id);
    ThreadDebugLog(message);
    LogError(message);
    return false;
  }
  if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
    avcodec_free_context(&context);
    return false;
  }
  // From here the context belongs to the video and CloseDecoder frees it; the failing paths above
  // free it themselves.
  m_CodecCtx = context;
  m_VideoStream = stream;
  m_VideoStreamIndex = streamIndex;
  return true;
}

// Lines from the reading thread wait here until the main thread prints them in Play, Update or
// Stop.
void TVideo::ThreadDebugLog(const std::string& message) {
  std::lock_guard<std::mutex> lock(m_ThreadDebugLock);
  m_ThreadDebugLines.push_back(message);
}

void TVideo::FlushThreadDebugLog() {
  std::vector<std::string> lines;
  {
    // The lines are swapped out under the lock and printed after it is released, so the reading
    // thread never waits for the printing.
    std::lock_guard<std::mutex> lock(m_ThreadDebugLock);
    lines.swap(m_ThreadDebugLines);
  }
  for (const std::string& line : lines) DebugLog(line);
}

void TVideo::ReadingThread() {
  // The error code is stored before the ended flag, because Play reads the code as soon as it sees
  // the flag.
  auto fail = [this](const std::string& text, int32_t result, int32_t code) {
    ThreadDebugLog(text);
    LogError(text + " Error Code: " + std::to_string(result));
    m_DecodeThreadErrorCode = code;
    m_DecodeThreadEnded = true;
  };
  auto wrapper = std::make_unique<TAVPacketWrp>();
  m_VideoStreamIndex = -1;
  AVFormatContext* context = nullptr;
  int result = avformat_open_input(&context, m_UnpackedFilePath.c_str(), nullptr, nullptr);
  if (result != 0) return fail("Error: Could not open file - " + m_UnpackedFilePath, result, -1);
  // Stored only after a successful open. If a later step fails, the context stays here and the
  // Stop that Play then calls closes it.
  m_PFormatCtx = context;
  result = avformat_find_stream_info(context, nullptr);
  if (result < 0) return fail("Error: Could not find stream - " + m_UnpackedFilePath, result, -2);
  av_dump_format(context, 0, m_UnpackedFilePath.c_str(), 0);
  int32_t videoIndex = -1;
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      videoIndex = static_cast<int32_t>(i);
      break;
    }
  }
  if (videoIndex >= 0 && !OpenStream(videoIndex)) {
    const std::string text = "Error: Could not open stream - " + m_UnpackedFilePath;
    ThreadDebugLog(text);
    LogError(text);
    m_DecodeThreadErrorCode = -3;
    m_DecodeThreadEnded = true;
    return;
  }
  // Still -1 when the file has no picture stream at all: OpenStream was not called then, and the
  // code is -4 instead of -3.
  if (m_VideoStreamIndex < 0) {
    const std::string text = "could not open codecs: " + m_UnpackedFilePath;
    ThreadDebugLog(text);
    LogError(text);
    m_DecodeThreadErrorCode = -4;
    m_DecodeThreadEnded = true;
    return;
  }
  // Releases the waiting Play. From now on only the main thread uses the codec context, while this
  // thread keeps reading from the format context.
  m_VideoCodecInitialized = true;
  while (m_Quit == 0) {
    while (m_VideoPacketQueue.Size() >= MaxVideoQueueBytes && m_Quit == 0) SleepMs(1);
    // The wait above also ends when Stop sets m_Quit; leaving here spares one more read and lets
    // the join return sooner.
    if (m_Quit != 0) break;
    if (av_read_frame(context, wrapper->Packet) < 0) {
      if (m_doLoop) {
        // The blank packet the failed read leaves goes on to the queue as the flush
        // marker when the picture stream is stream 0.
        av_seek_frame(context, m_VideoStreamIndex, 0, AVSEEK_FLAG_BACKWARD);
      } else {
        // A read error at the end counts as the end too: otherwise the last picture would
        // stay up forever and no finished callback would come.
        if (context->pb == nullptr || context->pb->error == 0) ThreadDebugLog("Finished Decoding");
        m_FinishedDecoding = true;
        break;
      }
    }
    // Put has taken the wrapper on success, so a new one is needed. Packets of other streams, such
    // as sound inside the file, are dropped and their wrapper is used again.
    if (wrapper->Packet->stream_index == m_VideoStreamIndex && m_VideoPacketQueue.Put(wrapper) == 0) {
      wrapper = std::make_unique<TAVPacketWrp>();
    } else {
      av_packet_unref(wrapper->Packet);
    }
    SleepMs(1);
  }
  m_DecodeThreadEnded = true;
}

// ---- main thread --------------------------------------------------------------------

void TVideo::Play() {
  AssertMainThread();
  if (m_VideoFileName.empty()) {
    DebugLog("Video File : " + m_VideoFileName + " Does Not Exist");
    return;
  }
  if (m_IsPlaying && !m_IsPaused) return;
  DebugLog("Playing Video: " + m_VideoFileName);
  // Resuming only lifts the pause and continues the sound: the thread, the queue and the clock
  // were kept, so the picture goes on where it stood.
  if (m_IsPaused) {
    if (!m_AudioFileName.empty())
      if (TSoundManager* sounds = SoundManager()) sounds->ResumeOneShotSound(m_AudioFileName);
    m_IsPaused = false;
    return;
  }
  m_IsPlaying = true;
  // Counting starts over only here. A loop made by seeking in the reading thread does not pass
  // through Play, so there the frame numbers keep rising.
  m_CurrentFrame = 0;
  m_FrameListenerManager->ExecuteEvent(FrameEvent(0));
  m_Quit = 0;
  // The path must be set before the thread starts, since the thread opens it. The same goes for
  // m_Quit and the two flags, which would otherwise still hold the values of the last run.
  m_UnpackedFilePath = pck_LoadFile(m_VideoFileName, false);
  m_VideoCodecInitialized = false;
  m_DecodeThreadErrorCode = 0;
  if (!m_DecodeThreadID.joinable()) {
    m_DecodeThreadEnded = false;
    m_DecodeThreadID = std::thread([this] { ReadingThread(); });
  }
  // The reading thread has ended when it failed: waiting for the decoder alone would
  // never end then.
  while (!m_VideoCodecInitialized && !m_DecodeThreadEnded) SleepMs(10);
  FlushThreadDebugLog();
  if (!m_VideoCodecInitialized) {
    DebugLog("Error Code: " + std::to_string(m_DecodeThreadErrorCode.load()) + " Playing Video: " + m_VideoFileName);
    // Joins the ended thread and closes what it had opened. As m_IsPlaying is already true, the
    // stop callback runs for a failed start too, unless the video loops.
    Stop();
    m_IsPlaying = false;
    m_IsPaused = false;
    return;
  }
  // The codec context is filled by now, so its size can be used. The sprite must exist before the
  // first DecodeStep, because QueuePicture sizes its buffers from it.
  CreateSprite(m_Sprite);
  ReserveSprite(m_CodecCtx->width, m_CodecCtx->height, m_Sprite);
  RefreshSpriteData(m_Sprite);
  m_SpriteReserved = true;
  // Blocks until the first picture is on the sprite, so that Render has something to draw at once.
  // Both times are still 0 here, so RefreshVideoTimer shows that picture without waiting.
  if (m_HoldForFirstFrame) {
    while (!m_FirstFrameDecoded) {
      DecodeStep();
      RefreshVideoTimer();
      // Reading ended without a picture: there will never be one.
      if (!m_FirstFrameDecoded && m_DecodeThreadEnded && m_VideoPacketQueue.Count() == 0) break;
      if (!m_FirstFrameDecoded) SleepMs(5);
    }
  }
}

void TVideo::CloseDecoder() {
  avcodec_free_context(&m_CodecCtx);
  if (m_PFormatCtx != nullptr) avformat_close_input(&m_PFormatCtx);
  m_VideoStream = nullptr;
  m_VideoStreamIndex = -1;
}

void TVideo::Stop() {
  if (!m_IsPlaying) return;
  AssertMainThread();
  DebugLog("Stopping Video: " + m_VideoFileName);
  // Cleared first, so a Stop called from the stop callback returns at once.
  m_IsPlaying = false;
  m_Quit = 1;
  // The thread uses the format context and the packet queue, so both may be emptied and closed
  // only after it has ended.
  if (m_DecodeThreadID.joinable()) m_DecodeThreadID.join();
  FlushThreadDebugLog();
  m_FinishedDecoding = false;
  m_FirstFrameUpdateCompleted = false;
  m_TriggerStopVideo = false;
  m_TriggerLoopVideo = false;
  m_TotalElaspedTime = 0;
  m_NextRenderElaspedTime = 0;
  m_PictureQueueSize = 0;
  m_PictureQueueRenderIndex = 0;
  m_PictureQueueWorkingIndex = 0;
  m_VideoPacketQueue.Flush();
  CloseDecoder();
  for (TVideoPicture& picture : m_PictureQueue) picture.Clear();
  // A start that failed before the sprite was reserved has nothing to dispose of.
  if (m_SpriteReserved) DisposeSprite(m_Sprite);
  m_SpriteReserved = false;
  m_FirstFrameDecoded = false;
  m_UnpackedFilePath.clear();
  if (!m_AudioFileName.empty())
    if (TSoundManager* sounds = SoundManager()) sounds->StopOneShotSound(m_AudioFileName);
  // Silent for a looping video, where Update calls Stop and Play in a row and the playback has not
  // really ended.
  if (m_OnStopCallbackFunction && !m_doLoop) m_OnStopCallbackFunction();
  m_PlayCallbackFunctionCalled = false;
}

// Update returns early while paused, so the clock stands still and Render keeps drawing the last
// picture. The reading thread goes on until the packet queue is full.
void TVideo::Pause() {
  DebugLog("Pausing Video: " + m_VideoFileName);
  m_IsPaused = true;
  if (!m_AudioFileName.empty())
    if (TSoundManager* sounds = SoundManager()) sounds->PauseOneShotSound(m_AudioFileName);
  if (m_OnPauseCallbackFunction) m_OnPauseCallbackFunction();
}

// Adds at most one picture per call, and none while all three slots are waiting to be shown. It
// runs on the main thread, so the slots need no lock.
void TVideo::DecodeStep() {
  if (m_PictureQueueSize >= 3 || m_TriggerStopVideo || m_CodecCtx == nullptr) return;
  AVFrame* frame = av_frame_alloc();
  // A packet may hold more than one picture; one still held by the decoder comes first.
  if (avcodec_receive_frame(m_CodecCtx, frame) == 0) {
    QueuePicture(frame);
    av_frame_free(&frame);
    return;
  }
  std::unique_ptr<TAVPacketWrp> wrapper = m_VideoPacketQueue.Get();
  if (!wrapper) {
    // An empty queue alone only means that the reading thread is behind; together with the
    // finished flag it is the end. Update acts on the triggers after this call.
    if (m_FinishedDecoding) {
      if (m_doLoop)
        m_TriggerLoopVideo = true;
      else
        m_TriggerStopVideo = true;
    }
  } else if (IsFlushPacket(*wrapper->Packet)) {
    // After a jump in the file the pictures the codec kept for reference no longer fit what
    // follows.
    avcodec_flush_buffers(m_CodecCtx);
  } else if (avcodec_send_packet(m_CodecCtx, wrapper->Packet) == 0 && avcodec_receive_frame(m_CodecCtx, frame) == 0) {
    QueuePicture(frame);
  }
  av_frame_free(&frame);
}

// Converts the decoded frame into the slot at the working index. On false the index stays where it
// was, so the next picture tries the same slot.
bool TVideo::QueuePicture(AVFrame* frame) {
  if (m_PictureQueueSize >= 3) return false;
  TVideoPicture& slot = m_PictureQueue[m_PictureQueueWorkingIndex];
  const int32_t width = m_CodecCtx->width;
  const int32_t height = m_CodecCtx->height;
  // Buffers are kept from picture to picture and made again only when the slot is new or the
  // video's size has changed.
  if (!slot.m_Allocated || slot.m_Width != width || slot.m_Height != height) {
    slot.Clear();
    // The buffer is what the sprite upload takes whole: the texture's size with OpenGL.
    const bool openGL = RendererType == tOpenGL;
    slot.m_BufferWidth = openGL ? m_Sprite.OpenGLTextureWidth : m_Sprite.Width;
    slot.m_BufferHeight = openGL ? m_Sprite.OpenGLTextureHeight : m_Sprite.Height;
    // The conversion writes the full picture, so the buffer must not be smaller than it.
    if (slot.m_BufferWidth < width) slot.m_BufferWidth = width;
    if (slot.m_BufferHeight < height) slot.m_BufferHeight = height;
    const int bytes = av_image_get_buffer_size(AV_PIX_FMT_RGB32, slot.m_BufferWidth, slot.m_BufferHeight, 1);
    // Zeroed, because the picture may fill only the upper left part. With a video of 800x600 and a
    // texture of 1024x1024, each row has 4096 bytes and the picture covers 3200 of them; the rest
    // stays zero.
    slot.m_Buffer = bytes > 0 ? static_cast<uint8_t*>(av_mallocz(bytes)) : nullptr;
    slot.m_PRGBFrame = av_frame_alloc();
    if (slot.m_Buffer != nullptr && slot.m_PRGBFrame != nullptr) {
      av_image_fill_arrays(slot.m_PRGBFrame->data, slot.m_PRGBFrame->linesize, slot.m_Buffer, AV_PIX_FMT_RGB32,
                           slot.m_BufferWidth, slot.m_BufferHeight, 1);
      // Set only when both allocations succeeded; otherwise the slot stays unallocated and the
      // next picture tries again.
      slot.m_Width = width;
      slot.m_Height = height;
      slot.m_Allocated = true;
    }
  }
  if (!slot.m_Allocated) return false;
  if (slot.m_Buffer == nullptr) return true;
  // RGB32 keeps the source's alpha where it has one, so one conversion serves videos
  // with and without alpha support.
  if (slot.m_imgContext == nullptr)
    slot.m_imgContext = sws_getContext(width, height, static_cast<AVPixelFormat>(frame->format), width, height,
                                       AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
  if (slot.m_imgContext == nullptr) return false;
  sws_scale(slot.m_imgContext, frame->data, frame->linesize, 0, height, slot.m_PRGBFrame->data,
            slot.m_PRGBFrame->linesize);
  slot.m_RepeatFrame = frame->repeat_pict;
  // The slots form a ring: after index 2 comes (2 + 1) % 3 = 0. ShowPicture moves its own index
  // the same way, so pictures are shown in the order they were decoded.
  m_PictureQueueWorkingIndex = (m_PictureQueueWorkingIndex + 1) % 3;
  ++m_PictureQueueSize;
  if (!m_FirstFrameDecoded) {
    m_FirstFrameDecoded = true;
    // Once per Play: the flag is reset only at the end of Stop.
    if (!m_PlayCallbackFunctionCalled) {
      m_PlayCallbackFunctionCalled = true;
      if (m_OnPlayCallbackFunction) m_OnPlayCallbackFunction();
    }
  }
  return true;
}

// Milliseconds per picture: a rate of 25/1 gives 1000 * 1 / 25 = 40. An unknown rate gives 0, and
// then each picture is due as soon as it is decoded.
float TVideo::FrameDuration() const {
  // Decoders leave the codec's time base unset; the stream's frame rate says it.
  const AVRational rate = av_guess_frame_rate(m_PFormatCtx, m_VideoStream, nullptr);
  if (rate.num <= 0 || rate.den <= 0) return 0;
  return static_cast<float>(1000.0 * rate.den / rate.num);
}

// Needs at least one queued picture; RefreshVideoTimer checks that before each call.
void TVideo::ShowPicture() {
  const TVideoPicture& slot = m_PictureQueue[m_PictureQueueRenderIndex];
  UpdateSpriteData(m_Sprite, slot.m_Buffer);
  ++m_CurrentFrame;
  m_FrameListenerManager->ExecuteEvent(FrameEvent(m_CurrentFrame));
  // Added to the planned time and not to the present one, so a picture shown late does not delay
  // those after it.
  m_NextRenderElaspedTime += FrameDuration() * static_cast<float>(slot.m_RepeatFrame + 1);
  m_PictureQueueRenderIndex = (m_PictureQueueRenderIndex + 1) % 3;
  --m_PictureQueueSize;
}

// Shows the next picture when its time has come, and catches up when more than one has passed. At
// 40 ms per picture, with the next due at 40, the clock at 130 and three queued, it shows one
// (next due 80), goes on since 80 + 40 is not above 130, shows another (next due 120) and stops
// since 160 is. The third waits for the next call.
void TVideo::RefreshVideoTimer() {
  if (m_VideoStream == nullptr || m_PictureQueueSize == 0 || m_NextRenderElaspedTime > m_TotalElaspedTime) return;
  const float duration = FrameDuration();
  do {
    // Read before ShowPicture, which moves the render index on.
    const int32_t repeat = m_PictureQueue[m_PictureQueueRenderIndex].m_RepeatFrame;
    ShowPicture();
    if (m_PictureQueueSize == 0 ||
        m_NextRenderElaspedTime + duration * static_cast<float>(repeat + 1) > m_TotalElaspedTime)
      break;
  } while (true);
}

void TVideo::Update(float dt) {
  if (!m_IsPlaying || m_IsPaused) return;
  AssertMainThread();
  // Must be in milliseconds, the unit of FrameDuration.
  m_TotalElaspedTime += dt;
  FlushThreadDebugLog();
  DecodeStep();
  RefreshVideoTimer();
  if (m_TriggerStopVideo) {
    m_TriggerStopVideo = false;
    // Stop comes before the finished callback, so the callback finds everything released and may
    // start playing again.
    Stop();
    if (m_OnVideoFinishedCallbackFunction) m_OnVideoFinishedCallbackFunction();
  }
  if (m_TriggerLoopVideo) {
    m_TriggerLoopVideo = false;
    Stop();
    Play();
  }
  // The sound waits for the first picture so that both begin together. The clock restarts at 0
  // while the next render time keeps the first picture's duration, so that picture gets its full
  // time even after slow decoding.
  if (m_FirstFrameDecoded && !m_FirstFrameUpdateCompleted) {
    m_FirstFrameUpdateCompleted = true;
    if (!m_AudioFileName.empty())
      if (TSoundManager* sounds = SoundManager()) sounds->PlayOneShotSound(m_AudioFileName, m_AudioFileName, 1.0f);
    m_TotalElaspedTime = 0;
  }
}

void TVideo::Render(float offsetX, float offsetY, float alpha) {
  // Until the first picture is decoded the sprite has no content worth drawing.
  if (!m_IsPlaying || !m_FirstFrameDecoded) return;
  // Positions and sizes are given in pixels of a 1024x768 screen and passed on as fractions of it:
  // x 512 becomes 0.5. A video without alpha ignores the caller's alpha.
  RenderSprite((m_XPos + offsetX) / 1024.0f, (m_YPos + offsetY) / 768.0f, m_Sprite.Width / 1024.0f,
               m_Sprite.Height / 768.0f, m_HasAlpha ? alpha : 2.0f, true, &m_Sprite);
}
