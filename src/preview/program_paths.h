#pragma once
// ProgramPath and WorkPath: the start folder, taken once at start as the
// current directory plus "/", cut to 128 and 64 characters. The save command
// of the preview works in them.

#include <QString>

namespace vistel::preview {

QString ProgramPath();
QString WorkPath();
// Sets both from the current directory (done on first use otherwise).
void InitProgramPaths();
void SetProgramPaths(const QString& programPath, const QString& workPath);

} // namespace vistel::preview
