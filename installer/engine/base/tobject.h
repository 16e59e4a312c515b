// tobject.h -- the engine's object base with run-time class records, and its small
// collections: a pointer array, a pointer list and a list of owned strings.
//
// A class's record names it, gives its size and base, and creates an object in memory that
// the caller supplies (the archive opener allocates the record's size and calls it). Objects
// come from and go back to malloc, so an object made in caller memory is deleted normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

class TObject;

struct TRuntimeClass {
  const char* name;
  size_t object_size;
  unsigned schema;
  TObject* (*create)(void* memory);  // constructs in memory of object_size bytes
  const TRuntimeClass* base;
  bool IsDerivedFrom(const TRuntimeClass* other) const;
};

class TObject {
 public:
  virtual const TRuntimeClass* GetRuntimeClass() const;
  virtual ~TObject() = default;
  bool IsKindOf(const TRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }
  static const TRuntimeClass class_record;

  // Memory ends the program when it runs out (Malloc); placement form for creation in caller memory.
  static void* operator new(size_t size);
  static void* operator new(size_t, void* where) { return where; }
  static void operator delete(void* p);
  static void operator delete(void*, void*) {}
};

// The engine's reference-counted base: an object is made with one reference and deleted by
// the Release that takes its last.
class TAR_UNKNOWN {
 public:
  TAR_UNKNOWN() = default;
  TAR_UNKNOWN(const TAR_UNKNOWN&) = delete;
  TAR_UNKNOWN& operator=(const TAR_UNKNOWN&) = delete;
  virtual uint32_t GetId() { return 0x80000000u; }
  virtual int AddRef() { return ++ref_count_; }
  // 0 when the object was deleted, else the references left.
  virtual int Release() {
    if (--ref_count_ > 0) return ref_count_;
    delete this;
    return 0;
  }
  virtual ~TAR_UNKNOWN() = default;
  static void* operator new(size_t size) { return TObject::operator new(size); }
  static void operator delete(void* p) { TObject::operator delete(p); }

 protected:
  int ref_count_ = 1;
};

// A growable array of pointers; it owns none of them.
class TPtrArray {
 public:
  TPtrArray() = default;
  ~TPtrArray() { free(items_); }
  TPtrArray(const TPtrArray&) = delete;
  TPtrArray& operator=(const TPtrArray&) = delete;
  int GetSize() const { return size_; }
  void* GetAt(int i) const { return (i >= 0 && i < size_) ? items_[i] : nullptr; }
  int Add(void* p);
  void RemoveAll() { size_ = 0; }

 private:
  void** items_ = nullptr;
  int size_ = 0;
  int capacity_ = 0;
};

// A doubly linked list of pointers, grown in blocks of nodes; it owns none of them.
class TPtrList {
 public:
  explicit TPtrList(int block_size = 10) : block_size_(block_size > 0 ? block_size : 10) {}
  ~TPtrList() { RemoveAll(); }
  TPtrList(const TPtrList&) = delete;
  TPtrList& operator=(const TPtrList&) = delete;
  struct Node {
    Node* next;
    Node* prev;
    void* data;
  };
  int GetCount() const { return count_; }
  int BlockSize() const { return block_size_; }
  bool IsEmpty() const { return count_ == 0; }
  Node* Head() const { return head_; }
  void AddTail(void* p);
  void* RemoveHead();
  void RemoveAll();

 private:
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  int count_ = 0;
  int block_size_;
};

// The engine's string list: owned, NUL-terminated copies.
class TStrList : public TPtrList {
 public:
  explicit TStrList(int block_size) : TPtrList(block_size) {}
  void AddCopy(const char* text);
};
// Frees every string of the list and empties it.
void tar_free_strlist(TStrList* list);
