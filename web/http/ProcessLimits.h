#pragma once
// What this process may take for serving: descriptors for connections, processors for polling.

namespace web {

// The connection limit the open-file limit allows, at most wanted. Raises the soft limit of open
// files to the hard one first (each connection takes a descriptor).
unsigned ConnectionLimit(unsigned wanted);

// configured when it is not 0; else the processors this process may run on (its affinity, as
// taskset or a container sets it), at least one and at most a few.
unsigned PollingThreadCount(unsigned configured);

}  // namespace web
