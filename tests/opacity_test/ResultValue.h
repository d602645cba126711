#pragma once

// The one reader of a written result file's values for the tests.

#include "IniFile.h"
#include "ResultFile.h"

#include <QString>

// A key of a result file's section "AnalisiOpacita"; "<missing>" when it has none.
inline QString resultValue(const QString& file, const QString& key)
{
    return IniFile(file).value(QString::fromLatin1(kResultSection), key, QStringLiteral("<missing>"));
}
