#include "document/ArchetypeNames.h"

#include <gtest/gtest.h>

#include <string>

namespace quorin::dawn {
namespace {

// The names of a process follow one fixed sequence: its first nine draws are the first nine
// outputs of MT19937 with its default seed, taken modulo 16, indexing "abcdef0123456789". This
// program draws nothing else, so its process starts the sequence afresh.
TEST(ArchetypeNames, AFreshProcessNamesItsFirstThreeEntities608369Fb4) {
    EXPECT_EQ(makeArchetypeName("Material-"), "Material-608");
    EXPECT_EQ(makeArchetypeName("Texture-"), "Texture-369");
    EXPECT_EQ(makeArchetypeName(""), "fb4");
}

} // namespace
} // namespace quorin::dawn
