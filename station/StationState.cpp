#include "StationState.h"

#include "DataModule.h"
#include "LibUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

void TStationState::deriveWorkingFolders(const TDM& dm)
{
    // An empty setting gives no folder rather than "/DIR_OPA" at the root of
    // the file system, where no booking is looked for and no result goes.
    const auto opacityFolder = [](const QString& base) {
        return base.isEmpty() ? QString() : base + QLatin1String("/DIR_OPA");
    };
    MCTC_DIR_IN_OPA = opacityFolder(dm.CONFIGURAZIONEINPUTMCTC.asString());
    MCTC_DIR_OUT_OPA = opacityFolder(dm.CONFIGURAZIONEOUTPUTMCTC.asString());
    const QString motoIn = dm.CONFIGURAZIONEINPUTMOTO.asString();
    MOTO_DIR_IN_OPA = motoIn.isEmpty() ? MCTC_DIR_IN_OPA : motoIn;
    const QString motoOut = dm.CONFIGURAZIONEOUTPUTMOTO.asString();
    MOTO_DIR_OUT_OPA = motoOut.isEmpty() ? MCTC_DIR_OUT_OPA : motoOut;
    DIR_METEO = dm.CONFIGURAZIONEDIRMETEO.asString();
}

bool isAlternateBrandFolder(const QString& programFolder)
{
    return programFolder.toUpper().contains(QLatin1String("MIRANDEL"));
}

void appendErrorLog(const QString& message)
{
    const QString file = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1String(".LOG");
    SCRIVI_FILE_LOG(QDir::currentPath(), file, message);
}
