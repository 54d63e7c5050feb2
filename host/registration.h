// Registration of the host as the Windows service, and its removal.
#pragma once

// "-install": the host, by its quoted full path, as an own-process service
// started automatically at boot. Reports the outcome on standard output.
void installService();
// "-uninstall": deletes the registration. Reports the outcome on standard output.
void removeService();
