#pragma once
// The start-up registrations of the program's modules, run before any window
// exists: the standard preview window for report printers, the preview's
// mail command and the mail availability probe. `EndProgram` undoes what
// needs undoing at the end.

namespace vistel::app {

void StartProgramModules();
void EndProgramModules();

} // namespace vistel::app
