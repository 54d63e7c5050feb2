// The product's service, which the uninstaller stops and deletes before it
// removes the files: the service "UlvaneServerManager" and its source of
// Application events are the product's only when what they name lies inside
// the install directory. Deciding that takes no system call (service_paths.h);
// the removal itself is the thin part that asks the Service Control Manager.
#pragma once

// When the service's program lies inside `installDirectory` (both paths
// compared in their long forms): asks it to stop, waits for STOPPED (bounded
// by the host's forced end and a margin), ends the host's lingering process
// and waits for it, then deletes the service, and after it the host's log
// files beside it (with the link checks of a listed file). Then deletes the
// event source whose message file lies inside the directory. Every failure,
// a refused right included, skips that part silently; a wait that runs out
// leaves the service as it is. True when no service of this installation is
// left: none is registered, the one registered belongs to another, or it was
// deleted. `how`, when given, tells which, for the log.
enum class ServiceFate {
  noManager,     // the Service Control Manager could not be reached: stayed
  notRegistered, // no service of that name
  another,       // its program lies elsewhere: another installation's, left alone
  unknown,       // it could not be opened, or its program read: stayed
  notStopped,    // it would not stop in time: stayed
  notDeleted,    // stopped, but its deletion was refused: stayed
  deleted,
};
bool removeProductService(const char* installDirectory, ServiceFate* how = nullptr);
