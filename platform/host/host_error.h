#pragma once
// What the engine host throws when a driver cannot be brought up or a call is misused.
#include <stdexcept>

namespace qx::host {

class HostError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qx::host
