// The doubly linked list. Nodes stay where they are, so a pointer to one is good until that node is erased.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <utility>

#include "shared/owners/gen_ptr.h"
#include "shared/sort/sort.h"

template <typename T>
struct UTListNode {
  UTListNode* next = nullptr;
  UTListNode* prev = nullptr;
  T value{};
};

// Destroying a list frees nothing, which lets one be process-wide state: its owner calls clear(). A list of pointers
// never deletes what they point to.
//
//   for (Listener* listener : list) ...                  // the body must not erase the current node
//   for (auto* node = list.first(); node;)
//     node = done(node->value) ? list.erase(node) : node->next;
template <typename T>
class UTList {
 public:
  using Node = UTListNode<T>;
  using ValueCompare = int (*)(T a, T b);

  template <typename Value>
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = T;
    using pointer = Value*;
    using reference = Value&;

    Iterator() = default;
    explicit Iterator(Node* node) : node_(node) {}

    Value& operator*() const { return node_->value; }
    Value* operator->() const { return &node_->value; }
    Iterator& operator++() {
      node_ = node_->next;
      return *this;
    }
    Iterator operator++(int) { return Iterator(std::exchange(node_, node_->next)); }
    bool operator==(const Iterator&) const = default;

   private:
    Node* node_ = nullptr;
  };

  constexpr UTList() = default;
  UTList(const UTList& other) { appendAll(&other); }
  explicit UTList(const UTList* other) { appendAll(other); }
  UTList& operator=(const UTList&) = delete;

  // Null when the list is empty.
  Node* first() const { return first_; }
  Node* last() const { return last_; }

  int32_t count() const { return count_; }
  bool empty() const { return count_ == 0; }

  Iterator<T> begin() { return Iterator<T>(first_); }
  Iterator<T> end() { return {}; }
  Iterator<const T> begin() const { return Iterator<const T>(first_); }
  Iterator<const T> end() const { return {}; }

  // Add a value and return its node. A null position is the end, here and below.
  Node* pushBack(T value) { return insertBefore(nullptr, std::move(value)); }
  Node* pushFront(T value) { return insertBefore(first_, std::move(value)); }
  Node* insertBefore(Node* position, T value) { return linkBefore(position, new Node{.value = std::move(value)}); }

  // Take over a node that came from `new` or from unlink, and return it.
  Node* linkBack(Node* node) { return linkBefore(nullptr, node); }
  Node* linkFront(Node* node) { return linkBefore(first_, node); }
  Node* linkBefore(Node* position, Node* node) {
    join(nodeBefore(position), node);
    join(node, position);
    ++count_;
    return node;
  }

  // Takes a node out and leaves it to the caller.
  void unlink(Node* node) {
    join(node->prev, node->next);
    --count_;
  }

  // Frees a node and returns the one that followed it.
  Node* erase(Node* node) {
    Node* next = node->next;
    unlink(node);
    delete node;
    return next;
  }

  // Erases up to, but not including, `to` and returns that.
  Node* eraseRange(Node* from, Node* to) {
    while (from != to) from = erase(from);
    return to;
  }

  void clear() { eraseRange(first_, nullptr); }

  // Does nothing on an empty list.
  void popFront() {
    if (first_) erase(first_);
  }

  // Erases every node that holds the value.
  void remove(T value) {
    for (Node* node = first_; node;) node = node->value == value ? erase(node) : node->next;
  }

  // The first node that matches, or null.
  Node* find(const T& value) const {
    return findIf(&value, [](const Node* node, const T* wanted) { return node->value == *wanted; });
  }
  template <typename Argument, typename Predicate>
  Node* findIf(Argument argument, Predicate matches) const {
    Node* node = first_;
    while (node && !matches(node, argument)) node = node->next;
    return node;
  }

  // Copy the values of another list, which may be null or this one.
  void appendAll(const UTList* other) {
    if (!other) return;
    const Node* node = other->first_;
    for (int32_t left = other->count_; left > 0; --left, node = node->next) pushBack(node->value);
  }
  void assign(const UTList* other) {
    if (other == this) return;
    clear();
    appendAll(other);
  }

  // Moves all nodes of another list in before `position`.
  void splice(Node* position, UTList& other) {
    if (other.empty()) return;
    join(nodeBefore(position), std::exchange(other.first_, nullptr));
    join(std::exchange(other.last_, nullptr), position);
    count_ += std::exchange(other.count_, 0);
  }

  void reverse() {
    for (Node* node = first_; node; node = node->prev) std::swap(node->next, node->prev);
    std::swap(first_, last_);
  }

  // Reduces each run of equal neighbours to its first node.
  void unique() {
    for (Node* node = first_; node;) node = node->prev && node->value == node->prev->value ? erase(node) : node->next;
  }

  // Relinks the nodes in order. `compare` receives the context and the addresses of two node pointers.
  void sort(bool stable, void* context, ElementCompare compare) {
    if (count_ < 2) return;
    const GenBlock<Node*> nodes = make_gen_block<Node*>(count_);
    size_t filled = 0;
    for (Node* node = first_; node; node = node->next) nodes[filled++] = node;
    (stable ? gen_stablesort : gen_qsort)(context, nodes.get(), filled, sizeof(void*), compare, nullptr);

    Node* previous = nullptr;
    for (size_t i = 0; i < filled; previous = nodes[i++]) join(previous, nodes[i]);
    join(previous, nullptr);
  }

  // Comparisons for sort: by the values as unsigned numbers, or by the ValueCompare that is passed as the context.
  static int compareValues(void* /*context*/, const void* a, const void* b) {
    const uintptr_t left = asNumber(valueAt(a));
    const uintptr_t right = asNumber(valueAt(b));
    return (left > right) - (left < right);
  }
  static int compareWith(void* compare, const void* a, const void* b) {
    return reinterpret_cast<ValueCompare>(compare)(valueAt(a), valueAt(b));
  }

 private:
  static const T& valueAt(const void* element) { return (*static_cast<Node* const*>(element))->value; }

  static uintptr_t asNumber(const T& value) {
    if constexpr (std::is_pointer_v<T>) {
      return reinterpret_cast<uintptr_t>(value);
    } else {
      return static_cast<uintptr_t>(value);
    }
  }

  Node* nodeBefore(Node* position) const { return position ? position->prev : last_; }

  // Makes two nodes neighbours; null stands for the list's end on that side.
  void join(Node* left, Node* right) {
    (left ? left->next : first_) = right;
    (right ? right->prev : last_) = left;
  }

  Node* first_ = nullptr;
  Node* last_ = nullptr;
  int32_t count_ = 0;
};
