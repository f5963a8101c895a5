#include "engine/reactive/Subscription.h"

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

#include <algorithm>

namespace {

// Binds by weak view: the binding must not keep a finished subscription alive. One that ends
// first (disposed, or its source gone) takes its callback off the owner, so an owner that
// outlives many subscriptions does not collect a callback for each.
void DisposeWith(SceneObject& owner, const std::shared_ptr<Disposable>& target) {
    const uint64_t key = owner.AddDestroyCallback([weak = std::weak_ptr<Disposable>(target)] {
        if (auto live = weak.lock()) live->Dispose();
    });
    target->OnEnded([owner = Ref<SceneObject>(owner), key] {
        if (SceneObject* o = owner.Get()) o->RemoveDestroyCallback(key);
    });
}

} // namespace

void Subscription::Dispose() {
    if (auto state = _state) state->Dispose(); // keeps the state alive while it ends
}

Subscription& Subscription::AddTo(SceneObject& owner) & {
    if (!IsDisposed()) DisposeWith(owner, _state);
    return *this;
}

Subscription& Subscription::AddTo(Component& owner) & { return AddTo(owner.GetObject()); }

Subscription& Subscription::AddTo(CompositeSubscription& bag) & {
    if (!IsDisposed()) bag.Add(Subscription(_state));
    return *this;
}

class CompositeSubscription::Bag final : public Disposable {
public:
    void Add(Subscription subscription) {
        if (IsDisposed()) {
            subscription.Dispose();
            return;
        }
        // Ended ones are dropped now and then, so a long-lived bag does not grow without end.
        if (_items.size() == _items.capacity())
            std::erase_if(_items, [](const Subscription& s) { return s.IsDisposed(); });
        _items.push_back(std::move(subscription));
    }
    void Clear() {
        auto items = std::move(_items); // disposing may add to the bag
        _items.clear();
        for (auto& s : items) s.Dispose();
    }
    size_t Count() const {
        return static_cast<size_t>(
            std::count_if(_items.begin(), _items.end(), [](auto& s) { return !s.IsDisposed(); }));
    }

private:
    void OnDispose() override { Clear(); }

    std::vector<Subscription> _items;
};

CompositeSubscription::CompositeSubscription() : _bag(std::make_shared<Bag>()) {}

void CompositeSubscription::Add(Subscription subscription) { _bag->Add(std::move(subscription)); }

void CompositeSubscription::Dispose() {
    if (auto bag = _bag) bag->Dispose();
}

void CompositeSubscription::Clear() {
    if (auto bag = _bag) bag->Clear();
}

bool CompositeSubscription::IsDisposed() const { return _bag->IsDisposed(); }

size_t CompositeSubscription::Count() const { return _bag->Count(); }

CompositeSubscription& CompositeSubscription::AddTo(SceneObject& owner) {
    DisposeWith(owner, _bag);
    return *this;
}

CompositeSubscription& CompositeSubscription::AddTo(Component& owner) {
    return AddTo(owner.GetObject());
}
