// An open host file descriptor, closed with the object.
#pragma once

namespace ppc::kernel {

// Owns a descriptor, with a negative value meaning none; moves empty the source through release(),
// so two objects never close the same one.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int value) : value_(value) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : value_(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return value_; }
    bool valid() const { return value_ >= 0; }
    // The caller takes over closing the result; the destructor then does nothing.
    int release() {
        const int value = value_;
        value_ = -1;
        return value;
    }

private:
    int value_ = -1;
};

}  // namespace ppc::kernel
