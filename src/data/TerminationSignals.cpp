/*
 * Builds the set of SIGTERM and SIGINT, blocks it in the calling thread, and polls the pending
 * set, so a program takes these signals when it chooses rather than through a handler.
 */
#include "TerminationSignals.h"

#include <pthread.h>

#include <initializer_list>

namespace ortelan::data {

sigset_t terminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

void blockTerminationSignals() {
    const sigset_t set = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int pendingTerminationSignal() {
    sigset_t pending;
    sigpending(&pending);
    // SIGINT is looked at first, so it is the one reported when both are pending.
    for (int signal : {SIGINT, SIGTERM})
        if (sigismember(&pending, signal)) return signal;
    return 0;
}

}  // namespace ortelan::data
