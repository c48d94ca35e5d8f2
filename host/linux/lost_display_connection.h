// A broken connection to the X server (the server ended, or another client killed the
// connection) ends the process with kDisplayLostExitCode and says so, whether the launcher
// or the presentation is showing.
#pragma once

// Installs Xlib's handler of a broken connection for every connection of the process. Call
// once the toolkit has opened its own connection (it may install a handler of its own).
void endOnLostDisplayConnection();
