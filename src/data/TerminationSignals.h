#pragma once

#include <csignal>

namespace ortelan::data {

// SIGTERM and SIGINT, which both programs take on their own terms instead of letting the
// database client's handlers (or the default action) end them halfway.
sigset_t terminationSignals();
// Blocks them in the calling thread and so in every thread it starts later: call first in
// main(), before the client library starts its threads.
void blockTerminationSignals();
// The blocked signal waiting to be taken, 0 when there is none.
int pendingTerminationSignal();

}  // namespace ortelan::data
