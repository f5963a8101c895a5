// The data directory's lock: one holder at a time, named by pid to whoever is refused, and free
// again as soon as the holder lets go.
#include "app/DataDirLock.h"
#include "tests/support/RunProcess.h"

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

TEST(DataDirLock, OneHolderAtATimeNamedByPid) {
    TempDir dir;
    DataDirLock::Result first = DataDirLock::Acquire(dir.Path());
    ASSERT_TRUE(first) << first.error;
    EXPECT_EQ(ReadFile(dir.File("sawfling.lock")), std::to_string(::getpid()) + "\n");

    DataDirLock::Result second = DataDirLock::Acquire(dir.Path());
    EXPECT_FALSE(second);
    EXPECT_THAT(second.error, HasSubstr(dir.Path()));
    EXPECT_THAT(second.error, HasSubstr("pid " + std::to_string(::getpid())));

    first.lock.reset();
    DataDirLock::Result third = DataDirLock::Acquire(dir.Path());
    EXPECT_TRUE(third) << third.error;
}

TEST(DataDirLock, AMissingDirectoryIsNamed) {
    TempDir dir;
    DataDirLock::Result r = DataDirLock::Acquire(dir.File("nowhere"));
    EXPECT_FALSE(r);
    EXPECT_THAT(r.error, HasSubstr(dir.File("nowhere")));
}
