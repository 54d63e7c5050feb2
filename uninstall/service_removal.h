// The product's service, which the uninstaller stops and deletes before it
// removes the files: the service "UlvaneServerManager" and its source of
// Application events are the product's only when what they name lies inside
// the install directory. Deciding that takes no system call (service_paths.h);
// the removal itself is the thin part that asks the Service Control Manager.
#pragma once

// When the service's program lies inside `installDirectory`: asks it to stop,
// waits for STOPPED (bounded by the host's forced end and a margin), ends the
// host's lingering process and waits for it, then deletes the service. Then
// deletes the event source whose message file lies inside the directory.
// Every failure, a refused right included, skips that part silently; a wait
// that runs out leaves the service as it is. True when no product service is
// left: none was there, it was another installation's, or it was deleted.
bool removeProductService(const char* installDirectory);
