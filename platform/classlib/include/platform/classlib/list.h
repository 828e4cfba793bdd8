// CList: a doubly linked list walked through opaque positions, as the export
// code's tile and piece lists use it:
//
//   POSITION pos = list.GetHeadPosition();
//   while (pos) { T& item = list.GetNext(pos); ... }
//
// A position stays valid until its element is removed. Passing a null or
// foreign position is a programming error (asserted).
#pragma once

#include <cassert>
#include <cstddef>
#include <utility>

#include "platform/classlib/object.h"

struct CListPosition;  // never defined: positions are opaque
using POSITION = CListPosition*;

template <typename TYPE, typename ARG_TYPE = const TYPE&>
class CList : public CObject {
 public:
  CList() = default;
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;
  ~CList() override { RemoveAll(); }

  int GetCount() const { return static_cast<int>(count_); }
  int GetSize() const { return GetCount(); }
  bool IsEmpty() const { return count_ == 0; }

  TYPE& GetHead() { assert(head_); return head_->value; }
  const TYPE& GetHead() const { assert(head_); return head_->value; }
  TYPE& GetTail() { assert(tail_); return tail_->value; }
  const TYPE& GetTail() const { assert(tail_); return tail_->value; }

  POSITION AddHead(ARG_TYPE value) { return Insert(nullptr, head_, value); }
  POSITION AddTail(ARG_TYPE value) { return Insert(tail_, nullptr, value); }

  TYPE RemoveHead() {
    assert(head_);
    TYPE v = std::move(head_->value);
    Unlink(head_);
    return v;
  }
  TYPE RemoveTail() {
    assert(tail_);
    TYPE v = std::move(tail_->value);
    Unlink(tail_);
    return v;
  }
  void RemoveAt(POSITION pos) { Unlink(NodeOf(pos)); }
  void RemoveAll() {
    while (head_) Unlink(head_);
  }

  POSITION GetHeadPosition() const { return PosOf(head_); }
  POSITION GetTailPosition() const { return PosOf(tail_); }
  // The element at pos; pos moves to the next one (null after the tail).
  TYPE& GetNext(POSITION& pos) {
    Node* n = NodeOf(pos);
    pos = PosOf(n->next);
    return n->value;
  }
  const TYPE& GetNext(POSITION& pos) const {
    Node* n = NodeOf(pos);
    pos = PosOf(n->next);
    return n->value;
  }
  // The element at pos; pos moves to the previous one (null before the head).
  TYPE& GetPrev(POSITION& pos) {
    Node* n = NodeOf(pos);
    pos = PosOf(n->prev);
    return n->value;
  }
  const TYPE& GetPrev(POSITION& pos) const {
    Node* n = NodeOf(pos);
    pos = PosOf(n->prev);
    return n->value;
  }
  TYPE& GetAt(POSITION pos) { return NodeOf(pos)->value; }
  const TYPE& GetAt(POSITION pos) const { return NodeOf(pos)->value; }
  void SetAt(POSITION pos, ARG_TYPE value) { NodeOf(pos)->value = value; }

 private:
  struct Node {
    Node* prev;
    Node* next;
    TYPE value;
  };
  static POSITION PosOf(Node* n) { return reinterpret_cast<POSITION>(n); }
  static Node* NodeOf(POSITION p) {
    assert(p);
    return reinterpret_cast<Node*>(p);
  }
  POSITION Insert(Node* after, Node* before, ARG_TYPE value) {
    Node* n = new Node{after, before, TYPE(value)};
    (after ? after->next : head_) = n;
    (before ? before->prev : tail_) = n;
    ++count_;
    return PosOf(n);
  }
  void Unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    --count_;
    delete n;
  }

  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  std::size_t count_ = 0;
};
