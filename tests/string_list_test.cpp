/*
 * Lists are filled with pointers to local objects, and lookup by name, the shift of indices after
 * a deletion and the refusal of bad indices are checked through them.
 */
#include <gtest/gtest.h>

#include "platform/string_list.h"

namespace {

using platform::TObject;
using platform::TStringList;

TEST(StringListTest, KeepsInsertionOrderAndLooksUpWithoutRegardToCase) {
  TObject first, second, third;
  TStringList list;
  list.AddObject("teste", &first);
  list.AddObject("Zeta", &second);
  list.AddObject("alpha", &third);
  // "teste2" and "test" rule out a match on a prefix in either direction, and "" must not match
  // the first entry.
  const struct {
    const char* name;
    int index;
  } cases[] = {{"teste", 0}, {"TESTE", 0}, {"TeStE", 0}, {"zeta", 1}, {"ALPHA", 2},
               {"teste2", -1}, {"test", -1}, {"", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.IndexOf(c.name), c.index);
  }
  EXPECT_EQ(list.Objects(1), &second);
  EXPECT_EQ(list.Strings(2), "alpha");
}

TEST(StringListTest, DeletingMovesLaterEntriesDown) {
  TObject a, b, c;
  TStringList list;
  list.AddObject("a", &a);
  list.AddObject("b", &b);
  list.AddObject("c", &c);
  list.Delete(0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Objects(0), &b);
  // The entry "c" moved from index 2 to 1, found here by the other case.
  EXPECT_EQ(list.IndexOf("C"), 1);
}

TEST(StringListTest, AnIndexOutsideTheListIsAnErrorNotARead) {
  TStringList list;
  TObject a;
  list.AddObject("a", &a);
  EXPECT_THROW(list.Objects(1), platform::EPlatformError);
  EXPECT_THROW(list.Objects(-1), platform::EPlatformError);
  EXPECT_THROW(list.Delete(1), platform::EPlatformError);
  // The refused deletion must leave the list as it was.
  EXPECT_EQ(list.Count(), 1);
}

}  // namespace
