#pragma once
// A tiny MP4 for the video tests, made with ffmpeg at test time: frames pictures of
// 32 x 32 at 25 per second (one every 40 ms), without B-frames so the decoder holds
// nothing back.
#include <cstdlib>
#include <filesystem>
#include <string>

inline bool WriteClip(const std::string& path, int frames) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const std::string command =
      "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'testsrc=size=32x32:rate=25' -frames:v " +
      std::to_string(frames) + " -c:v mpeg4 -bf 0 -pix_fmt yuv420p '" + path + "' </dev/null";
  return std::system(command.c_str()) == 0;
}
