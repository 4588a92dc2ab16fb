// A node's place in the tree: its children, its path and its copies.

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "shared/indgen/concat.h"
#include "shared/indgen/strings.h"
#include "shared/libcxxutil/attributes/attribute_node.h"

namespace {

// Keeps an attribute tree's child chains, parent pointers and name index in step while nodes are
// added, removed, reordered and copied. New children come in through adopt, which sets the parent,
// enters the name in child_index_ and links the node last. Moving to the front and sorting collect
// the children first and then rebuild the chain with linkLast, leaving parents and index as they
// are. Copying and destruction work through the levels without recursion, so depth costs heap or
// relinking but no stack.
struct SortEntry {
  AttributeNode* child = nullptr;
  // Filled from the front: the value of each key that was given, then the name; unused places stay
  // null. With only key2 given, its value is in place 0 and the name in place 1.
  std::array<const char*, 3> keys{};
};

SortEntry sort_entry(AttributeNode* child, const char* key1, const char* key2, bool fall_back) {
  SortEntry entry{child};
  size_t count = 0;
  for (const char* key : {key1, key2}) {
    // A missing value still takes up its place, so equal places mean the same thing in all entries
    // of one sort.
    if (key) entry.keys[count++] = child->getStr(key, nullptr);
  }
  entry.keys[count] = child->name();
  // With one key, place 1 is the name, so a child "b" without that attribute ranks as if its value
  // were "b". With two keys the second value steps in, and if that is missing too, place 0 stays
  // null.
  if (fall_back && !entry.keys[0]) entry.keys[0] = entry.keys[1];
  return entry;
}

// Returns the node itself when it may be shown, so firstChild and nextSibling can both pass their
// raw link. The loop asks nextSibling for unfiltered steps, which keeps the two functions from
// recursing into each other more than one level.
AttributeNode* first_shown(AttributeNode* node, bool skip_hidden) {
  while (node && skip_hidden && (node->flags & AttributeNode::kHidden)) node = node->nextSibling(false);
  return node;
}

}  // namespace

AttributeNode::AttributeNode(const char* name) : name_(gen_strdup(or_empty(name))) {}

AttributeNode::~AttributeNode() {
  // Each child hands its own children up before it goes, so that no tree is too deep for the stack.
  while (AttributeNode* child = first_child_) {
    first_child_ = child->next_sibling_;
    if (child->first_child_) {
      // The grandchildren go in ahead of the remaining siblings: with children A and B, and C and
      // D under A, the chain becomes C, D, B.
      child->last_child_->next_sibling_ = first_child_;
      // Emptying the child's own link makes its destructor find nothing; otherwise it would delete
      // nodes that now hang here.
      first_child_ = std::exchange(child->first_child_, nullptr);
    }
    delete child;
  }
}

// Collects the nodes from this one up to the top and joins their names from the top down. No dot
// follows a node flagged kRoot: a nameless root above a and b gives "a.b", and with a file f in
// front "f:a.b". The result is a new string.
char* AttributeNode::getPath(bool with_file) const {
  std::vector<const AttributeNode*> lineage;
  for (const AttributeNode* node = this; node; node = node->parent_) lineage.push_back(node);
  std::ranges::reverse(lineage);

  std::string path;
  if (const char* file = with_file ? lineage.front()->onlyFileRead() : nullptr) path.append(file).append(":");
  for (const AttributeNode* node : lineage) {
    if (node->parent_ && !(node->parent_->flags & kRoot)) path += '.';
    path += node->name();
  }
  return new_library_string(path);
}

// Looks only in the index, so a child with an empty name is not found, and of several children
// with one name the last one adopted is.
AttributeNode* AttributeNode::findChild(const char* name) const {
  const auto* entry = child_index_ ? child_index_->lookup(name) : nullptr;
  return entry ? entry->value : nullptr;
}

AttributeNode* AttributeNode::findChildPath(const char* child, const char* grandchild) const {
  const AttributeNode* node = findChild(child);
  return node ? node->findChild(grandchild) : nullptr;
}

AttributeNode* AttributeNode::findChildPath(const char* child, const char* grandchild,
                                            const char* great_grandchild) const {
  const AttributeNode* node = findChildPath(child, grandchild);
  return node ? node->findChild(great_grandchild) : nullptr;
}

// Does not look for an existing child of that name; findOrAddChild does.
AttributeNode* AttributeNode::addChild(const char* name) { return adopt(std::make_unique<AttributeNode>(name)); }

AttributeNode* AttributeNode::findOrAddChild(const char* name) {
  AttributeNode* child = findChild(name);
  return child ? child : addChild(name);
}

// The new child goes to the end of the chain, not to the old one's place. If there was no such
// child, this is a plain addition.
AttributeNode* AttributeNode::replaceChild(const char* name) {
  auto child = std::make_unique<AttributeNode>(name);  // First, since the name may be the old child's own.
  removeChildByName(name, true);
  return adopt(std::move(child));
}

AttributeNode* AttributeNode::removeChild(AttributeNode* child, bool destroy) {
  if (!child) return nullptr;
  if (child_index_) child_index_->erase(child->name());
  if (child->parent_ != this) return child;

  AttributeNode* previous = nullptr;
  // The chain has no backward links, so the predecessor must be searched for. The loop ends only
  // because the parent check has shown that the child is in this chain.
  for (AttributeNode* node = first_child_; node != child; node = node->next_sibling_) previous = node;
  (previous ? previous->next_sibling_ : first_child_) = std::exchange(child->next_sibling_, nullptr);
  // For an only child this sets null, which is what makes linkLast start a new chain.
  if (last_child_ == child) last_child_ = previous;
  child->parent_ = nullptr;

  // From here on the detached node belongs to the caller.
  if (!destroy) return child;
  delete child;
  return nullptr;
}

AttributeNode* AttributeNode::removeChildByName(const char* name, bool destroy) {
  return removeChild(findChild(name), destroy);
}

int32_t AttributeNode::countChildren(bool skip_hidden) const {
  int32_t count = 0;
  for (const AttributeNode* child = firstChild(skip_hidden); child; child = child->nextSibling(skip_hidden)) ++count;
  return count;
}

AttributeNode* AttributeNode::firstChild(bool skip_hidden) const { return first_shown(first_child_, skip_hidden); }
AttributeNode* AttributeNode::nextSibling(bool skip_hidden) const { return first_shown(next_sibling_, skip_hidden); }

// The matching children end up in reverse order, as if each in turn had been moved to the front:
// a1, b, a2 becomes a2, a1, b. The others keep their order.
void AttributeNode::moveChildrenToFront(const char* name) {
  std::vector<AttributeNode*> matched;
  std::vector<AttributeNode*> others;
  for (AttributeNode* child = first_child_; child; child = child->next_sibling_) {
    (gen_strequal_exact(child->name(), name) ? matched : others).push_back(child);
  }
  // linkLast appends to whatever chain there is, so the old one must be dropped first; the vectors
  // still hold its nodes.
  first_child_ = last_child_ = nullptr;
  std::for_each(matched.rbegin(), matched.rend(), [this](AttributeNode* child) { linkLast(child); });
  for (AttributeNode* child : others) linkLast(child);
}

// Orders by the attribute values of key1 and key2 and then by name. The sort is not stable, so
// children that tie in all places may change their order.
void AttributeNode::sortChildren(const char* key1, const char* key2, bool ignore_case, bool fall_back) {
  std::vector<SortEntry> entries;
  for (AttributeNode* child = first_child_; child; child = child->next_sibling_) {
    entries.push_back(sort_entry(child, key1, key2, fall_back));
  }

  const auto compare = ignore_case ? gen_strcasecmp : gen_strcmp;
  // Null sorts after any string, and two nulls tie, so children without the attribute come last
  // and are ordered by the next place.
  const auto key_before = [compare](const char* a, const char* b) { return a && (!b || compare(a, b) < 0); };
  std::ranges::sort(entries, [&](const SortEntry& a, const SortEntry& b) {
    return std::ranges::lexicographical_compare(a.keys, b.keys, key_before);
  });

  first_child_ = last_child_ = nullptr;
  for (const SortEntry& entry : entries) linkLast(entry.child);
}

// Without keys the name is in place 0 and is all that is compared.
void AttributeNode::sortChildrenByName() { sortChildren(nullptr, nullptr, false, false); }

// The copy has no parent and belongs to the caller. It is no root even when this node is, since
// kRoot is masked out.
AttributeNode* AttributeNode::clone() const {
  auto copy = std::make_unique<AttributeNode>(name());
  copy->flags = flags & ~kRoot;
  copy->copyAttributes(this, true);
  copy->copyChildrenOf(*this);
  return copy.release();
}

// Adds the copy as the last child, even beside one of the same name. A null name keeps the
// source's.
AttributeNode* AttributeNode::copyChild(const AttributeNode* source, bool recursive, const char* name) {
  // Built apart from the tree, since the source may be this node or lie above it.
  auto copy = std::make_unique<AttributeNode>(name ? name : source->name());
  copy->copyRecordsOf(*source);
  if (recursive) copy->copyChildrenOf(*source);
  return adopt(std::move(copy));
}

// The target must lie outside the source's tree, or the loop would keep meeting children that it
// has just added. Both callers ensure this by filling a detached node.
void AttributeNode::copyChildrenOf(const AttributeNode& source) {
  std::vector<std::pair<const AttributeNode*, AttributeNode*>> pending = {{&source, this}};
  while (!pending.empty()) {
    // Taken by value, because pop_back and emplace_back would leave a reference dangling.
    const auto [original, copy] = pending.back();
    pending.pop_back();
    // All children of one node are added in a single pass, so siblings keep their order although
    // the stack takes up the last subtree first.
    for (const AttributeNode* child = original->first_child_; child; child = child->next_sibling_) {
      AttributeNode* child_copy = copy->addChild(child->name());
      child_copy->copyRecordsOf(*child);
      pending.emplace_back(child, child_copy);
    }
  }
}

AttributeNode* AttributeNode::adopt(std::unique_ptr<AttributeNode> child) {
  child->parent_ = this;
  if (*child->name() != '\0') {
    // The index is made with the first named child; until then it is null, which findChild allows
    // for.
    if (!child_index_) child_index_ = std::make_unique<ChildIndex>();
    (*child_index_)[child->name()] = child.get();
  }
  // From here the chain owns the child, and the destructor deletes it.
  linkLast(child.release());
  return last_child_;
}

// Sets neither parent nor index. The old sibling link must be cleared, since a node that is
// relinked may still point back into the chain and close a loop.
void AttributeNode::linkLast(AttributeNode* child) {
  child->next_sibling_ = nullptr;
  (last_child_ ? last_child_->next_sibling_ : first_child_) = child;
  last_child_ = child;
}
