// Runs an event handler so that no exception crosses Qt's event loop.
#pragma once

#include <cstdio>
#include <exception>
#include <utility>

namespace mde {

// What escapes the handler is written to standard error and the program goes on.
template <class F>
void guarded(F&& handler) noexcept {
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Exception in event handler: %s\n", e.what());
        std::fflush(stderr);
    } catch (...) {
        std::fputs("Exception in event handler: unknown error\n", stderr);
        std::fflush(stderr);
    }
}

// A slot for connect(): the member function run through guarded().
template <class T>
auto guarded_slot(T* self, void (T::*member)()) {
    return [self, member] { guarded([&] { (self->*member)(); }); };
}

}  // namespace mde
