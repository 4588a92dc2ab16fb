#pragma once

#include <cstdint>

// Base of the shared objects. An object starts with one reference and deletes itself with the last. Once that has begun
// addRef and release do nothing, so a destructor may call code that takes a reference to the object.
class RefCounted {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  void addRef() {
    if (!destroying_) ++references_;
  }

  // Out of line: inlined into a caller that holds two references, the deletion looks like a use after free.
  void release();

  int32_t refCount() const { return references_; }
  bool destroying() const { return destroying_; }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;

 private:
  int32_t references_ = 1;
  bool destroying_ = false;
};
