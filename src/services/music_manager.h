#pragma once
// Layered music.
//
// LEAST FORM: it keeps the volume; sequences, tracks, layers and cross-fades come with
// the music manager proper, which replaces this file.
class TMusicManager {
 public:
  TMusicManager() = default;
  virtual ~TMusicManager() = default;
  TMusicManager(const TMusicManager&) = delete;
  TMusicManager& operator=(const TMusicManager&) = delete;

  virtual void SetVolume(float volume) { m_Volume = volume; }
  // Stops the current sequence (with a fade-out when asked); none plays yet.
  virtual void StopSequence(bool /*fadeOut*/) {}

  float m_Volume = 1.0f;
};
