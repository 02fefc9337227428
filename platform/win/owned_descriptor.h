#pragma once
// A file descriptor that one object owns and closes; moved, never copied.
#include <unistd.h>

#include <utility>

namespace qx {

class OwnedDescriptor {
public:
    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor) {}
    ~OwnedDescriptor() { Close(); }
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept
    {
        if (this != &other) {
            Close();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;

    // The descriptor, or -1 when none is owned.
    int Get() const { return descriptor_; }

private:
    void Close()
    {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    int descriptor_ = -1;
};

} // namespace qx
