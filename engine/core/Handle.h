// Weak handles to scene objects and components: {index, generation} into one process-wide
// slot table. A zero handle is null; releasing a slot bumps its generation, so every handle
// to a destroyed object reads as missing from then on, whichever scene it came from.
#pragma once

#include <cstdint>
#include <type_traits>

struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live slot
    constexpr bool operator==(const HandleId&) const = default;
};

namespace Handles {
// Main thread only: the scene acquires a slot per object and component and releases it when
// the destruction completes.
HandleId Acquire();
void Release(HandleId id);
bool IsLive(HandleId id);
} // namespace Handles

// Anything a handle can name: scene objects and components.
class Handled {
public:
    HandleId Id() const { return _id; }

protected:
    Handled() : _id(Handles::Acquire()) {}
    ~Handled() { Handles::Release(_id); }
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;

private:
    HandleId _id;
};

// A non-owning reference that compares equal to null once its target is destroyed
// (the liveness comparison).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : _ptr(target), _id(target ? target->Id() : HandleId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return Handles::IsLive(_id) ? _ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* _ptr = nullptr;
    HandleId _id;
};
