// A small typed event: listeners are called in the order they were added; adding or removing
// listeners while the event is being raised is allowed (changes take effect for the next raise,
// except that a removed listener that has not been reached yet is skipped).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <typename... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) {
        ListenerId id = ++last_id_;
        entries_->push_back(Entry{id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }

    void RemoveListener(ListenerId id) {
        auto& list = *entries_;
        auto it =
            std::find_if(list.begin(), list.end(), [&](const Entry& e) { return e.id == id; });
        if (it == list.end())
            return;
        *it->alive = false;
        list.erase(it);
    }

    void RemoveAllListeners() {
        for (auto& entry : *entries_)
            *entry.alive = false;
        entries_->clear();
    }

    std::size_t ListenerCount() const { return entries_->size(); }

    void Invoke(Args... args) const {
        // Raise over a snapshot so listeners may change the list while it runs.
        std::vector<Entry> snapshot = *entries_;
        for (const auto& entry : snapshot) {
            if (*entry.alive)
                (*entry.listener)(args...);
        }
    }

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> listener;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    };
    std::shared_ptr<std::vector<Entry>> entries_ = std::make_shared<std::vector<Entry>>();
    ListenerId last_id_ = 0;
};

// Removes its listener when it goes out of scope.
template <typename... Args>
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Event<Args...>& event, ListenerId id) : event_(&event), id_(id) {}
    ScopedConnection(ScopedConnection&& other) noexcept { *this = std::move(other); }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept {
        Release();
        event_ = std::exchange(other.event_, nullptr);
        id_ = other.id_;
        return *this;
    }
    ~ScopedConnection() { Release(); }
    void Release() {
        if (event_)
            event_->RemoveListener(id_);
        event_ = nullptr;
    }

private:
    Event<Args...>* event_ = nullptr;
    ListenerId id_ = 0;
};

}  // namespace engine
