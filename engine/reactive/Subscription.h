// Subscriptions: the handle that subscribing returns, lifetime binding to scene objects and a
// bag for a play's wiring. Rx style: dropping a handle does not end the subscription; it lives
// until disposed, until the object it is bound to is destroyed, or until its source is gone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

class Component;
class SceneObject;
class CompositeSubscription;

// Anything that can be ended once. Main thread only, like all of engine/reactive.
class Disposable {
public:
    virtual ~Disposable() = default;
    // Idempotent: the first call ends it, later ones do nothing.
    void Dispose() {
        if (_disposed) return;
        _disposed = true;
        auto hooks = std::move(_onEnded); // before OnDispose, which may let this go
        _onEnded.clear();
        for (auto& hook : hooks) hook();
        OnDispose();
    }
    bool IsDisposed() const { return _disposed; }
    // Runs once, when it is disposed (a binding takes its owner's destroy callback off then).
    void OnEnded(std::function<void()> hook) { _onEnded.push_back(std::move(hook)); }

protected:
    virtual void OnDispose() {}

private:
    bool _disposed = false;
    std::vector<std::function<void()>> _onEnded;
};

class Subscription {
public:
    // An empty handle reads as disposed.
    Subscription() = default;
    explicit Subscription(std::shared_ptr<Disposable> state) : _state(std::move(state)) {}
    Subscription(Subscription&&) noexcept = default;
    // Assigning over a handle does not dispose the old subscription (see the file comment).
    Subscription& operator=(Subscription&&) noexcept = default;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    void Dispose();
    bool IsDisposed() const { return !_state || _state->IsDisposed(); }

    // Disposed when `owner` (or the component's object) finishes being destroyed, at the end
    // of the frame its destruction was requested in.
    Subscription& AddTo(SceneObject& owner) &;
    Subscription AddTo(SceneObject& owner) && { return std::move(AddTo(owner)); }
    Subscription& AddTo(Component& owner) &;
    Subscription AddTo(Component& owner) && { return std::move(AddTo(owner)); }
    // Disposed with the bag; at once if the bag is already disposed.
    Subscription& AddTo(CompositeSubscription& bag) &;
    Subscription AddTo(CompositeSubscription& bag) && { return std::move(AddTo(bag)); }

    // A non-owning view of the subscription's state, for operators that end their upstream.
    std::weak_ptr<Disposable> Weak() const { return _state; }

private:
    std::shared_ptr<Disposable> _state;
};

// A bag of subscriptions ended together. Unlike a single handle, the bag disposes what it holds
// when it is destroyed, so a component can own its wiring as a field.
class CompositeSubscription {
public:
    CompositeSubscription();
    ~CompositeSubscription() { Dispose(); }
    CompositeSubscription(const CompositeSubscription&) = delete;
    CompositeSubscription& operator=(const CompositeSubscription&) = delete;

    // Takes the subscription; disposes it at once when the bag is already disposed.
    void Add(Subscription subscription);
    // Ends everything held; later additions are disposed as they come.
    void Dispose();
    // Ends everything held now but keeps accepting new subscriptions (one bag per play).
    void Clear();
    bool IsDisposed() const;
    // Subscriptions held that are still live.
    size_t Count() const;

    // The bag is disposed when `owner` finishes being destroyed.
    CompositeSubscription& AddTo(SceneObject& owner);
    CompositeSubscription& AddTo(Component& owner);

    class Bag;

private:
    std::shared_ptr<Bag> _bag;
};
