// Streams as values and the operators on them. An Observable is a recipe for subscribing;
// EventStream, ReactiveValue and Observable all offer the same operators, which chain:
//   drag.OnDragStart().First().Subscribe(...);  level.Pairwise().Subscribe(...);
//   EveryUpdate().TakeUntil(stop).Where(...).Subscribe(...);
// Disposing the final subscription ends every upstream subscription of the chain.
#pragma once

#include "engine/reactive/Subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// The empty event payload.
struct Unit {
    constexpr bool operator==(const Unit&) const = default;
};

// Two consecutive values of a stream, as Pairwise delivers them.
template <class T>
struct Pair {
    T Previous;
    T Current;
    bool operator==(const Pair&) const = default;
};

template <class T>
class Observable;

namespace reactive_detail {

// Handlers and predicates may take the event or nothing (handy for Unit streams and ticks).
template <class T, class F>
decltype(auto) CallWith(F& f, const T& value) {
    if constexpr (std::is_invocable_v<F&, const T&>) {
        return f(value);
    } else {
        static_assert(std::is_invocable_v<F&>, "takes the stream's event or nothing");
        return f();
    }
}

template <class T, class F>
std::function<void(const T&)> Handler(F&& f) {
    using Fn = std::decay_t<F>;
    if constexpr (std::is_invocable_v<Fn&, const T&>) {
        return std::function<void(const T&)>(std::forward<F>(f));
    } else {
        return [f = Fn(std::forward<F>(f))](const T& value) mutable { CallWith(f, value); };
    }
}

// What an operator's subscription owns: weak views of its upstream subscriptions, ended with it.
// Upstream sources own the handlers that own this link, so nothing here forms a cycle.
class Link final : public Disposable {
public:
    void Attach(Subscription upstream) {
        if (IsDisposed()) {
            upstream.Dispose();
            return;
        }
        _upstream.push_back(upstream.Weak());
    }

private:
    void OnDispose() override {
        auto upstream = std::move(_upstream); // this link may be released while we end them
        for (auto& weak : upstream)
            if (auto up = weak.lock()) up->Dispose();
    }

    std::vector<std::weak_ptr<Disposable>> _upstream;
};

} // namespace reactive_detail

template <class Source>
auto ToObservable(const Source& source) {
    return source.AsObservable();
}

// The operators, shared by every kind of stream through its AsObservable().
template <class Derived, class T>
class StreamOps {
public:
    // The first event only; the upstream subscription ends as it arrives.
    Observable<T> First() const;
    // Events for which `predicate` holds when they are delivered.
    template <class P>
    Observable<T> Where(P predicate) const;
    // Each event mapped through `map`.
    template <class F>
    auto Select(F map) const;
    // Events until `stop` (any stream) emits; then both subscriptions end.
    template <class S>
    Observable<T> TakeUntil(const S& stop) const;
    // Consecutive values as {Previous, Current}, from the second event on (window 2, step 1).
    Observable<Pair<T>> Pairwise() const;

private:
    Observable<T> Self() const { return static_cast<const Derived&>(*this).AsObservable(); }
};

template <class T>
class Observable : public StreamOps<Observable<T>, T> {
public:
    using HandlerFn = std::function<void(const T&)>;
    using SubscribeFn = std::function<Subscription(HandlerFn)>;

    // An observable that never emits.
    Observable() = default;
    explicit Observable(SubscribeFn subscribe) : _subscribe(std::move(subscribe)) {}

    // `handler` takes the event or nothing.
    template <class F>
    [[nodiscard]] Subscription Subscribe(F&& handler) const {
        if (!_subscribe) return {};
        return _subscribe(reactive_detail::Handler<T>(std::forward<F>(handler)));
    }
    Observable AsObservable() const { return *this; }

private:
    SubscribeFn _subscribe;
};

template <class Derived, class T>
Observable<T> StreamOps<Derived, T>::First() const {
    return Observable<T>([up = Self()](std::function<void(const T&)> handler) {
        auto link = std::make_shared<reactive_detail::Link>();
        link->Attach(up.Subscribe([link, handler = std::move(handler)](const T& value) {
            if (link->IsDisposed()) return;
            link->Dispose(); // first, so a re-entrant push cannot deliver twice
            handler(value);
        }));
        return Subscription(link);
    });
}

template <class Derived, class T>
template <class P>
Observable<T> StreamOps<Derived, T>::Where(P predicate) const {
    return Observable<T>([up = Self(), predicate](std::function<void(const T&)> handler) {
        return up.Subscribe([predicate, handler = std::move(handler)](const T& value) mutable {
            if (reactive_detail::CallWith(predicate, value)) handler(value);
        });
    });
}

template <class Derived, class T>
template <class F>
auto StreamOps<Derived, T>::Select(F map) const {
    using U = std::decay_t<decltype(reactive_detail::CallWith(map, std::declval<const T&>()))>;
    return Observable<U>([up = Self(), map](std::function<void(const U&)> handler) {
        return up.Subscribe([map, handler = std::move(handler)](const T& value) mutable {
            handler(reactive_detail::CallWith(map, value));
        });
    });
}

template <class Derived, class T>
template <class S>
Observable<T> StreamOps<Derived, T>::TakeUntil(const S& stop) const {
    return Observable<T>(
        [up = Self(), stop = ToObservable(stop)](std::function<void(const T&)> handler) {
            auto link = std::make_shared<reactive_detail::Link>();
            link->Attach(stop.Subscribe([link] { link->Dispose(); }));
            if (link->IsDisposed()) return Subscription(link); // stopped while subscribing
            link->Attach(up.Subscribe([link, handler = std::move(handler)](const T& value) {
                if (!link->IsDisposed()) handler(value);
            }));
            return Subscription(link);
        });
}

template <class Derived, class T>
Observable<Pair<T>> StreamOps<Derived, T>::Pairwise() const {
    return Observable<Pair<T>>([up = Self()](std::function<void(const Pair<T>&)> handler) {
        return up.Subscribe(
            [handler = std::move(handler), previous = std::optional<T>()](const T& value) mutable {
                if (!previous) {
                    previous = value;
                    return;
                }
                Pair<T> pair{*previous, value};
                previous = value; // before delivering, so a re-entrant push pairs with this value
                handler(pair);
            });
    });
}
