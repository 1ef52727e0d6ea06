// The trees that run the tests build with the standard library's own
// checks, so that an index one past the end of a view, a string or a vector
// fails the test it happens in; the shipped library is built without them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

class StandardChecksTest : public testing::Test {
 protected:
  void SetUp() override {
#ifdef NDEBUG
    GTEST_SKIP() << "a tree built as it ships has no standard library checks";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  // Not a constant, so that the compiler cannot see the index past the end.
  volatile size_t pastTheEnd = 3;
};

TEST_F(StandardChecksTest, IndexPastTheEndAborts) {
  const std::string_view view = "abc";
  const std::string text(view);
  const std::vector<int> numbers{1, 2, 3};
  EXPECT_DEATH(static_cast<void>(view[pastTheEnd]), "");
  EXPECT_DEATH(static_cast<void>(text.substr(1)[pastTheEnd]), "");
  EXPECT_DEATH(static_cast<void>(numbers[pastTheEnd]), "");
}

}  // namespace
