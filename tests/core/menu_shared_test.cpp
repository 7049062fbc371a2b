// App ids in the names of menu entry files, shared by both systems: the names must not
// change between versions, or an update would leave the old entries behind.
#include "platform/menu_shared.h"

#include <gtest/gtest.h>

namespace ov::platform {
namespace {

TEST(MenuId, OnlyPlainCharactersReachTheName) {
    EXPECT_EQ(id_part("tern"), "tern");
    EXPECT_EQ(id_part("Tern_2-b"), "Tern_2-b");
    EXPECT_EQ(id_part("a.b"), "a_b");
    EXPECT_EQ(id_part("../../x y"), "______x_y");
    EXPECT_EQ(id_part(""), "_");
}

TEST(MenuId, ACleanedIdIsFollowedByItsHash) {
    EXPECT_EQ(unique_id_part("tern"), "tern");
    EXPECT_EQ(unique_id_part("a_b"), "a_b");
    EXPECT_EQ(unique_id_part("_"), "_");
    EXPECT_EQ(unique_id_part("a.b"), "a_b-108bf50c");
    EXPECT_EQ(unique_id_part("a:b"), "a_b-08bd8540");
    EXPECT_EQ(unique_id_part("../../x y"), "______x_y-9e5c5f1a");
    EXPECT_EQ(unique_id_part(""), "_-811c9dc5");
}

}  // namespace
}  // namespace ov::platform
