/*
 * Exercises the string map tStringHash, the tHashTable behind it, its iterators and its key
 * classes. The helpers come first: a value that counts its live instances, a key whose hash the
 * test chooses, a second computation of the bucket rule, and a check for the stale-iterator error.
 * Tests pick small capacities so that bucket order and growth can be worked out by hand. Two rules
 * run through them: adding or removing an entry makes other open iterators stale, while replacing
 * a value does not; and values belong to the caller unless deleteAll is called.
 */
#include "platform/hash_map.h"

#include <climits>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Counts live instances, so tests can see which operations free values.
struct Counted : TObject {
  // The counter is borrowed, so the int must outlive each instance: the destructor writes through
  // this pointer.
  explicit Counted(int* live) : live(live) { ++*live; }
  ~Counted() override { --*live; }
  int* live;
};

// A key with a chosen hash, to reach the table's bucket arithmetic directly.
struct FixedHashKey : tComparable {
  explicit FixedHashKey(int32_t h) : h(h) {}
  // Compares with < instead of subtracting, because INT_MIN - 1 would overflow. A null argument
  // also fails the dynamic_cast and raises.
  int32_t compareObjects(const TObject* other) const override {
    const auto* k = dynamic_cast<const FixedHashKey*>(other);
    if (k == nullptr) throw ECompareException("FixedHashKey cannot be compared");
    return h == k->h ? 0 : (h < k->h ? -1 : 1);
  }
  int32_t hashCode() const override { return h; }
  int32_t h;
};

// Restates the table's bucket rule so that tests can predict iteration order. The negation is done
// in unsigned arithmetic because -INT_MIN does not fit in int32_t; here it gives 2147483648, and a
// hash of -1 gives 1.
uint32_t BucketOf(int32_t hash, int32_t capacity) {
  const uint32_t magnitude = hash < 0 ? 0u - static_cast<uint32_t>(hash) : static_cast<uint32_t>(hash);
  return magnitude % static_cast<uint32_t>(capacity);
}

// Returns the keys in iteration order, which is bucket order and, within a bucket, newest first.
// An empty map gives an empty vector, since validEntry is asked before the first read.
std::vector<std::string> Keys(tStringHash& map) {
  std::vector<std::string> keys;
  for (auto it = map.getIterator(); it->validEntry(); it->next()) keys.push_back(it->getKey());
  return keys;
}

// Passes when the call raises EEngineError with exactly this text. FAIL returns from the enclosing
// function, so the helper must return void; another type of exception is not caught here and fails
// the test by escaping.
void ExpectInvalidIterator(const std::function<void()>& use) {
  try {
    use();
    FAIL() << "expected \"Iterator no longer valid\"";
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "Iterator no longer valid");
  }
}

}  // namespace

TEST(HashMapTest, StringKeysHashAsSpecified) {
  EXPECT_EQ(tString("").hashCode(), 0);
  EXPECT_EQ(tString("abc").hashCode(), 96354);
  // Without case, letters are hashed as capitals: 65 * 961 + 66 * 31 + 67 = 64578, against 97 *
  // 961 + 98 * 31 + 99 = 96354 with case.
  EXPECT_EQ(tStringNoCase("abc").hashCode(), 64578);
  EXPECT_EQ(tStringNoCase("ABC").hashCode(), 64578);
  // Wraps at 32 bits and takes bytes as unsigned.
  EXPECT_EQ(tString("\xff").hashCode(), 255);
  EXPECT_EQ(tString("aaaaaaaaaaaaaaaaaaaa").hashCode(), tString::HashOf("aaaaaaaaaaaaaaaaaaaa", false));
  // Unsigned arithmetic makes the wrap well defined; the same loop in int32_t would overflow,
  // which is undefined.
  uint32_t h = 0;
  for (int i = 0; i < 20; ++i) h = h * 31u + 'a';
  EXPECT_EQ(tString("aaaaaaaaaaaaaaaaaaaa").hashCode(), static_cast<int32_t>(h));
}

TEST(HashMapTest, BucketIsTheMagnitudeOfTheHash) {
  // With 3 buckets: hash 0 -> 0, hash -1 -> |−1| = 1, INT_MIN -> 2147483648 % 3 = 2. Taking the
  // hash as unsigned instead would put -1 into bucket 0.
  tHashTable table(3, 0.75, nullptr, true);
  // Inserted in the reverse of the expected bucket order, so an iteration that merely followed
  // insertion would fail.
  table.setValue(new FixedHashKey(INT_MIN), nullptr);
  table.setValue(new FixedHashKey(-1), nullptr);
  table.setValue(new FixedHashKey(0), nullptr);
  std::vector<int32_t> order;
  for (auto it = table.getIterator(); it->validEntry(); it->next()) {
    order.push_back(static_cast<FixedHashKey*>(it->getKeyObject())->h);
  }
  EXPECT_EQ(order, (std::vector<int32_t>{0, -1, INT_MIN}));

  // Null keys are equal to each other and to nothing else.
  TObject first, second;
  EXPECT_TRUE(table.setValue(nullptr, &first));
  EXPECT_FALSE(table.setValue(nullptr, &second));
  // Three hashed keys and one null key: the second null insertion replaced the value and added no
  // entry.
  EXPECT_EQ(table.getCount(), 4);
  EXPECT_EQ(table.getValue(nullptr), &second);
  // The entry for hash 0 was stored with a null value, so null is the right answer here; getting
  // &second would mean that this key had been taken for the null key.
  const FixedHashKey zero(0);
  EXPECT_EQ(table.getValue(&zero), nullptr);
}

TEST(HashMapTest, GrowsWhereTheThresholdSays) {
  struct Row {
    int32_t capacity, threshold;
  };
  // The threshold is capacity times 0.75, rounded: 7.5 gives 8 and 15.75 gives 16, where
  // truncation would give 7 and 15.
  for (const Row row : {Row{10, 8}, Row{21, 16}, Row{300, 225}, Row{20000, 15000}}) {
    tHashTable table(row.capacity, 0.75, nullptr, true);
    EXPECT_EQ(table.threshold(), row.threshold) << row.capacity;
  }

  tStringHash map(true, 10);
  // Nine entries already exceed the threshold of 8, yet the map stays at 10 buckets. Growth
  // happens on the next new key, to 2 * 10 + 1 = 21.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(map.setValue("key" + std::to_string(i), nullptr));
  EXPECT_EQ(map.table().capacity(), 10);
  auto before = map.getIterator();
  EXPECT_TRUE(map.setValue("key9", nullptr));
  EXPECT_EQ(map.table().capacity(), 21);
  EXPECT_EQ(map.count(), 10);
  EXPECT_FALSE(before->isValid());

  // 21 buckets, threshold 16: the 18th entry grows the map to 43.
  for (int i = 10; i < 17; ++i) map.setValue("key" + std::to_string(i), nullptr);
  EXPECT_EQ(map.table().capacity(), 21);
  map.setValue("key17", nullptr);
  EXPECT_EQ(map.table().capacity(), 43);

  // Iteration visits buckets in increasing index, each key once.
  const std::vector<std::string> keys = Keys(map);
  ASSERT_EQ(keys.size(), 18u);
  EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), 18u);
  for (size_t i = 1; i < keys.size(); ++i) {
    // Equal neighbours are allowed because several keys may share a bucket.
    EXPECT_LE(BucketOf(tString::HashOf(keys[i - 1], false), 43), BucketOf(tString::HashOf(keys[i], false), 43));
  }
  map.clear();
  EXPECT_EQ(map.table().capacity(), 43);  // clear keeps the grown capacity
}

TEST(HashMapTest, NewestEntryOfABucketComesFirst) {
  // "a" (97) and "l" (108) share bucket 97 % 11 = 108 % 11 = 9.
  tStringHash map(true, 11);
  map.setValue("a", nullptr);
  map.setValue("l", nullptr);
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"l", "a"}));
}

TEST(HashMapTest, ReplacingAValueKeepsCountAndIterators) {
  int live = 0;
  Counted first(&live), second(&live);
  tStringHash map(true, 10);
  EXPECT_TRUE(map.setValue("door", &first));
  auto it = map.getIterator();
  // False reports a replacement, true a new key. The iterator opened before it stays usable and
  // reads the new value, not a copy taken earlier.
  EXPECT_FALSE(map.setValue("door", &second));
  EXPECT_EQ(map.count(), 1);
  EXPECT_EQ(map.getValue("door"), &second);
  EXPECT_TRUE(it->isValid());
  EXPECT_TRUE(it->validEntry());
  EXPECT_EQ(it->getValue(), &second);
}

TEST(HashMapTest, CaseInsensitiveMapsTreatAsciiCaseAsOneKey) {
  TObject a, b;
  tStringHash noCase(false, 10);
  EXPECT_TRUE(noCase.setValue("Data\\Images\\Door.PNG", &a));
  EXPECT_FALSE(noCase.setValue("DATA\\IMAGES\\door.png", &b));
  EXPECT_EQ(noCase.count(), 1);
  EXPECT_EQ(noCase.getValue("data\\images\\DOOR.png"), &b);
  EXPECT_TRUE(noCase.containsKey("DATA\\images\\door.PNG"));
  EXPECT_EQ(Keys(noCase), (std::vector<std::string>{"Data\\Images\\Door.PNG"}));  // first text stays
  // Only ASCII letters fold: bytes above 127 must match exactly.
  EXPECT_FALSE(noCase.containsKey("Data\\Images\\Door.PNG\xe9"));
  noCase.setValue("caf\xe9", &a);
  EXPECT_FALSE(noCase.containsKey("CAF\xc9"));
  EXPECT_TRUE(noCase.containsKey("CAF\xe9"));

  tStringHash withCase(true, 10);
  EXPECT_TRUE(withCase.setValue("door", &a));
  EXPECT_TRUE(withCase.setValue("DOOR", &b));
  EXPECT_EQ(withCase.count(), 2);
  EXPECT_EQ(withCase.getValue("door"), &a);
  EXPECT_EQ(withCase.getValue("Door"), nullptr);
  // Removal folds case like lookup and hands back the stored value; the entry left over is the
  // "caf\xe9" one.
  EXPECT_EQ(noCase.remove("DATA\\IMAGES\\DOOR.PNG"), &b);
  EXPECT_EQ(noCase.count(), 1);
}

TEST(HashMapTest, RemovingThroughTheIteratorVisitsEveryOtherEntryOnce) {
  tStringHash map(false, 10);
  std::vector<TObject> values(30);
  for (int i = 0; i < 30; ++i) map.setValue("k" + std::to_string(i), &values[i]);
  // Opened before the removals to show that an iterator survives its own remove but not one made
  // through another iterator.
  auto other = map.getIterator();

  std::map<std::string, int> visits;
  auto it = map.getIterator();
  int n = 0;
  while (it->validEntry()) {
    ++visits[it->getKey()];
    // Removes on visits 0, 2, 4 and so on up to 28, so 15 of the 30 entries go.
    if (n++ % 2 == 0) {
      it->remove();
      EXPECT_FALSE(it->validEntry());
      EXPECT_EQ(it->getValue(), nullptr);
    }
    // Needed after a removal too: the iterator then stands on no entry, and validEntry stays false
    // until next moves it to the following one.
    it->next();
  }
  EXPECT_EQ(visits.size(), 30u);
  for (const auto& [key, count] : visits) EXPECT_EQ(count, 1) << key;
  EXPECT_TRUE(it->isValid());
  EXPECT_EQ(map.count(), 15);
  EXPECT_FALSE(other->isValid());  // every other iterator went stale
  ExpectInvalidIterator([&] { other->next(); });

  // What is left is exactly the entries not removed.
  EXPECT_EQ(Keys(map).size(), 15u);
}

TEST(HashMapTest, RemovingEverythingThroughTheIterator) {
  tStringHash map(true, 10);
  for (int i = 0; i < 12; ++i) map.setValue("k" + std::to_string(i), nullptr);
  int visited = 0;
  for (auto it = map.getIterator(); it->validEntry(); it->next()) {
    ++visited;
    it->remove();
    // Entries already visited are gone, so whatever the map still holds lies ahead of the
    // iterator, and hasNext must agree with the count.
    EXPECT_EQ(it->hasNext(), map.count() > 0);
  }
  EXPECT_EQ(visited, 12);
  EXPECT_EQ(map.count(), 0);
}

TEST(HashMapTest, StaleIteratorRaisesOnEveryUseButIsValid) {
  tStringHash map(true, 10);
  TObject v;
  map.setValue("a", &v);
  map.setValue("b", &v);
  const std::vector<std::function<void(tStrHashIterator&)>> changes = {
      [&](tStrHashIterator&) { map.setValue("c", &v); },
      [&](tStrHashIterator&) { map.remove("a"); },
      [&](tStrHashIterator&) { map.clear(); },
  };
  for (const auto& change : changes) {
    // Each change starts from the same two entries, whatever the previous one left behind. The
    // iterator is opened after this refill, so only the change under test can make it stale.
    map.clear();
    map.setValue("a", &v);
    map.setValue("b", &v);
    auto it = map.getIterator();
    change(*it);
    EXPECT_FALSE(it->isValid());
    ExpectInvalidIterator([&] { it->next(); });
    ExpectInvalidIterator([&] { it->validEntry(); });
    ExpectInvalidIterator([&] { it->hasNext(); });
    ExpectInvalidIterator([&] { it->getKey(); });
    ExpectInvalidIterator([&] { it->getValue(); });
    ExpectInvalidIterator([&] { it->remove(); });
    ExpectInvalidIterator([&] { it->setValue(&v); });
  }
}

TEST(HashMapTest, RemovingAnAbsentKeyChangesNothing) {
  tStringHash map(true, 10);
  map.setValue("a", nullptr);
  auto it = map.getIterator();
  const int32_t mod = map.table().modCount();
  EXPECT_EQ(map.remove("zzz"), nullptr);
  // An unchanged modCount and a valid iterator together show that a failed removal does not count
  // as a modification.
  EXPECT_EQ(map.table().modCount(), mod);
  EXPECT_TRUE(it->isValid());
}

TEST(HashMapTest, IteratorSetValueAndEndOfIteration) {
  TObject a, b;
  tStringHash map(true, 10);
  map.setValue("a", &a);
  auto it = map.getIterator();
  // With one entry the iterator already stands on it, so validEntry would be true while hasNext,
  // which looks beyond the current entry, is false.
  EXPECT_FALSE(it->hasNext());
  it->setValue(&b);
  EXPECT_TRUE(it->isValid());
  EXPECT_EQ(map.getValue("a"), &b);
  it->next();
  EXPECT_FALSE(it->validEntry());
  it->next();  // does nothing after the end
  EXPECT_FALSE(it->validEntry());
  try {
    // The iterator is not stale, merely past the end, so writing raises a different message from
    // the stale one.
    it->setValue(&a);
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_STREQ(e.what(), "The entry is not valid");
  }

  tStringHash empty(true, 10);
  auto none = empty.getIterator();
  EXPECT_FALSE(none->validEntry());
  EXPECT_FALSE(none->hasNext());
  // Reading a key where there is no entry gives an empty string instead of raising, unlike
  // setValue.
  EXPECT_EQ(none->getKey(), "");
}

TEST(HashMapTest, DeleteAllFreesValuesClearAndDestructorDoNot) {
  int live = 0;
  auto* kept1 = new Counted(&live);
  auto* kept2 = new Counted(&live);
  {
    // The inner scope makes the map's destructor run before the check that both values are still
    // alive. The test then deletes them itself, since neither clear nor the destructor did.
    tStringHash map(true, 10);
    map.setValue("one", kept1);
    map.clear();
    EXPECT_EQ(live, 2);
    EXPECT_EQ(map.count(), 0);
    map.setValue("two", kept2);
  }
  EXPECT_EQ(live, 2);
  delete kept1;
  delete kept2;

  tStringHash map(false, 10);
  for (int i = 0; i < 5; ++i) map.setValue("v" + std::to_string(i), new Counted(&live));
  EXPECT_EQ(live, 5);
  map.deleteAll();
  EXPECT_EQ(live, 0);
  EXPECT_EQ(map.count(), 0);
}

TEST(HashMapTest, ValuesCompareByIdentityOrAsComparables) {
  TObject plain, otherPlain;
  tString text("x");
  tString sameText("x");
  tStringHash map(true, 10);
  map.setValue("a", &plain);
  map.setValue("b", &text);
  EXPECT_TRUE(map.containsValue(&plain));
  EXPECT_FALSE(map.containsValue(&otherPlain));
  EXPECT_TRUE(map.containsValue(&sameText));  // equal comparable values
  EXPECT_FALSE(map.containsValue(nullptr));
  // Matches by equality as well: sameText is a different object from the stored one, but its equal
  // text removes entry "b".
  map.table().RemoveByValue(&sameText);
  EXPECT_FALSE(map.containsKey("b"));
  EXPECT_EQ(map.count(), 1);
}

TEST(HashMapTest, ForeignKeysRaiseTheirErrors) {
  tString s("a");
  FixedHashKey k(1);
  try {
    s.compareObjects(&k);
    FAIL();
  } catch (const ECompareException& e) {
    EXPECT_EQ(std::string(e.what()), "tString cannot be compared with (anonymous namespace)::FixedHashKey");
  }
  EXPECT_EQ(s.compareTo(nullptr), -1);
  // KeysEqual answers false for the pair that compareObjects refuses with an exception, so mixed
  // key classes can be tested for equality without raising.
  EXPECT_FALSE(KeysEqual(&s, &k));  // different classes are never equal
  const tStringNoCase noCase("a");
  // Same text "a", but tString and tStringNoCase still count as different classes.
  EXPECT_FALSE(KeysEqual(&s, &noCase));

  tHashTable table(5, 0.75, nullptr, true);
  table.setValue(new FixedHashKey(3), nullptr);
  // Built directly on a table whose key is not a tString, which a tStringHash would not contain;
  // getKey checks the key's class and names the one it found.
  tStrHashIterator it(&table);
  try {
    it.getKey();
    FAIL();
  } catch (const EEngineError& e) {
    EXPECT_EQ(std::string(e.what()), "Wrong type. Expecting tString, got (anonymous namespace)::FixedHashKey");
  }
}
