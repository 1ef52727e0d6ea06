// Property sets against a std::set of the same ids: membership, the order
// of a visit, removal and the test for a shared member, across the word
// boundaries of the bits.
#include "keywords/property_set.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <vector>

namespace {

// The ids are kept in the order of the visit and with repeats, so comparing the vectors also
// catches a wrong order or a member visited twice.
std::vector<PropertyId> membersOf(const PropertySet& properties) {
  std::vector<PropertyId> members;
  properties.forEach([&](PropertyId id) { members.push_back(id); });
  return members;
}

PropertySet setOf(std::initializer_list<PropertyId> ids) {
  PropertySet properties;
  for (const PropertyId id : ids) properties.insert(id);
  return properties;
}

TEST(PropertySetTest, MembersAreFoundAndVisitedInAscendingOrder) {
  const std::set<PropertyId> expected = {0, 5, 63, 64, 65, 101, 102};
  PropertySet properties;
  EXPECT_TRUE(properties.isEmpty());
  // The ids go in out of order and 64 goes in twice, so neither the order of insertion nor a
  // repeat may show in the visit.
  for (const PropertyId id : {102, 64, 0, 63, 5, 101, 65, 64}) {
    properties.insert(id);
  }
  EXPECT_FALSE(properties.isEmpty());
  // Every id of the table is asked for, not just the members, so a bit set in the wrong place is
  // noticed.
  for (int id = 0; id < kPropertyCount; ++id) {
    EXPECT_EQ(properties.contains(static_cast<PropertyId>(id)),
              expected.count(static_cast<PropertyId>(id)) == 1)
        << id;
  }
  EXPECT_EQ(membersOf(properties),
            std::vector<PropertyId>(expected.begin(), expected.end()));

  properties.erase(64);
  // The id 7 was never inserted; erasing it must leave the other members alone.
  properties.erase(7);
  EXPECT_EQ(membersOf(properties),
            (std::vector<PropertyId>{0, 5, 63, 65, 101, 102}));
  properties.clear();
  EXPECT_TRUE(properties.isEmpty());
  EXPECT_TRUE(membersOf(properties).empty());
}

TEST(PropertySetTest, IdsOutsideTheTableAreNeverMembers) {
  PropertySet properties;
  for (const PropertyId id :
       {kNoProperty, PropertyId{-64}, PropertyId{kPropertyCount},
        PropertyId{128}, PropertyId{INT16_MAX}}) {
    properties.insert(id);
    EXPECT_FALSE(properties.contains(id)) << id;
    properties.erase(id);
  }
  // This catches a stray bit that contains would refuse to show: two 64-bit words have room for id
  // 103, though it is not in the table.
  EXPECT_TRUE(properties.isEmpty());
}

TEST(PropertySetTest, SetsIntersectOnlyWithASharedMember) {
  struct Case {
    std::initializer_list<PropertyId> left;
    std::initializer_list<PropertyId> right;
    bool shared;
  };
  // The ids 0 and 64 have the same place in neighbouring 64-bit words, so they must not count as
  // shared.
  const Case cases[] = {
      {{}, {}, false},           {{3}, {}, false},         {{3}, {3}, true},
      {{3, 70}, {4, 71}, false}, {{3, 70}, {4, 70}, true}, {{0}, {64}, false},
      {{102}, {1, 102}, true},
  };
  for (const Case& c : cases) {
    const PropertySet left = setOf(c.left);
    const PropertySet right = setOf(c.right);
    EXPECT_EQ(left.intersects(right), c.shared);
    EXPECT_EQ(right.intersects(left), c.shared);
  }
}

TEST(PropertySetTest, ConstantSetsAreBuiltByTheCompiler) {
  constexpr PropertyId kList[] = {1, 66};
  constexpr PropertySet kConstant{kList};
  // These checks fail the build, not the run, if the set cannot be built or asked in a constant
  // expression.
  static_assert(kConstant.contains(1) && kConstant.contains(66));
  static_assert(!kConstant.contains(2) && !kConstant.isEmpty());
  EXPECT_EQ(membersOf(kConstant), (std::vector<PropertyId>{1, 66}));
}

}  // namespace
