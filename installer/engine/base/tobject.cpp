// tobject.cpp -- run-time class records and the small collections.
#include "installer/engine/base/tobject.h"

#include <cstring>

#include "installer/engine/base/memory.h"

namespace {
// Fills the create slot of TObject's own record, so calling it is harmless and yields no object.
TObject* CreateNothing(void*) { return nullptr; }
}  // namespace

const TRuntimeClass TObject::class_record = {"TObject", sizeof(TObject), 0xFFFF, CreateNothing, nullptr};

const TRuntimeClass* TObject::GetRuntimeClass() const { return &class_record; }

// Climbs the base chain until it ends in null. Records are compared by address, not by name, and a
// class counts as derived from itself.
bool TRuntimeClass::IsDerivedFrom(const TRuntimeClass* other) const {
  for (const TRuntimeClass* c = this; c; c = c->base)
    if (c == other) return true;
  return false;
}

void* TObject::operator new(size_t size) { return Malloc(size, "object"); }
void TObject::operator delete(void* p) { free(p); }

// Returns the index of the new entry. Capacity goes 16, 32, 64: the 17th pointer moves the array
// to a block of 32 and gets index 16.
int TPtrArray::Add(void* p) {
  if (size_ == capacity_) {
    int grown = capacity_ ? capacity_ * 2 : 16;
    void** items = static_cast<void**>(Malloc(sizeof(void*) * size_t(grown), "pointer array"));
    if (size_) memcpy(items, items_, sizeof(void*) * size_t(size_));
    free(items_);
    items_ = items;
    capacity_ = grown;
  }
  items_[size_] = p;
  return size_++;
}

void TPtrList::AddTail(void* p) {
  Node* n = static_cast<Node*>(Malloc(sizeof(Node), "pointer list"));
  n->next = nullptr;
  n->prev = tail_;
  n->data = p;
  if (tail_) tail_->next = n; else head_ = n;
  tail_ = n;
  ++count_;
}

// Frees the node but not the data, which passes to the caller. Null can also be a stored value, so
// test IsEmpty to tell an empty list.
void* TPtrList::RemoveHead() {
  Node* n = head_;
  if (!n) return nullptr;
  void* p = n->data;
  head_ = n->next;
  if (head_) head_->prev = nullptr; else tail_ = nullptr;
  free(n);
  --count_;
  return p;
}

void TPtrList::RemoveAll() {
  while (head_) RemoveHead();
}

// The copies must be freed through tar_free_strlist: the inherited RemoveAll and destructor free
// only the nodes.
void TStrList::AddCopy(const char* text) {
  size_t n = strlen(text) + 1;
  char* copy = static_cast<char*>(Malloc(n, "string"));
  memcpy(copy, text, n);
  AddTail(copy);
}

void tar_free_strlist(TStrList* list) {
  if (!list) return;
  while (!list->IsEmpty()) free(list->RemoveHead());
}
