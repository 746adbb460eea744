/*
 * Checks the support code of the script compiler: a list of pointers, a list of strings, the name
 * hash, ASCII case folding, integer conversion and splitting off the first word of a declaration.
 * The lists are exercised mainly at their edges, where a bad index must change nothing and read as
 * null or as an empty string. Each test builds its own lists, so no order between tests is needed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "script/support/sc_lists.h"

namespace {
// Only the addresses of these elements are used, as distinct pointers to store; their values are
// never read.
int slots[200];
}

TEST(ScList, GrowsGeometricallyAndKeepsItsItems) {
  // A long list reallocates only a logarithmic number of times: the token list
  // of a long script must not copy its whole array every few hundred additions.
  TScList<int> list;
  std::vector<int> values(100000);
  uint32_t reallocations = 0;
  uint32_t capacity = list.Capacity();
  for (auto& v : values) {
    list.Add(&v);
    if (list.Capacity() != capacity) {
      ++reallocations;
      capacity = list.Capacity();
    }
  }
  // Doubling from 1 passes 100,000 after 17 steps and growth by half needs about 29, so both fit
  // in 40. Fixed steps of 256 would need about 390.
  EXPECT_LE(reallocations, 40u);
  ASSERT_EQ(list.Count(), values.size());
  for (uint32_t i = 0; i < list.Count(); ++i) ASSERT_EQ(list.GetItem(i), &values[i]);
  EXPECT_EQ(list.Last(), &values.back());

  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_EQ(list.GetItem(0), nullptr);
}

TEST(ScList, OutOfRangeIndexesAreIgnored) {
  TScList<int> list;
  list.SetItem(0, &slots[0]);  // empty list: nothing happens
  list.Delete(0);
  EXPECT_EQ(list.Count(), 0u);

  list.Add(&slots[0]);
  list.Add(&slots[1]);
  list.Add(&slots[2]);
  EXPECT_EQ(list.GetItem(3), nullptr);
  list.Delete(3);
  EXPECT_EQ(list.Count(), 3u);
  // Writing at index Count does not append; only Add makes the list longer.
  list.SetItem(3, &slots[9]);
  EXPECT_EQ(list.GetItem(3), nullptr);

  list.Delete(0);  // later slots move down
  ASSERT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.GetItem(0), &slots[1]);
  EXPECT_EQ(list.GetItem(1), &slots[2]);
  list.SetItem(1, &slots[7]);
  EXPECT_EQ(list.GetItem(1), &slots[7]);
}

TEST(ScList, ManyDeletesKeepTheRemainingOrder) {
  TScList<int> list;
  for (int i = 0; i < 200; ++i) list.Add(&slots[i]);
  for (int i = 0; i < 190; ++i) list.Delete(0);
  EXPECT_EQ(list.Count(), 10u);
  EXPECT_EQ(list.GetItem(0), &slots[190]);
  EXPECT_EQ(list.GetItem(9), &slots[199]);
}

TEST(ScStringList, OwnsCopiesAndIgnoresBadIndexes) {
  TScStringList l;
  std::string s = "abc";
  l.Add(s);
  s = "changed";
  // The explicit length keeps the zero byte; built from the bare literal, the string would end
  // after "x".
  l.Add(std::string("x\0y", 3));
  EXPECT_EQ(l.Count(), 2u);
  EXPECT_EQ(l.GetItem(0), "abc");
  EXPECT_EQ(l.GetItem(1), std::string("x\0y", 3));
  EXPECT_EQ(l.GetItem(2), "");
  l.SetItem(2, "nope");
  EXPECT_EQ(l.Count(), 2u);
  l.SetItem(0, "def");
  EXPECT_EQ(l.GetItem(0), "def");
  l.Delete(5);
  EXPECT_EQ(l.Count(), 2u);
  l.Delete(0);
  EXPECT_EQ(l.Count(), 1u);
  EXPECT_EQ(l.GetItem(0), std::string("x\0y", 3));
}

TEST(ScSupport, MakeHashRotatesAndWraps) {
  EXPECT_EQ(MakeHash(""), 0u);
  EXPECT_EQ(MakeHash("A"), 65u);
  // While no bit leaves the top, rotating left by 7 equals multiplying by 128.
  EXPECT_EQ(MakeHash("AB"), 65u * 128 + 66);
  // Reference: rotate left by 7 in 32 bits, add the byte, wrap.
  std::string longName = "ONPHOTO_WITH_A_LONG_NAME_\xE4\xFF";
  // The masks keep h below 2^32, so in 64 bits the shift by 7 loses nothing and h >> 25 yields
  // exactly the seven bits that wrap round.
  uint64_t h = 0;
  // Reading the bytes as unsigned makes the last two add 228 and 255 instead of negative numbers.
  for (unsigned char c : longName) {
    h = ((h << 7) | (h >> 25)) & 0xFFFFFFFFu;
    h = (h + c) & 0xFFFFFFFFu;
  }
  EXPECT_EQ(MakeHash(longName), static_cast<uint32_t>(h));
  EXPECT_EQ(MakeHash("\xFF\xFF\xFF\xFF\xFF\xFF"), MakeHash(std::string("\xFF\xFF\xFF\xFF\xFF\xFF")));
}

TEST(ScSupport, CaseFoldingIsAsciiOnly) {
  EXPECT_EQ(FastUpperCase("myVar_1z"), "MYVAR_1Z");
  EXPECT_EQ(FastLowerCase("MyVAR_1Z"), "myvar_1z");
  EXPECT_EQ(FastUpperCase("\xE4[`{@"), "\xE4[`{@");  // byte 228 and the neighbours of the letters stay
  EXPECT_EQ(FastLowerCase("\xC4[`{@"), "\xC4[`{@");
}

TEST(ScSupport, IntegerConversions) {
  struct Row {
    const char* text;
    int32_t value;  // with StrToInt
  };
  // Hexadecimal may fill all 32 bits, so $FFFFFFFF is a valid -1, while decimal must fit the
  // signed range. Failure also yields -1, and blanks on either side count as failure.
  const Row rows[] = {
      {"0", 0},          {"42", 42},          {"-17", -17},   {"+5", 5},
      {"$1F", 31},       {"$ff", 255},        {"-$10", -16},  {"$FFFFFFFF", -1},
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
      {"12x", -1},       {"", -1},            {"-", -1},      {"$", -1},
      {"2147483648", -1}, {"$100000000", -1}, {" 5", -1},     {"5 ", -1},
  };
  for (const Row& r : rows) EXPECT_EQ(StrToInt(r.text), r.value) << r.text;
  EXPECT_EQ(StrToIntDef("12x", 7), 7);
  EXPECT_EQ(StrToIntDef("12", 7), 12);
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(123456), "123456");
}

TEST(ScSupport, FirstWordFunctions) {
  std::string decl = "-1 @A 6 !S 10";
  EXPECT_EQ(Fw(decl), "-1");
  EXPECT_EQ(decl, "-1 @A 6 !S 10");
  EXPECT_EQ(GRFW(decl), "-1");
  EXPECT_EQ(decl, "@A 6 !S 10");
  EXPECT_EQ(GRFW(decl), "@A");
  EXPECT_EQ(GRFW(decl), "6");
  EXPECT_EQ(GRFW(decl), "!S");
  EXPECT_EQ(GRFW(decl), "10");
  EXPECT_EQ(decl, "");
  EXPECT_EQ(GRFW(decl), "");

  std::string one = "6";
  EXPECT_EQ(Fw(one), "6");
  EXPECT_EQ(GRFW(one), "6");
  EXPECT_EQ(one, "");
  // The word before the leading space is empty, and only that one space is removed with it.
  std::string leading = " x";
  EXPECT_EQ(GRFW(leading), "");
  EXPECT_EQ(leading, "x");
}
