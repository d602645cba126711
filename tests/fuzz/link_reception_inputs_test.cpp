#include "LinkReceptionFuzz.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>

// The link reception fuzz target's seeds and the inputs it once found, run
// through its entry in every build: an input that brings a finding back
// aborts its test.

namespace {

const QString kFuzzDir = QStringLiteral(KESTROVA_SOURCE_DIR "/fuzz");

QStringList inputsIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(kFuzzDir + "/" + folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

std::vector<QString> allInputs()
{
    const QStringList paths = inputsIn("corpus/link_reception") + inputsIn("regressions/link_reception");
    return {paths.begin(), paths.end()};
}

std::string testName(const testing::TestParamInfo<QString>& info)
{
    const QString kind = info.param.contains("/corpus/") ? "seed_" : "regression_";
    std::string name = (kind + QFileInfo(info.param).fileName()).toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class LinkReceptionInput : public testing::TestWithParam<QString> {};

} // namespace

TEST(LinkReceptionInputs, SeedsAreThere)
{
    EXPECT_GE(inputsIn("corpus/link_reception").size(), 10);
}

TEST_P(LinkReceptionInput, RunsWithoutFinding)
{
    QFile file(GetParam());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam().toStdString();
    const QByteArray input = file.readAll();
    fuzzLinkReception(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

INSTANTIATE_TEST_SUITE_P(Fuzz, LinkReceptionInput, testing::ValuesIn(allInputs()), testName);
