/*
 * Keeps the global DM pointer, cleared when that object dies, and builds tables by name.
 */
#include "DataModule.h"

TDM* DM = nullptr;

TDM::TDM(QObject* parent)
    : QObject(parent)
{
}

TDM::~TDM()
{
    if (DM == this)
        DM = nullptr;
}

TdbTable* TDM::table(const QString& name)
{
    auto* t = new TdbTable(this);
    t->setTableName(name);
    return t;
}
