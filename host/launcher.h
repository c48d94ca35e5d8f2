// The launcher form, implemented once per OS (host/linux, host/win32).
#pragma once

// Shows the settings form and runs its event loop until "Offend!" is pressed, writing every
// choice into runSettings. Closing the form ends the process with exit code 0.
void runLauncher();
