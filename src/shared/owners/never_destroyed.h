#pragma once

// A static object that is constructed at load and never destroyed, because others keep pointing to it.
template <typename T>
union NeverDestroyed {
  NeverDestroyed() : object() {}
  ~NeverDestroyed() {}

  T object;
};
