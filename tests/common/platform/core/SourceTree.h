#pragma once

#include <QString>

// The source tree the tests read their fixtures from: KESTROVA_SOURCE_DIR when
// it is set, else the tree this program was built from, so that a test program
// or a benchmark runs from any folder with no variable set.
QString sourceRoot();
