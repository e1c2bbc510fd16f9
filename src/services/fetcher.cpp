#include "services/fetcher.h"
#include "build_settings.h"
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace quillet {

std::unique_ptr<Fetcher> loadFetcher(QString* why) {
    // Beside the program in the build tree; in the module folder once installed.
    const QString here = QCoreApplication::applicationDirPath();
    const QStringList places{QDir(here).filePath(QLatin1String(fetcherModuleName)),
                             QDir(QDir(here).filePath(QLatin1String(build::moduleDir)))
                                 .filePath(QLatin1String(fetcherModuleName))};
    QString problem;
    for (const QString& place : places) {
        QLibrary module(place);
        // Stays loaded for the rest of the process: the fetcher's code lives in it.
        auto make = reinterpret_cast<MakeFetcher>(module.resolve(makeFetcherSymbol));
        if (make) return std::unique_ptr<Fetcher>(make());
        problem = module.errorString();
    }
    if (why) *why = problem;
    return nullptr;
}

} // namespace quillet
