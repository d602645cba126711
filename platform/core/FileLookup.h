#pragma once

#include <QString>

// File names from the line software are matched without regard to case.
// Returns the path of the entry of dir whose name equals name without case
// (an exact match first); when there is none, dir + "/" + name as written.
// A name holding a path separator or naming ".." never leaves dir: it gives "".
QString resolveCi(const QString& dir, const QString& name);

// True when dir holds an entry with that name, case aside.
bool existsCi(const QString& dir, const QString& name);
