#include "platform/archive.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/file_io.h"
#include "platform/logger.h"
#include "platform/os/content_path.h"
#include "platform/os/private_temp.h"
#include "test_support.h"

namespace {

const std::string kKey = "s3cr3t-Key!";

struct Entry {
  std::string name;
  std::string contents;
  // Overrides for broken directories.
  int64_t offset = -1;
  int64_t size = -1;
};

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Scramble(const std::string& plain, const std::string& key) {
  std::string out = plain;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

// An archive in the game's format: header, scrambled contents, then the directory.
std::string BuildArchive(const std::vector<Entry>& entries, const std::string& key,
                         uint32_t directoryField = UINT32_MAX, const char* magic = "BASPACK") {
  std::string body;
  std::vector<uint32_t> offsets;
  for (const Entry& e : entries) {
    offsets.push_back(static_cast<uint32_t>(15 + body.size()));
    body += Scramble(e.contents, key);
  }
  std::string out(magic, 7);
  PutU32(out, static_cast<uint32_t>(15 + body.size()));
  PutU32(out, directoryField != UINT32_MAX ? directoryField : static_cast<uint32_t>(entries.size() * 64));
  out += body;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::string name = entries[i].name;
    name.resize(255, '\0');
    out += name;
    PutU32(out, entries[i].offset >= 0 ? static_cast<uint32_t>(entries[i].offset) : offsets[i]);
    PutU32(out, entries[i].size >= 0 ? static_cast<uint32_t>(entries[i].size)
                                     : static_cast<uint32_t>(entries[i].contents.size()));
  }
  return out;
}

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
  return s + s + "tail";
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A temporary folder of the test's own: opening an archive clears the leftovers of
    // earlier runs there.
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr) savedTmp = tmp, hadTmp = true;
    setenv("TMPDIR", temp.path().c_str(), 1);
    setenv("XDG_DATA_HOME", logs.path().c_str(), 1);
    InitializeLogger("/opt/game/scrivel");
    SetContentRoot(root.path());
  }
  void TearDown() override {
    pck_SetAutoDelete(true);
    pck_End();
    SetContentRoot("");
    UninitializeLogger();
    unsetenv("XDG_DATA_HOME");
    if (hadTmp) {
      setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

  bool Open(const std::vector<Entry>& entries, const std::string& key = kKey) {
    WriteWholeFile(root / "data.pak", BuildArchive(entries, key));
    return pck_SetDataSource("data.pak", key);
  }
  std::string Log() const { return Logger != nullptr ? ReadWholeFile(Logger->LogFileName()) : ""; }

  TempDir temp;
  TempDir logs;
  TempDir root;
  std::string savedTmp;
  bool hadTmp = false;
};

// A copy of the program in a process of its own that opens the archive, extracts a file
// and then waits: killed, it leaves its extraction folder behind as a killed game does;
// told to end, it closes the archive.
struct OtherCopy {
  pid_t pid = -1;
  std::string folder;
  int end = -1;

  explicit OtherCopy(const std::string& key) {
    int told[2], wait[2];
    if (pipe(told) != 0 || pipe(wait) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(told[0]);
      close(wait[1]);
      std::string path;
      if (pck_SetDataSource("data.pak", key) && !pck_LoadFile("a.txt", true).empty()) path = pck_TempFolder();
      path += '\n';
      if (write(told[1], path.data(), path.size()) != static_cast<ssize_t>(path.size())) _exit(2);
      char byte = 0;
      while (read(wait[0], &byte, 1) > 0) {
      }
      pck_End();
      _exit(0);
    }
    close(told[1]);
    close(wait[0]);
    end = wait[1];
    char c = 0;
    while (read(told[0], &c, 1) == 1 && c != '\n') folder += c;
    close(told[0]);
  }
  void Kill() {
    kill(pid, SIGKILL);
    Reap();
  }
  void Reap() {
    if (end >= 0) close(end);
    end = -1;
    if (pid > 0) waitpid(pid, nullptr, 0);
    pid = -1;
  }
  ~OtherCopy() { Reap(); }
};

}  // namespace

TEST_F(ArchiveTest, EntriesComeBackByteForByte) {
  ASSERT_TRUE(Open({{"\\data\\images\\a.png", AllBytes()},
                    {"\\DATA\\X.INI", "[Settings]\r\n"},
                    {"\\data\\dup.txt", "first"},
                    {"\\data\\empty.bin", ""},
                    {"\\data\\dup.txt", "second"}}));

  const std::string a = pck_LoadFile("data/images/a.png", false);
  EXPECT_EQ(a, pck_TempFolder() + "/data_images_a.png");
  EXPECT_EQ(ReadWholeFile(a), AllBytes());
  EXPECT_EQ(pck_LoadFile("DATA\\IMAGES\\A.PNG", false), pck_TempFolder() + "/DATA_IMAGES_A.PNG");
  EXPECT_EQ(ReadWholeFile(pck_TempFolder() + "/DATA_IMAGES_A.PNG"), AllBytes());

  EXPECT_EQ(ReadWholeFile(pck_LoadFile("\\data\\x.ini", false)), "[Settings]\r\n");
  EXPECT_EQ(ReadWholeFile(pck_LoadFile("data\\dup.txt", false)), "first");  // first entry wins
  const std::string empty = pck_LoadFile("data\\empty.bin", true);
  ASSERT_FALSE(empty.empty());
  EXPECT_TRUE(std::filesystem::exists(empty));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);

  // Names without a dot never reach the archive; unknown names give nothing.
  EXPECT_EQ(pck_LoadFile("data\\x", false), "");
  EXPECT_EQ(pck_LoadFile("data\\none.png", false), "");
  EXPECT_EQ(pck_LoadFile("", false), "");

  EXPECT_EQ(PAK_ExtractFileSize("\\data\\images\\a.png"), AllBytes().size());
  EXPECT_EQ(pck_getFileSize("data/images/A.png"), static_cast<int32_t>(AllBytes().size()));
  EXPECT_EQ(pck_getFileSize("data\\empty.bin"), 0);
  EXPECT_EQ(pck_getFileSize("data"), 0);

  // Binary readers open extracted copies like any other file.
  int32_t handle = -1, size = 0, pos = 0;
  OpenFichierRead(pck_LoadFile("data\\images\\a.png", false), handle, size);
  ASSERT_GE(handle, 0);
  uint32_t first4 = 0;
  ReadVariable(first4, handle, pos);
  EXPECT_EQ(first4, 0x03020100u);
  CloseFichier(handle);

  EXPECT_EQ(Log().find(kKey), std::string::npos);
}

TEST_F(ArchiveTest, LooseFilesWinWhateverTheirCase) {
  WriteWholeFile(root / "Data/X.ini", "loose");
  WriteWholeFile(root / "only-on-disk.txt", "disk");
  ASSERT_TRUE(Open({{"\\DATA\\X.INI", "archived"}, {"\\data\\y.ini", "y"}}));
  for (const std::string name : {"data\\x.ini", "DATA\\X.INI", "\\data/X.Ini"}) {
    EXPECT_EQ(pck_LoadFile(name, false), root / "Data/X.ini") << name;
  }
  EXPECT_EQ(pck_getFileSize("data\\x.ini"), 5);
  // With an archive open, existence is the archive's word.
  EXPECT_TRUE(pck_FileExists("data\\x.ini"));
  EXPECT_TRUE(pck_FileExists("  DATA/Y.INI "));
  EXPECT_FALSE(pck_FileExists("only-on-disk.txt"));
  EXPECT_EQ(pck_LoadFile("only-on-disk.txt", false), root / "only-on-disk.txt");
  // A name that tries to leave the content folder is not a loose file.
  EXPECT_EQ(pck_LoadFile("..\\" + std::filesystem::path(root.path()).filename().string() + "\\only-on-disk.txt", false),
            "");
}

TEST_F(ArchiveTest, MalformedArchivesAreRefused) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  const std::vector<Entry> one = {{"\\a.txt", "abc"}};
  std::string truncated = BuildArchive(one, kKey);
  truncated.resize(truncated.size() - 10);
  const std::vector<Row> rows = {
      {"bad magic", BuildArchive(one, kKey, UINT32_MAX, "BASPACX")},
      {"directory field 130", BuildArchive(one, kKey, 130)},
      {"directory past the end", truncated},
      {"short header", std::string("BASPACK\0\0", 9)},
  };
  for (const Row& row : rows) {
    WriteWholeFile(root / "data.pak", row.bytes);
    EXPECT_FALSE(pck_SetDataSource("data.pak", kKey)) << row.what;
    EXPECT_EQ(pck_LoadFile("a.txt", false), "") << row.what;
  }
  EXPECT_FALSE(pck_SetDataSource("missing.pak", kKey));

  // Without the key setting the archive stays shut and loose files still load.
  WriteWholeFile(root / "loose.txt", "l");
  WriteWholeFile(root / "data.pak", BuildArchive(one, kKey));
  EXPECT_FALSE(pck_SetDataSource("data.pak", ""));
  EXPECT_EQ(pck_LoadFile("a.txt", false), "");
  EXPECT_EQ(pck_LoadFile("LOOSE.TXT", false), root / "loose.txt");
  EXPECT_TRUE(pck_FileExists("loose.txt"));
}

TEST_F(ArchiveTest, EntriesOutsideTheFileAreRefusedAndLogged) {
  ASSERT_TRUE(Open({{"\\good.txt", "good"},
                    {"\\past-end.txt", "abc", -1, 5000},
                    {"\\far.txt", "abc", 0x7FFFFFF0, 4},
                    {"\\wrap.txt", "abc", 0xFFFFFFF0, 0x20}}));
  EXPECT_EQ(ReadWholeFile(pck_LoadFile("good.txt", false)), "good");
  for (const char* name : {"past-end.txt", "far.txt", "wrap.txt"}) {
    EXPECT_EQ(pck_LoadFile(name, false), "") << name;
    EXPECT_NE(Log().find(std::string("Archive entry \\") + name + " lies outside the file"), std::string::npos)
        << name;
  }
}

TEST_F(ArchiveTest, NonPersistentCopiesLastUntilTheNextRequest) {
  ASSERT_TRUE(Open({{"\\one.txt", "1"}, {"\\two.txt", "2"}}));
  const std::string one = pck_LoadFile("one.txt", false);
  WriteWholeFile(one, "touched");  // a second request must not extract again
  EXPECT_EQ(pck_LoadFile("one.txt", false), one);
  EXPECT_EQ(ReadWholeFile(one), "touched");

  const std::string two = pck_LoadFile("two.txt", false);
  EXPECT_FALSE(std::filesystem::exists(one));
  EXPECT_EQ(ReadWholeFile(two), "2");

  pck_SetAutoDelete(false);  // keep files
  pck_LoadFile("one.txt", false);
  EXPECT_TRUE(std::filesystem::exists(two));
  pck_SetAutoDelete(true);

  // A copy that vanished (purged) is extracted again rather than handed out missing.
  const std::string again = pck_LoadFile("one.txt", false);
  std::filesystem::remove(again);
  EXPECT_EQ(ReadWholeFile(pck_LoadFile("one.txt", false)), "1");

  EXPECT_TRUE(pck_EndFile(again));
  EXPECT_FALSE(std::filesystem::exists(again));
}

TEST_F(ArchiveTest, PersistentCopiesStayUntilReleasedAndSurvivePurge) {
  ASSERT_TRUE(Open({{"\\video.ogv", "frames"}, {"\\a.txt", "a"}, {"\\b.txt", "b"}}));
  const std::string video = pck_LoadFile("video.ogv", true);
  // Paths that differ only in case are one file, as on the platform the game came from.
  EXPECT_EQ(pck_LoadFile("VIDEO.OGV", true), video);
  EXPECT_TRUE(isPersistentFile("video.ogv"));
  EXPECT_TRUE(isPersistentFile("/any/where/VIDEO.ogv"));
  EXPECT_EQ(pck_LoadFile("video.ogv", true), video);

  const std::string a = pck_LoadFile("a.txt", false);
  pck_LoadFile("b.txt", false);
  EXPECT_TRUE(std::filesystem::exists(video));
  EXPECT_FALSE(std::filesystem::exists(a));

  // Purge deletes only what is not persistent, and only inside the private folder.
  WriteWholeFile(pck_TempFolder() + "/stray.tmp", "x");
  const std::string neighbour = std::filesystem::path(pck_TempFolder()).parent_path() / "gildmere";
  const bool neighbourExisted = std::filesystem::exists(neighbour);
  EXPECT_TRUE(pck_PurgeFiles());
  EXPECT_TRUE(std::filesystem::exists(video));
  EXPECT_FALSE(std::filesystem::exists(pck_TempFolder() + "/stray.tmp"));
  EXPECT_FALSE(std::filesystem::exists(pck_TempFolder() + "/b.txt"));
  EXPECT_EQ(std::filesystem::exists(neighbour), neighbourExisted);
  EXPECT_TRUE(std::filesystem::exists(root / "data.pak"));

  // A copy asked for both ways stays while it is persistent.
  const std::string shared = pck_LoadFile("a.txt", false);
  EXPECT_EQ(pck_LoadFile("a.txt", true), shared);
  pck_LoadFile("b.txt", false);
  EXPECT_EQ(ReadWholeFile(shared), "a");
  EXPECT_TRUE(pck_EndFile(shared));
  EXPECT_FALSE(std::filesystem::exists(shared));

  EXPECT_TRUE(pck_EndFile(pck_TempFolder() + "/VIDEO.ogv"));
  EXPECT_FALSE(std::filesystem::exists(video));
  EXPECT_FALSE(isPersistentFile("video.ogv"));
  // Releasing a loose file's path never deletes it.
  EXPECT_TRUE(pck_EndFile(root / "data.pak"));
  EXPECT_TRUE(std::filesystem::exists(root / "data.pak"));
}

TEST_F(ArchiveTest, ExtractionGoesToAPrivateFolderThatEndRemoves) {
  ASSERT_TRUE(Open({{"\\a.txt", "a"}}));
  const std::string folder = pck_TempFolder();
  ASSERT_FALSE(folder.empty());
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_NE(folder.find("gildmere-"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + kPrivateTempMarker)) << "marked as made here";
  TPrivateTempFolder other = CreatePrivateTempFolder("gildmere");
  EXPECT_NE(other.path, folder);
  const std::string otherPath = other.path;
  EXPECT_TRUE(RemovePrivateTempFolder(other));
  EXPECT_FALSE(std::filesystem::exists(otherPath));

  const std::string copy = pck_LoadFile("a.txt", true);
  ASSERT_EQ(stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  pck_End();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(pck_LoadFile("a.txt", false), "");
  EXPECT_FALSE(pck_FileExists("a.txt"));
}

TEST_F(ArchiveTest, ExtractionTakesEntryNamesAsStored) {
  // The entry-name operations look names up trimmed and upper-cased only; the content-name
  // operations also add a leading backslash and turn slashes into backslashes.
  ASSERT_TRUE(Open({{"\\data\\x.png", "xx"}, {"plain.txt", "p"}}));
  const std::string out = pck_TempFolder() + "/out.bin";
  struct Row {
    const char* name;
    bool entry;    // PAK_ExtractFile and PAK_ExtractFileSize find it
    bool content;  // pck_FileExists and pck_LoadFile find it
  };
  const Row rows[] = {
      {"\\data\\x.png", true, true},   {" \\DATA\\X.PNG\t", true, true}, {"data\\x.png", false, true},
      {"/data/x.png", false, true},    {"\\data/x.png", false, true},      {"PLAIN.TXT", true, false},
      {"\\plain.txt", false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(PAK_ExtractFile(r.name, out), r.entry);
    if (r.entry) {
      EXPECT_FALSE(ReadWholeFile(out).empty());
    }
    std::filesystem::remove(out);
    EXPECT_EQ(PAK_ExtractFileSize(r.name) != 0, r.entry);
    EXPECT_EQ(pck_FileExists(r.name), r.content);
    EXPECT_EQ(pck_LoadFile(r.name, false).empty(), !r.content);
  }
}

TEST_F(ArchiveTest, FailedExtractionIsAFailure) {
  ASSERT_TRUE(Open({{"\\data\\x.png", "x"}}));
  // Something that cannot be deleted sits where the copy would go.
  std::filesystem::create_directory(pck_TempFolder() + "/data_x.png");
  WriteWholeFile(pck_TempFolder() + "/data_x.png/inside", "i");
  EXPECT_EQ(pck_LoadFile("data\\x.png", false), "");
  EXPECT_EQ(pck_LoadFile("data\\x.png", false), "");  // never handed out afterwards
  EXPECT_EQ(pck_LoadFile("data\\x.png", true), "");
  EXPECT_FALSE(isPersistentFile("data_x.png"));
  EXPECT_FALSE(PAK_ExtractFile("\\data\\x.png", pck_TempFolder() + "/data_x.png"));
  EXPECT_NE(Log().find("Cannot replace"), std::string::npos);
  EXPECT_FALSE(pck_PurgeFiles());  // the folder in the way cannot be deleted either
  std::filesystem::remove_all(pck_TempFolder() + "/data_x.png");
  EXPECT_EQ(ReadWholeFile(pck_LoadFile("data\\x.png", false)), "x");
}

TEST_F(ArchiveTest, FileCopyTakesArchivedFiles) {
  ASSERT_TRUE(Open({{"\\data\\default.save", "defaults"}}));
  AddHostFolder(logs.path());  // the game's storage folder
  EXPECT_TRUE(FileCopy("data\\Default.save", logs / "progress.save"));
  RemoveHostFolder(logs.path());
  EXPECT_EQ(ReadWholeFile(logs / "progress.save"), "defaults");
}

TEST_F(ArchiveTest, ReopeningReplacesTheDirectory) {
  ASSERT_TRUE(Open({{"\\a.txt", "a"}}));
  ASSERT_TRUE(Open({{"\\b.txt", "b"}}, "other key"));
  EXPECT_EQ(pck_LoadFile("a.txt", false), "");
  EXPECT_EQ(ReadWholeFile(pck_LoadFile("b.txt", false)), "b");
  // The key restarts at every entry and only its first 255 characters count.
  const std::string longKey(300, 'k');
  ASSERT_TRUE(Open({{"\\c.txt", std::string(600, 'c')}, {"\\d.txt", "dd"}}, longKey.substr(0, 255)));
  ASSERT_TRUE(pck_SetDataSource("data.pak", longKey));
  EXPECT_EQ(ReadWholeFile(pck_LoadFile("c.txt", false)), std::string(600, 'c'));
  EXPECT_EQ(ReadWholeFile(pck_LoadFile("d.txt", false)), "dd");
}

TEST_F(ArchiveTest, TwoThreadsExtractWithoutMixingUp) {
  std::vector<Entry> entries;
  for (int i = 0; i < 8; ++i) entries.push_back({"\\f" + std::to_string(i) + ".bin", std::string(3000 + i, 'a' + i)});
  ASSERT_TRUE(Open(entries));
  auto work = [](int first, int* failures) {
    for (int round = 0; round < 100; ++round) {
      const int i = first + round % 4;
      const std::string path = pck_LoadFile("f" + std::to_string(i) + ".bin", true);
      if (ReadWholeFile(path) != std::string(3000 + i, 'a' + i)) ++*failures;
      pck_EndFile(path);
    }
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(work, 0, &failuresA);
  std::thread b(work, 4, &failuresB);
  a.join();
  b.join();
  EXPECT_EQ(failuresA + failuresB, 0);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(pck_TempFolder()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{kPrivateTempMarker}) << "nothing but the folder's mark";
}

// Every run holds its extraction folder while it lives; a run killed before it could
// remove its folder leaves it unheld, and the next opening of the archive removes it. A
// folder a running copy holds, and everything that is not such a folder of ours, stays.
TEST_F(ArchiveTest, OpeningRemovesTheFoldersOfEarlierRunsThatNoCopyHolds) {
  WriteWholeFile(root / "data.pak", BuildArchive({{"\\a.txt", "a"}}, kKey));
  OtherCopy killed(kKey), running(kKey);
  ASSERT_FALSE(killed.folder.empty());
  ASSERT_FALSE(running.folder.empty());
  killed.Kill();
  ASSERT_TRUE(std::filesystem::exists(killed.folder + "/a.txt")) << "the killed run left its folder";

  namespace fs = std::filesystem;
  const std::string t = temp.path();
  // Not ours, or not of our making: each is left as it is. A folder of this user named
  // and made like an extraction folder (0700, files only) but without the mark may be the
  // player's own (or an earlier build's, which cannot be told from one).
  WriteWholeFile(t + "/gildmere-Mine12/letter.txt", "the player's");
  fs::permissions(t + "/gildmere-Mine12", fs::perms::owner_all);
  // The mark that is a link, or a folder, is no mark.
  WriteWholeFile(t + "/gildmere-LnkMrk/keep.txt", "k");
  fs::create_symlink(t + "/gildmere-Mine12/letter.txt", t + "/gildmere-LnkMrk/" + kPrivateTempMarker);
  fs::permissions(t + "/gildmere-LnkMrk", fs::perms::owner_all);
  WriteWholeFile(t + "/gildmere-File12", "a file by the name");
  WriteWholeFile(t + "/elsewhere/keep.txt", "k");
  fs::create_directory_symlink(t + "/elsewhere", t + "/gildmere-Link12");
  WriteWholeFile(t + "/gildmere-Sub123/inner/keep.txt", "k");
  WriteWholeFile(t + "/gildmere-Sub123/keep.txt", "k");
  WriteWholeFile(t + "/gildmere-Mode12/keep.txt", "k");
  fs::permissions(t + "/gildmere-Mode12", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  WriteWholeFile(t + "/gildmere-Short/keep.txt", "k");
  WriteWholeFile(t + "/gildmere-Long123/keep.txt", "k");
  WriteWholeFile(t + "/gildmere-Dot.12/keep.txt", "k");
  WriteWholeFile(t + "/gildmere/keep.txt", "k");
  WriteWholeFile(t + "/other-Abc123/keep.txt", "k");
  // Another user's folder (only root can make one here).
  WriteWholeFile(t + "/gildmere-User12/keep.txt", "k");
  const bool otherUser = chown((t + "/gildmere-User12").c_str(), 4242, 4242) == 0;

  ASSERT_TRUE(pck_SetDataSource("data.pak", kKey));
  const std::string mine = pck_TempFolder();
  EXPECT_FALSE(fs::exists(killed.folder)) << "the killed run's folder is removed";
  EXPECT_TRUE(fs::exists(running.folder + "/a.txt")) << "the running copy's folder stays";
  EXPECT_NE(Log().find("Removed " + killed.folder + ", the extraction folder of an earlier run that no running copy holds"),
            std::string::npos)
      << Log();
  for (const char* kept : {"gildmere-Mine12/letter.txt", "gildmere-LnkMrk/keep.txt", "gildmere-File12", "elsewhere/keep.txt", "gildmere-Sub123/inner/keep.txt",
                           "gildmere-Sub123/keep.txt", "gildmere-Mode12/keep.txt", "gildmere-Short/keep.txt",
                           "gildmere-Long123/keep.txt", "gildmere-Dot.12/keep.txt", "gildmere/keep.txt",
                           "other-Abc123/keep.txt"})
    EXPECT_TRUE(fs::exists(t + "/" + kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(t + "/gildmere-Link12"));
  if (otherUser) {
    EXPECT_TRUE(fs::exists(t + "/gildmere-User12/keep.txt"));
  }

  // This run's own folder is held in turn: another start's clean-up leaves it alone.
  const pid_t beside = fork();
  if (beside == 0) _exit(static_cast<int>(RemoveLeftoverPrivateTempFolders("gildmere").size()));
  int status = -1;
  waitpid(beside, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another start removed nothing";
  EXPECT_TRUE(fs::is_directory(mine));
  EXPECT_TRUE(fs::exists(running.folder + "/a.txt"));
  running.Reap();
  EXPECT_FALSE(fs::exists(running.folder)) << "a copy that ends removes its own folder";
}

// With no file descriptor left, the folder mkdtemp makes cannot be opened to be held: the
// making fails, and leaves no folder behind (it tried eight times, and left eight).
TEST(PrivateTempFolder, AFolderThatCannotBeHeldIsNotLeftBehind) {
  TempDir temp;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TMPDIR", temp.path().c_str(), 1);
    // Every descriptor below a small limit taken: nothing more can be opened.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(3);
    while (open("/dev/null", O_RDONLY | O_CLOEXEC) >= 0) {
    }
    TPrivateTempFolder folder = CreatePrivateTempFolder("gildmere");
    _exit(folder.path.empty() ? 0 : 2);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "the descriptor limit could not be lowered";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "no folder can be held without a descriptor";
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) left.push_back(entry.path().filename());
  EXPECT_TRUE(left.empty()) << "left behind: " << (left.empty() ? std::string() : left.front()) << " and "
                            << (left.empty() ? 0 : left.size() - 1) << " more";

  // A folder that can be held is made, held and marked as before.
  const char* runTemp = std::getenv("TMPDIR");
  const std::string saved = runTemp != nullptr ? runTemp : "";
  setenv("TMPDIR", temp.path().c_str(), 1);
  TPrivateTempFolder folder = CreatePrivateTempFolder("gildmere");
  if (runTemp != nullptr) {
    setenv("TMPDIR", saved.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ASSERT_FALSE(folder.path.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(folder.path + "/" + kPrivateTempMarker));
  EXPECT_TRUE(RemovePrivateTempFolder(folder));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}
