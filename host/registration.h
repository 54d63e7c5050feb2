// Registration of the host as the Windows service, and its removal.
#pragma once

// "-install": the host, by its quoted full path, as an own-process service
// started automatically at boot. Reports the outcome on standard output;
// true when the service was registered (a refused optional setting does not
// count against it).
bool installService();
// "-uninstall": deletes the registration. Reports the outcome on standard
// output; true when the service was deleted.
bool removeService();
