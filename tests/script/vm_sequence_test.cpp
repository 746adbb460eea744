// The step loop on the compiler's own code: scripts of everyday shapes (array
// elements, record fields reached through pointers, reals of every width,
// expression temporaries, calls with VAR parameters) are compiled and run once
// with their blocks decoded for the step loop and once with an observer, which
// keeps the whole run in the byte loop. Under a row of instruction budgets, so
// that runs also stop inside every fused sequence, both runs must end alike:
// error record, status, stack, live cells and every global down to the elements
// and the bits of the reals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "script/bytecode/sc_errors.h"
#include "script/compiler/compiler.h"
#include "script/vm/cell_pool.h"
#include "script/vm/exec.h"
#include "script/vm/stdlib.h"
#include "vm_asm.h"
#include "vm_snapshot.h"

namespace vm_sequence_test {
namespace {

// The number of times CountLine has been called. It lives at file level because the hook is a
// plain function that receives nothing but the executer, so a test has no way to hand it a counter
// of its own. It keeps counting from run to run: whoever needs the count of one run sets it to 0
// before RunScript and copies it before the next run with the hook installed.
int gLines = 0;
// Has two uses as FOnRunLine. Being installed at all keeps a run in the byte loop, and since it is
// called once for each instruction, gLines ends as the length of the run in instructions. The
// executer argument is ignored, so the hook can't change the run it observes.
void CountLine(TScExec*) { ++gLines; }

// Turns Pascal source into the container that LoadData takes. Every call makes its own compiler,
// so no declarations pass from one script to the next. A failed compile is recorded with EXPECT,
// because a googletest ASSERT can only be used in a function returning void. The caller therefore
// goes on after a failure and has to check for an empty result itself, as the tests do before they
// load it.
std::string Compile(const char* Source) {
  TScPascalCompiler c;
  // Has to be set before Compile, which calls it. It gives the compiler the declarations of the
  // standard library, whichever unit name is asked for, so that scripts can use IntToStr, Copy,
  // Pos and the others. The executer needs the matching half, RegisterStandardLibrary_R, to run
  // those calls.
  c.FOnUses = [](TScPascalCompiler* C, const std::string&) { return RegisterStandardLibrary_C(C); };
  std::string out;
  // The order matters: output is asked for only after a compile that succeeded. After a failed one
  // the second call is skipped and out stays empty, which is what the callers test for.
  const bool ok = c.Compile(Source) && c.GetOutput(out);
  // On failure the message shows the source position of the compiler's first message. The count is
  // checked first, since GetMsg(0) needs at least one message; without any, 0 is printed.
  EXPECT_TRUE(ok) << (c.GetMsgCount() > 0 ? c.GetMsg(0)->Position : 0u);
  return out;
}

using vm_snapshot::Snapshot;

// One script of the table that CompiledShapesEndAlikeInBothLoops runs. The two members belong
// together more closely than a label and its text: the wording of the first decides which outcome
// is accepted for the second.
struct Case {
  // More than a label for the failure trace. If it contains the word "stops", the full run has to
  // end in a script error; without that word it has to end normally. Rewording a description can
  // therefore turn a passing case into a failing one, and a new case that ends in an error needs
  // the word.
  const char* what;
  // The complete Pascal program. Many of the scripts read variables they never assign and count on
  // them starting at zero, for instance the counters named hits and most of the running sums, so a
  // run must begin with freshly loaded globals.
  const char* source;
};

// The values are chosen so that each error arises at a known place with a partly built state
// behind it. In "an integer chain meets a zero divisor in its second operation", s starts at 0 and
// i at 3: 0 + 5 div 3 gives 1, then 1 + 6 div 2 gives 4, then 4 + 9 div 1 gives 13, and at i = 0
// the division fails with s still 13 and the sum s + 5 already computed. Both loops have to leave
// exactly this behind, including the cells that hold intermediate values.
const Case kCases[] = {
    {"bubble sort of an integer array", R"(
var
  a: array of Integer;
  i, j, t, n, seed: Integer;
begin
  n := 12;
  SetArrayLength(a, n);
  seed := 7;
  for i := 0 to n - 1 do
  begin
    seed := (seed * 1103515245 + 12345) and $7FFFFFFF;
    a[i] := seed mod 1000 - 500;
  end;
  for i := 0 to n - 2 do
    for j := 0 to n - 2 - i do
      if a[j] > a[j + 1] then
      begin
        t := a[j];
        a[j] := a[j + 1];
        a[j + 1] := t;
      end;
end.
)"},
    {"records in an array: integer, real and text fields", R"(
type
  TBall = record
    X: Integer;
    VX: Integer;
    R: Double;
    S: Single;
    Name: string;
  end;
var
  balls: array of TBall;
  i, k: Integer;
  total: Double;
begin
  SetArrayLength(balls, 5);
  for i := 0 to 4 do
  begin
    balls[i].X := i * 7;
    balls[i].VX := 3 - i;
    balls[i].R := i / 3;
    balls[i].S := i * 0.1;
    balls[i].Name := 'b';
  end;
  for k := 1 to 6 do
    for i := 0 to 4 do
    begin
      balls[i].X := balls[i].X + balls[i].VX;
      balls[i].R := balls[i].R * 1.5 + balls[i].X / 7;
      balls[i].S := balls[i].S + balls[i].R;
      if balls[i].X > 20 then balls[i].VX := 0 - balls[i].VX;
      if balls[i].R >= balls[i].S then balls[i].Name := balls[i].Name + IntToStr(k);
      total := total + balls[i].R - balls[i].X;
    end;
end.
)"},
    {"reals of three widths, integers mixed in, NaN and infinity compared", R"(
var
  x, y, dt, big, inf, nan: Double;
  s: Single;
  e: Extended;
  i, hits: Integer;
begin
  x := 1.0;
  dt := 0.01;
  s := 0.3;
  e := 1.0;
  i := 0;
  while x > -0.5 do
  begin
    x := x + y * dt;
    y := y - x * dt;
    s := s * 1.0001 + x;
    e := e / 3 + s - i;
    i := i + 1;
  end;
  big := 1.0;
  for i := 1 to 400 do
    big := big * 10.0;
  inf := big;
  big := 1.0;
  nan := inf - inf;
  if nan < 1.0 then hits := hits + 1;
  if nan >= 1.0 then hits := hits + 10;
  if nan <> nan then hits := hits + 100;
  if nan = nan then hits := hits + 1000;
  if inf > big then hits := hits + 10000;
  if s <= e then hits := hits + 100000;
end.
)"},
    {"integer operators in nested loops", R"(
var
  i, j, s: Integer;
  c: Cardinal;
  b: Byte;
begin
  for i := -6 to 6 do
    for j := 1 to 5 do
    begin
      if (i + j) mod 3 = 0 then s := s + i div j else s := s - (i shl j) xor j;
      s := s + (i and 5) or (j * 3);
      c := c * 33 + j;
      b := b + 77;
    end;
end.
)"},
    {"VAR parameters: integers, a record and an element", R"(
type
  TPt = record
    X: Integer;
    Y: Integer;
  end;
var
  a, b, i: Integer;
  p: TPt;
  arr: array of Integer;

procedure Step(var X: Integer; var Y: Integer; D: Integer);
begin
  X := X + D;
  Y := X - Y;
end;

procedure Move(var Q: TPt; D: Integer);
begin
  Q.X := Q.X + D;
  Q.Y := Q.Y - Q.X;
end;

begin
  SetArrayLength(arr, 3);
  for i := 1 to 20 do
  begin
    Step(a, b, i);
    Move(p, i);
    Step(arr[i mod 3], p.X, 1);
  end;
end.
)"},
    {"texts in an array built with IntToStr, Pos and Copy", R"(
var
  names: array of string;
  i, k, total: Integer;
  s: string;
begin
  SetArrayLength(names, 4);
  for i := 1 to 30 do
  begin
    s := 'item' + IntToStr(i) + '_x';
    k := Pos('_', s);
    names[i mod 4] := names[i mod 4] + Copy(s, 1, k - 1);
    total := total + Length(names[i mod 4]);
  end;
end.
)"},
    {"an index past the end stops inside an expression", R"(
var
  a: array of Integer;
  i, s: Integer;
begin
  SetArrayLength(a, 6);
  for i := 0 to 10 do
  begin
    s := s + a[i] * 2 + a[i + 1];
    a[i] := s;
  end;
end.
)"},
    {"element indexes of other integer widths, shifted by constants, and branches jumping into runs", R"(
type
  TCell = record
    V: Integer;
    W: Byte;
  end;
var
  cells: array of TCell;
  a: array of Integer;
  b, k: Byte;
  w: Word;
  s: ShortInt;
  i, t: Integer;
begin
  SetArrayLength(cells, 8);
  SetArrayLength(a, 8);
  for i := 0 to 7 do
  begin
    b := i;
    w := 7 - i;
    s := i - 1;
    cells[b].V := i * 3;
    cells[w].W := b + 250;
    a[i] := cells[b].V - cells[w].W;
    if a[i] > 0 then a[i] := -a[i];
    if cells[b].V > 9 then cells[b].W := cells[b].W + 1 else k := k + 1;
    if s >= 0 then t := t + a[s + 1] - a[b - 1 + 1];
  end;
end.
)"},
    {"a field of an element past the end stops in the element access", R"(
type
  TCell = record
    V: Integer;
    W: Integer;
  end;
var
  cells: array of TCell;
  i, t: Integer;
begin
  SetArrayLength(cells, 5);
  for i := 0 to 9 do
  begin
    cells[i].V := i;
    if cells[i].V > 2 then t := t + cells[i + 1].W else t := t - 1;
  end;
end.
)"},
    {"a real division by zero stops inside an expression", R"(
var
  x, y, z: Double;
  i: Integer;
begin
  y := 1.0;
  for i := 5 downto -3 do
  begin
    z := i;
    x := x + y * 2.0 / z + 1.0;
  end;
end.
)"},
    {"a division by zero on fields stops with pointers to them alive", R"(
type
  TP = record
    X: Integer;
    D: Integer;
  end;
var
  ps: array of TP;
  i: Integer;
begin
  SetArrayLength(ps, 4);
  for i := 0 to 3 do
  begin
    ps[i].X := 10 * i;
    ps[i].D := 2 - i;
  end;
  for i := 0 to 3 do
    ps[i].X := ps[i].X div ps[i].D;
end.
)"},
    {"operations that have run on numbers meet NaN, infinities and integer operands later", R"(
var
  x, y, inf, nan: Double;
  s: Single;
  e: Extended;
  c: Cardinal;
  i, k, hits: Integer;
begin
  inf := 1.0;
  for i := 1 to 400 do
    inf := inf * 10.0;
  nan := inf - inf;
  y := 1.0;
  for i := 1 to 14 do
  begin
    if i = 9 then y := nan;
    if i = 10 then y := inf;
    if i = 11 then y := 0.0 - inf;
    if i = 12 then y := 3.0;
    x := x * 0.5 + y * i - i / 4;
    s := s + x;
    e := e * s - x;
    if x < y then hits := hits + 1;
    if y >= i then hits := hits + 10;
    if e <> x then hits := hits + 100;
    if s = e then hits := hits + 1000;
    c := c * 2654435761 + i;
    k := (k shl 3) xor (k shr 2) + i and 255 or 16;
    if k > i then hits := hits + 10000;
  end;
end.
)"},
    {"a real division that has run stops on a zero divisor", R"(
var
  x, z: Double;
  i: Integer;
begin
  x := 1.0;
  for i := 1 to 8 do
  begin
    z := 5 - i;
    x := x + 3.0 / z;
  end;
end.
)"},
    {"copies into new temporaries of another type, reals of two widths compared", R"(
var
  d, h, nan: Double;
  s: Single;
  e: Extended;
  i: Integer;
  b: Byte;
begin
  h := 1.0;
  for i := 1 to 400 do
    h := h * 10.0;
  nan := h - h;
  h := 0.0;
  for i := 1 to 24 do
  begin
    d := (i + d) * 0.5;
    s := s + d;
    e := e + (s - d);
    b := b + i * 11;
    if d >= s then d := d - i else d := d + s;
    if d < h then h := h - d else h := h + 1.0 / 3.0;
    if h = d then b := b + 1;
    if i = 12 then h := nan;
  end;
end.
)"},
    {"element fields read and written until the array shrinks under the loop: stops", R"(
type
  TR = record
    A: Integer;
    B: Double;
    C: Byte;
  end;
var
  rs: array of TR;
  i: Integer;
  d: Double;
  b: Byte;
begin
  SetArrayLength(rs, 6);
  for i := 0 to 5 do
  begin
    rs[i].A := i;
    rs[i].B := i * 0.5;
    rs[i].C := i * 60;
  end;
  for i := 0 to 7 do
  begin
    d := d + rs[i].B * rs[i].A;
    b := rs[i].C + b;
    rs[i].C := b;
    if d > rs[i].B then rs[i].B := d - rs[i].A;
    if i = 3 then SetArrayLength(rs, 4);
  end;
end.
)"},
    {"Double expressions of three shapes on values that round differently in one and two steps", R"(
var
  x, y, z, w, dt, k, acc: Double;
  f: Single;
  i, hits: Integer;
begin
  x := 1.0;
  y := 0.3;
  dt := 1.0 / 7777.0;
  k := 1.0 / 3.0;
  f := 0.5;
  for i := 1 to 4000 do
  begin
    x := x + y * dt;
    y := y - x * dt;
    z := x * k;
    w := z * y - dt;
    w := w / k + x;
    z := k * (w - z);
    k := k + z * w;
    acc := acc + w;
    acc := acc * k;
    f := x * y;
    if k > 1.0 then k := k - 0.999;
    if w < z then hits := hits + 1;
  end;
end.
)"},
    // Each operation here has an exact result whose long double rounding lies
    // halfway between two doubles, so that rounding it to double gives the
    // other neighbour than rounding the exact result at once: a loop that
    // computes Doubles in double alone ends with other values.
    {"Double sums, differences and products halfway between two doubles after the long double rounding", R"(
var
  one, h, l, k, hl, hl2, x, y, s, d, p, w, q, r: Double;
  i: Integer;
begin
  one := 1.0;
  h := 1.0;
  for i := 1 to 53 do
    h := h / 2;
  l := h;
  for i := 1 to 11 do
    l := l / 2;
  hl := h + l;
  hl2 := hl / 2;
  k := 1.0;
  for i := 1 to 32 do
    k := k / 2;
  x := 161606511;
  x := one + x * k;
  y := 453211249;
  y := one + y * k;
  for i := 1 to 3 do
  begin
    s := one + hl * one;
    d := one - hl2 * one;
    p := x * y;
    w := x * y - l;
    q := one;
    q := q + hl;
    r := x;
    r := r * y;
    s := s + (one + hl);
  end;
end.
)"},
    {"Double expressions meet NaN, infinities and a zero divisor: stops", R"(
var
  x, y, z, inf, nan, zero, one: Double;
  i, hits: Integer;
begin
  inf := 1.0;
  for i := 1 to 400 do
    inf := inf * 10.0;
  nan := inf - inf;
  one := 1.0;
  y := one;
  for i := 1 to 12 do
  begin
    if i = 4 then y := nan;
    if i = 6 then y := inf;
    if i = 8 then y := one;
    x := x + y * one;
    z := x - inf / y;
    if z <> z then hits := hits + 1;
    if i = 10 then y := zero;
    x := x / y;
    z := one / (y * one);
    x := (z + x) / y;
  end;
end.
)"},
    {"integer expression chains: minus one, the most negative value, Cardinals, Bytes and an element", R"(
var
  i, j, s, m, t: Integer;
  c, d: Cardinal;
  b: Byte;
  a: array of Integer;
begin
  SetArrayLength(a, 3);
  m := -2147483647 - 1;
  c := 4000000000;
  for i := -3 to 3 do
    for j := -2 to 2 do
      if j <> 0 then
      begin
        t := m div j - i;
        s := s + t;
        t := i mod j * j;
        s := s xor t;
        t := m mod j + m;
        s := s + t;
        d := c div 3 + c;
        c := c * 7 - d;
        b := i + j;
        t := b * j + i;
        s := s - t;
        t := a[(i + 3) mod 3] shl j or i;
        a[(j + 2) mod 3] := t + s and 255;
        if (s + j) mod 5 = 2 then s := s - 1;
      end;
end.
)"},
    {"an integer chain meets a zero divisor in its second operation: stops", R"(
var
  i, s: Integer;
begin
  for i := 3 downto -3 do
    s := s + (s + 5) div i;
end.
)"},
    {"comparisons with their flag: integers, reals, NaN and texts, an array shrinking under them: stops", R"(
var
  a: array of Integer;
  x, nan, inf: Double;
  t: string;
  i, hits: Integer;
begin
  inf := 1.0;
  for i := 1 to 400 do
    inf := inf * 10.0;
  nan := inf - inf;
  SetArrayLength(a, 8);
  for i := 0 to 7 do
    a[i] := 7 - i * 2;
  for i := 0 to 9 do
  begin
    x := i * 0.5;
    if i = 5 then x := nan;
    if x < 2.0 then hits := hits + 1;
    if x >= i then hits := hits + 10;
    t := t + 'a';
    if t = 'aaa' then hits := hits + 100;
    if a[i] > a[i + 1] then hits := hits + 1000;
    if i > 0 then
      if a[i - 1] > a[i] + 1 then hits := hits + 10000;
    if i = 4 then SetArrayLength(a, 6);
  end;
end.
)"},
    {"elements at a shifted index compared and swapped: both sides, reals with NaN, texts, Bytes, other widths",
     R"(
var
  a: array of Integer;
  r: array of Double;
  w: array of string;
  c: array of Byte;
  i, j, t, hits: Integer;
  k: Byte;
  h: SmallInt;
  x, nan: Double;
begin
  SetArrayLength(a, 9);
  SetArrayLength(r, 9);
  SetArrayLength(w, 9);
  SetArrayLength(c, 9);
  x := 1.0;
  for i := 1 to 400 do
    x := x * 10.0;
  nan := x - x;
  for i := 0 to 8 do
  begin
    a[i] := (i * 5) mod 7 - 3;
    r[i] := i * 0.25;
    w[i] := IntToStr(9 - i);
    c[i] := i * 40;
  end;
  r[4] := nan;
  for i := 0 to 7 do
    for j := 0 to 7 - i do
    begin
      if a[j] > a[j + 1] then
      begin
        t := a[j];
        a[j] := a[j + 1];
        a[j + 1] := t;
      end;
      if a[j + 1] < a[j] then hits := hits + 1000;
      if r[j] < r[j + 1] then hits := hits + 1;
      if r[j + 1] <> r[j + 1] then hits := hits + 10;
      if w[j] > w[j + 1] then hits := hits + 100;
      if c[j + 1] > c[j] then hits := hits + 10000;
      c[j] := c[j + 1];
      r[j] := r[j + 1];
      a[j + 1] := c[j];
      x := r[j + 1];
    end;
  k := 7;
  if a[k + 1] = a[0] then hits := hits + 100000;
  a[k + 1] := 77;
  h := -1;
  if a[h + 1] = 77 then hits := hits + 1000000;
  t := a[h + 2];
  a[h + 1] := t;
end.
)"},
    {"neighbouring elements of one array at one index: every comparison, both sides, shifts, widths", R"(
var
  a, b: array of Integer;
  y: array of Byte;
  d: array of Double;
  j, k, t, hits, n: Integer;
  flag: Boolean;
begin
  n := 10;
  SetArrayLength(a, n);
  SetArrayLength(b, n);
  SetArrayLength(y, n);
  SetArrayLength(d, n);
  for j := 0 to n - 1 do
  begin
    a[j] := (j * 7) mod 5 - 2;
    b[j] := 3 - j;
    y[j] := j * 30;
    d[j] := j * 0.5 - 1.25;
  end;
  a[4] := 2147483647;
  a[5] := -2147483647 - 1;
  for k := 1 to 3 do
    for j := 1 to n - 3 do
    begin
      if a[j] < a[j + 1] then hits := hits + 1;
      if a[j] <= a[j + 2] then hits := hits + 10;
      if a[j] = a[j - 1] then hits := hits + 100;
      if a[j] <> a[j + 1] then hits := hits + 1000;
      if a[j] >= a[j - 1] then hits := hits + 10000;
      if a[j + 1] > a[j] then hits := hits + 100000;
      if a[j + 2] < a[j] then hits := hits - 7;
      if a[j] > b[j + 1] then hits := hits + 3;
      if a[k] > a[j + 1] then hits := hits + 5;
      flag := a[j] > a[j + 1];
      if flag then hits := hits - 1;
      a[j] := a[j + 1];
      a[j - 1] := a[j + 1];
      a[j + 2] := a[j];
      y[j] := y[j + 1];
      y[j + 1] := y[j - 1];
      d[j] := d[j + 2];
      d[j - 1] := d[j];
      b[j] := a[j + 1];
      a[j] := a[j + 1] + k;
    end;
end.
)"},
    {"neighbouring elements of an array emptied under the loop: the comparison stops", R"(
var
  a: array of Integer;
  j, hits: Integer;
begin
  SetArrayLength(a, 8);
  for j := 0 to 6 do
  begin
    a[j] := 7 - j;
    if a[j] > a[j + 1] then hits := hits + 1;
    a[j] := a[j + 1];
    if j = 4 then SetArrayLength(a, 0);
  end;
end.
)"},
    {"neighbouring elements copied: the copy stops at an index past the end", R"(
var
  a: array of Integer;
  j, t: Integer;
begin
  SetArrayLength(a, 6);
  for j := 0 to 6 do
  begin
    a[j] := a[j + 1];
    t := t + a[j];
  end;
end.
)"},
    {"an element read at a shifted index past the end stops in a comparison", R"(
var
  a: array of Integer;
  j, hits: Integer;
begin
  SetArrayLength(a, 5);
  for j := 0 to 6 do
    if a[j] < a[j + 1] then hits := hits + 1 else hits := hits + 2;
end.
)"},
    {"an element read at a shifted index before the start stops in an assignment", R"(
var
  a: array of Integer;
  j, t: Integer;
begin
  SetArrayLength(a, 5);
  for j := 3 downto -3 do
  begin
    t := a[j - 1];
    a[j] := a[j - 1];
  end;
end.
)"},
    {"an element written at a shifted index stops when the array shrinks under the loop", R"(
var
  a: array of Integer;
  j, t, n: Integer;
begin
  n := 12;
  SetArrayLength(a, n);
  for j := 0 to 10 do
  begin
    a[j + 1] := t;
    t := t + a[j];
    if a[j + 1] > a[j] then t := t + 3;
    if j = 6 then SetArrayLength(a, 7);
  end;
end.
)"},
    {"WHILE loops on a Double: a Double, an Integer and an Extended bound, a NaN that ends one", R"(
var
  t, dt, nan, x: Double;
  e: Extended;
  n, hits: Integer;
begin
  dt := 0.1;
  while t < 25.0 do
    t := t + dt;
  n := 30;
  while t <= n do
  begin
    hits := hits + 1;
    t := t + dt;
  end;
  e := 31.7;
  while t < e do
    t := t + 0.01;
  x := 1.0;
  for n := 1 to 400 do
    x := x * 10.0;
  nan := x - x;
  t := 0.0;
  while t < 5.0 do
  begin
    t := t + 1.5;
    if t > 3.5 then dt := nan;
    t := t + dt;
  end;
  while t >= 0.0 do
    t := t - dt;
end.
)"},
    {"a WHILE loop on a Double stops when its step divides by zero", R"(
var
  t, z: Double;
begin
  t := 64.0;
  z := 2.0;
  while t > 1.0 do
  begin
    t := t / z;
    if t < 5.0 then z := 0.0;
  end;
end.
)"},
    {"an integer division by zero stops inside a test", R"(
var
  i, s: Integer;
begin
  for i := 4 downto -2 do
    if (s + 100) div i > 10 then s := s + 1;
end.
)"},
    {"texts compared in loops: equal and unequal lengths, prefixes, high bytes, empty texts, six comparisons",
     R"(
var
  w: array of string;
  i, j, hits, found: Integer;
  key: string;
begin
  SetArrayLength(w, 18);
  w[0] := '';
  w[1] := 'a';
  w[2] := 'ab';
  w[3] := 'ab' + #200;
  w[4] := 'abc';
  w[5] := 'b';
  w[6] := 'item_42';
  w[7] := 'item_4';
  w[8] := 'item_43';
  w[9] := 'jtem_42';
  w[10] := 'item_0001';
  w[11] := 'item_0002';
  w[12] := 'a name of twenty: 01';
  w[13] := 'a name of twenty: 02';
  w[14] := 'b name of twenty: 01';
  w[15] := 'abcdefgh';
  w[16] := 'abcdefgi';
  w[17] := 'abcdefgh';
  for i := 0 to 17 do
    for j := 0 to 17 do
    begin
      if w[i] = w[j] then hits := hits + 1;
      if w[i] <> w[j] then hits := hits + 10;
      if w[i] < w[j] then hits := hits + 100;
      if w[i] <= w[j] then hits := hits + 1000;
      if w[i] > w[j] then hits := hits + 10000;
      if w[i] >= w[j] then hits := hits + 100000;
      key := w[j];
      if key = w[i] then found := found + i;
      if w[i] > key then found := found + 100;
    end;
end.
)"},
    {"comparisons joined by and, or and xor in WHILE and IF tests: integers, reals with NaN, texts, elements", R"(
var
  a: array of Integer;
  w: array of string;
  i, j, n, hits, found: Integer;
  x, nan: Double;
  key: string;
begin
  SetArrayLength(a, 10);
  SetArrayLength(w, 10);
  for i := 0 to 9 do
  begin
    a[i] := (i * 7) mod 10;
    w[i] := 'k' + IntToStr(i);
  end;
  x := 1.0;
  for i := 1 to 400 do
    x := x * 10.0;
  nan := x - x;
  for n := 0 to 11 do
  begin
    key := 'k' + IntToStr(n);
    found := -1;
    j := 0;
    while (found < 0) and (j < 10) do
    begin
      if w[j] = key then found := j;
      j := j + 1;
    end;
    if (found >= 0) or (n = 11) then hits := hits + found;
    if (a[n mod 10] > 4) xor (n < 6) then hits := hits + 100;
    if (x > n) and (nan < n) then hits := hits + 1000;
    if (nan <> nan) or (a[0] > 0) then hits := hits + 10000;
    if (w[n mod 10] >= key) and (key <> '') then hits := hits + 20000;
    j := 0;
    while (j < 9) and (a[j] <= a[j + 1]) do
      j := j + 1;
    hits := hits + j * 100000;
  end;
end.
)"},
    {"calls with value and VAR parameters of several widths; a computed one stops at a zero divisor", R"(
var
  a, b, c, i, k: Integer;
  bt: Byte;
  sum: Double;

procedure Mix(var X: Integer; var Y: Integer; var Z: Integer; P: Integer; Q: Integer; R: Integer);
begin
  X := (X + P) mod 1000;
  Y := (Y + Q + X) mod 1000;
  Z := (Z + R + Y) mod 1000;
end;

procedure Widths(Bv: Byte; Dv: Double; Wv: Integer; var Acc: Double);
begin
  Acc := Acc + Bv + Dv * Wv;
end;

begin
  k := 5;
  for i := 1 to 40 do
  begin
    Mix(a, b, c, i mod 7, 2, 1);
    bt := i * 13;
    Widths(bt, sum, i, sum);
    Widths(i, i * 0.5, bt, sum);
    Mix(c, a, b, i + k, i - 3, k);
  end;
  for i := 1 to 20 do
  begin
    k := k - 1;
    Mix(a, b, c, i div k, 1, 2);
  end;
end.
)"},
    {"calls whose parameters are all pushed in one go: function results, values of every width, computed Integers and Cardinals, VAR parameters, locals and parameters handed on, recursion", R"(
var
  g, h, i, total: Integer;
  cw, cv: Cardinal;
  bt: Byte;
  sh: ShortInt;
  wd: Word;
  sm: SmallInt;
  sg: Single;
  db: Double;
  ex: Extended;
  ok: Boolean;

function Add(X: Integer; Y: Integer): Integer;
begin
  Result := X + Y;
end;

function AddC(X: Cardinal; Y: Cardinal): Cardinal;
begin
  Result := X + Y;
end;

procedure Swap(var X: Integer; var Y: Integer);
var
  T: Integer;
begin
  T := X;
  X := Y;
  Y := T;
end;

procedure Widths(B: Byte; S: ShortInt; W: Word; M: SmallInt; Sg1: Single; D: Double; E: Extended; F: Boolean;
  var Acc: Double);
begin
  Acc := Acc + B + S + W + M + Sg1 + D + E;
  if F then Acc := Acc + 1;
end;

function Fib(N: Integer): Integer;
begin
  if N < 2 then
    Result := N
  else
    Result := Fib(N - 1) + Fib(N - 2);
end;

function Locals(N: Integer; var Out: Integer): Integer;
var
  a, b, k: Integer;
begin
  a := N;
  b := 3;
  for k := 1 to 4 do
  begin
    Swap(a, b);
    a := Add(a, k * 2);
    Swap(b, Out);
    Out := Add(Out, N);
  end;
  Result := Add(a, b) + Fib(k);
end;

begin
  cw := 4294967290;
  for i := 1 to 12 do
  begin
    total := Add(total, i) mod 1000;
    total := Add(i * 3, total - 7);
    cw := AddC(cw, i);
    cw := AddC(cw - 3, cw * 2);
    cv := cv + 7;
    cv := AddC(cw + cv, cv) + AddC(cw, cv * cw);
    Swap(g, h);
    g := g + i;
    bt := i * 31;
    sh := 5 - i * 20;
    wd := i * 7000;
    sm := i * -3000;
    sg := i / 7;
    db := db / 3 + i;
    ex := i * 0.1;
    ok := i mod 2 = 0;
    Widths(bt, sh, wd, sm, sg, db, ex, ok, db);
    Widths(i, i, i, i, i, i, i, i > 6, db);
    h := Locals(i, g) + Fib(i mod 9);
  end;
end.
)"},
    {"calls given an element or a field as a VAR parameter after values: the pushes are taken back and the call runs by the byte loop", R"(
type
  TPt = record
    X: Integer;
    Y: Integer;
  end;
var
  arr: array of Integer;
  p: TPt;
  i, k: Integer;

procedure Put(D: Integer; E: Integer; var X: Integer);
begin
  X := X * 3 + D - E;
end;

begin
  SetArrayLength(arr, 4);
  for i := 1 to 15 do
  begin
    k := i mod 4;
    Put(i, k, arr[k]);
    Put(k + 1, i, p.X);
    Put(arr[k], p.X, p.Y);
    Put(i, i, k);
  end;
end.
)"},
    {"recursion past the call depth limit stops at a call with pushed parameters", R"(
var
  depth: Integer;

procedure Down(N: Integer; var D: Integer);
begin
  D := D + 1;
  Down(N + 1, D);
end;

begin
  Down(0, depth);
end.
)"},
    {"FOR loops whose body is one addition or subtraction: up and down, constant and variable steps and bounds, a body on its own operand, on the bound and on the loop variable, wrap-around, Cardinals, locals", R"(
var
  i, j, n, s, t, u, w: Integer;
  c, cs: Cardinal;
  res: Integer;

function Run(m: Integer): Integer;
var
  k, acc, down: Integer;
begin
  acc := 0;
  down := 100;
  for k := 1 to m do
    acc := acc + k;
  for k := m downto -3 do
    down := down - k;
  Result := acc * 1000 + down;
end;

begin
  for i := 1 to 2000 do
    s := s + i;
  for i := 50 downto 1 do
    t := t - i;
  n := 40;
  for i := 0 to n do
    u := u + n;
  for i := 1 to n do
    n := n - 1;
  w := 3;
  for i := 1 to 20 do
    w := w + w;
  j := 2147483000;
  for i := 1 to 30 do
    j := j + i;
  for i := 1 to 25 do
    i := i + 1;
  cs := 4000000000;
  for c := 1 to 60 do
    cs := cs + c;
  for i := 5 to 4 do
    s := s + 1000;
  res := Run(30) + Run(1) + Run(-5);
end.
)"},
    {"an element read past the end in the second of two joined comparisons stops the loop", R"(
var
  a: array of Integer;
  j, hits: Integer;
begin
  SetArrayLength(a, 5);
  while (hits < 100) and (a[j] >= 0) do
  begin
    hits := hits + 1;
    j := j + 1;
  end;
end.
)"},
    {"fields read, written, calculated and compared in place: four widths, NaN, shifted Byte indexes", R"(
type
  TBody = record
    X: Double;
    N: Integer;
    B: Byte;
    S: Single;
    W: SmallInt;
  end;
var
  bs: array of TBody;
  i, k, hits, n: Integer;
  j: Byte;
  d, z: Double;
  s: Single;
  w: SmallInt;
begin
  SetArrayLength(bs, 6);
  z := 0.0;
  for i := 0 to 5 do
  begin
    bs[i].X := i * 0.1;
    bs[i].N := 3 - i;
    bs[i].B := i * 50;
    bs[i].S := i / 3;
    bs[i].W := -i;
  end;
  z := 1.0;
  for i := 1 to 400 do
    z := z * 10.0;
  bs[4].X := z - z;
  bs[5].X := z;
  for k := 1 to 3 do
    for i := 0 to 5 do
    begin
      bs[i].X := bs[i].X + bs[i].S * 0.01;
      d := bs[i].X;
      d := d * bs[i].X - bs[i].N;
      n := bs[i].N;
      n := n + bs[i].B;
      bs[i].N := n - bs[i].W;
      bs[i].B := bs[i].B + 7;
      s := bs[i].S;
      bs[i].S := s * 1.5 + bs[i].X;
      w := bs[i].W;
      bs[i].W := w - bs[i].B;
      if bs[i].X > d then hits := hits + 1;
      if d <= bs[i].X then hits := hits + 10;
      if bs[i].N = n then hits := hits + 100;
      if bs[i].B < 128 then hits := hits - 1;
      j := i;
      if j < 5 then
      begin
        bs[j + 1].X := bs[j].X - bs[j + 1].S;
        if bs[j + 1].W >= bs[j].W then hits := hits + 1000;
        n := bs[j + 1].B - bs[j - 1 + 1].N;
      end;
    end;
end.
)"},
    {"fields copied after they turn typed: five widths and texts, global and local arrays, Byte and shifted indexes, VAR destinations, an array that grows and shrinks", R"(
type
  TBody = record
    X: Double;
    N: Integer;
    B: Byte;
    S: Single;
    W: SmallInt;
    T: string;
  end;
var
  bs: array of TBody;
  i, k, n, hits: Integer;
  j: Byte;
  d: Double;
  s: Single;
  w: SmallInt;
  b: Byte;
  t: string;

procedure Take(var V: Double; var M: Integer);
begin
  V := bs[M].X;
  bs[M].X := V;
  M := bs[M].N;
end;

function Local(Len, Start: Integer): Double;
var
  ls: array of TBody;
  q: Integer;
  r: Double;
begin
  SetArrayLength(ls, Len);
  for q := 0 to Len - 1 do
  begin
    ls[q].X := q * 0.25 + Start;
    r := ls[q].X;
    ls[q].X := r * 2.0;
    ls[q].N := q + Start;
  end;
  for q := 0 to Len - 1 do
  begin
    r := ls[q].X;
    Result := Result + r;
  end;
end;

begin
  SetArrayLength(bs, 5);
  for k := 1 to 4 do
  begin
    for i := 0 to GetArrayLength(bs) - 1 do
    begin
      d := i * 0.5 + k;
      bs[i].X := d;
      d := bs[i].X;
      bs[i].X := d * 3.0;
      n := bs[i].N;
      bs[i].N := n + i - k;
      b := bs[i].B;
      bs[i].B := b + 100;
      s := bs[i].S;
      bs[i].S := s + 0.5;
      w := bs[i].W;
      bs[i].W := w - 300;
      t := bs[i].T;
      bs[i].T := t + 'a';
      j := i;
      if j > 0 then
      begin
        d := bs[j - 1].X;
        bs[j - 1].X := d + bs[j].X;
        n := bs[j].N;
        bs[j - 1].N := n;
        d := bs[i - 1].X;
        bs[i - 1].X := d - 0.75;
        w := bs[i - 1].W;
        bs[i + 1 - 2].W := w + bs[i].W;
      end;
      n := i;
      Take(d, n);
      hits := hits + n;
    end;
    SetArrayLength(bs, GetArrayLength(bs) + 3 - 2 * (k mod 2) * 2);
    d := Local(k + 1, k);
    hits := hits + Trunc(d);
  end;
end.
)"},
    {"integer chains of three calculations: every operator, Cardinals, wrap-around, locals and VAR parameters, stores into other types, four calculations, chains compared", R"(
var
  i, j, k, s, t: Integer;
  c, u: Cardinal;
  b: Byte;
  a: array of Integer;

procedure Mix(var X, Y: Integer; P, Q: Integer);
var
  r: Integer;
begin
  X := (X + P) mod 1000;
  Y := (Y + Q + X) mod 997;
  r := Y - P * Q - X;
  X := X xor r and 255 or Q;
  Y := (Y shl 2) div (P + 1) - X;
end;

begin
  SetArrayLength(a, 3);
  for i := -4 to 6 do
  begin
    j := i * 7 + 3;
    k := 2147483600 + i * 11;
    s := (s + j + i) mod 1013;
    t := k + j + 40 - i;
    t := t - j * i + k;
    s := s + t div 3 mod 1000 - j;
    b := s + j + i - 5;
    a[i mod 3 + 2 - 2] := j + i + s mod 7;
    c := 4294967200 + i;
    u := c + 90 + i * 3;
    u := u div 7 + c mod 13;
    if s + j + i - 1 > 0 then t := t + 1;
    t := t + j - i + s - b;
    Mix(s, j, i + 5, 3);
    Mix(j, t, 2, i + 6);
  end;
end.
)"},
    {"an integer chain of three calculations meets a zero divisor in its last one: stops", R"(
var
  i, j, s: Integer;
begin
  j := 3;
  for i := 0 to 6 do
  begin
    s := (s + i + 7) div j;
    j := j - 1;
  end;
end.
)"},
    {"texts compared for a jump after they turn typed: all six comparisons, elements on either side, two arrays, prefixes, empty texts, a local array", R"(
var
  keys, more: array of string;
  i, j, hits: Integer;
  key, t: string;

function Find(N: Integer; K: string): Integer;
var
  ws: array of string;
  q: Integer;
begin
  SetArrayLength(ws, N);
  for q := 0 to N - 1 do ws[q] := 'w' + IntToStr(q * 2);
  Result := -1;
  for q := 0 to N - 1 do
    if ws[q] = K then Result := q;
end;

begin
  SetArrayLength(keys, 8);
  SetArrayLength(more, 8);
  for i := 0 to 7 do
  begin
    keys[i] := 'item_' + IntToStr(i * 3);
    more[i] := 'item_' + IntToStr(i * 2);
  end;
  keys[5] := '';
  more[6] := 'item_1';
  for i := 0 to 13 do
  begin
    key := 'item_' + IntToStr(i);
    if i = 12 then key := '';
    if i = 13 then key := 'item_18 and more';
    for j := 0 to 7 do
    begin
      if keys[j] = key then hits := hits + 1;
      if key <> keys[j] then hits := hits + 2;
      if keys[j] < key then hits := hits + 4;
      if key <= keys[j] then hits := hits + 8;
      if keys[j] > more[j] then hits := hits + 16;
      if more[j] >= keys[j] then hits := hits * 3 mod 100003;
      if keys[j] = more[7 - j] then hits := hits + 32;
      if keys[j] = keys[(j + 1) mod 8] then hits := hits + 64;
      if 'item_9' = keys[j] then hits := hits + 128;
      t := keys[j];
      if t = key then hits := hits - 1;
    end;
    hits := hits + Find(i mod 5 + 1, 'w' + IntToStr(i));
  end;
end.
)"},
    {"a typed text comparison meets an index past the end: stops", R"(
var
  keys: array of string;
  i, hits: Integer;
  key: string;
begin
  SetArrayLength(keys, 4);
  key := 'b';
  for i := 0 to 3 do keys[i] := Chr(97 + i);
  for i := 0 to 6 do
    if keys[i] = key then hits := hits + i;
end.
)"},
    {"a typed text comparison with the element on the right meets an index past the end: stops", R"(
var
  keys: array of string;
  i, hits: Integer;
  key: string;
begin
  SetArrayLength(keys, 4);
  key := 'c';
  for i := 0 to 3 do keys[i] := Chr(97 + i);
  for i := 0 to 6 do
    if key >= keys[i] then hits := hits + i;
end.
)"},
    {"a typed field copy meets an index past the end after the array shrinks: stops", R"(
type
  TCell = record
    V: Integer;
    D: Double;
  end;
var
  cells: array of TCell;
  i, t: Integer;
  x: Double;
begin
  SetArrayLength(cells, 6);
  for i := 0 to 5 do
  begin
    x := cells[i].D;
    cells[i].D := x + i;
    if i = 3 then SetArrayLength(cells, 4);
  end;
end.
)"},
    {"a typed field copy meets a negative index: stops", R"(
type
  TCell = record
    V: Integer;
    D: Double;
  end;
var
  cells: array of TCell;
  i, t: Integer;
begin
  SetArrayLength(cells, 4);
  for i := 3 downto -2 do
  begin
    t := cells[i].V;
    cells[i].V := t + i;
  end;
end.
)"},
    {"a field compared on the right at an index past the end stops", R"(
type
  TCell = record
    V: Integer;
    D: Double;
  end;
var
  cells: array of TCell;
  i, t: Integer;
  x: Double;
begin
  SetArrayLength(cells, 4);
  for i := 0 to 6 do
  begin
    x := x + 0.5;
    if x > cells[i].D then t := t + 1;
    cells[i].D := x;
  end;
end.
)"},
    {"integer chains compared: bounds computed every round, the chain on either side, locals, wrap-around", R"(
var
  i, j, k, n, s, m: Integer;
  b: Byte;
  c: Cardinal;
  ok: Boolean;
  a: array of Integer;

function Count(Top, W: Integer): Integer;
var
  p, q: Integer;
begin
  Result := 0;
  for p := 1 to Top do
    for q := p to Top * 2 - p do
      if (p + q) mod 4 = W then Result := Result + q else Result := Result - 1;
end;

begin
  n := 7;
  m := 2147483647;
  SetArrayLength(a, 3);
  for i := 0 to n - 2 do
    for j := 0 to n - 2 - i do
    begin
      if (i + j) mod 3 = 0 then s := s + 1 else s := s - 2;
      if 1 = (i * j) mod 4 then s := s + 10;
      if (j - i) div 2 < -1 then s := s xor 5;
      if m + j > i then s := s + 100;
      if 5 <= m - j + i then k := k + 3;
      if i * j >= s then k := k + 1;
      b := b + 97;
      if b > (i + j) * 20 then s := s + 1000;
      if (b + j) mod 7 = 3 then s := s + 1000;
      c := c * 3 + 1;
      if (c + j) mod 5 = 1 then s := s - 7;
      if a[j mod 3] + j > i then a[i mod 3] := a[i mod 3] + 1;
    end;
  for i := n downto n - 3 - s mod 2 do
    k := k + i;
  j := 0;
  while j * 2 < n + k mod 3 do
    j := j + 1;
  while j - 1 > n div 3 do
    j := j - 1;
  ok := (k + 1) mod 2 = 0;
  k := k + Count(4, 1) + Count(5, 2) + Count(0, 0);
end.
)"},
    {"an integer chain compared in an IF test meets a zero divisor: stops", R"(
var
  i, j, s: Integer;
begin
  for i := 2 downto -2 do
    for j := 1 to 3 do
      if (j * 5 + s) mod i = 1 then s := s + 1 else s := s + i;
end.
)"},
    {"a FOR bound computed every round meets a zero divisor: stops", R"(
var
  i, j, s: Integer;
begin
  for i := 3 downto -1 do
    for j := 0 to 12 div i - 1 do
      s := s + j;
end.
)"},
    {"elements compared and swapped after their kinds turn typed: two arrays, Bytes, extreme values, local arrays", R"(
var
  a, b: array of Integer;
  w: array of Byte;
  i, j, t, n, s: Integer;
  k: Byte;

procedure LocalSort(Seed: Integer);
var
  c: array of Integer;
  p, q, x: Integer;
begin
  SetArrayLength(c, 5);
  for p := 0 to 4 do c[p] := (Seed * (p + 3)) mod 7;
  for p := 0 to 3 do
    for q := 0 to 3 - p do
      if c[q] > c[q + 1] then
      begin
        x := c[q];
        c[q] := c[q + 1];
        c[q + 1] := x;
      end;
  s := s + c[0] * 100 + c[4];
end;

begin
  n := 9;
  SetArrayLength(a, n);
  SetArrayLength(b, n);
  SetArrayLength(w, n);
  for i := 0 to n - 1 do
  begin
    a[i] := (i * 7919) mod 23 - 11;
    b[i] := -a[i];
    w[i] := i * 37;
  end;
  a[3] := 2147483647;
  a[5] := -2147483647 - 1;
  for i := 0 to n - 2 do
    for j := 0 to n - 2 - i do
    begin
      if a[j] > a[j + 1] then
      begin
        t := a[j];
        a[j] := a[j + 1];
        a[j + 1] := t;
      end;
      if b[j] <= a[j + 1] then s := s + 1;
      if a[j] = b[j + 1] then s := s + 3;
      if w[j] < w[j + 1] then
      begin
        k := w[j];
        w[j] := w[j + 1];
        w[j + 1] := k;
      end;
      if a[j + 1] < t then s := s - 1;
      b[j + 1] := a[j];
      b[j] := t;
    end;
  k := 2;
  for i := 0 to n - 2 do
    if a[k] >= a[k - 1] then s := s + a[k - 1];
  LocalSort(3);
  LocalSort(5);
  LocalSort(-4);
end.
)"},
    {"a typed element comparison meets its array shrunk under the loop: stops", R"(
var
  a: array of Integer;
  i, j, s: Integer;
begin
  SetArrayLength(a, 6);
  for i := 0 to 5 do a[i] := 10 - i;
  for i := 1 to 4 do
  begin
    for j := 0 to 4 do
      if a[j] > a[j + 1] then s := s + 1;
    SetArrayLength(a, 6 - i * 2);
  end;
end.
)"},
    {"FOR steps that run their bound's test: up and down, locals, bodies that end the run, leave it or call", R"(
var
  a: array of Integer;
  i, j, k, n, s, m: Integer;

function Tri(Top: Integer): Integer;
var
  p, q: Integer;
begin
  Result := 0;
  for p := 0 to Top do
    for q := Top - p downto p div 2 + 1 do
      Result := Result + q * 3 - p;
end;

begin
  n := 9;
  m := 2147483647;
  SetArrayLength(a, n);
  for i := 0 to n - 1 do a[i] := (i * 5) mod 7;
  for i := 0 to n - 2 do
    for j := 0 to n - 2 - i do
      if a[j] > a[j + 1] then s := s + 1;
  for i := 1 to 4 do
    for j := i * 2 downto i - 3 do
      s := s + j;
  k := 20;
  for j := 0 to k - 10 do
  begin
    k := k - 1;
    s := s + k;
  end;
  for i := 0 to 3 do
    for j := 0 to n - 3 - i do
      if j mod 2 = 0 then s := s + 1 else s := s - 1;
  for i := 0 to 2 do
    for j := 0 to n - 2 - i do
    begin
      if a[j] > a[j + 1] then s := s + 1;
      s := s + Tri(j mod 3);
    end;
  for j := m - 5 to m - 1 do s := s + 1;
  for j := -m + 4 downto -m - 1 + 1 do s := s - 1;
  s := s + Tri(4) + Tri(0) + Tri(-1);
end.
)"},
    {"elements read into variables after the copy turns typed: Integer, Double and Byte arrays, indexes of three kinds, local arrays", R"(
var
  a: array of Integer;
  d: array of Double;
  w: array of Byte;
  i, t, s: Integer;
  x: Double;
  k: Byte;

function Sum(N: Integer): Integer;
var
  c: array of Integer;
  p, v: Integer;
begin
  SetArrayLength(c, N);
  for p := 0 to N - 1 do c[p] := p * p - 3;
  Result := 0;
  for p := 0 to N - 1 do
  begin
    v := c[p];
    Result := Result + v;
  end;
end;

begin
  SetArrayLength(a, 6);
  SetArrayLength(d, 6);
  SetArrayLength(w, 6);
  for i := 0 to 5 do
  begin
    a[i] := i * 1000003 - 7;
    d[i] := i / 3;
    w[i] := i * 51;
  end;
  a[2] := 2147483647;
  a[4] := -2147483647 - 1;
  for i := 0 to 5 do
  begin
    t := a[i];
    s := s + t mod 1000;
    x := d[i];
    if x > 1 then s := s + 1;
    k := w[i];
    s := s + k;
    k := i;
    t := a[k];
    s := s - t mod 7;
    t := a[2];
    s := s + t mod 5;
    t := w[i];
    s := s + t;
  end;
  s := s + Sum(4) + Sum(7) + Sum(1);
end.
)"},
    {"an element read into a variable after the copy turns typed meets an index past the end: stops", R"(
var
  a: array of Integer;
  i, t, s: Integer;
begin
  SetArrayLength(a, 4);
  for i := 0 to 6 do
  begin
    t := a[i];
    s := s + t + i;
    a[i mod 4] := s;
  end;
end.
)"},
    {"integer chains compared after they turn typed: every comparison, both sides, adding, subtracting and other operators, wrapping, results in variables and in the frame", R"(
var
  i, j, k, n, s: Integer;
  b: Byte;
  f, g: Boolean;
begin
  n := 7;
  for i := -3 to 3 do
    for j := -2 to 4 do
    begin
      if i + j > 2 then s := s + 1;
      if i - j >= 0 then s := s + 2;
      if j - i < -1 then s := s + 3;
      if i + j <= n - 9 then s := s + 5;
      if i - j - 1 <> 0 then s := s + 7;
      if 0 = i + j + 1 then s := s + 11;
      if j < n - i - 6 then s := s + 41;
      if n - i - j < 3 then s := s * 3 mod 10007;
      if (i * j) mod 4 = 1 then s := s + 13;
      if (i + 5) div 2 > j then s := s - 17;
      if (i xor j) - 1 > 0 then s := s + 19;
      f := i + j > 1;
      g := n - 2 - i < j;
      if f and not g then s := s + 23;
    end;
  k := 2147483647;
  for i := 0 to 3 do
    if k + i < 0 then s := s + 29;
  k := -2147483647 - 1;
  for i := 0 to 3 do
    if k - i > 0 then s := s + 31;
  for i := 0 to 3 do
    for j := 0 to n - 2 - i do s := s + j;
  for i := 3 downto 0 do
    for j := n - i downto i - 2 do s := s - j;
  b := 3;
  for i := 0 to 4 do
    if i + b > 5 then s := s + 37;
end.
)"},
    {"a typed integer chain meets a zero divisor: stops", R"(
var
  i, k, s: Integer;
begin
  k := 3;
  for i := 0 to 5 do
  begin
    if (i + 3) mod k = 1 then s := s + 1;
    k := k - 1;
  end;
end.
)"},
    {"integer chains of a procedure's locals and parameters compared after they turn typed: every comparison, both sides, wrapping, a global among them, results in locals, VAR parameters beside them, three calls", R"(
var
  s, g: Integer;
  f: Boolean;

procedure Chains(n: Integer; var Total: Integer; m: Integer);
var
  i, j, k: Integer;
  x, y: Boolean;
begin
  for i := -3 to 3 do
    for j := -2 to 4 do
    begin
      if i + j > 2 then s := s + 1;
      if i - j >= 0 then s := s + 2;
      if j - i < -1 then s := s + 3;
      if i + j <= n - 9 then s := s + 5;
      if i - j - 1 <> 0 then s := s + 7;
      if 0 = i + j + 1 then s := s + 11;
      if j < n - i - 6 then s := s + 41;
      if (i * j) mod 4 = 1 then s := s + 13;
      if (i + 5) div 2 > j then s := s - 17;
      if i + g > j then s := s + 43;
      if Total + i > 1000 then s := s + 47;
      if i - m < j then s := s + 53;
      x := i + j > 1;
      y := n - 2 - i < j;
      if x and not y then s := s + 23;
      f := m + j = i;
      if f then s := s + 59;
    end;
  k := 2147483647;
  for i := 0 to 3 do
    if k + i < 0 then s := s + 29;
  k := -2147483647 - 1;
  for i := 0 to 3 do
    if k - i > 0 then s := s + 31;
  for i := 0 to 3 do
    for j := 0 to n - 2 - i do s := s + j;
  for i := 3 downto 0 do
    for j := n - i downto i - 2 do s := s - j;
  Total := Total + s;
  g := g + 1;
end;

begin
  g := -1;
  Chains(7, s, 2);
  Chains(9, g, -4);
  Chains(3, s, 0);
end.
)"},
    {"a typed integer chain of a procedure's locals meets a zero divisor: stops", R"(
var
  s: Integer;

procedure Run(k: Integer);
var
  i: Integer;
begin
  for i := 0 to 5 do
  begin
    if (i + 3) mod k = 1 then s := s + 1;
    k := k - 1;
  end;
end;

begin
  Run(9);
  Run(3);
end.
)"},
    {"neighbouring elements of a procedure's local arrays at a local index: every comparison, both sides, shifts, widths, pairs that must not pair, three calls", R"(
var
  hits, total: Integer;

procedure Pairs(n: Integer; seed: Integer);
var
  a, b: array of Integer;
  y: array of Byte;
  d: array of Double;
  j, k, t: Integer;
  flag: Boolean;
begin
  SetArrayLength(a, n);
  SetArrayLength(b, n);
  SetArrayLength(y, n);
  SetArrayLength(d, n);
  for j := 0 to n - 1 do
  begin
    a[j] := (j * seed) mod 5 - 2;
    b[j] := 3 - j;
    y[j] := j * 30;
    d[j] := j * 0.5 - 1.25;
  end;
  a[4] := 2147483647;
  a[5] := -2147483647 - 1;
  for k := 1 to 3 do
    for j := 1 to n - 3 do
    begin
      if a[j] < a[j + 1] then hits := hits + 1;
      if a[j] <= a[j + 2] then hits := hits + 10;
      if a[j] = a[j - 1] then hits := hits + 100;
      if a[j] <> a[j + 1] then hits := hits + 1000;
      if a[j] >= a[j - 1] then hits := hits + 10000;
      if a[j + 1] > a[j] then hits := hits + 100000;
      if a[j + 2] < a[j] then hits := hits - 7;
      if a[j] > b[j + 1] then hits := hits + 3;
      if a[k] > a[j + 1] then hits := hits + 5;
      flag := a[j] > a[j + 1];
      if flag then hits := hits - 1;
      a[j] := a[j + 1];
      a[j - 1] := a[j + 1];
      a[j + 2] := a[j];
      y[j] := y[j + 1];
      y[j + 1] := y[j - 1];
      d[j] := d[j + 2];
      d[j - 1] := d[j];
      b[j] := a[j + 1];
      a[k] := a[k + 1];
      a[j] := a[j + 1] + k;
    end;
  for j := 0 to n - 1 do
    total := total * 7 + a[j] + b[j] + y[j] + Trunc(d[j] * 4);
end;

begin
  Pairs(10, 7);
  Pairs(8, 3);
  Pairs(12, 11);
end.
)"},
    {"neighbouring elements of a procedure's local array emptied under the loop: the comparison stops", R"(
var
  hits: Integer;

procedure Run(n: Integer);
var
  a: array of Integer;
  j: Integer;
begin
  SetArrayLength(a, n);
  for j := 0 to n - 2 do
  begin
    a[j] := 7 - j;
    if a[j] > a[j + 1] then hits := hits + 1;
    a[j] := a[j + 1];
    if j = 4 then SetArrayLength(a, 0);
  end;
end;

begin
  Run(4);
  Run(8);
end.
)"},
    {"neighbouring elements of a procedure's local array copied: the copy stops at an index past the end", R"(
var
  t: Integer;

procedure Run(n: Integer; m: Integer);
var
  a: array of Integer;
  j: Integer;
begin
  SetArrayLength(a, n);
  for j := 0 to m do
  begin
    a[j] := a[j + 1] + j;
    t := t + a[j];
  end;
end;

begin
  Run(6, 3);
  Run(6, 6);
end.
)"},
    {"function results divided and taken modulo after the operation turns typed: signs, minus one, the most negative value, Cardinals, a local divisor", R"(
var
  i, d, q, r, lo: Integer;
  c, cd, cq, cr: Cardinal;

function Id(X: Integer): Integer;
begin
  Result := X;
end;

function IdC(X: Cardinal): Cardinal;
begin
  Result := X;
end;

procedure Local(n: Integer);
var
  k, t: Integer;
begin
  for k := 1 to n do
    t := t + Id(k * 11 - 40) mod k;
  q := q + t;
end;

begin
  d := 7;
  cd := 5;
  c := 4294967290;
  lo := -2147483647 - 1;
  for i := 1 to 30 do
  begin
    q := q + Id(i * 1000 - 17000) div d;
    r := r + Id(i * 37 - 500) mod d;
    q := q xor Id(lo) div d;
    r := r + Id(lo + i) mod d;
    cq := cq + IdC(c + i) div cd;
    cr := cr + IdC(c - i) mod cd;
    if i = 10 then d := -1;
    if i = 15 then d := -9;
    if i = 20 then cd := 4000000000;
    if i = 25 then d := 1;
  end;
  Local(12);
end.
)"},
    {"functions called inside expressions with one computed parameter: results of several types, Cardinals, locals, a global result, recursion", R"(
var
  i, s, g: Integer;
  c: Cardinal;
  b: Byte;
  x: Double;

function Fib(N: Integer): Integer;
begin
  if N < 2 then
    Result := N
  else
    Result := Fib(N - 1) + Fib(N - 2);
end;

function Half(N: Cardinal): Cardinal;
begin
  Result := N div 2;
end;

function Low8(N: Integer): Byte;
begin
  Result := N;
end;

function Scale(N: Integer): Double;
begin
  Result := N * 0.5;
end;

function Inc3(N: Integer): Integer;
begin
  g := g + N;
  Result := N + 3;
end;

procedure Local(n: Integer);
var
  k, t: Integer;
begin
  for k := 1 to n do
    t := t + Inc3(k - 1) * Inc3(k + 1);
  s := s + t;
end;

begin
  s := Fib(12);
  c := 4000000000;
  for i := 1 to 20 do
  begin
    c := c - Half(c + 7) + Half(c - 3);
    b := b + Low8(i * 40);
    x := x + Scale(i - 7) - Scale(i + 1);
    s := s + Inc3(i + 1) - Inc3(i - 1);
  end;
  Local(9);
end.
)"},
    {"recursion inside an expression past the call depth limit stops at the call with its result cell", R"(
var
  r: Integer;

function Deep(N: Integer): Integer;
begin
  Result := N + Deep(N + 1);
end;

begin
  r := Deep(0);
end.
)"},
    {"a function result divided after the division turns typed meets a zero divisor: stops", R"(
var
  i, d, q, r: Integer;

function Id(X: Integer): Integer;
begin
  Result := X;
end;

begin
  d := 4;
  for i := 1 to 12 do
  begin
    q := q + Id(i * 100) div d;
    r := r + Id(i * 7) mod (d + 1);
    d := d - 1;
  end;
end.
)"},
    {"calls of one to nine parameters, their pops after the return, a host function with a computed parameter", R"(
var
  i, s, t: Integer;
  str: string;

procedure P1(a: Integer);
begin
  s := s + a;
end;

procedure P2(a: Integer; var b: Integer);
begin
  b := b + a;
end;

function F3(a, b, c: Integer): Integer;
begin
  Result := a * 100 + b * 10 + c;
end;

procedure P9(a, b, c, d, e, f, g, h, k: Integer);
var
  x: Integer;
begin
  x := a - b + c - d + e - f + g - h + k;
  s := s + x;
end;

function Twice(N: Integer): Integer;
begin
  Result := N + N;
end;

begin
  for i := 1 to 12 do
  begin
    P1(i);
    P2(i * 2, t);
    s := s + F3(i, i + 1, i - 1);
    P9(i, 1, 2, 3, 4, 5, 6, 7, 8);
    str := IntToStr(i * 7);
    t := t + Length(str) + Length(IntToStr(i - 3));
    s := s + Twice(i - 4) - Twice(Twice(i + 1));
  end;
end.
)"},
};

// The main block's return finds the frame base none (kNone) on a stack that
// may have no storage at all: on a new executer, in every decode mode (0 and 1
// decode at the first use, 2 at the second) and in the byte loop, each shape
// ends normally. Under the sanitizers a check that formed the address before
// it compared indexes was undefined behaviour here.
TEST(VmFreshExecuter, AMainBlockEndsInEveryDecodeMode) {
  // From no work at all to a loop, a procedure called twice and host functions with text
  // temporaries, so the main block returns after the stack has been used in different ways or not
  // at all. Only the end of the run is checked, not the values: the third leaves 4 in s (0 + 2,
  // then 2 + 2) and the fourth 'b3', from Copy giving 'b' and Pos giving 3.
  const char* const shapes[] = {
      "begin end.",
      "var i, s: Integer;\nbegin\n  for i := 1 to 3 do s := s + i;\nend.",
      "var s: Integer;\nprocedure P(x: Integer);\nbegin\n  s := s + x;\nend;\nbegin\n  P(2);\n  P(s);\nend.",
      "var s: string;\nbegin\n  s := Copy('abc', 2, 1) + IntToStr(Pos('c', 'abc'));\nend.",
  };
  // The compile is done once for each shape and its container is loaded into four executers, so
  // all modes run the very same bytes and a difference between them can only come from how they
  // are run.
  for (const char* source : shapes) {
    SCOPED_TRACE(source);
    const std::string data = Compile(source);
    // Leaves the whole test, so the shapes after a script that fails to compile are not tried.
    // Compile has by then recorded where the compiler stopped.
    ASSERT_FALSE(data.empty());
    // Modes 0 to 2 are values of DecodeAfterUses; 3 is no such value but stands for the byte loop
    // and is told apart below. With four shapes this makes 16 runs.
    for (int mode = 0; mode < 4; ++mode) {
      SCOPED_TRACE(mode);
      // Must stay inside the loop. An executer that has run a script before may already have
      // storage for its stack, and then the return of the main block would no longer meet the
      // empty stack that this test is about.
      TScExec exec;
      RegisterStandardLibrary_R(&exec);
      // In mode 3 the hook alone selects the byte loop, and DecodeAfterUses keeps its default. In
      // the other modes no hook is installed, since one would keep the run out of the step loop
      // whatever the decode setting says.
      if (mode == 3) exec.FOnRunLine = CountLine;
      else exec.DecodeAfterUses = static_cast<uint32_t>(mode);
      ASSERT_TRUE(exec.LoadData(data));
      ASSERT_TRUE(exec.RunScript());
      // RunScript returning true doesn't mean that the script succeeded: elsewhere in these tests
      // it also returns true for runs cut off by their budget. The error code is what tells a
      // normal end from a stopped one, so both have to be checked.
      EXPECT_EQ(exec.ExceptionCode(), ErNoError);
      // A finished run returns to the loaded state, and it takes everything it pushed off the
      // stack again. FCallCleanup keeps its default here, as no test step reads the globals
      // afterwards.
      EXPECT_EQ(exec.Status(), isLoaded);
      EXPECT_TRUE(exec.Stack().empty());
    }
  }
}

// Holds one executer configured by the test parameter, the value for DecodeAfterUses. googletest
// builds a new fixture for each test and each parameter, so tests can't influence one another
// through exec. Within a test, however, the same executer runs hundreds or thousands of times, and
// what it keeps between runs (hook, cleanup flag, budget) has to be set again before each
// LoadData.
class VmSequenceTest : public ::testing::TestWithParam<uint32_t> {
 protected:
  // Both settings hold for the life of the fixture; no test changes them. Only the values 1 and 2
  // are instantiated at the end of these tests: 0 decodes at the first use just as 1 does, and is
  // covered by VmFreshExecuter.
  VmSequenceTest() {
    exec.DecodeAfterUses = GetParam();
    RegisterStandardLibrary_R(&exec);
  }
  // Reused for all runs of a test, first with one loop and then with the other. This makes the
  // runs depend on LoadData to start over completely, so state left by a stopped run would show up
  // as a difference in the next snapshot.
  TScExec exec;

  // Runs Data in the byte loop alone for its instruction count and its end,
  // then stops it at every budget from its first instruction to past its
  // last in both loops: each stop must leave what the byte loop alone leaves,
  // and a budget of the run's own count the whole run's end. The executer is
  // left with the byte loop's whole run.
  void StopsAlikeAtEveryBudget(const std::string& data, uint64_t& Count) {
    // Set before anything can fail. The ASSERT macros below return from this helper only, not from
    // the calling test, so a caller that finds 0 knows that the whole run was never measured and
    // that there is no result to read.
    Count = 0;
    ASSERT_FALSE(data.empty());
    // The whole run, instruction by instruction: its count and its end.
    exec.FOnRunLine = CountLine;
    // Keeps the globals and the cells of the script after the run. Snapshot compares them, so with
    // cleanup on there would be little left to tell the two loops apart.
    exec.FCallCleanup = false;
    // The measuring run needs the large budget: with a smaller one left over from an earlier sweep
    // it could be cut short, and the count would be that of the part that ran.
    exec.MaxInstructions = kScMaxInstructions;
    // The counter still holds the calls of all earlier runs with the hook, so it has to start at 0
    // directly before the run that is measured.
    gLines = 0;
    ASSERT_TRUE(exec.LoadData(data));
    ASSERT_TRUE(exec.RunScript());
    // Scripts handed to this helper must end without an error. Otherwise the end of the whole run
    // would itself be a stop, and the checks below could not tell it from a run that ran out of
    // budget.
    ASSERT_EQ(exec.ExceptionCode(), ErNoError);
    // The reference for every budget that is large enough. It comes from the byte loop, so the
    // step loop is measured against the plain execution and not against itself.
    const std::string whole = Snapshot(exec);
    // Copied at once, because the byte loop passes below go on increasing gLines. Used directly as
    // the limit of the loop, it would move away as fast as the budgets grow.
    const uint64_t count = static_cast<uint64_t>(gLines);
    Count = count;
    // For a run of 200 instructions the budgets are 1 to 202: 199 has to stop before the last
    // instruction, and 200, 201 and 202 have to finish. The work grows with the square of the
    // count, since each budget is used twice: about 200 * 200 instructions here, a hundred times
    // as many for a run ten times as long. Scripts for this helper should stay short.
    for (uint64_t budget = 1; budget <= count + 2; ++budget) {
      SCOPED_TRACE(budget);
      std::string seen[2];
      for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 has no hook and may use the step loop; pass 1 has it and stays in the byte loop.
        // Since pass 1 comes last, the executer holds the result of the byte loop when the helper
        // returns, and callers may read globals from it.
        exec.FOnRunLine = pass == 0 ? nullptr : CountLine;
        exec.FCallCleanup = false;
        exec.MaxInstructions = budget;
        // Loading again before each run puts the globals back to their start values. Without it
        // the second pass would continue from what the first had left, and a script that adds to a
        // global could never give the same snapshot twice.
        ASSERT_TRUE(exec.LoadData(data));
        ASSERT_TRUE(exec.RunScript());
        // Has to be taken before the next LoadData, which replaces the state it describes. The
        // text is kept, so the two passes can be compared after the executer has moved on.
        seen[pass] = Snapshot(exec);
        // A budget of the run's own count is enough; one less stops it.
        if (budget >= count) {
          // This holds only for scripts whose instructions cost one each. If a built-in or a long
          // text charged extra work, a budget equal to the count would stop the run early and fail
          // here. Scripts of that kind go through SweepBudgets, which searches for the paying
          // budget instead of assuming it.
          EXPECT_EQ(seen[pass], whole) << pass;
        } else {
          // A run out of budget ends as a script error with this code, while RunScript still
          // returns true. It is checked in both passes, so a loop that ran past its budget is
          // found even if the other one did the same and the snapshots agree.
          EXPECT_EQ(exec.ExceptionCode(), erCustomError) << pass;
        }
      }
      // An EXPECT, so the sweep goes on after a difference. The budgets that fail then show which
      // stretch of instructions is affected, with the budget in the trace of each message.
      EXPECT_EQ(seen[0], seen[1]);
    }
    // The last pass left the hook installed and a budget just above the count. Both are put back
    // for code that uses the executer afterwards. An ASSERT that fails above returns before this
    // point.
    exec.FOnRunLine = nullptr;
    exec.MaxInstructions = kScMaxInstructions;
  }
};

// Runs each script of kCases under 41 budgets in both loops and compares the snapshots. Unlike the
// sweeps further down it doesn't try every budget, as many of these runs are long; the sample is
// dense at the start of a run and thin towards its end. All cases use the same executer, one after
// another, which lets the final check on live cells cover them all.
TEST_P(VmSequenceTest, CompiledShapesEndAlikeInBothLoops) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string data = Compile(c.source);
    // An ASSERT in the test body itself, so one script that fails to compile ends the test and the
    // cases after it are not run.
    ASSERT_FALSE(data.empty());
    // One slot for the full budget and 40 for the short ones; adding budgets means enlarging the
    // array. Each further script in kCases costs 41 budgets * 2 passes * 2 decode settings, that
    // is 164 runs.
    uint64_t budgets[41];
    size_t count = 0;
    // Must be the first entry: the check for the intended end below looks only at index 0, because
    // that is the one budget under which a script is known to reach its own end.
    budgets[count++] = kScMaxInstructions;
    // Gives 4, 14, 30, 52 and so on up to 4,840 for b = 40. The gaps grow by 6 each time (10, 16,
    // 22), so the stops fall at ever different places of a loop body and not at the same
    // instruction of each round. A script shorter than a budget simply finishes under it, and then
    // both finished runs are compared.
    for (uint64_t b = 1; b <= 40; ++b) budgets[count++] = b * b * 3 + b;
    for (size_t bi = 0; bi < count; ++bi) {
      SCOPED_TRACE(budgets[bi]);
      std::string seen[2];
      for (int pass = 0; pass < 2; ++pass) {
        // Reset in each pass, so after both the counter holds the calls of pass 1 alone. Pass 0
        // has no hook and adds nothing.
        gLines = 0;
        exec.FOnRunLine = pass == 0 ? nullptr : CountLine;
        exec.FCallCleanup = false;
        // The same budget for both passes, set anew each time. A stop by budget is an ordinary
        // outcome here and isn't checked for as such; what counts is that both loops stop in the
        // same state.
        exec.MaxInstructions = budgets[bi];
        ASSERT_TRUE(exec.LoadData(data));
        ASSERT_TRUE(exec.RunScript());
        // Taken while the run's cells are still there, which the cleanup flag above provides for.
        // A stop in the middle of an expression also leaves temporaries on the stack, and these
        // are part of the comparison.
        seen[pass] = Snapshot(exec);
      }
      EXPECT_EQ(seen[0], seen[1]);
      // Shows that the hook was really called in pass 1. If it weren't, both passes might have
      // gone through the same loop, and their equal snapshots would prove nothing.
      EXPECT_GT(gLines, 0);
      if (bi == 0) {
        // The full runs end at the script's end or at its intended error.
        const bool intended = std::strstr(c.what, "stops") != nullptr;
        // Catches errors in both directions: a script that should finish but fails, and one that
        // should fail but finishes. An example of an intended error is the array of 6 elements
        // read at a[i] and a[i + 1]: at i = 5 the second read asks for a[6] and the run stops. The
        // executer holds the result of pass 1, but the snapshots were compared just before, so the
        // check speaks for pass 0 too.
        EXPECT_EQ(exec.ExceptionCode() != ErNoError, intended) << seen[0];
      }
    }
  }
  // The last pass of the last case had the hook and the largest of the short budgets. Both are
  // restored before the executer is cleared.
  exec.FOnRunLine = nullptr;
  exec.MaxInstructions = kScMaxInstructions;
  // Needed before the count below: cleanup after a run was switched off, so the cells of the last
  // run are still alive at this point.
  exec.Clear();
  // Every cell taken from the pool in all the runs above must have gone back, also those of runs
  // stopped with temporaries or local arrays alive. A cell lost on only one path of one case still
  // shows here, though not which case lost it.
  EXPECT_EQ(exec.Pool()->LiveCells(), 0u);
}

// A short FOR loop whose body and step run as one step, stopped by every
// budget from its first instruction to past its end: each stop, also the one
// between the loop's last test and the pop of its result, must leave the state
// the byte loop leaves.
TEST_P(VmSequenceTest, OneStepForLoopStopsAlikeAtEveryBudget) {
  // Two loops, one counting up and one down, each with a body of a single addition or subtraction.
  // In a full run s goes 1, 3, 6, 10 and t goes -10, -20, -30. The second loop reads the result of
  // the first, so a wrong stop in the first would also change what follows.
  const std::string data = Compile(R"(
var
  i, s, t: Integer;
begin
  for i := 1 to 4 do
    s := s + i;
  for i := 3 downto 1 do
    t := t - s;
end.
)");
  ASSERT_FALSE(data.empty());
  // A fixed limit and not one measured from the run. It has to lie above the length of the script,
  // so a longer script here needs a larger number; otherwise its last instructions would never be
  // reached by a stop.
  for (uint64_t budget = 1; budget <= 120; ++budget) {
    SCOPED_TRACE(budget);
    std::string seen[2];
    for (int pass = 0; pass < 2; ++pass) {
      // The hook is the only difference between the passes: without it the short loop can run as
      // one step, with it each instruction is executed and counted by itself. The budget can end
      // between any two of those instructions, so the single step has to be able to stop there as
      // well.
      exec.FOnRunLine = pass == 0 ? nullptr : CountLine;
      exec.FCallCleanup = false;
      exec.MaxInstructions = budget;
      ASSERT_TRUE(exec.LoadData(data));
      ASSERT_TRUE(exec.RunScript());
      seen[pass] = Snapshot(exec);
    }
    // Compares only the two loops with each other. Whether a budget stopped the run or was enough
    // is not asserted, as either outcome may be right for a given budget.
    EXPECT_EQ(seen[0], seen[1]);
  }
  // Restored for the same reason as in the other tests: the executer keeps a hook and a budget
  // until they are set again.
  exec.FOnRunLine = nullptr;
  exec.MaxInstructions = kScMaxInstructions;
}

// The step loop keeps the instruction budget to itself while it runs and hands
// it over only where it leaves: to the byte loop, at host calls, at errors and
// at the run's end. A script with every kind of step that pays for more than
// itself or goes on without a dispatch (FOR steps with constant, variable and
// computed bounds, a WHILE loop on reals, calls with value and VAR parameters,
// a recursive function, host calls inside a loop) is stopped at every budget
// from its first instruction to past its last: each stop must leave what the
// byte loop alone leaves, and the whole run takes exactly as many instructions
// as the byte loop reports.
TEST_P(VmSequenceTest, EveryStepKindStopsAlikeAtEveryBudget) {
  // The full run can be followed by hand. The calls of Add bring s to 6, the loop down from 4 to
  // -4, the loop up to 2 to -1. The real loop takes six rounds from 0.5 to 2.0 in steps of 0.25,
  // which doubles hold exactly. Fib(5) adds 5, giving 4; Locals(4) adds 1 + 2 + 3 + 4 + 6 + 9 =
  // 25, giving 29, and its inner loop has no round at j = 4. The last loop builds str as '29',
  // '58', '87' joined.
  const std::string data = Compile(R"(
var
  i, s, n: Integer;
  t, dt: Double;
  str: string;

procedure Add(a: Integer; var acc: Integer);
begin
  acc := acc + a;
end;

function Fib(k: Integer): Integer;
begin
  if k < 2 then
    Result := k
  else
    Result := Fib(k - 1) + Fib(k - 2);
end;

procedure Locals(m: Integer);
var
  j, k, x: Integer;
begin
  for j := 1 to m do
    for k := j to m - 1 do
      x := x + j * k;
  s := s + x;
end;

begin
  n := 4;
  for i := 1 to 3 do
    Add(i, s);
  for i := n downto 1 do
    s := s - i;
  for i := 1 to n - 2 do
    s := s + i;
  t := 0.5;
  dt := 0.25;
  while t < 2.0 do
    t := t + dt;
  s := s + Fib(5);
  Locals(n);
  for i := 1 to 3 do
    str := str + IntToStr(i * s);
end.
)");
  // Starts at 0 and is filled by the helper through its reference parameter. The helper returns
  // nothing, since its ASSERT macros require a void function.
  uint64_t count = 0;
  StopsAlikeAtEveryBudget(data, count);
  // Fails if the helper gave up before it had a count, and also if the script became so short that
  // it no longer contains all the kinds of steps listed above.
  EXPECT_GT(count, 200u);
}

// A FOR loop's bound is read again after every step, so a bound that is the
// loop's variable itself never ends the loop: `i <= i` holds in every round.
// The shapes: a global, DOWNTO, a function's local, and a procedure's VAR
// parameters given the same variable for the loop's variable and its bound.
TEST_P(VmSequenceTest, ForLoopBoundedByItsOwnVariableRunsAlikeAtEveryBudget) {
  // Each loop increments a counter and breaks at 6, since its own test never ends it. The counters
  // start at zero without an assignment. A loop that evaluated its bound once on entry would leave
  // earlier: the first sets i to 1 before the bound is read, so it would run a single round and
  // leave n at 1.
  const std::string data = Compile(R"(
var
  i, n, m, x, y, z: Integer;

procedure Bounds(var a, b: Integer);
begin
  for a := 1 to b do
  begin
    y := y + 1;
    if y >= 6 then break;
  end;
end;

function Local: Integer;
var
  k, c: Integer;
begin
  k := 2;
  for k := 1 to k do
  begin
    c := c + 1;
    if c >= 6 then break;
  end;
  Result := c * 100 + k;
end;

begin
  i := 2;
  for i := 1 to i do
  begin
    n := n + 1;
    if n >= 6 then break;
  end;
  for i := 5 downto i do
  begin
    m := m + 1;
    if m >= 6 then break;
  end;
  Bounds(x, x);
  z := Local;
end.
)");
  uint64_t count = 0;
  // Both loops are compared at every budget first; the values are checked only afterwards. Two
  // loops that made the same mistake would agree with each other, and only the expected numbers
  // below would reveal it.
  StopsAlikeAtEveryBudget(data, count);
  // Fatal, unlike the same kind of check in the test before, because the lines below read globals
  // from the executer. With a count of 0 no run was completed, so there might be no results to
  // look at.
  ASSERT_GT(count, 0u);
  // Every loop ran until its break.
  const char* names[] = {"i", "n", "m", "x", "y", "z"};
  // In the order of the names above. i ends at 0: the first loop leaves it at 6, then the DOWNTO
  // loop goes 5, 4, 3, 2, 1, 0 and breaks in its sixth round. x is both variable and bound in
  // Bounds and breaks at 6. z is 6 * 100 + 6, from the local counter c and the loop variable k.
  const int32_t expected[] = {0, 6, 6, 6, 6, 606};
  // Globals are numbered in the order of their declaration, i as 0 up to z as 5, so a change to
  // the script's var line has to be made in both arrays too. They can still be read because the
  // helper switches cleanup off, and its last run is a complete one in the byte loop.
  for (uint32_t g = 0; g < 6; ++g) EXPECT_EQ(exec.GetGlobalVar(g)->ts32, expected[g]) << names[g];
}

// What SweepBudgets found out about one script. The difference between the two numbers is the work
// charged beyond one unit for each instruction, and this difference is what the tests below
// assert. If the search gives up, paid stays 0, and a comparison asking for paid above count then
// fails by itself.
struct BudgetSweep {
  uint64_t count = 0;  // the instructions of the whole run
  uint64_t paid = 0;   // the least budget that pays for the whole run (0: none up to the limit)
};

// Runs the container once under the game's budget, counting its instructions, and then
// under every budget from 1 up to the limit until one pays for the whole run. Under each,
// the byte loop (with its line hook) and the step loop stop alike, with the budget's
// error; under the one that pays, both end as the whole run did.
void SweepBudgets(TScExec& exec, const std::string& data, uint64_t limit, BudgetSweep& sweep) {
  // The measuring run needs the hook to count. It also makes the byte loop the reference for the
  // end of the run, as in StopsAlikeAtEveryBudget.
  exec.FOnRunLine = CountLine;
  exec.FCallCleanup = false;
  // Large enough for the instructions and for the charged work together. The ASSERT on the error
  // code below confirms that this run was not cut off, without which neither the count nor the
  // snapshot would describe the whole script.
  exec.MaxInstructions = kScMaxInstructions;
  // Leaves out the calls counted in earlier runs; the helper is called for several scripts in a
  // row.
  gLines = 0;
  ASSERT_TRUE(exec.LoadData(data));
  ASSERT_TRUE(exec.RunScript());
  ASSERT_EQ(exec.ExceptionCode(), ErNoError);
  // Used once, at the end of the search, when the first run under a budget finishes and has to
  // give the same state as this one.
  const std::string whole = Snapshot(exec);
  // Counts instructions and no charged work, because the hook is called for each instruction
  // whatever it costs. This is why the paying budget can be far above it.
  sweep.count = static_cast<uint64_t>(gLines);
  // Serves as the result for "not found" and as the condition that keeps the loop below running. A
  // value left in sweep by an earlier use would end the search before its first budget.
  sweep.paid = 0;
  // Climbs one by one from 1, so the budget that first finishes is the least one that does.
  // Skipping ahead or halving would save time but would leave out most of the stops to be
  // compared. The limit keeps a script that never finishes from running on; reaching it leaves
  // paid at 0.
  for (uint64_t budget = 1; budget <= limit && sweep.paid == 0; ++budget) {
    SCOPED_TRACE(budget);
    std::string seen[2];
    // Filled in both passes before it is read. It records whether the run got to its end, since
    // the executer itself only knows about the latest pass.
    bool ended[2];
    for (int pass = 0; pass < 2; ++pass) {
      exec.FOnRunLine = pass == 0 ? nullptr : CountLine;
      exec.FCallCleanup = false;
      exec.MaxInstructions = budget;
      // Each pass starts from a newly loaded container. Work already paid for and values already
      // computed in one run thus have no part in the next.
      ASSERT_TRUE(exec.LoadData(data));
      ASSERT_TRUE(exec.RunScript());
      seen[pass] = Snapshot(exec);
      // Any script error counts as not ended. That the error is the budget's and no other is
      // checked on its text just below.
      ended[pass] = exec.ExceptionCode() == ErNoError;
      if (!ended[pass]) {
        // Compares the text and not only the code, so a script that fails for some other reason
        // under a small budget isn't taken for one that ran out. This is checked for each pass,
        // with 0 for the step loop and 1 for the byte loop in the message.
        EXPECT_EQ(exec.ExceptionString(), kScInstructionLimitText) << pass;
      }
    }
    // Fatal, so the first difference ends the sweep. With thousands of budgets to go, one fault
    // near the start could otherwise repeat its two long snapshots for each of them. Callers have
    // to ask HasFatalFailure afterwards, as only this helper is left.
    ASSERT_EQ(seen[0], seen[1]);
    // After this the two flags are known to be equal, so the code below can go by the first one
    // for both passes.
    ASSERT_EQ(ended[0], ended[1]);
    if (ended[0]) {
      // Ends the search through the loop condition. Larger budgets are not tried: this one already
      // covers the run completely.
      sweep.paid = budget;
      // Only pass 0 is compared with the reference; pass 1 is covered as well, because both
      // snapshots were found equal above.
      EXPECT_EQ(seen[0], whole);
    }
  }
  // Reached after a search that found its budget and after one that hit the limit, but not after a
  // fatal failure. The globals of the last byte loop pass stay readable, which the test with the
  // hand-made block uses.
  exec.FOnRunLine = nullptr;
  exec.MaxInstructions = kScMaxInstructions;
}

// Built-ins whose work grows with their arguments (array cells made or freed,
// texts copied or searched) charge it to the budget when they are called; a
// budget that cannot pay stops the run at the call. At every budget up to the
// one that pays for the whole run, both loops stop alike, and that budget is
// above the run's count of instructions by what the built-ins charged.
TEST_P(VmSequenceTest, WorkChargedByBuiltInsStopsAlikeAtEveryBudget) {
  // The arguments are long enough for the charges to show. s has 201 characters with its only 'b'
  // at the end, so Pos has to search to position 200 to find 'ab'. Each round adds 200 and the
  // length 100 of the copied part to p, which ends at 900. The array grows through 5, 10 and 15
  // elements and is then emptied, so making cells and freeing them both occur.
  const std::string data = Compile(R"(
var
  a: array of Integer;
  i, p: Integer;
  s, t: string;
begin
  s := StringOfChar('a', 200) + 'b';
  for i := 1 to 3 do
  begin
    SetArrayLength(a, i * 5);
    p := p + Pos('ab', s) + Length(Copy(s, i, 100));
    t := Uppercase(s) + Trim(Padl(t, 40));
  end;
  SetArrayLength(a, 0);
end.
)");
  ASSERT_FALSE(data.empty());
  BudgetSweep sweep;
  // The limit only has to be above the paying budget. If the script is changed to do more work and
  // the limit is passed, paid stays 0 and the check at the end fails.
  SweepBudgets(exec, data, 5000, sweep);
  // A fatal failure in the helper returns from the helper only. Without this line the test would
  // go on and judge a sweep that was broken off.
  if (HasFatalFailure()) return;
  // The margin of 100 tells real charges from a small difference in counting. If the built-ins
  // cost no more than their call, paid would equal count and this would fail.
  EXPECT_GT(sweep.paid, sweep.count + 100);
}

// The executer's own instructions pay for the texts they copy, join and
// compare and for the array and record values they copy or make, beyond a
// small free share (kScFreeWork). The byte loop pays; the step loop hands such
// an instruction to it, also from inside a fused sequence. One script for each
// kind of work, each kind inside loops that the step loop runs: at every
// budget up to the one that pays for the whole run, both loops stop alike, and
// that budget is above the run's count of instructions by what was paid. The
// values are small enough to pay little and large enough to pay.
struct WorkCase {
  // Only a label for the trace. The word "stops" has no special meaning in this table: every
  // script here has to end without an error, as SweepBudgets insists on it in its first run.
  const char* what;
  const char* source;
  // Has a default, so an entry gives it only if it pays less. The last entry does: its three
  // comparisons with C20 pay 11 each while s has 300 characters, 33 in all, and nothing in the
  // second round, so it asks for more than 30.
  uint64_t paidAbove = 1000;  // the least the whole run pays beyond its instructions
};

// Sizes grow quickly in these scripts. In the first, one round makes u 1,200 characters long (600
// + 600), then a[0] 1,801 (601 + 1,200) and r.name 2,401 after t is joined to it. An R3 record
// holds 16 integers, since each level doubles the one below, starting with 2 in R0. The constants
// double in the same way: C20 has 2 to the power of 20 characters, 1,048,576. Small changes to
// such a script can move its paying budget by thousands.
const WorkCase kWorkCases[] = {
    {"texts assigned and joined, also into elements and fields", R"(
type
  TNamed = record id: Integer; name: string; end;
var
  s, t, u: string;
  a: array of string;
  r: TNamed;
  i: Integer;
begin
  s := StringOfChar('a', 600);
  SetArrayLength(a, 4);
  for i := 1 to 4 do
  begin
    t := s;
    u := s + t;
    s := s + 'b';
    a[i - 1] := s;
    a[i - 1] := a[i - 1] + u;
    r.name := a[i - 1];
    r.name := r.name + t;
  end;
end.
)"},
    {"texts compared in every shape of test", R"(
var
  s, t: string;
  a: array of string;
  b: Boolean;
  i, n: Integer;
begin
  s := StringOfChar('a', 700);
  t := StringOfChar('a', 700);
  SetArrayLength(a, 2);
  a[0] := s;
  for i := 1 to 4 do
  begin
    if s = t then n := n + 1;
    if s < t then n := n + 10;
    b := s >= t;
    if b then n := n + 100;
    while (s <> t) and (n < 0) do n := n + 1;
    if (a[0] = s) or (i > 3) then n := n + 1000;
    if a[0] > t then n := n + 5;
    t := t + 'z';
  end;
end.
)"},
    {"texts passed by value", R"(
var
  s: string;
  i, n: Integer;

function L(x: string): Integer;
begin
  Result := Length(x);
end;

begin
  s := StringOfChar('q', 900);
  for i := 1 to 4 do
  begin
    n := n + L(s) + Length(s);
    s := s + 'r';
  end;
end.
)"},
    {"arrays assigned, passed by value and pushed, also of texts", R"(
type
  TA = array of Integer;
  TS = array of string;
var
  g, h: TA;
  gs, hs: TS;
  i, n: Integer;

procedure P(x: TA);
begin
  n := n + GetArrayLength(x);
end;

procedure PS(x: TS);
begin
  n := n + Length(x[0]);
end;

begin
  SetArrayLength(g, 9);
  SetArrayLength(gs, 2);
  gs[0] := StringOfChar('m', 500);
  for i := 1 to 4 do
  begin
    h := g;
    P(g);
    g[0] := i;
    SetArrayLength(g, GetArrayLength(g) + 1);
    hs := gs;
    PS(gs);
  end;
end.
)"},
    {"records made, assigned and passed by value", R"(
type
  R0 = record a: Integer; b: Integer; end;
  R1 = record a: R0; b: R0; end;
  R2 = record a: R1; b: R1; end;
  R3 = record a: R2; b: R2; end;
var
  v1, v2: R3;
  ra: array of R2;
  i, n: Integer;

procedure Q(x: R3);
var
  r: R3;
begin
  r := x;
  r.a.a.a.a := r.a.a.a.a + 1;
  n := n + r.a.a.a.a;
end;

begin
  for i := 1 to 4 do
  begin
    v1.b.b.b.b := i;
    Q(v1);
    v2 := v1;
    SetArrayLength(ra, i);
  end;
  SetArrayLength(ra, 0);
end.
)"},
    // C20 has 1 MiB: read in place in both loops, a comparison with it pays 11
    // instructions for the characters it reads of s of 300 characters (the
    // first round), nothing for s of one (the second). (Every budget loads the
    // container anew and decodes its block again, which for a constant of 16
    // MiB took over half a minute a sweep: VmWorkBudget holds the loops on one
    // of 16 MiB to stopping alike at the game's budget.)
    {"texts compared with a folded constant of 1 MiB", R"(
const
  C0 = 'x';
  C1 = C0 + C0;
  C2 = C1 + C1;
  C3 = C2 + C2;
  C4 = C3 + C3;
  C5 = C4 + C4;
  C6 = C5 + C5;
  C7 = C6 + C6;
  C8 = C7 + C7;
  C9 = C8 + C8;
  C10 = C9 + C9;
  C11 = C10 + C10;
  C12 = C11 + C11;
  C13 = C12 + C12;
  C14 = C13 + C13;
  C15 = C14 + C14;
  C16 = C15 + C15;
  C17 = C16 + C16;
  C18 = C17 + C17;
  C19 = C18 + C18;
  C20 = C19 + C19;
var
  s: string;
  i, n: Integer;
begin
  s := StringOfChar('a', 300);
  for i := 1 to 2 do
  begin
    if s = C20 then n := n + 1;
    if C20 < s then n := n + 10;
    if s <> C20 then n := n + 100;
    s := Copy(s, 1, 1);
  end;
end.
)", 30},
};

// Takes the scripts one after the other through the same executer and sweeps each from a budget of
// 1. Since every budget up to the paying one is run twice, this does far more work than a test of
// the same scripts at chosen budgets, which sets a practical bound to the sizes used in them.
TEST_P(VmSequenceTest, WorkOfTheExecuterStopsAlikeAtEveryBudget) {
  for (const WorkCase& c : kWorkCases) {
    SCOPED_TRACE(c.what);
    const std::string data = Compile(c.source);
    ASSERT_FALSE(data.empty());
    // A new one for each script, so a result can't be carried over from the script before.
    BudgetSweep sweep;
    // Four times the limit of the test for built-ins, as these scripts pay for much longer texts.
    // A script that needs more than 20,000 would leave paid at 0 and fail below.
    SweepBudgets(exec, data, 20000, sweep);
    // Leaves the whole test and not just this round, so after a fatal failure the remaining
    // scripts are not swept.
    if (HasFatalFailure()) return;
    // Paid for: well above the count of instructions and what the built-ins
    // the scripts call pay (at most about 300 instructions in each).
    EXPECT_GT(sweep.paid, sweep.count + c.paidAbove);
  }
}

// A hand-made block whose loop jumps into the middle of an instruction, where
// the text of an assignment that never runs holds a comparison with a text
// constant of 2,000 characters ending where the assignment ends: read from
// there, the constant pays for its copy, 250 instructions, at each of the 4
// rounds. Only the byte loop runs what follows such a jump, in every mode, so
// both stop alike at every budget.
TEST_P(VmSequenceTest, ATextConstantReadFromTheMiddleOfAnInstructionStopsAlikeAtEveryBudget) {
  BudgetSweep sweep;
  // The block is put together by hand, because the compiler doesn't produce a jump into the middle
  // of an instruction. The arguments are the length of the text constant and the number of rounds.
  // The checks below depend on both: 4 is the expected value of the global, and 250 belongs to a
  // text of 2,000 characters.
  SweepBudgets(exec, scasm::MiddleReadContainer(2000, 4), 5000, sweep);
  if (HasFatalFailure()) return;
  // Shows that the loop really went through its four rounds. The value comes from the last pass
  // under the paying budget, which ran to the end and kept its globals.
  EXPECT_EQ(exec.GetGlobalVar(0)->ts32, 4);
  // An exact number, where the other tests only ask for a minimum: 4 * 250 makes 1,000
  // instructions beyond the count. Paying once too often, or forgetting one round, changes the
  // result and is noticed.
  EXPECT_EQ(sweep.paid, sweep.count + 4 * 250);
}

// Every TEST_P of the fixture runs once with this setting. A block is then decoded only at its
// second use, so a procedure called several times has its first call and its later ones run in
// different ways within one script.
INSTANTIATE_TEST_SUITE_P(DecodeOnSecondUse, VmSequenceTest, ::testing::Values(2u));
// Here decoding comes with the first use, so blocks used only once go through the step loop as
// well. This includes the main block of a script, which holds most of the loops in the table.
INSTANTIATE_TEST_SUITE_P(DecodeAtOnce, VmSequenceTest, ::testing::Values(1u));

}  // namespace

namespace {

// Long chains of operators: the expression reader combines each precedence
// level in one pass over the chain, and the code writer checks a chain's
// destination once. The value must still follow the precedence rules, and a
// type error deep in a chain must stop the compile at its operand.
TEST(VmLongExpressions, LongOperatorChainsKeepPrecedence) {
  // Builds an expression and its expected value side by side. For three terms the text is "a * b -
  // 7". The product starts at 5 and becomes 55; at the third operand 55 is added to expected and
  // the sign turns to minus; after the loop 55 - 7 gives 48. The short lengths make such errors
  // easy to follow, and the long ones reach the depth at which a chain could become a problem.
  for (int terms : {1, 2, 3, 700, 3000}) {
    SCOPED_TRACE(terms);
    std::string expr;
    uint32_t expected = 0;     // wraps like the script's Integer
    uint32_t product = 0;      // the running product of the current term
    // Must be the same numbers that the script assigns to a and b in its first two statements. The
    // expected value is computed from these here, not read from the script.
    const uint32_t a = 5, b = 11;
    // The sign in front of the term that is being built. It can't be applied when it is written,
    // as the term may still grow by a multiplication; it waits until the term is complete.
    bool minus = false;
    for (int k = 0; k < terms; ++k) {
      // This choice and the one for the name must stay the same, or the number computed would
      // belong to another operand than the one written. Operands repeat every three steps and
      // multiplications come every four, so b, 7 and a take turns as the right factor, at k = 1, 5
      // and 9.
      const uint32_t operand = k % 3 == 0 ? a : k % 3 == 1 ? b : 7;
      const char* name = k % 3 == 0 ? "a" : k % 3 == 1 ? "b" : "7";
      // True for k = 1, 5, 9 and so on, never for k = 0, so there is always an operand before the
      // multiplication sign and product has been set.
      if (k % 4 == 1) {
        // Binds to the operand before it.
        expr += " * ";
        // Changes only the term in progress. Adding to expected at this point would give the
        // strict left-to-right value, which is the mistake the test looks for.
        product *= operand;
      } else {
        // The first operand has no sign before it and no finished term behind it, so nothing is
        // added and nothing is written.
        if (k > 0) {
          // Has to come before minus is changed: the finished term takes the sign that stood
          // before it, while the next line chooses the sign for the term that begins now.
          expected = minus ? expected - product : expected + product;
          // An even k gives a minus and an odd one a plus. Together with the multiplications this
          // yields "a * b - 7 + a - b * 7" for the first six operands, so both signs occur before
          // single operands and a minus also before a product.
          minus = k % 2 == 0;
          expr += minus ? " - " : " + ";
        }
        // Starts the new term with its first operand; a multiplication in the next step may still
        // extend it.
        product = operand;
      }
      expr += name;
    }
    // The last term is still waiting when the loop ends, as terms are added only when the next one
    // begins. For a single term this line does all the work: 0 + 5 gives 5.
    expected = minus ? expected - product : expected + product;
    // The order of the declarations fixes that x is read as global 2 below. The result is assigned
    // straight from the chain, so the long expression has a plain variable as its destination.
    const std::string source = "var a, b, x: Integer;\nbegin\n  a := 5;\n  b := 11;\n  x := " + expr + ";\nend.\n";
    const std::string data = Compile(source.c_str());
    ASSERT_FALSE(data.empty());
    // A new executer for each length, with its default decode setting, since this test is about
    // what the compiler writes and not about the two loops.
    TScExec exec;
    RegisterStandardLibrary_R(&exec);
    exec.FCallCleanup = false;  // keep the globals for reading after the run
    ASSERT_TRUE(exec.LoadData(data));
    ASSERT_TRUE(exec.RunScript());
    EXPECT_EQ(exec.ExceptionCode(), ErNoError);
    // Read as unsigned to match the way expected is computed. The bits are those of the script's
    // Integer, so a sum below zero or one that wrapped still compares equal.
    EXPECT_EQ(exec.GetGlobalVar(2)->tu32, expected);
  }
}

// Builds a chain whose only fault is a text among integers, with 2,000 operators before it and
// more after it. The compiler is used directly and not through Compile, which would count the
// intended failure as an error and doesn't give access to the message.
TEST(VmLongExpressions, TypeErrorDeepInAChainStopsAtItsOperand) {
  std::string source = "var a, b, x: Integer;\nbegin\n  x := a";
  // Additions and multiplications alternate, so the chain changes its precedence level at every
  // operator on the way to the fault. Each turn adds four characters.
  for (int k = 0; k < 2000; ++k) source += k % 2 == 0 ? " + b" : " * a";
  // The index of the opening quote, counted from 0: the three characters " - " come before it in
  // the text appended next. The source has 36 characters up to the first a and 8,000 for the
  // chain, so the quote is at 8,036 + 3 = 8,039. This has to be computed before the text is
  // appended.
  const size_t at = source.size() + 3;
  source += " - 'text'";
  // Correct operators behind the fault. A compiler that read the chain to its end before checking
  // types would report a position in this part or after it.
  for (int k = 0; k < 500; ++k) source += " + a * 2";
  source += ";\nend.\n";
  TScPascalCompiler c;
  c.FOnUses = [](TScPascalCompiler* C, const std::string&) { return RegisterStandardLibrary_C(C); };
  EXPECT_FALSE(c.Compile(source));
  // Fatal, because the next line reads the first message and needs one to be there.
  ASSERT_GT(c.GetMsgCount(), 0u);
  // Only the first message is compared, so the fault itself has to be what is reported first, at
  // the operand and not at the operator before it.
  EXPECT_EQ(c.GetMsg(0)->Position, at);
}

}  // namespace
}  // namespace vm_sequence_test
