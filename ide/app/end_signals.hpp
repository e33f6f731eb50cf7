#pragma once
// SIGTERM and SIGHUP (the session ends, the machine shuts down, the terminal closes) end the
// environment the way a close during a build does: the running tool is ended, the build's
// scratch files are removed, and the program ends, asking nothing. The signal handler only
// writes the signal's number into a pipe; the window thread reads it from its event loop, which
// may be the loop of a message box that start-up or a command waits on.

class TMainForm;

// Installs the handlers for the life of the process; a signal ends `form`'s session
// (TMainForm::EndSession). Called once, after the main window is built.
void EndSessionOnSignals(TMainForm& form);

// Runs the program's main event loop (QApplication::exec) until the program ends.
int RunMainLoop();

// Ends the program with `code`, its clean-up done. Called from the main loop itself, the loop
// ends and main returns as usual. Called from any other loop (a message box that start-up or a
// command waits on, also before the main loop runs) the process ends at once: ending only that
// loop would let the code waiting on it carry on as if the box had been answered.
void LeaveProgram(int code);
