// Registration of the host as the Windows service, its update and its
// removal. Each reports the outcome on standard output and gives true when
// it was done (the exit code 1; 2 otherwise).
#pragma once

// "-install": the host, by its quoted full path, as an own-process service
// under the account, start type and dependencies of the settings file
// (LocalSystem, started automatically at boot, none, when it names none).
// A refused optional setting of those it has always made silently does not
// count against it.
bool installService();
// "-update": applies the settings file's registration to the existing
// service, when its program is this host: the host's path, the account, the
// start type, the dependencies, the log directory's rights, the description,
// the recovery actions, the preshutdown time-out and the event source.
bool updateService();
// "-uninstall": deletes the registration, when its program is this host.
bool removeService();
