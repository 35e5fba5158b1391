/*
 * Keeps two process-wide paths in one static slot. They are filled from the current directory on
 * the first read, unless SetProgramPaths ran before.
 */
#include "preview/program_paths.h"

#include <QDir>

namespace vistel::preview {
namespace {

struct Paths {
    bool set = false;
    QString program;
    QString work;
};

Paths& Slot() {
    static Paths paths;
    return paths;
}

} // namespace

void InitProgramPaths() {
    const QString here = QDir::currentPath() + QLatin1Char('/');
    // Both paths come from the same directory with different cuts, so in a deep folder WorkPath
    // ends up shorter than ProgramPath.
    SetProgramPaths(here.left(128), here.left(64));
}

void SetProgramPaths(const QString& programPath, const QString& workPath) {
    Slot() = {true, programPath, workPath};
}

QString ProgramPath() {
    if (!Slot().set) InitProgramPaths();
    return Slot().program;
}

QString WorkPath() {
    if (!Slot().set) InitProgramPaths();
    return Slot().work;
}

} // namespace vistel::preview
