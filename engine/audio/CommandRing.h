// A single-producer, single-consumer ring of small records: the game thread pushes, the audio
// callback pops, neither waits nor allocates. Its capacity is fixed when it is made.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

template <class T>
class CommandRing {
public:
    // Rounded up to a power of two; one slot stays empty to tell full from empty.
    explicit CommandRing(size_t capacity) {
        size_t n = 2;
        while (n < capacity + 1) n <<= 1;
        _slots.resize(n);
        _mask = n - 1;
    }

    // Producer side. False when the ring is full: the record is dropped.
    bool Push(const T& value) {
        const size_t head = _head.load(std::memory_order_relaxed);
        const size_t next = (head + 1) & _mask;
        if (next == _tail.load(std::memory_order_acquire)) return false;
        _slots[head] = value;
        _head.store(next, std::memory_order_release);
        return true;
    }

    // Consumer side. False when empty.
    bool Pop(T& out) {
        const size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail == _head.load(std::memory_order_acquire)) return false;
        out = _slots[tail];
        _tail.store((tail + 1) & _mask, std::memory_order_release);
        return true;
    }

    size_t Capacity() const { return _mask; }

private:
    std::vector<T> _slots;
    size_t _mask = 0;
    alignas(64) std::atomic<size_t> _head{0};
    alignas(64) std::atomic<size_t> _tail{0};
};
