// Writes the generated part of the fuzz targets' seed corpus: make_seeds <folder>
// makes <folder>/<target>/ for the targets whose inputs cannot simply be copied from
// tests/fixtures and sample/: .level files of both formats, small archives, XML documents,
// pictures of every kind the loaders meet (with the picture target's name byte in front),
// UTF-16 and INI texts, and the containers of the test scripts compiled for the VM target.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/level_file.h"
#include "fuzz_script.h"
#include "fuzz_support.h"
#include "platform/os/content_path.h"
#include "screen_set_samples.h"
#include "sprite_test_images.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <seed folder> <source folder>\n", argv[0]);
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path source = argv[2];

  // .level: the tests' sample screen set saved by the writer, and both formats as bytes.
  SetContentRoot((out / "level").string());
  fs::create_directories(out / "level");
  MakeSampleScreenSet(CurrentScreenSet);
  if (!SaveScreenSetToFile((out / "level" / "saved.level").string())) return 1;
  Write(out / "level" / "current.level", SampleLevelBytes(false).bytes);
  Write(out / "level" / "previous.level", SampleLevelBytes(true).bytes);
  SetContentRoot("");

  // Archives: mode byte 0 opens the bytes as an archive, 1 packs entries cut from them.
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"\\data\\a.ini", "[S]\r\nk=v\r\n"}, {"\\DATA\\B.PNG", "\x89PNG"}, {"\\data\\a.ini", "dup"}, {"\\e.bin", ""}};
  const std::string archive = fuzz::PackArchive(entries, "fuzz-Key!");
  Write(out / "archive" / "built", std::string(1, '\0') + archive);
  Write(out / "archive" / "entries", std::string("\x01\x02" "abcdefgh\x01" "wxyz\x00", 17));

  // XML.
  Write(out / "xml" / "events.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Events>\n  <Event name=\"SFX_ItemFound\" loop=\"TRUE\" "
        "volume=\"0.5\">\n    <X>2.5</X><Count>0x10</Count><Text> hello </Text><Nested><A/></Nested>\n  </Event>\n"
        "  <!-- a comment -->\n  <Event name=\"Second\"/>text<![CDATA[raw]]>\n</Events>\n");
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "<n a=\"" + std::to_string(i) + "\">";
  for (int i = 0; i < 100; ++i) deep += "</n>";
  Write(out / "xml" / "deep.xml", deep);

  // Pictures: the first byte chooses the file name (0 .png, 1 .jpg, 2 .bmp, 3 .tga, 4 none).
  using sprite_images::TRgba;
  const auto pattern = [](int x, int y) {
    return TRgba{static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 30), static_cast<uint8_t>(x + y), 128};
  };
  for (int type : {0, 2, 6}) {
    Write(out / "picture" / ("png" + std::to_string(type)), std::string(1, '\0') +
                                                              sprite_images::EncodePng(5, 4, type, pattern));
  }
  Write(out / "picture" / "png3", std::string(1, '\0') + sprite_images::EncodePng(
                                                             5, 4, 3, [](int x, int) { return TRgba{uint8_t(x % 2)}; },
                                                             {{1, 2, 3, 0}, {4, 5, 6, 255}}, 1));
  Write(out / "picture" / "jpg", std::string(1, '\1') + sprite_images::EncodeJpeg(8, 8, pattern));
  Write(out / "picture" / "bmp4", std::string(1, '\2') + std::string("BMP\0", 4));

  // Text: UTF-16 in both orders, and an INI file in UTF-16.
  Write(out / "utf16" / "le", Utf16Bytes(u"K\u00e9y=Gr\u00fc\u00dfe \u65e5\u672c\r\nB=2\nC=\xD83D\xDE00\r", false, true));
  Write(out / "utf16" / "be", Utf16Bytes(u"TITLE=Hallo\r\n", true, true));
  Write(out / "ini" / "wide.ini", Utf16Bytes(u"[Setup]\r\nLanguage=DE\r\n[setup]\r\nx=1\r\n", false, true));

  // The VM's containers: the test scripts as the compiler target compiles them.
  fuzz::StartScripts();
  int compiled = 0;
  for (const auto& file : fs::recursive_directory_iterator(source / "tests" / "fixtures" / "script")) {
    if (file.path().extension() != ".pas") continue;
    std::string container;
    CompileScript(Read(file.path()), container);
    if (!CompileErrorText.empty() || container.empty()) continue;
    Write(out / "vm" / (file.path().stem().string() + ".scrb"), container);
    ++compiled;
  }
  // An item script as the game's data has them: it calls the game's host functions,
  // which the test scripts above do not.
  const std::string itemScript =
      "procedure OnClick;\r\nvar Name: string;\r\nbegin\r\n  Name := GetName();\r\n"
      "  if HasItem('TOOL_Key') and not IsTaskComplete('FindKey') then\r\n"
      "    SetTaskStepComplete('FindKey', 'Chest')\r\n  else\r\n    ShowDialog(Name + '_Locked', '');\r\n"
      "  PlaySoundEvent('SFX_Open');\r\nend;\r\n\r\nbegin\r\n  DebugLog('loaded ' + GetName());\r\nend.\r\n";
  std::string container;
  CompileScript(itemScript, container);
  if (!CompileErrorText.empty() || container.empty()) {
    std::fprintf(stderr, "make_seeds: the item script does not compile: %s\n", CompileErrorText.c_str());
    return 1;
  }
  Write(out / "compiler" / "item_script.pas", itemScript);
  Write(out / "vm" / "item_script.scrb", container);
  ++compiled;
  UnitiailizeCompiler();
  std::printf("make_seeds: %d script containers\n", compiled);
  return 0;
}
