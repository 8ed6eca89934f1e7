#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/KeptFileReplace.h"

namespace {

// The mode of a new file follows the user's mask, and lets the folder's group write it only
// where that group may write the folder and the mask lets the group read.
TEST(KeptFileReplaceTest, NewFileModeFollowsTheMaskAndTheFoldersGroup) {
    const struct {
        mode_t folder;
        mode_t mask;
        mode_t expected;
    } cases[] = {
        {0775, 022, 0664},                      // a folder shared with its group
        {02775, 022, 0664},                     // set-group-id as well
        {0755, 022, 0644},                      // the group may not write the folder
        {0770, 027, 0660},  {0775, 077, 0600},  // the mask keeps the group out altogether
        {0775, 002, 0664},  {0755, 002, 0664},  // the mask alone lets the group write
        {01777, 022, 0644},                     // everyone's folder (/tmp): no group to share with
        {0777, 022, 0644},
    };
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        ::umask(c.mask);
        struct stat folder {};
        folder.st_mode = S_IFDIR | c.folder;
        EXPECT_EQ(KeptFileReplace::newFileMode(folder), c.expected)
            << std::oct << "folder 0" << c.folder << " mask 0" << c.mask;
        EXPECT_EQ(KeptFileReplace::usualMode(), 0666 & ~c.mask);
    }
    ::umask(before);
}

}  // namespace
