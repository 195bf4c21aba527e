#pragma once

// The engine's growable array: elements kept by value in one block that doubles when
// full (never below 32 bytes' worth of slots) and never shrinks. Slots an element leaves
// are reset to T() at once, so a smart pointer drops its reference there and then.
// Indices and counts are not checked; only lack of memory is reported. Elements whose
// move cannot throw (strings, smart pointers) are moved rather than copied when the block
// grows or elements shift.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

// GCC 12 at -O3 cannot see that size_ and capacity_ are never negative and reports
// writes before the block on paths that cannot run.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif

namespace lang {

[[noreturn]] void throw_OutOfMemoryException();

template <class T>
class Array {
 public:
  Array() : block_(nullptr), size_(0), capacity_(0) {}

  explicit Array(int n, const T& fill = T()) : Array() { resize(n, fill); }

  Array(const Array& other) : Array() { *this = other; }

  // Takes over the other array's block; the other array is left empty, without a block.
  Array(Array&& other) noexcept
      : block_(other.block_), size_(other.size_), capacity_(other.capacity_) {
    other.block_ = nullptr;
    other.size_ = 0;
    other.capacity_ = 0;
  }

  ~Array() { deleteArray(block_); }

  int size() const { return size_; }
  int capacity() const { return capacity_; }
  T* data() { return block_; }
  const T* data() const { return block_; }
  T* begin() { return block_; }
  const T* begin() const { return block_; }
  T* end() { return block_ + size_; }
  const T* end() const { return block_ + size_; }
  T& operator[](int index) { return block_[index]; }
  const T& operator[](int index) const { return block_[index]; }

  // Appends a copy of item, which may be an element of this array.
  void add(const T& item) {
    if (size_ < capacity_) {
      block_[size_] = item;
    } else {
      T copyOfItem(item);
      setNewCapacity(size_ + 1);
      block_[size_] = copyOfItem;
    }
    ++size_;
  }

  // Appends item, moved in.
  void add(T&& item) {
    if (size_ < capacity_) {
      block_[size_] = std::move(item);
    } else {
      // item may be an element of this array, which growing moves away.
      T movedItem(std::move(item));
      setNewCapacity(size_ + 1);
      block_[size_] = std::move(movedItem);
    }
    ++size_;
  }

  // Inserts a copy of item before slot index; index == size() appends.
  void add(int index, const T& item) {
    T copyOfItem(item);
    resize(size_ + 1, T());
    for (int i = size_ - 1; i > index; --i) {
      block_[i] = relocated(block_[i - 1]);
    }
    block_[index] = std::move(copyOfItem);
  }

  // Replaces the elements begin .. end-1 by the count elements at src, which must not
  // point into this array.
  void add(int begin, int end, const T* src, int count) {
    const int delta = count - (end - begin);
    const int tail = size_ - end;
    if (delta > 0) {
      resize(size_ + delta, T());
      rcopy(block_ + end + delta, block_ + end, tail);
    } else {
      copy(block_ + end + delta, block_ + end, tail);
      resize(size_ + delta, T());
    }
    copy(block_ + begin, src, count);
  }

  void remove(int index) {
    for (int i = index; i < size_ - 1; ++i) {
      block_[i] = relocated(block_[i + 1]);
    }
    --size_;
    block_[size_] = T();
  }

  // New elements are copies of fill (which may be an element of this array); dropped
  // ones are reset to T(). The capacity never goes down.
  void resize(int n, const T& fill) {
    if (n > capacity_) {
      T copyOfFill(fill);
      setNewCapacity(n);
      setSize(n, copyOfFill);
    } else {
      setSize(n, fill);
    }
  }

  // resize(0, T()): every element is reset; the block stays.
  void clear() {
    for (int i = 0; i < size_; ++i) {
      block_[i] = T();
    }
    size_ = 0;
  }

  Array& operator=(const Array& other) {
    resize(other.size_, T());
    for (int i = 0; i < size_; ++i) {
      block_[i] = other.block_[i];
    }
    return *this;
  }

  // Frees this array's elements at once and takes over the other's block; the other
  // array is left empty, without a block.
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      deleteArray(block_);
      block_ = other.block_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.block_ = nullptr;
      other.size_ = 0;
      other.capacity_ = 0;
    }
    return *this;
  }

  int indexOf(const T& item) const {
    for (int i = 0; i < size_; ++i) {
      if (block_[i] == item) {
        return i;
      }
    }
    return -1;
  }

  // Grows the block to twice its capacity, at least 32 bytes' worth of slots and at
  // least request slots. The new block is obtained before anything changes, so a
  // failure leaves the array as it was.
  void setNewCapacity(int request) {
    const int64_t floor = int64_t((32 + sizeof(T) - 1) / sizeof(T));
    int64_t wanted = int64_t(capacity_) * 2;
    if (wanted < floor) {
      wanted = floor;
    }
    if (request > wanted) {
      wanted = request;
    }
    if (wanted > INT32_MAX) {
      wanted = INT32_MAX;
    }
    const int newCapacity = int(wanted);
    T* newBlock = newArray(newCapacity);
    try {
      for (int i = 0; i < size_ && i < newCapacity; ++i) {
        newBlock[i] = relocated(block_[i]);
      }
    } catch (...) {
      deleteArray(newBlock);
      throw;
    }
    deleteArray(block_);
    block_ = newBlock;
    capacity_ = newCapacity;
  }

  // A block of n default-constructed elements (plain types are left unset).
  static T* newArray(int n) {
    if (n < 0 || size_t(n) > SIZE_MAX / 2 / sizeof(T)) {
      throw_OutOfMemoryException();
    }
    try {
      return new T[size_t(n)];
    } catch (const std::bad_alloc&) {
      throw_OutOfMemoryException();
    }
  }

  static void deleteArray(T* block) { delete[] block; }

  // Uninitialised storage for n elements from the C allocator; release it with free.
  static T* newArrayRaw(int n) {
    if (n < 0 || size_t(n) > SIZE_MAX / 2 / sizeof(T)) {
      throw_OutOfMemoryException();
    }
    const size_t bytes = size_t(n) * sizeof(T);
    void* block = std::malloc(bytes > 0 ? bytes : 1);
    if (!block) {
      throw_OutOfMemoryException();
    }
    return static_cast<T*>(block);
  }

  // Assigns n elements from src to dst, first element first.
  static void copy(T* dst, const T* src, int n) {
    for (int i = 0; i < n; ++i) {
      dst[i] = src[i];
    }
  }

  // Assigns n elements from src to dst, last element first.
  static void rcopy(T* dst, const T* src, int n) {
    for (int i = n - 1; i >= 0; --i) {
      dst[i] = src[i];
    }
  }

 private:
  // An element on its way to another slot: moved when moving cannot throw, so a failure
  // part way leaves every element where it was; copied otherwise.
  static std::conditional_t<std::is_nothrow_move_assignable_v<T>, T&&, const T&> relocated(
      T& element) {
    return std::move(element);
  }

  void setSize(int n, const T& fill) {
    // The value, the block and the old size are locals: byte stores may alias the
    // members, and only with locals does filling plain data compile to a memset.
    const T value(fill);
    T* const block = block_;
    const int oldSize = size_;
    for (int i = oldSize; i < n; ++i) {
      block[i] = value;
    }
    for (int i = n; i < oldSize; ++i) {
      block[i] = T();
    }
    size_ = n;
  }

  T* block_;
  int size_;
  int capacity_;
};

}  // namespace lang

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
