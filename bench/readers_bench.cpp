// Benchmark of the INI and XML readers on large files, run by hand (built with
// -DENGINE_BENCH=ON):
//   build-bench/bench_readers_bench [keys] [children]
//
// Writes an INI file of one section with `keys` keys (16,000 by default) and reads every
// key once by name, and an XML file whose root has `children` child elements (64,000 by
// default) and walks them by index, as the content loaders do. Prints the time of each
// and checks every value read.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/ini_file.h"
#include "platform/os/xml_doc.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 16000;
  const int children = argc > 2 ? std::atoi(argv[2]) : 64000;
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "readers_bench";
  std::filesystem::create_directories(folder);
  const std::string ini = (folder / "many.ini").string();
  const std::string xml = (folder / "many.xml").string();

  std::string text = "[Section]\r\n";
  for (int i = 0; i < keys; ++i) text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  Write(ini, text);
  text = "<Root>";
  for (int i = 0; i < children; ++i) text += "<Child n=\"" + std::to_string(i) + "\"/>";
  Write(xml, text + "</Root>");

  auto start = std::chrono::steady_clock::now();
  int wrong = 0;
  {
    const TIniFile file(ini);
    for (int i = 0; i < keys; ++i) wrong += file.ReadInteger("SECTION", "key" + std::to_string(i), -1) != i;
  }
  std::printf("INI: %d keys read once each in %.3f s (%d wrong)\n", keys, Seconds(std::chrono::steady_clock::now() - start),
              wrong);

  start = std::chrono::steady_clock::now();
  wrong = 0;
  {
    TXDoc doc(xml);
    const auto root = doc.GetRootNode();
    for (int32_t i = 0; i < root->GetNumChildren(); ++i) wrong += root->GetNode(i)->ReadString("n") != std::to_string(i);
  }
  std::printf("XML: %d children walked by index in %.3f s (%d wrong)\n", children,
              Seconds(std::chrono::steady_clock::now() - start), wrong);
  std::filesystem::remove_all(folder);
  return wrong == 0 ? 0 : 1;
}
