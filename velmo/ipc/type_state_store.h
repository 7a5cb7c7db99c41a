#pragma once

#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace velmo::ipc {

// One boxed value per type, guarded by a lock of its own. Each value is released through its
// own destructor when the store goes.
class TypeStateStore {
 public:
  TypeStateStore() = default;
  TypeStateStore(const TypeStateStore&) = delete;
  TypeStateStore& operator=(const TypeStateStore&) = delete;
  // Moving takes the values over; the lock stays with each object.
  TypeStateStore(TypeStateStore&& other) noexcept : values_(other.take()) {}
  TypeStateStore& operator=(TypeStateStore&& other) noexcept {
    if (this != &other) {
      Values taken = other.take();
      std::lock_guard lock(mutex_);
      values_ = std::move(taken);
    }
    return *this;
  }

  // The stored T, made from `args` on first use. The reference lives as long as the store.
  template <class T, class... Args>
  T& get_or_emplace(Args&&... args) {
    std::lock_guard lock(mutex_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_unique<BoxOf<T>>(std::forward<Args>(args)...);
    return static_cast<BoxOf<T>&>(*it->second).value;
  }

  template <class T>
  T* find() {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : &static_cast<BoxOf<T>&>(*it->second).value;
  }

  bool empty() const {
    std::lock_guard lock(mutex_);
    return values_.empty();
  }

 private:
  struct Box {
    virtual ~Box() = default;
  };
  template <class T>
  struct BoxOf final : Box {
    template <class... Args>
    explicit BoxOf(Args&&... args) : value(std::forward<Args>(args)...) {}
    T value;
  };
  using Values = std::unordered_map<std::type_index, std::unique_ptr<Box>>;

  Values take() {
    std::lock_guard lock(mutex_);
    return std::exchange(values_, {});
  }

  mutable std::mutex mutex_;
  Values values_;
};

}  // namespace velmo::ipc
