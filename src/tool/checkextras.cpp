#include "tool/checkextras.h"

#include "config/configuration.h"
#include "fieldfile/paths.h"
#include "sound/soundcheck.h"
#include "worksheet/worksheet.h"

#include <QFileInfo>

namespace kz::tool {

std::vector<Problem> checkWorksheetPictures(const WorksheetContext& context, const Worksheet& w)
{
    std::vector<Problem> problems;
    for (int i = 1; i <= Worksheet::kPictures; ++i) {
        const Picture& p = w.pictures[i];
        if (!p.used || p.file.trimmed().isEmpty())
            continue;
        QString why;
        const auto path = paths::resolveInFolder(context.dataFolder, p.file, &why);
        if (!path) {
            problems.push_back(Problem::error(context.dataFolder + w.fileName,
                                              QStringLiteral("絵 %1").arg(i), why));
        } else if (!QFileInfo::exists(*path)) {
            problems.push_back(Problem::error(context.dataFolder + w.fileName, QStringLiteral("絵 %1").arg(i),
                                              QStringLiteral("絵のファイル「%1」がありません").arg(p.file)));
        }
    }
    return problems;
}

std::vector<Problem> checkSoundFolder(const AppPaths& paths)
{
    return kz::checkSoundFolder(paths.soundFolder);
}

} // namespace kz::tool
