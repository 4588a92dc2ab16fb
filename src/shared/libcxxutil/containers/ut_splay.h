// Ordered sets and maps: a top-down splay tree for searching, threaded on a ring for iteration.
//
// Every search moves the node that it reaches to the root, so searching needs a non-const container, and inserting or
// erasing the same key next costs nothing more. Searching does not disturb an iteration; erasing ends only those
// iterators that stand on the erased entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <type_traits>
#include <utility>

#include "shared/libcxxutil/strings/ut_string.h"

// Entries with equal keys, where they are allowed, are ordered by the address of their nodes.
enum class UTSplayKeys { kUnique, kRepeatable };

// An Entry is either the key itself or a record with a member `key`.
template <typename Key, typename Entry, UTSplayKeys keys>
class UTSplayTree {
  struct Links {
    Links* left = nullptr;
    Links* right = nullptr;
    Links* next = this;
    Links* prev = this;
  };
  struct Node : Links {
    Entry entry{};
  };

 public:
  class Iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = std::remove_const_t<Entry>;
    using pointer = Entry*;
    using reference = Entry&;

    Iterator() = default;

    Entry& operator*() const { return static_cast<Node*>(node_)->entry; }
    Entry* operator->() const { return &**this; }
    Iterator& operator++() { return *this = Iterator(node_->next); }
    Iterator& operator--() { return *this = Iterator(node_->prev); }
    Iterator operator++(int) { return std::exchange(*this, Iterator(node_->next)); }
    Iterator operator--(int) { return std::exchange(*this, Iterator(node_->prev)); }
    bool operator==(const Iterator&) const = default;

   private:
    friend UTSplayTree;
    explicit Iterator(Links* node) : node_(node) {}

    Links* node_ = nullptr;
  };

  constexpr UTSplayTree() = default;
  UTSplayTree(const UTSplayTree&) = delete;
  UTSplayTree& operator=(const UTSplayTree&) = delete;
  ~UTSplayTree() { clear(); }

  int32_t count() const { return count_; }
  bool empty() const { return root_ == nullptr; }

  Iterator begin() const { return Iterator(sentinel_.next); }
  Iterator end() const { return Iterator(sentinel_.next->prev); }

  // The entry that the last search or insertion reached; end() when there is none.
  Iterator root() const { return root_ ? Iterator(root_) : end(); }

  // An entry with that key, now the root, or end(). With a hint, only that very entry counts.
  Iterator find(const Key& key, Iterator hint = {}) { return splay(key, hint.node_) ? root() : end(); }
  bool contains(const Key& key) { return splay(key, nullptr); }

  // Removes the entry that was just found.
  void eraseRoot() {
    Node* node = static_cast<Node*>(root_);
    node->prev->next = node->next;
    node->next->prev = node->prev;
    --count_;
    root_ = node->left ? node->left : node->right;
    if (node->left) {
      splay(keyOf(node), node);  // Everything here orders before the node, so the root ends without a right child.
      root_->right = node->right;
    }
    delete node;
  }

  // Removes an entry with that key (with a hint: that very entry) and tells whether there was one.
  bool erase(const Key& key, Iterator hint = {}) {
    if (!splay(key, hint.node_)) return false;
    eraseRoot();
    return true;
  }

  void clear() {
    for (Links* node = sentinel_.next; node != &sentinel_;) delete static_cast<Node*>(std::exchange(node, node->next));
    sentinel_.next = sentinel_.prev = &sentinel_;
    root_ = nullptr;
    count_ = 0;
  }

 protected:
  // Makes a new entry from the key and the rest, unless keys are unique and this one is present. Either is then the
  // root.
  template <typename... Rest>
  bool add(const Key& key, Rest&&... rest) {
    if (keys == UTSplayKeys::kUnique && contains(key)) return false;
    Node* node = new Node{{}, Entry{key, std::forward<Rest>(rest)...}};
    if (keys == UTSplayKeys::kRepeatable) splay(key, node);

    Links* before = &sentinel_;
    if (root_ && order(key, node, root_) > 0) {
      node->left = before = root_;
      node->right = std::exchange(root_->right, nullptr);
    } else if (root_) {
      before = root_->prev;
      node->right = root_;
      node->left = std::exchange(root_->left, nullptr);
    }
    node->prev = before;
    node->next = before->next;
    node->next->prev = node;
    before->next = node;
    root_ = node;
    ++count_;
    return true;
  }

 private:
  static const Key& keyOf(const Links* node) {
    const Entry& entry = static_cast<const Node*>(node)->entry;
    if constexpr (std::is_same_v<const Key, Entry>) {
      return entry;
    } else {
      return entry.key;
    }
  }

  static bool less(const Key& a, const Key& b) { return std::less<Key>()(a, b); }

  // Negative, 0 or positive as the sought entry lies before, at or after `node`.
  static int order(const Key& key, const Links* hint, const Links* node) {
    if (less(key, keyOf(node))) return -1;
    if (less(keyOf(node), key)) return 1;
    if (!hint || hint == node) return 0;
    return std::less<const Links*>()(hint, node) ? -1 : 1;
  }

  // Lifts the child on one side above `node` and returns it.
  static Links* rotate(Links* node, Links* Links::*side, Links* Links::*other_side) {
    Links* child = node->*side;
    node->*side = std::exchange(child->*other_side, node);
    return child;
  }

  // Brings the sought entry, or else a neighbour of its place, to the root. True when it is the sought one.
  bool splay(const Key& key, const Links* hint) {
    if (!root_) return false;
    Links passed;  // Its right link collects the smaller nodes that the descent passes, its left link the larger.
    Links* smaller = &passed;
    Links* larger = &passed;
    Links* node = root_;
    int direction = 0;
    while ((direction = order(key, hint, node)) != 0) {
      if (direction < 0) {
        if (node->left && less(key, keyOf(node->left))) node = rotate(node, &Links::left, &Links::right);
        if (!node->left) break;
        larger->left = node;
        larger = std::exchange(node, node->left);
      } else {
        if (node->right && less(keyOf(node->right), key)) node = rotate(node, &Links::right, &Links::left);
        if (!node->right) break;
        smaller->right = node;
        smaller = std::exchange(node, node->right);
      }
    }
    smaller->right = node->left;
    larger->left = node->right;
    node->left = passed.right;
    node->right = passed.left;
    root_ = node;
    return direction == 0;
  }

  Links* root_ = nullptr;
  Links sentinel_;
  int32_t count_ = 0;
};

// A set of numbers, or of pointers in the order of their addresses.
//
//   if (serials.find(serial) != serials.end()) serials.eraseRoot();
//   for (int serial : serials) ...
template <typename Key>
class UTSplaySet : public UTSplayTree<Key, const Key, UTSplayKeys::kUnique> {
 public:
  // False when the key is present.
  bool insert(const Key& key) { return this->add(key); }
};

template <typename Value>
struct UTSplayPair {
  const UTString key;
  Value value{};
};

// A map from names, in UTString's order, to values.
//
//   for (auto& [name, value] : map) ...
template <typename Value, UTSplayKeys keys = UTSplayKeys::kUnique>
class UTSplayMap : public UTSplayTree<UTString, UTSplayPair<Value>, keys> {
 public:
  using Pair = UTSplayPair<Value>;

  // False, and nothing changes, when keys are unique and this one is present.
  bool insert(const UTString& key, Value value) { return this->add(key, std::move(value)); }
  bool insert(const Pair& pair) { return insert(pair.key, pair.value); }

  // An entry with that key, now the root, or null.
  Pair* lookup(const UTString& key) { return this->contains(key) ? &*this->root() : nullptr; }

  // The value of an entry with that key, which is added with an empty value when there is none.
  Value& operator[](const UTString& key) {
    if (!this->contains(key)) insert(key, Value{});
    return this->root()->value;
  }
};
