#include "SourceTree.h"

#include <QtGlobal>

QString sourceRoot()
{
    const QString root = qEnvironmentVariable("KESTROVA_SOURCE_DIR");
    if (!root.isEmpty())
        return root;
    // An absolute path given by the build.
    return QStringLiteral(KESTROVA_SOURCE_DIR);
}
