#pragma once
// SIGTERM and SIGHUP (the session ends, the machine shuts down, the terminal closes) end the
// environment the way a close during a build does: the running tool is ended, the build's
// scratch files are removed, and the program ends, asking nothing. The signal handler only
// writes the signal's number into a pipe; the window thread reads it from its event loop.

class TMainForm;

// Installs the handlers for the life of the process; a signal ends `form`'s session
// (TMainForm::EndSession). Called once, after the main window is built.
void EndSessionOnSignals(TMainForm& form);
