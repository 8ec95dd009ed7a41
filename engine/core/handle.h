// Weak references to engine objects: a Handle reads as null once its target is destroyed, so
// references that can outlive their target never dangle.
#pragma once

#include <memory>

namespace engine {

// Base of everything a Handle can point to; the token dies with the object.
class Trackable {
public:
    Trackable() = default;
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() = default;

    std::weak_ptr<const bool> LifeToken() const { return life_; }
    bool IsAlive() const { return static_cast<bool>(life_); }

protected:
    // Called when the object is destroyed for good: every Handle to it reads as null.
    void EndLife() { life_.reset(); }

private:
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

template <typename T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : target_(target) {
        if (target)
            life_ = target->LifeToken();
    }
    template <typename U>
    Handle(const Handle<U>& other) : Handle(other.Get()) {}

    T* Get() const { return life_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const bool> life_;
};

}  // namespace engine
