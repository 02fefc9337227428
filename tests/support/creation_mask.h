#pragma once
// The process's creation mask set for a test's time, the earlier one given back however the
// test ends.
#include <sys/stat.h>

namespace qx::test {

class ScopedCreationMask {
public:
    explicit ScopedCreationMask(mode_t mask) : before_(::umask(mask)) {}
    ~ScopedCreationMask() { ::umask(before_); }
    ScopedCreationMask(const ScopedCreationMask&) = delete;
    ScopedCreationMask& operator=(const ScopedCreationMask&) = delete;

private:
    mode_t before_;
};

} // namespace qx::test
