/*
 * Checks where sourceRoot finds the tree. With KESTROVA_SOURCE_DIR set to empty, which sourceRoot
 * treats as unset, and the current folder three levels inside a temporary directory, the root must
 * be absolute, hold the schema, seed, install script and fixtures, and let TestStation install a
 * database. With the variable naming another folder, the root and schema path follow it.
 */
#include "SourceTree.h"
#include "station_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

// Run by hand, with no KESTROVA_SOURCE_DIR and from any folder, a test
// program still finds the source tree and what the tests read from it.
TEST(SourceTree, WithoutTheVariableIsTheTreeTheProgramWasBuiltFrom)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString deeper = elsewhere.filePath(QStringLiteral("a/b/c"));
    ASSERT_TRUE(QDir().mkpath(deeper));
    // From this unrelated folder, a root resolved against the current folder would not find the
    // fixtures.
    const ScopedCurrentDir inside(deeper);
    // An empty value falls back to the build-time path, just as an unset one does.
    const ScopedEnv unset("KESTROVA_SOURCE_DIR", QString());

    const QString root = sourceRoot();
    EXPECT_TRUE(QFileInfo(root).isAbsolute()) << root.toStdString();
    for (const char* part : {"forms/kestrova-schema.sql", "forms/kestrova-seed.sql", "scripts/install-station",
                             "tests/station/fixtures", "tests/common/platform/core/SourceTree.h"})
        EXPECT_TRUE(QFileInfo::exists(root + QLatin1Char('/') + QLatin1String(part))) << root.toStdString() << " / "
                                                                                       << part;
    EXPECT_EQ(stationSchemaPath(), root + QLatin1String("/forms/kestrova-schema.sql"));
    // Building a station runs installStationDatabase on the schema from the build-time root.
    TestStation station;
    EXPECT_TRUE(QFileInfo::exists(station.databaseFile()));
}

TEST(SourceTree, TheVariableNamesAnotherTree)
{
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const ScopedEnv set("KESTROVA_SOURCE_DIR", other.path());
    EXPECT_EQ(sourceRoot(), other.path());
    EXPECT_EQ(stationSchemaPath(), other.path() + QLatin1String("/forms/kestrova-schema.sql"));
}
