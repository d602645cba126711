/*
 * Checks case-insensitive lookup of a name in a folder. An existing file resolves to its real
 * spelling, and a missing one resolves to the path as written. A name that is empty, is "..", or
 * holds a slash or backslash gives an empty path and no match.
 */
#include "FileLookup.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QFile file(path);
    // ASSERT inside a void helper ends only the helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

} // namespace

TEST(FileLookup, MatchesNamesWithoutCase)
{
    QTemporaryDir dir;
    touch(dir.filePath("REFERTO.OPA"));
    touch(dir.filePath("AB123456.acc"));
    EXPECT_EQ(resolveCi(dir.path(), "referto.opa"), dir.filePath("REFERTO.OPA"));
    EXPECT_EQ(resolveCi(dir.path(), "AB123456.ACC"), dir.filePath("AB123456.acc"));
    EXPECT_TRUE(existsCi(dir.path(), "Referto.Opa"));
}

TEST(FileLookup, MissingNameIsGivenAsWritten)
{
    QTemporaryDir dir;
    EXPECT_EQ(resolveCi(dir.path(), "METEO.MET"), dir.filePath("METEO.MET"));
    EXPECT_FALSE(existsCi(dir.path(), "METEO.MET"));
}

TEST(FileLookup, NamesThatLeaveTheFolderAreRefused)
{
    QTemporaryDir dir;
    for (const char* name : {"../x", "..", "a/b", "a\\b", ""}) {
        EXPECT_TRUE(resolveCi(dir.path(), name).isEmpty()) << name;
        EXPECT_FALSE(existsCi(dir.path(), name)) << name;
    }
}
