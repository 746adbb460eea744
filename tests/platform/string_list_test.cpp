/*
 * Checks the 8-bit TStringList and the wide TWideStringList: name=value lookup, case handling,
 * index bounds and loading from disk. Each test runs with the content root set to its own
 * temporary folder, and the root is cleared again afterwards. The loading test writes its input
 * files there first and then reads them back through the lists.
 */
#include "platform/os/string_list.h"

#include <gtest/gtest.h>

#include "platform/os/content_path.h"
#include "test_support.h"

namespace {

class StringListTest : public ::testing::Test {
 protected:
  void SetUp() override { SetContentRoot(dir.path()); }
  void TearDown() override { SetContentRoot(""); }
  TempDir dir;
};

TEST_F(StringListTest, NameValueAccessAndCase) {
  TStringList list;
  list.Add("EN");
  list.Add("Name=First");
  list.Add("name=Second");
  list.Add(" Spaced=x");
  list.Add("NoValue");
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.IndexOf("en"), 0);
  EXPECT_EQ(list.Values("NAME"), "First");
  EXPECT_EQ(list.Values("Spaced"), "");  // the name includes the leading space
  EXPECT_EQ(list.Values("NoValue"), "");
  EXPECT_EQ(list.Names(1), "Name");
  EXPECT_EQ(list.Names(4), "");
  EXPECT_EQ(list.ValueFromIndex(2), "Second");
  // Case now counts: "en" no longer finds "EN", and the lookup of "name" passes over "Name=First"
  // at index 1 to reach "name=Second" at index 2.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("en"), -1);
  EXPECT_EQ(list.Values("name"), "Second");
  EXPECT_THROW(list.Strings(5), std::out_of_range);
  EXPECT_THROW(list.Strings(-1), std::out_of_range);
  list.Delete(0);
  list.Insert(0, "DE");
  EXPECT_EQ(list[0], "DE");
}

TEST_F(StringListTest, WideListReadsMarkedUtf16AndPlain8BitFiles) {
  WriteWholeFile(dir / "be.txt", Utf16Bytes(u"Link0=http://a\r\nLabel0=\u00c4pfel\r\n", true, true));
  WriteWholeFile(dir / "ansi.txt", "Link0=http://a\r\nLabel0=\xC4pfel \x80\r\n");
  TWideStringList be;
  be.LoadFromFile(dir / "be.txt");
  TWideStringList ansi;
  ansi.LoadFromFile(dir / "ansi.txt");
  ASSERT_EQ(be.Count(), 2);
  ASSERT_EQ(ansi.Count(), 2);
  // Both files give the same letters: one through its byte-order mark, the other through the 8-bit
  // code page, where 0x80 is the euro sign.
  EXPECT_EQ(be.Values(u"label0"), u"\u00c4pfel");
  EXPECT_EQ(ansi.Values(u"Label0"), u"\u00c4pfel \u20AC");
  EXPECT_EQ(be.Names(0), u"Link0");
  TWideStringList missing;
  EXPECT_THROW(missing.LoadFromFile(dir / "missing.txt"), EFOpenError);
  TStringList missing8;
  EXPECT_THROW(missing8.LoadFromFile(dir / "missing.txt"), EFOpenError);
}

}  // namespace
