// Weak handles to scene objects and components: {index, generation} into the slot table of the
// engine that made them. A zero handle is null; releasing a slot bumps its generation, so every
// handle to a destroyed object reads as missing from then on. Each engine has its own table, so
// a Ref carries the table it names a slot in; it must not outlive that engine.
#pragma once

#include "engine/core/Assert.h"

#include <cstdint>
#include <type_traits>
#include <vector>

struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0; // 0 never names a live slot
    constexpr bool operator==(const HandleId&) const = default;
};

// Main thread only: the scene acquires a slot per object and component and releases it when
// the destruction completes.
class HandleTable {
public:
    HandleId Acquire();
    void Release(HandleId id);
    bool IsLive(HandleId id) const {
        return id.index != 0 && id.index < _generations.size() &&
               _generations[id.index] == id.generation;
    }

private:
    std::vector<uint32_t> _generations{0}; // slot 0 stays unused so {0, 0} is null
    std::vector<uint32_t> _free;
};

class SceneObject;

// Anything a handle can name: scene objects and components. The slot is taken when the scene
// takes the object in (an object at its creation, a component when it is added).
class Handled {
public:
    HandleId Id() const { return _id; }
    // The table the slot is in; null before the scene took this in.
    HandleTable* Table() const { return _table; }

protected:
    Handled() = default;
    explicit Handled(HandleTable& table) { Bind(table); }
    ~Handled() {
        if (_table) _table->Release(_id);
    }
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;

private:
    friend class SceneObject;
    void Bind(HandleTable& table) {
        SF_ASSERT(_table == nullptr, "a handle is bound once");
        _table = &table;
        _id = table.Acquire();
    }

    HandleTable* _table = nullptr;
    HandleId _id;
};

// A non-owning reference that compares equal to null once its target is destroyed
// (the liveness comparison). Dereferencing a missing target is a programmer error.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
        : _ptr(target), _table(target ? target->Table() : nullptr),
          _id(target ? target->Id() : HandleId{}) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return _table && _table->IsLive(_id) ? _ptr : nullptr; }
    T* operator->() const {
        T* target = Get();
        SF_ASSERT(target != nullptr, "dereferencing a Ref whose target is gone");
        return target;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T* _ptr = nullptr;
    HandleTable* _table = nullptr;
    HandleId _id;
};
