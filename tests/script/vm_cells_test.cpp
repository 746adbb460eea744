/*
 * Exercises the virtual machine's value cells from the bottom up: the paged pool that hands them
 * out, creation and release with reference counts, typed readers, arithmetic, comparison,
 * assignment and the stack slot accessors. The fixture owns one pool and one set of type records,
 * and the tests build cells through its helpers. Cells are owned by hand: a test must dispose of
 * what it creates, because the fixture checks after each test that the pool holds no live cell.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "script/bytecode/opcodes.h"
#include "script/bytecode/sc_errors.h"
#include "script/vm/cell_pool.h"
#include "script/vm/variant.h"

namespace {

// One type record per base type, plus a record, an array and a pointer.
struct Types {
  // The record and array types point into the plain array of this same object, so a copied Types
  // would still refer to the original's entries.
  Types() {
    for (int b = 0; b <= kScLastMachineBaseType; ++b) plain[b].BaseType = static_cast<uint8_t>(b);
    record.BaseType = btRecord;
    record.Ext = {&plain[btS32], &plain[btString]};
    array.BaseType = btArray;
    array.ElementType = &plain[btS32];
  }
  // Reaches the plain types alone; the record with fields and the array with an element type are
  // passed by address instead.
  TScTypeRec* operator[](uint8_t b) { return &plain[b]; }
  TScTypeRec plain[kScLastMachineBaseType + 1];
  TScTypeRec record;
  TScTypeRec array;
};

class CellTest : public ::testing::Test {
 protected:
  TScVariant* New(uint8_t base) { return CreateVariant(&mm, types[base]); }
  // Signed types are stored through the unsigned member of the same width: -3 in a btS8 cell
  // becomes the byte 0xFD and reads back as -3. A base type outside the switch keeps its zero
  // value.
  TScVariant* Int(uint8_t base, int64_t v) {
    TScVariant* p = New(base);
    switch (base) {
      case btU8: case btS8: p->tu8 = static_cast<uint8_t>(v); break;
      case btU16: case btS16: p->tu16 = static_cast<uint16_t>(v); break;
      case btU32: case btS32: p->tu32 = static_cast<uint32_t>(v); break;
      case btS64: p->ts64 = v; break;
      case btSingle: p->tsingle = static_cast<float>(v); break;
      case btDouble: p->tdouble = static_cast<double>(v); break;
      case btExtended: p->textended = static_cast<long double>(v); break;
    }
    return p;
  }
  TScVariant* Str(const std::string& s) {
    TScVariant* p = New(btString);
    p->tstring = s;
    return p;
  }
  // Runs while the pool and the type records still exist, so cells left over from a test are
  // counted before either is destroyed.
  void TearDown() override { EXPECT_EQ(mm.LiveCells(), 0u) << "a test leaked cells"; }

  TScVariantMemoryManager mm;
  Types types;
};

// A page holds 50 cells. The test follows two pages through full, partly free and empty, watching
// the page count and the free-slot list separately.
TEST_F(CellTest, PoolPagesOpenAndCloseWithTheirCells) {
  std::vector<TScVariant*> cells;
  for (int i = 0; i < 50; ++i) cells.push_back(mm.Alloc());
  EXPECT_EQ(mm.PageCount(), 1u);
  EXPECT_EQ(mm.FreeListPageCount(), 0u);  // a full page leaves the free-slot list
  // A fresh page hands out its slots from the last down.
  EXPECT_EQ(reinterpret_cast<char*>(cells[0]) - reinterpret_cast<char*>(cells[1]),
            static_cast<std::ptrdiff_t>(sizeof(TScCellSlot)));
  // The second page has 49 free slots, so it joins the free-slot list that the full first page had
  // left.
  cells.push_back(mm.Alloc());  // the 51st live cell opens a second page
  EXPECT_EQ(mm.PageCount(), 2u);
  mm.Free(cells[10]);  // the full first page has a free slot again: front of the list
  EXPECT_EQ(mm.FreeListPageCount(), 2u);
  EXPECT_TRUE(mm.CheckLinks());
  mm.Free(cells[50]);  // the second page's only cell: the page goes at once
  EXPECT_EQ(mm.PageCount(), 1u);
  // Cell 10 went back to the pool earlier, and freeing it again would be a double free. The 51st
  // cell is outside this loop for the same reason.
  for (int i = 0; i < 50; ++i) {
    if (i != 10) mm.Free(cells[i]);
  }
  EXPECT_EQ(mm.PageCount(), 0u);
  EXPECT_TRUE(mm.CheckLinks());
}

TEST_F(CellTest, PoolListsStayLinkedUnderRandomUse) {
  // A fixed seed makes the run repeatable. About two steps in three allocate, so the pool grows by
  // roughly one cell every three steps while slots are still being reused.
  std::mt19937 rng(7);
  std::vector<TScVariant*> live;
  for (int step = 0; step < 20000; ++step) {
    if (live.empty() || rng() % 3 != 0) {
      TScVariant* p = mm.Alloc();
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->FType, nullptr);
      EXPECT_EQ(p->RefCount, 0u);
      p->RefCount = 99;  // must not survive into a reused cell
      live.push_back(p);
    } else {
      size_t i = rng() % live.size();
      live[i]->RefCount = 0;
      mm.Free(live[i]);
      // Fills the gap with the last entry, which removes a random element without shifting the
      // rest; order does not matter here.
      live[i] = live.back();
      live.pop_back();
    }
    // The links are checked at steps 0, 997 and so on up to 19940, 21 times in all, rather than
    // after each step.
    if (step % 997 == 0) {
      ASSERT_TRUE(mm.CheckLinks());
    }
  }
  EXPECT_EQ(mm.LiveCells(), live.size());
  // At 50 cells a page, the pages must at least have room for the live cells; random frees may
  // leave them partly filled.
  EXPECT_GE(mm.PageCount() * 50, live.size());
  for (TScVariant* p : live) mm.Free(p);
  EXPECT_EQ(mm.PageCount(), 0u);
}

TEST_F(CellTest, NewCellsAreZeroAndRecordsHaveTheirFields) {
  TScVariant* r = CreateVariant(&mm, &types.record);
  ASSERT_NE(r->trecord, nullptr);
  ASSERT_EQ(r->trecord->FieldCount(), 2u);
  EXPECT_EQ(r->trecord->Items[0]->FType, types[btS32]);
  EXPECT_EQ(r->trecord->Items[1]->FType, types[btString]);
  TScVariant* a = CreateVariant(&mm, &types.array);
  EXPECT_EQ(a->tArray, nullptr);
  TScVariant* v = New(btVariant);
  ASSERT_NE(v->tvariant, nullptr);
  EXPECT_EQ(v->tvariant->FType, nullptr);  // a Variant starts with a nested cell without type
  EXPECT_EQ(CreateVariant(&mm, nullptr), nullptr);
  // The record counts 3 (itself and two fields), the array 1 and the Variant 2 (itself and its
  // nested cell). The call with a null type adds nothing.
  EXPECT_EQ(mm.LiveCells(), 6u);
  DisposeVariant(&mm, r);
  DisposeVariant(&mm, a);
  DisposeVariant(&mm, v);
}

TEST_F(CellTest, ReferencesKeepACellUntilTheLastRelease) {
  TScVariant* p = Int(btS32, 5);
  // RefCount counts holders beyond the owner, so a fresh cell has 0. With 1, the first release
  // just lowers the count and the value stays readable; the second frees the cell.
  p->RefCount = 1;  // pushed by reference once
  DisposeVariant(&mm, p);
  EXPECT_EQ(mm.LiveCells(), 1u);
  EXPECT_EQ(p->ts32, 5);
  DisposeVariant(&mm, p);
  EXPECT_EQ(mm.LiveCells(), 0u);
}

TEST_F(CellTest, ReleasingAPointerDropsItsReferenceOnTheTarget) {
  TScVariant* target = Int(btS32, 1);
  TScVariant* ptr = New(btPointer);
  ptr->tPointer = target;
  // Writing tPointer directly does not count the reference, so the test raises the count itself.
  // Without this, releasing the owner would free the cell the pointer still refers to.
  ++target->RefCount;
  DisposeVariant(&mm, target);  // the owner lets go; the pointer still holds it
  EXPECT_EQ(mm.LiveCells(), 2u);
  DisposeVariant(&mm, ptr);
  EXPECT_EQ(mm.LiveCells(), 0u);

  // A long chain of pointers is released without deep recursion.
  std::vector<TScVariant*> chain;
  // No counts are raised here: each target has its pointer as sole owner, so releasing the first
  // cell must free all 200000. One nested call per link could exhaust the stack.
  for (int i = 0; i < 200000; ++i) chain.push_back(New(btPointer));
  for (size_t i = 0; i + 1 < chain.size(); ++i) {
    chain[i]->tPointer = chain[i + 1];
  }
  DisposeVariant(&mm, chain[0]);
  EXPECT_EQ(mm.LiveCells(), 0u);
}

TEST_F(CellTest, ChangeVariantTypeGivesTheZeroValueOfTheNewType) {
  TScVariant* p = Str("abc");
  ASSERT_TRUE(ChangeVariantType(&mm, p, &types.record));
  EXPECT_EQ(p->trecord->FieldCount(), 2u);
  ASSERT_TRUE(ChangeVariantType(&mm, p, types[btS32]));
  EXPECT_EQ(p->ts32, 0);
  // The cell itself is reused across both changes, and the record's two field cells are gone,
  // leaving one live cell.
  EXPECT_EQ(mm.LiveCells(), 1u);
  DisposeVariant(&mm, p);
}

TEST_F(CellTest, ReadersAcceptTheirTableOfTypes) {
  bool ok;
  TScVariant* one = Str("A");
  TScVariant* two = Str("AB");
  // A text of exactly one character reads as its byte value, so "A" gives 65, while "AB" is
  // refused through ok.
  EXPECT_EQ(GetUInt(one, ok), 65u);
  EXPECT_TRUE(ok);
  GetUInt(two, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetInt64(one, ok), 65);
  EXPECT_TRUE(ok);

  TScVariant* u32 = Int(btU32, 0xFFFFFFFF);
  EXPECT_EQ(GetReal(u32, ok), 4294967295.0L);
  EXPECT_TRUE(ok);
  EXPECT_EQ(GetInt64(u32, ok), 4294967295LL);  // zero-extended
  TScVariant* s64 = Int(btS64, -2);
  GetReal(s64, ok);
  EXPECT_FALSE(ok);  // S64 is refused as real
  EXPECT_EQ(GetUInt(s64, ok), 0xFFFFFFFEu);  // its low 32 bits
  TScVariant* s8 = Int(btS8, -3);
  // Narrow signed values are sign-extended before being read as unsigned: -3 becomes 0xFFFFFFFD.
  // As text, the same cell gives a single character with the byte 0xFD.
  EXPECT_EQ(GetUInt(s8, ok), 0xFFFFFFFDu);
  EXPECT_EQ(GetInt64(s8, ok), -3);
  EXPECT_EQ(GetString(s8, ok), std::string(1, static_cast<char>(-3)));
  EXPECT_TRUE(ok);
  TScVariant* d = Int(btDouble, 3);
  GetString(d, ok);
  EXPECT_FALSE(ok);
  GetUInt(d, ok);
  EXPECT_FALSE(ok);
  for (TScVariant* p : {one, two, u32, s64, s8, d}) DisposeVariant(&mm, p);
}

struct CalcRow {
  uint8_t base;
  int64_t dest;
  uint8_t op;
  uint8_t srcBase;
  int64_t src;
  uint8_t error;
  int64_t expect;  // the destination afterwards (unchanged after an error)
};

TEST_F(CellTest, IntegerArithmeticWrapsAndIsDefinedEverywhere) {
  // Results are cut to the destination's width: 200 + 100 = 300 leaves 44 in a U8, and 5 - 10
  // leaves 251. A U8 0x81 shifted left by one is 0x102, which leaves 2. The destination's type
  // also decides the shift rule: by 32 a narrow 1 stays 1, but by 64 an S64 1 becomes 0.
  const CalcRow rows[] = {
      {btU8, 200, scAdd, btU8, 100, 0, 44},
      {btU8, 5, scSubtract, btS32, 10, 0, 251},
      {btU16, 65535, scAdd, btU8, 1, 0, 0},
      {btU32, 0xFFFFFFFF, scMultiply, btU32, 2, 0, 0xFFFFFFFE},
      {btS8, 127, scAdd, btS8, 1, 0, -128},
      {btS8, -128, scDivide, btS32, -1, 0, -128},
      {btS32, INT32_MIN, scDivide, btS32, -1, 0, INT32_MIN},
      {btS32, INT32_MIN, scMod, btS32, -1, 0, 0},
      {btS32, -7, scDivide, btS32, 2, 0, -3},  // truncated
      {btS32, -7, scMod, btS32, 2, 0, -1},
      {btU32, 0xFFFFFFF0, scDivide, btS32, -1, 0, 0},  // unsigned: 0xFFFFFFF0 / 0xFFFFFFFF
      {btS64, INT64_MIN, scDivide, btS64, -1, 0, INT64_MIN},
      {btS64, INT64_MAX, scAdd, btS32, 1, 0, INT64_MIN},
      {btS32, 9, scDivide, btS32, 0, ErDivideByZero, 9},
      {btU8, 9, scMod, btU8, 0, ErDivideByZero, 9},
      {btS64, 9, scDivide, btS64, 0, ErDivideByZero, 9},
      // Shift counts modulo 32 for the narrow types; zero fill after sign widening.
      {btU8, 1, scShl, btS32, 33, 0, 2},
      {btU8, 0x81, scShl, btS32, 1, 0, 2},
      {btS8, -1, scShr, btS32, 4, 0, -1},         // 0xFFFFFFFF >> 4, cut to 8 bits
      {btS16, -2, scShr, btS32, 1, 0, -1},
      {btS32, -1, scShr, btS32, 1, 0, INT32_MAX},
      {btS32, 1, scShl, btS32, 32, 0, 1},
      {btS32, 1, scShl, btS32, -1, 0, INT32_MIN},  // count 31
      {btS64, 1, scShl, btS64, 64, 0, 0},
      {btS64, 1, scShl, btS64, -1, 0, 0},
      {btS64, -8, scShr, btS64, 1, 0, INT64_MAX - 3},
      {btS64, 1, scShl, btS64, 63, 0, INT64_MIN},
      {btU16, 0xF0F0, scAnd, btU16, 0xFF00, 0, 0xF000},
      {btU16, 0xF0F0, scOr, btU16, 0x0F00, 0, 0xFFF0},
      {btS32, 5, scXor, btS32, 3, 0, 6},
      {btS32, 5, 10, btS32, 3, erInvalidOpcodeParameter, 5},
      {btS32, 5, scAdd, btDouble, 3, ErTypeMismatch, 5},
      {btS64, 5, scAdd, btU32, 3, 0, 8},
  };
  for (const CalcRow& r : rows) {
    TScVariant* d = Int(r.base, r.dest);
    TScVariant* s = Int(r.srcBase, r.src);
    EXPECT_EQ(DoCalc(d, s, r.op), r.error) << "base " << int(r.base) << " op " << int(r.op);
    bool ok;
    // Unsigned cells are read through GetUInt and widened with zeros. Signed ones need GetInt64,
    // as GetUInt would turn an S8 of -128 into 4294967168.
    int64_t got = r.base == btU32 || r.base == btU16 || r.base == btU8 ? static_cast<int64_t>(GetUInt(d, ok))
                                                                        : GetInt64(d, ok);
    EXPECT_EQ(got, r.expect) << "base " << int(r.base) << " op " << int(r.op) << " " << r.dest << ", " << r.src;
    DisposeVariant(&mm, d);
    DisposeVariant(&mm, s);
  }
}

TEST_F(CellTest, FloatArithmeticRoundsToTheDestinationAndRefusesIntegerOperators) {
  TScVariant* f = Int(btSingle, 1);
  TScVariant* third = Int(btExtended, 3);
  EXPECT_EQ(DoCalc(f, third, scDivide), ErNoError);
  // The divisor is an extended value, yet the stored quotient must equal the single-precision one
  // third.
  EXPECT_EQ(f->tsingle, 1.0f / 3.0f);
  TScVariant* zero = Int(btDouble, 0);
  EXPECT_EQ(DoCalc(f, zero, scDivide), ErDivideByZero);
  EXPECT_EQ(f->tsingle, 1.0f / 3.0f);  // unchanged
  // Negative zero compares equal to zero, so it must be caught too rather than produce an
  // infinity.
  zero->tdouble = -0.0;
  EXPECT_EQ(DoCalc(f, zero, scDivide), ErDivideByZero);
  EXPECT_EQ(DoCalc(f, third, scMod), ErTypeMismatch);
  EXPECT_EQ(DoCalc(f, third, scShl), ErTypeMismatch);
  // S64 is refused as an operand for a real destination, in line with GetReal refusing it.
  TScVariant* s64 = Int(btS64, 1);
  EXPECT_EQ(DoCalc(f, s64, scAdd), ErTypeMismatch);
  TScVariant* d = Int(btDouble, 2);
  TScVariant* u = Int(btU32, 0xFFFFFFFF);
  EXPECT_EQ(DoCalc(d, u, scAdd), ErNoError);
  // The U32 operand counts as 4294967295, not as -1: adding 2 gives 4294967297.
  EXPECT_EQ(d->tdouble, 4294967297.0);
  for (TScVariant* p : {f, third, zero, s64, d, u}) DisposeVariant(&mm, p);
}

TEST_F(CellTest, StringsAppendAndNothingElse) {
  TScVariant* s = Str("ab");
  TScVariant* c = Int(btU8, 'c');
  TScVariant* t = Str("de");
  EXPECT_EQ(DoCalc(s, c, scAdd), ErNoError);
  EXPECT_EQ(DoCalc(s, t, scAdd), ErNoError);
  // Source and destination are the same cell here, so the append must cope with reading the text
  // it is growing: "abcde" becomes "abcdeabcde".
  EXPECT_EQ(DoCalc(s, s, scAdd), ErNoError);
  EXPECT_EQ(s->tstring, "abcdeabcde");
  EXPECT_EQ(DoCalc(s, t, scSubtract), ErTypeMismatch);
  TScVariant* n = Int(btS32, 1);
  EXPECT_EQ(DoCalc(s, n, scAdd), ErTypeMismatch);
  // A text beyond the length cap stops with Out Of Memory instead of growing.
  s->tstring.assign(kScMaxStringLength - 1, 'x');
  EXPECT_EQ(DoCalc(s, c, scAdd), ErNoError);
  EXPECT_EQ(DoCalc(s, c, scAdd), erOutOfMemory);
  EXPECT_EQ(s->tstring.size(), kScMaxStringLength);
  for (TScVariant* p : {s, c, t, n}) DisposeVariant(&mm, p);
}

TEST_F(CellTest, ComparisonsFollowTheLeftOperandsType) {
  // The rows borrow their cells, and several rows share one, so the cells are released once after
  // the loop and not per row.
  struct Row {
    TScVariant* l;
    TScVariant* r;
    uint8_t cmp;
    uint8_t error;
    uint32_t truth;
  };
  TScVariant* u8A = Int(btU8, 65);
  TScVariant* strA = Str("A");
  TScVariant* strHi = Str("\x80");
  TScVariant* strLo = Str("a");
  TScVariant* strAb = Str("ab");
  TScVariant* s32m1 = Int(btS32, -1);
  TScVariant* u32m1 = Int(btU32, 0xFFFFFFFF);
  TScVariant* one = Int(btS32, 1);
  TScVariant* half = Int(btDouble, 0);
  // The helper takes whole numbers, so the fraction is written straight into the cell.
  half->tdouble = 0.5;
  TScVariant* s64 = Int(btS64, -5);
  TScVariant* rec = CreateVariant(&mm, &types.record);
  // The same U8 cell holding 65 is compared as text against a string but as a number against an
  // integer. Byte 0x80 must rank above "a" (0x61), which a signed character comparison would
  // reverse. Operator 6 is out of range.
  const Row rows[] = {
      {u8A, strA, scEqual, 0, 1},        // the byte as a one-character text
      {u8A, strAb, scLess, 0, 1},
      {u8A, one, scGreater, 0, 1},
      {strHi, strLo, scGreater, 0, 1},   // bytes compare unsigned
      {strLo, strAb, scLess, 0, 1},      // a prefix is smaller
      {strA, u8A, scEqual, 0, 1},
      {s32m1, one, scLess, 0, 1},        // signed
      {u32m1, one, scGreater, 0, 1},     // unsigned
      {half, one, scLess, 0, 1},
      {s64, one, scLessEqual, 0, 1},
      {s64, half, scLess, ErTypeMismatch, 0},
      {rec, one, scEqual, ErTypeMismatch, 0},
      {strA, one, scEqual, ErTypeMismatch, 0},
      {one, one, 6, erInvalidOpcodeParameter, 0},
  };
  for (const Row& r : rows) {
    // Starts at 7, so the expected truth value of 1 can't be left over from before the call.
    TScVariant* d = Int(btU8, 7);
    EXPECT_EQ(DoBooleanCalc(d, r.l, r.r, r.cmp), r.error) << int(r.cmp);
    if (r.error == 0) {
      EXPECT_EQ(d->tu8, r.truth);
    }
    DisposeVariant(&mm, d);
  }
  TScVariant* dd = Int(btDouble, 0);
  EXPECT_EQ(DoBooleanCalc(dd, one, one, scEqual), ErTypeMismatch);  // the truth needs an integer destination
  for (TScVariant* p : {u8A, strA, strHi, strLo, strAb, s32m1, u32m1, one, half, s64, rec, dd}) DisposeVariant(&mm, p);
}

TEST_F(CellTest, AssignmentConvertsAndCopiesDeeply) {
  bool ok;
  TScVariant* s8 = Int(btS8, 0);
  // 0x1FF is 511: its low byte 0xFF reads as -1 in the S8 cell, while the single keeps the full
  // 511.
  TScVariant* big = Int(btS32, 0x1FF);
  EXPECT_EQ(SetVariantValue(&mm, s8, big), ErNoError);
  EXPECT_EQ(s8->tS8, -1);  // cut to the width
  TScVariant* f = Int(btSingle, 0);
  EXPECT_EQ(SetVariantValue(&mm, f, big), ErNoError);
  EXPECT_EQ(f->tsingle, 511.0f);
  TScVariant* str = Str("");
  EXPECT_EQ(SetVariantValue(&mm, str, big), ErTypeMismatch);
  EXPECT_EQ(SetVariantValue(&mm, big, str), ErTypeMismatch);  // an empty text is no character
  EXPECT_EQ(big->ts32, 0x1FF);                                  // and a refused source changes nothing

  // Records copy field by field, into cells of their own.
  TScVariant* r1 = CreateVariant(&mm, &types.record);
  TScVariant* r2 = CreateVariant(&mm, &types.record);
  r1->trecord->Items[0]->ts32 = 42;
  r1->trecord->Items[1]->tstring = "field";
  EXPECT_EQ(SetVariantValue(&mm, r2, r1), ErNoError);
  // Distinct field cells prove a deep copy; with shared ones, a later write to one record would
  // show up in the other.
  EXPECT_NE(r2->trecord->Items[0], r1->trecord->Items[0]);
  EXPECT_EQ(r2->trecord->Items[0]->ts32, 42);
  EXPECT_EQ(r2->trecord->Items[1]->tstring, "field");
  EXPECT_EQ(SetVariantValue(&mm, r2, big), ErTypeMismatch);
  // An empty array source leaves the destination empty.
  TScVariant* arr = CreateVariant(&mm, &types.array);
  // The destination keeps its record type but loses its fields, so trecord can be null after an
  // assignment and not just before creation.
  EXPECT_EQ(SetVariantValue(&mm, r2, arr), ErNoError);
  EXPECT_EQ(r2->trecord, nullptr);
  // A destination that holds its source: the copy is made before the old value goes.
  EXPECT_EQ(SetVariantValue(&mm, arr, r1), ErNoError);
  EXPECT_EQ(SetVariantValue(&mm, arr, arr), ErNoError);
  EXPECT_EQ(arr->tArray->FieldCount(), 2u);

  // Variants take the source's type; a Variant source gives its nested value.
  TScVariant* v = New(btVariant);
  EXPECT_EQ(SetVariantValue(&mm, v, big), ErNoError);
  EXPECT_EQ(v->tvariant->FType, types[btS32]);
  EXPECT_EQ(GetInt(v->tvariant, ok), 0x1FF);
  TScVariant* w = New(btVariant);
  EXPECT_EQ(SetVariantValue(&mm, w, v), ErNoError);
  EXPECT_EQ(w->tvariant->FType, types[btS32]);
  EXPECT_NE(w->tvariant, v->tvariant);
  TScVariant* empty = New(btVariant);
  // An empty Variant as source clears the type that w had taken from v, so the old value doesn't
  // linger.
  EXPECT_EQ(SetVariantValue(&mm, w, empty), ErNoError);
  EXPECT_EQ(w->tvariant->FType, nullptr);

  TScVariant* ptr = New(btPointer);
  EXPECT_EQ(SetVariantValue(&mm, ptr, big), ErTypeMismatch);
  for (TScVariant* p : {s8, big, f, str, r1, r2, arr, v, w, empty, ptr}) DisposeVariant(&mm, p);
}

int gFreed = 0, gDuplicated = 0;
// Stands in for a host's release procedure. Freeing is merely counted; duplicating copies the
// whole resource, including the procedure pointer, into Dest.
void ResourceProc(TScVariantFreeMode Mode, TScVariant* P, TScVariant* Dest) {
  if (Mode == vrfFree) {
    ++gFreed;
  } else {
    ++gDuplicated;
    Dest->res = P->res;
  }
}

TEST_F(CellTest, ResourcePointersCallTheirReleaseProcedure) {
  TScVariant* a = New(btResourcePointer);
  TScVariant* b = New(btResourcePointer);
  // Any non-null address would do as the resource: ResourceProc copies it without following it,
  // and the test compares it for identity.
  a->res.tResourceP1 = &gFreed;
  a->res.tResourceFreeProc = ResourceProc;
  EXPECT_EQ(SetVariantValue(&mm, b, a), ErNoError);  // duplicated by the release procedure
  EXPECT_EQ(gDuplicated, 1);
  EXPECT_EQ(b->res.tResourceP1, &gFreed);
  TScVariant* none = New(btResourcePointer);
  EXPECT_EQ(SetVariantValue(&mm, b, none), ErNoError);  // no release procedure: three zero words
  EXPECT_EQ(b->res.tResourceP1, nullptr);
  EXPECT_EQ(b->res.tResourceFreeProc, nullptr);
  TScVariant* n = Int(btS32, 1);
  EXPECT_EQ(SetVariantValue(&mm, b, n), ErTypeMismatch);
  DisposeVariant(&mm, a);
  EXPECT_EQ(gFreed, 1);
  for (TScVariant* p : {b, none, n}) DisposeVariant(&mm, p);
  // By now b and none have no release procedure, and n is an integer, so disposing of them leaves
  // the count at 1.
  EXPECT_EQ(gFreed, 1);
}

TEST_F(CellTest, StackSlotAccessorsReadAndWriteByCellType) {
  // The list owns these cells. The indexes used further down follow this order: S16, string,
  // double, U8.
  TScVariantList stack = {Int(btS16, -2), Str("x"), Int(btDouble, 0), Int(btU8, 0)};
  EXPECT_EQ(ScStackGetInt(stack, 0), 0xFFFFFFFEu);
  EXPECT_EQ(ScStackGetInt(stack, 2), 0u);  // refused: 0
  // An index past the end gives 0, just like a cell of a refused type, so a caller can't tell
  // either case from a stored zero.
  EXPECT_EQ(ScStackGetInt(stack, 9), 0u);
  // The cell's type decides how the integer is stored: the U8 keeps the low byte, 0x34, and the
  // string cell in the next write takes 'Q' as a one-character text.
  ScStackSetInt(stack, 3, 0x1234);
  EXPECT_EQ(stack[3]->tu8, 0x34);
  ScStackSetInt(stack, 1, 'Q');
  EXPECT_EQ(stack[1]->tstring, "Q");
  std::string s = "keep";
  // A refused read leaves the caller's string as it was instead of clearing it.
  ScStackGetString(stack, 0, s);
  EXPECT_EQ(s, "keep");
  ScStackGetString(stack, 1, s);
  EXPECT_EQ(s, "Q");
  ScStackSetString(stack, 1, "text");
  EXPECT_EQ(stack[1]->tstring, "text");
  ScStackSetReal(stack, 2, 2.5L);
  EXPECT_EQ(ScStackGetReal(stack, 2), 2.5L);
  ScStackSetReal(stack, 0, 9.0L);  // not a real cell: unchanged
  EXPECT_EQ(stack[0]->ts16, -2);
  // Releases the cells and empties the list as well, which leaves no dangling entries and meets
  // the fixture's leak check.
  FreePScVariantList(&mm, stack);
  EXPECT_TRUE(stack.empty());
}

}  // namespace
