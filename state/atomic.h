// Cross-thread access to a plain global.
#pragma once
#include <atomic>

template <class T>
inline T AtomicLoad(T& v) {
  return std::atomic_ref<T>(v).load(std::memory_order_acquire);
}
template <class T>
inline void AtomicStore(T& v, T value) {
  std::atomic_ref<T>(v).store(value, std::memory_order_release);
}
