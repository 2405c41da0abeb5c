/*
 * Holds at most one shared object per type behind a mutex, which guards the map but not the
 * objects themselves.
 */
#pragma once
// Managed state: values of the application looked up by their type.
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace tillro {

class ManagedState {
 public:
  template <class T>
  void manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mu_);
    // A second value of the same type replaces the first; earlier holders keep theirs.
    values_[std::type_index(typeid(T))] = std::move(value);
  }

  template <class T>
  std::shared_ptr<T> try_get() const {
    std::lock_guard lock(mu_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mu_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace tillro
