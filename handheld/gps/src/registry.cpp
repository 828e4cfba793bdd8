// The receiver registry: an id list kept in ascending order (the polling
// pass walks it) and 199 buckets of unbalanced search trees (look-ups).
// Both are kept in step by insert and remove.
#include "receiver.h"

namespace ztgps {

namespace {

TreeNode* TreeFind(TreeNode* n, std::uint32_t id) {
  while (n && n->id != id) n = id < n->id ? n->left : n->right;
  return n;
}

// Deletes id from the subtree rooted at *slot. A node with two children takes
// the id and record of its in-order predecessor, which is then deleted from
// the left subtree.
void TreeDelete(TreeNode** slot, std::uint32_t id) {
  while (*slot && (*slot)->id != id) slot = id < (*slot)->id ? &(*slot)->left : &(*slot)->right;
  TreeNode* n = *slot;
  if (!n) return;
  if (n->left && n->right) {
    TreeNode** pred = &n->left;
    while ((*pred)->right) pred = &(*pred)->right;
    TreeNode* p = *pred;
    n->id = p->id;
    n->rec = p->rec;
    *pred = p->left;  // the predecessor has no right child
    delete p;
    return;
  }
  *slot = n->left ? n->left : n->right;
  delete n;
}

}  // namespace

_NAVIGATE* RegistryFind(BucketCell* const* buckets, std::uint32_t id) {
  const BucketCell* cell = buckets[BucketOf(id)];
  if (!cell) return nullptr;
  TreeNode* n = TreeFind(cell->root, id);
  return n ? n->rec : nullptr;
}

bool RegistryInsert(BucketCell** buckets, ListCell* list, _NAVIGATE* rec) {
  const std::uint32_t id = rec->id;
  if (RegistryFind(buckets, id)) return false;

  BucketCell*& cell = buckets[BucketOf(id)];
  if (!cell) cell = new BucketCell{nullptr};
  TreeNode** slot = &cell->root;
  while (*slot) slot = id < (*slot)->id ? &(*slot)->left : &(*slot)->right;
  *slot = new TreeNode{id, rec, nullptr, nullptr};

  ListNode** at = &list->head;
  while (*at && (*at)->id < id) at = &(*at)->next;
  *at = new ListNode{id, rec, *at};
  return true;
}

_NAVIGATE* RegistryRemove(BucketCell** buckets, ListCell* list, std::uint32_t id) {
  _NAVIGATE* rec = nullptr;
  for (ListNode** at = &list->head; *at; at = &(*at)->next) {
    if ((*at)->id == id) {
      ListNode* n = *at;
      rec = n->rec;
      *at = n->next;
      delete n;
      break;
    }
  }
  BucketCell*& cell = buckets[BucketOf(id)];
  if (cell) {
    TreeDelete(&cell->root, id);
    if (!cell->root) {
      delete cell;
      cell = nullptr;
    }
  }
  return rec;
}

}  // namespace ztgps
