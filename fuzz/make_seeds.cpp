// Gathers the fuzz targets' seed corpus: make_seeds <seed folder> <source folder> [target...]
// makes <seed folder>/<target>/ afresh for each target of fuzz/targets.txt (all of them when
// none is named): the inputs generated here, for what cannot simply be copied from
// tests/fixtures and sample/ (.level files of both formats, small archives, XML documents,
// pictures of every kind the loaders meet, with the picture target's name byte in front,
// UTF-16 and INI texts, the containers of the test scripts compiled for the VM target, scripts
// and containers of the shapes the VM's two loops once disagreed on), then
// copies of the project's own files that the target's line names. It is one process however
// many files the globs find: a copy per file from a shell made the test command's seed step
// take minutes on a busy machine.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fnmatch.h>

#include "../tests/scene/particle_file_builder.h"
#include "../tests/script/vm_asm.h"
#include "core/game_engine.h"
#include "core/game_settings.h"
#include "core/level_file.h"
#include "core/profile.h"
#include "core/screen_state.h"
#include "core/world_definition.h"
#include "fuzz_script.h"
#include "services/dialog_manager.h"
#include "services/ui_bar.h"
#include "services/achievements.h"
#include "services/cutscene_player.h"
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

// The seed list's globs, expanded below the source folder the way bash does with globstar
// and nullglob: "**" as a whole component is any depth of folders (none too) without
// following links, other components are patterns, and a hidden name matches only a
// pattern that starts with a dot. Regular files only (links to them too).
void Expand(const fs::path& root, const std::vector<std::string>& parts, size_t at, const fs::path& relative,
            std::vector<fs::path>& found) {
  std::error_code ec;
  if (at == parts.size()) {
    if (fs::is_regular_file(root / relative, ec)) found.push_back(relative);
    return;
  }
  if (!fs::is_directory(root / relative, ec)) return;
  if (parts[at] == "**") Expand(root, parts, at + 1, relative, found);
  for (const auto& entry : fs::directory_iterator(root / relative, ec)) {
    const std::string name = entry.path().filename().string();
    if (parts[at] == "**") {
      if (name[0] != '.' && entry.is_directory(ec) && !entry.is_symlink(ec))
        Expand(root, parts, at, relative / name, found);
    } else if (fnmatch(parts[at].c_str(), name.c_str(), FNM_PERIOD) == 0) {
      Expand(root, parts, at + 1, relative / name, found);
    }
  }
}

std::vector<std::string> Words(const std::string& line, char separator) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line + separator) {
    const bool split = separator == ' ' ? (c == ' ' || c == '\t' || c == '\r') : c == separator;
    if (!split) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Fills <out>/<target>/ for each line of the seed list (the named targets only, when some
// are): the generated inputs as generated_<name>, then each glob's files named after their
// path with "/" as "_", behind the line's byte where it gives one ("\NNN:", octal).
// Answers the number of named targets not in the list, or -1 when the list is unreadable.
int CopySeeds(const fs::path& out, const fs::path& generated, const fs::path& source,
              const std::vector<std::string>& named) {
  std::ifstream list(source / "fuzz" / "targets.txt");
  if (!list) return -1;
  size_t found = 0;
  std::string line;
  while (std::getline(list, line)) {
    const std::vector<std::string> words = Words(line, ' ');
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& name = words[0];
    if (!named.empty() && std::find(named.begin(), named.end(), name) == named.end()) continue;
    ++found;
    const fs::path folder = out / name;
    fs::create_directories(folder);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(generated / name.substr(name.rfind("fuzz_", 0) == 0 ? 5 : 0), ec))
      if (entry.is_regular_file(ec))
        fs::copy_file(entry.path(), folder / ("generated_" + entry.path().filename().string()),
                      fs::copy_options::overwrite_existing);
    for (size_t i = 2; i < words.size(); ++i) {
      std::string glob = words[i];
      std::string prefix;
      if (glob.size() > 5 && glob[0] == '\\' && glob[4] == ':' &&
          std::all_of(glob.begin() + 1, glob.begin() + 4, [](char c) { return c >= '0' && c <= '7'; })) {
        prefix = std::string(1, static_cast<char>(std::stoi(glob.substr(1, 3), nullptr, 8)));
        glob = glob.substr(5);
      }
      std::vector<fs::path> files;
      Expand(source, Words(glob, '/'), 0, fs::path(), files);
      for (const fs::path& file : files) {
        std::string flat = file.generic_string();
        std::replace(flat.begin(), flat.end(), '/', '_');
        if (prefix.empty()) {
          fs::copy_file(source / file, folder / flat, fs::copy_options::overwrite_existing);
        } else {
          Write(folder / flat, prefix + Read(source / file));
        }
      }
    }
  }
  return static_cast<int>(named.size()) - static_cast<int>(named.empty() ? 0 : found);
}

// The generated inputs, in <out>/<target without "fuzz_">/.
int Generate(const fs::path& out, const fs::path& source) {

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

  // Damaged picture headers: a JPEG and a TGA declaring sizes far beyond the limits.
  {
    std::string jpg = sprite_images::EncodeJpeg(8, 8, pattern);
    const size_t sof = jpg.find("\xFF\xC0");
    if (sof != std::string::npos) jpg.replace(sof + 5, 4, "\x3A\x39\x2E\x10");  // 14905 x 11792
    Write(out / "picture" / "huge_jpg", std::string(1, '\1') + jpg);
    std::string tga(18, '\0');
    tga[2] = 10;
    tga[12] = tga[13] = tga[14] = tga[15] = '\x7F';
    tga[16] = 24;
    Write(out / "picture" / "huge_tga", std::string(1, '\3') + tga);
  }

  // Long operator chains and the two programs of the code generator's temporaries.
  {
    std::string chain = "var X, Y: Integer;\nbegin\nX := 1";
    for (int i = 0; i < 10000; ++i) chain += "+Y";
    Write(out / "compiler" / "long_chain.pas", chain + ";\nend.\n");
    std::string compare = "var X, Y: Integer;\nbegin\nX := Y";
    for (int i = 0; i < 300; ++i) compare += "<Y";
    Write(out / "compiler" / "comparison_chain.pas", compare + ";\nend.\n");
    Write(out / "compiler" / "mod_in_double.pas",
          "var d: Double; i: Integer;\nbegin\n  i := 1234;\n  d := (i mod 100) * 10.0;\nend.\n");
  }

  // Particle files: the list, a zero byte, then the emitter file; one record within the
  // limits and one beyond them.
  {
    const std::string list = "[Particle File 0]\r\nFilePath=data\\particles\\in.dat\r\n";
    EmitterPlan spark;
    spark.type = "Spark";
    spark.pool = 30;
    spark.startDuration = 250;
    Write(out / "particles" / "list_and_file", list + std::string(1, '\0') + ParticleFile(7, {spark}));
    EmitterPlan huge = spark;
    huge.pool = 2147483647;
    huge.startDuration = 1e12f;
    Write(out / "particles" / "beyond_limits", list + std::string(1, '\0') + ParticleFile(7, {huge, spark}));
  }

  // achievement.save as the game writes it, and cut short.
  {
    const fs::path folder = out / "achievements" / "content";
    fs::create_directories(folder / "data");
    Write(folder / "data" / "Achievements.xml",
          "<Achievements><A Name=\"Explorer\"/><A Name=\"Collector\"/><!-- c --><A Name=\"Finisher\"/>"
          "</Achievements>");
    SetContentRoot(folder.string());
    TAchievementManager achievements;
    achievements.SetStarFound(3);
    achievements.SetSketchDone(1);
    if (TAchievement* a = achievements.GetAchievement("Collector")) a->m_Completed = true;
    // (Files are written inside the content folder only.)
    const bool saved = achievements.Encode((folder / "achievement.save").string());
    const std::string bytes = Read(folder / "achievement.save");
    SetContentRoot("");
    fs::remove_all(folder);
    if (!saved) return 1;
    Write(out / "achievements" / "saved", bytes);
    Write(out / "achievements" / "short", bytes.substr(0, bytes.size() / 2));
  }

  // progress.save of a new profile, with a task step done and a dialog queued, and cut short.
  {
    const fs::path folder = out / "progress" / "storage";
    fs::create_directories(folder / "data");
    fs::create_directories(folder / "profile" / "F");
    Write(folder / "data" / "Tasks.xml",
          "<Tasks><Task label=\"FindKey\"><Step label=\"look\"><Hint label=\"h1\"/></Step>"
          "<Step label=\"take\"/></Task><Task label=\"Leave\"/></Tasks>");
    Write(folder / "data" / "Achievements.xml", "<Achievements><A Name=\"Explorer\"/></Achievements>");
    SetContentRoot(folder.string());
    StorageFolder = folder.string() + "/";
    WorldDefinition.numberOfScreenSets = 2;
    WorldDefinition.screenSet[0].filename = "data\\Study.level";
    WorldDefinition.screenSet[1].filename = "data\\Attic.level";
    CurrentScreen = 4;
    TGameEngine engine;
    engine.m_DialogManager = std::make_unique<TDialogManager>();
    engine.m_UIBar = std::make_unique<TUIBar>(nullptr);
    GameEngine = &engine;
    bool saved = false;
    {
      TProfile profile("F");
      profile.progressionID = 2;
      profile.AddFriendlyVariableID("door");
      saved = profile.SaveProfile();
    }
    GameEngine = nullptr;
    const std::string bytes = Read(folder / "profile" / "F" / "progress.save");
    StorageFolder.clear();
    SetContentRoot("");
    fs::remove_all(folder);
    if (!saved || bytes.empty()) return 1;
    Write(out / "progress" / "new_profile", bytes);
    Write(out / "progress" / "short", bytes.substr(0, bytes.size() / 2));
  }

  // A 3-D model in the MilkShape text format: one mesh, one material, one bone.
  Write(out / "model" / "triangle.txt",
        "// MilkShape 3D ASCII\n\nFrames: 30\nFrame: 1\n\nMeshes: 1\n\"Tri\" 0 0\n3\n"
        "0 0.0 0.0 0.0 0.0 0.0 0\n0 1.0 2.0 3.0 1.0 0.0 -1\n0 -1.0 5.0 0.0 0.0 1.0 -1\n2\n"
        "0.0 0.0 1.0\n0.0 1.0 0.0\n1\n0 0 1 2 0 1 1 1\n\nMaterials: 1\n\"Skin\"\n"
        "0.2 0.25 0.3 1.0\n0.8 0.7 0.6 1.0\n0.0 0.0 0.0 1.0\n0.1 0.0 0.0 1.0\n0.0\n1.0\n\"skin.png\"\n\"\"\n\n"
        "Bones: 1\n\"Root\"\n\"\"\n0 0.0 0.0 0.0 0.0 0.0 0.0\n1\n1.0 0.0 0.0 0.0\n1\n1.0 0.0 0.0 0.0\n");

  // Cut-scenes (first byte 0) and subtitles (first byte 1).
  {
    TCutScene cutscene;
    cutscene.MusicFile = "data\\music\\theme.ogg";
    cutscene.numberOfFrames = 2;
    cutscene.frame.resize(2);
    for (int f = 0; f < 2; ++f) {
      TCutSceneFrame& frame = cutscene.frame[static_cast<size_t>(f)];
      frame.numberOfLayers = 2;
      frame.duration = 1000;
      frame.subTitleText = "SUB_" + std::to_string(f);
      for (int l = 0; l < 2; ++l) {
        frame.layer[l].visualFilename = "data\\art\\f" + std::to_string(f) + ".png";
        frame.layer[l].keyframe[1].alpha = 0.5f;
      }
    }
    const fs::path path = out / "cutscene" / "written";
    fs::create_directories(path.parent_path());
    SetContentRoot(path.parent_path().string());
    const bool written = WriteCutsceneFile(path.string(), cutscene);
    SetContentRoot("");
    if (!written) return 1;
    const std::string bytes = Read(path);
    Write(path, std::string(1, '\0') + bytes);
    Write(out / "cutscene" / "cut", std::string(1, '\0') + bytes.substr(0, bytes.size() / 3));
    Write(out / "cutscene" / "subtitles",
          "\1<?xml version=\"1.0\"?>\n<Subs VideoWidth=\"1024\" VideoHeight=\"512\">\n"
          "<Subtitle><StartTime>0</StartTime><Duration>900</Duration><TextLabel>SUB_A</TextLabel>"
          "<Position><X>-1</X><Y>-1</Y><Z>0</Z></Position><FadeInDuration>100</FadeInDuration></Subtitle>\n"
          "<Subtitle><StartTime>1000</StartTime><Duration>500</Duration><TextLabel>SUB_B</TextLabel>"
          "<Position><X>30</X><Y>40</Y><Z>2</Z></Position><Justification>Left</Justification></Subtitle>\n"
          "</Subs>\n");
  }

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
  Write(out / "vm_differential" / "item_script.pas", itemScript);
  // FOR loops whose bound is their own variable (read again after every step, so
  // only the break ends them): a global with TO and DOWNTO, a local, and VAR
  // parameters given the same variable.
  Write(out / "vm_differential" / "for_own_bound.pas",
        "var\n  i, n, m: Integer;\n\nfunction Local: Integer;\nvar\n  k, c: Integer;\nbegin\n  k := 2;\n"
        "  for k := 1 to k do\n  begin\n    c := c + 1;\n    if c >= 6 then break;\n  end;\n"
        "  Result := c * 100 + k;\nend;\n\nbegin\n  i := 2;\n  for i := 1 to i do\n  begin\n"
        "    n := n + 1;\n    if n >= 6 then break;\n  end;\n  for i := 5 downto i do\n  begin\n"
        "    m := m + 1;\n    if m >= 6 then break;\n  end;\n  n := n + Local;\nend.\n");
  Write(out / "vm_differential" / "for_var_parameters.pas",
        "var\n  x, y: Integer;\n\nprocedure Bounds(var a, b: Integer);\nbegin\n  for a := 1 to b do\n"
        "  begin\n    y := y + 1;\n    if y >= 6 then break;\n  end;\nend;\n\nprocedure OnClick;\n"
        "begin\n  Bounds(x, x);\nend;\n\nbegin\n  Bounds(x, x);\nend.\n");
  // A main block with nothing in it: on a new executer its return finds an empty stack
  // that has never had storage.
  Write(out / "vm_differential" / "empty_main.pas", "begin end.\n");
  // A container the compiler does not write: a pushed pointer re-aimed at a field of its
  // own target, which the byte loop stops at (it drops the old target first).
  {
    scasm::Container c;
    const uint32_t s32 = c.Type(btS32), text = c.Type(btString), ptr = c.Type(btPointer);
    const uint32_t rec = c.Var(c.Record({s32, text}));
    scasm::Code k;
    k.PushType(ptr)
        .SetPointer(scasm::V(scasm::Loc(1)), scasm::V(rec))
        .SetPointer(scasm::V(scasm::Loc(1)), scasm::El(scasm::Loc(1), 0))
        .Assign(scasm::V(scasm::Loc(1)), scasm::K(s32, btS32, 7))
        .Pop()
        .Ret();
    c.Main(k);
    Write(out / "vm_differential" / "pointer_through_itself.scrb", c.Build());
  }
  Write(out / "vm" / "item_script.scrb", container);
  ++compiled;
  UnitiailizeCompiler();
  std::printf("make_seeds: %d script containers\n", compiled);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <seed folder> <source folder> [target...]\n", argv[0]);
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path source = fs::absolute(argv[2]);
  const std::vector<std::string> named(argv + 3, argv + argc);
  fs::remove_all(out);
  fs::create_directories(out);
  const fs::path generated = out / ".generated";
  if (Generate(generated, source) != 0) return 1;
  const int missing = CopySeeds(out, generated, source, named);
  fs::remove_all(generated);
  if (missing != 0) {
    std::fprintf(stderr, "make_seeds: %s\n",
                 missing < 0 ? "cannot read fuzz/targets.txt" : "a target named is not in fuzz/targets.txt");
    return 1;
  }
  return 0;
}
