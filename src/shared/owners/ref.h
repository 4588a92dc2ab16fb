// Counted references.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// Owns one reference to an object that has addRef() and release(). May be null.
//
//   auto transport = Ref<STPTransport>::adopt(new STPTransport);   // takes over the reference it starts with
//   Ref<STPTransport> keep_alive = retain(this);                   // adds one for the length of the scope
template <typename T>
class Ref {
 public:
  constexpr Ref() = default;
  constexpr Ref(std::nullptr_t) {}
  Ref(const Ref& other) : object_(other.object_) {
    if (object_) object_->addRef();
  }
  Ref(Ref&& other) noexcept : object_(other.leak()) {}
  template <typename Derived, typename = std::enable_if_t<std::is_convertible_v<Derived*, T*>>>
  Ref(Ref<Derived> other) : object_(other.leak()) {}
  ~Ref() { reset(); }

  Ref& operator=(Ref other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  // Takes over a reference that the caller owns.
  static Ref adopt(T* object) {
    Ref result;
    result.object_ = object;
    return result;
  }

  // Drops the reference. This Ref is already null when the object's destructor runs.
  void reset() {
    if (T* object = leak()) object->release();
  }

  // Hands the reference to the caller.
  [[nodiscard]] T* leak() { return std::exchange(object_, nullptr); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// A further reference to `object`, which may be null.
template <typename T>
[[nodiscard]] Ref<T> retain(T* object) {
  if (object) object->addRef();
  return Ref<T>::adopt(object);
}

// Creates an object and adopts the reference that it starts with.
template <typename T, typename... Arguments>
[[nodiscard]] Ref<T> make_ref(Arguments&&... arguments) {
  return Ref<T>::adopt(new T(std::forward<Arguments>(arguments)...));
}
