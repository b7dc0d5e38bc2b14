// The host's 1-based value and pointer lists.
//
// CATListVal<T> is a list of values; CATListPtr<T> a list of pointers it does not own.
// Named list classes for an element type are declared with CATLISTV_DECLARE(T) and
// CATLISTP_DECLARE(T), which make real classes (CATListValT, CATListPtrT) so that headers
// can forward-declare them. Positions run from 1 to Size(); an index outside that range
// throws std::out_of_range.
#ifndef CATCollec_h
#define CATCollec_h

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <typename T>
class CATListVal {
 public:
  typedef T value_type;
  typedef int (*PFCompare)(T*, T*);

  CATListVal() = default;
  explicit CATListVal(int iReserve) { m_v.reserve(iReserve > 0 ? iReserve : 0); }
  CATListVal(std::initializer_list<T> iInit) : m_v(iInit) {}
  virtual ~CATListVal() = default;
  CATListVal(const CATListVal&) = default;
  CATListVal(CATListVal&&) noexcept = default;
  CATListVal& operator=(const CATListVal&) = default;
  CATListVal& operator=(CATListVal&&) noexcept = default;

  int Size() const { return static_cast<int>(m_v.size()); }
  void Append(const T& iValue) { m_v.push_back(iValue); }
  void Append(T&& iValue) { m_v.push_back(std::move(iValue)); }
  void Append(const CATListVal& iList) { m_v.insert(m_v.end(), iList.m_v.begin(), iList.m_v.end()); }
  // Inserts so that the value ends up at position iPos (1..Size()+1).
  void InsertAt(int iPos, const T& iValue) {
    if (iPos < 1 || iPos > Size() + 1) OutOfRange(iPos);
    m_v.insert(m_v.begin() + (iPos - 1), iValue);
  }
  void InsertAt(int iPos, T&& iValue) {
    if (iPos < 1 || iPos > Size() + 1) OutOfRange(iPos);
    m_v.insert(m_v.begin() + (iPos - 1), std::move(iValue));
  }
  void InsertBefore(int iPos, const T& iValue) { InsertAt(iPos, iValue); }
  void InsertAfter(int iPos, const T& iValue) { InsertAt(iPos + 1, iValue); }
  void RemovePosition(int iPos) {
    Check(iPos);
    m_v.erase(m_v.begin() + (iPos - 1));
  }
  // Removes the first equal value; its former position, or 0 when there was none.
  int RemoveValue(const T& iValue) {
    int pos = Locate(iValue);
    if (pos) RemovePosition(pos);
    return pos;
  }
  void RemoveAll() { m_v.clear(); }
  // Keeps the first of equal values; returns how many were removed.
  int RemoveDuplicates() {
    std::vector<T> kept;
    kept.reserve(m_v.size());
    for (auto& v : m_v)
      if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(v);
    int removed = Size() - static_cast<int>(kept.size());
    m_v.swap(kept);
    return removed;
  }
  // Position of the first equal value at or after iFrom, 0 when there is none.
  int Locate(const T& iValue, int iFrom = 1) const {
    for (int i = std::max(iFrom, 1); i <= Size(); ++i)
      if (m_v[i - 1] == iValue) return i;
    return 0;
  }
  void Replace(int iPos, const T& iValue) { Check(iPos); m_v[iPos - 1] = iValue; }
  void Swap(int iPos1, int iPos2) { Check(iPos1); Check(iPos2); std::swap(m_v[iPos1 - 1], m_v[iPos2 - 1]); }
  T& operator[](int iPos) { Check(iPos); return m_v[iPos - 1]; }
  const T& operator[](int iPos) const { Check(iPos); return m_v[iPos - 1]; }

  // Sorts by operator< (stable), or by a compare function returning <0, 0 or >0.
  void QuickSort() { std::stable_sort(m_v.begin(), m_v.end()); }
  void QuickSort(PFCompare iCompare) {
    std::stable_sort(m_v.begin(), m_v.end(), [iCompare](const T& a, const T& b) {
      return iCompare(const_cast<T*>(&a), const_cast<T*>(&b)) < 0;
    });
  }

  bool operator==(const CATListVal& o) const { return m_v == o.m_v; }
  bool operator!=(const CATListVal& o) const { return m_v != o.m_v; }

  typename std::vector<T>::iterator begin() { return m_v.begin(); }
  typename std::vector<T>::iterator end() { return m_v.end(); }
  typename std::vector<T>::const_iterator begin() const { return m_v.begin(); }
  typename std::vector<T>::const_iterator end() const { return m_v.end(); }
  std::vector<T>& Vector() { return m_v; }
  const std::vector<T>& Vector() const { return m_v; }

 private:
  void Check(int iPos) const {
    if (iPos < 1 || iPos > Size()) OutOfRange(iPos);
  }
  [[noreturn]] void OutOfRange(int iPos) const {
    throw std::out_of_range("list position " + std::to_string(iPos) + " outside 1.." + std::to_string(Size()));
  }
  std::vector<T> m_v;
};

template <typename T>
class CATListPtr : public CATListVal<T*> {
 public:
  using CATListVal<T*>::CATListVal;
};

#define CATLISTV_DECLARE(T)                   \
  class CATListVal##T : public CATListVal<T> { \
   public:                                     \
    using CATListVal<T>::CATListVal;           \
  };

#define CATLISTP_DECLARE(T)                   \
  class CATListPtr##T : public CATListPtr<T> { \
   public:                                     \
    using CATListPtr<T>::CATListPtr;           \
  };

// Lists of plain numbers.
class CATListOfInt : public CATListVal<int> {
 public:
  using CATListVal<int>::CATListVal;
};
typedef CATListOfInt CATRawCollint;
class CATListOfDouble : public CATListVal<double> {
 public:
  using CATListVal<double>::CATListVal;
};
typedef CATListOfDouble CATRawColldouble;

// A list of untyped pointers with the host's quick sort.
class CATRawCollPV : public CATListVal<void*> {
 public:
  typedef int (*PFCompareRaw)(void*, void*);
  using CATListVal<void*>::CATListVal;
  // Sorts by the compare function (<0, 0, >0); equal elements keep no defined order.
  void QuickSort(PFCompareRaw iCompare) {
    std::sort(Vector().begin(), Vector().end(), [iCompare](void* a, void* b) { return iCompare(a, b) < 0; });
  }
};
typedef CATRawCollPV CATListPV;

#endif
