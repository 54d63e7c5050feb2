// The product's service, which the uninstaller stops and deletes before it
// removes the files: the service "UlvaneServerManager" and its source of
// Application events are the product's only when what they name lies inside
// the install directory. Deciding that takes no system call (service_paths.h);
// the removal itself is the thin part that asks the Service Control Manager.
#pragma once

#include <cstddef>

#include "listed_removal.h"

// When the service's program lies inside `installDirectory` (both paths
// compared in their long forms): asks it to stop, waits for STOPPED (bounded
// by the host's forced end and a margin), ends the host's lingering process
// and waits for it, then deletes the service. A service found STOPPED
// already may still have its host's process, lingering after the report: a
// process that runs the registered host is looked for, waited for within a
// bound and ended when it stays. Then deletes the event source whose message
// file lies inside the directory. Every failure,
// a refused right included, skips that part silently; a wait that runs out
// leaves the service as it is. True when no service of this installation is
// left: none is registered, the one registered belongs to another, or it was
// deleted. `how`, when given, tells which, for the log; `hostName`, when
// given, receives the deleted service's host relative to the directory
// (empty when none was deleted).
enum class ServiceFate {
  noManager,     // the Service Control Manager could not be reached: stayed
  notRegistered, // no service of that name
  another,       // its program lies elsewhere: another installation's, left alone
  unknown,       // it could not be opened, or its program read: stayed
  notStopped,    // it would not stop in time: stayed
  notDeleted,    // stopped, but its deletion was refused: stayed
  deleted,
};
bool removeProductService(const char* installDirectory, ServiceFate* how = nullptr, char* hostName = nullptr,
                          size_t hostNameSize = 0);

// The host writes its log beside itself, whether the installer listed it or
// not; with no service of this installation left nothing writes it any more,
// and left behind it would keep the installation directory. Removes the log
// and its old copy (service_log_names.h) beside `registeredHost` (the
// deleted service's host, relative to `installDirectory`; may be empty) and
// beside every listed file that is the host's executable (named
// UlvaneWinservice.exe, in any directory of the installation), so that they
// go too when the service was removed before. With the link checks of a
// listed file; a log still in use stays. Each log that was there is told to
// `sink` (may be null), once.
void removeHostLogs(const char* installDirectory, const char* registeredHost, const UninstallNameList& listedFiles,
                    ListedNameSink sink, void* sinkContext);
