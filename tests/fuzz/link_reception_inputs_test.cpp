#include "LinkReceptionFuzz.h"
#include "SourceTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cctype>

// The link reception fuzz target's seeds and the inputs it once found (in
// fuzz/regressions/link_reception, which comes with the first), run through its
// entry in every build: an input that brings a finding back aborts its test.

namespace {

const QString kFuzzDir = sourceRoot() + QStringLiteral("/fuzz");

QStringList inputsIn(const QString& folder)
{
    QStringList paths;
    const QDir dir(kFuzzDir + "/" + folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

// Paths as std::string, which the test's name shows readably.
std::vector<std::string> allInputs()
{
    std::vector<std::string> inputs;
    for (const QString& path : inputsIn("corpus/link_reception") + inputsIn("regressions/link_reception"))
        inputs.push_back(path.toStdString());
    return inputs;
}

std::string testName(const testing::TestParamInfo<std::string>& info)
{
    const QString path = QString::fromStdString(info.param);
    const QString kind = path.contains("/corpus/") ? "seed_" : "regression_";
    std::string name = (kind + QFileInfo(path).fileName()).toStdString();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

class LinkReceptionInput : public testing::TestWithParam<std::string> {};

} // namespace

TEST(LinkReceptionInputs, SeedsAreThere)
{
    EXPECT_GE(inputsIn("corpus/link_reception").size(), 10);
}

TEST_P(LinkReceptionInput, RunsWithoutFinding)
{
    QFile file(QString::fromStdString(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << GetParam();
    const QByteArray input = file.readAll();
    fuzzLinkReception(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

INSTANTIATE_TEST_SUITE_P(Fuzz, LinkReceptionInput, testing::ValuesIn(allInputs()), testName);
