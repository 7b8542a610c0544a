#include "platformsignals.h"

#include <atomic>
#include <csignal>

namespace {

// Lock-free, so the handler may store into it; the main loop reads it.
std::atomic<int> endsignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void onendsignal(int signal) {
    int none = 0;
    endsignal.compare_exchange_strong(none, signal);
}

} // namespace

void platformcatchendsignals() {
    struct sigaction sa{};
    sa.sa_handler = onendsignal;
    sigemptyset(&sa.sa_mask);
    // The loop polls the flag every few milliseconds; an interrupted call
    // goes on as if nothing had happened.
    sa.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &sa, nullptr);
}

int platformendsignal() { return endsignal.load(); }

void platformclearendsignal() { endsignal.store(0); }

void platformraiseend(int signal) { onendsignal(signal); }

void platformdisplaylost() { onendsignal(SIGHUP); }
