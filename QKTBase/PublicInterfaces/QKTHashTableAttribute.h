// Entries of the add-in's keyed tables, and the text hash that keys them.
//
// Every element of a keyed table is an entry derived from QKTHashTableAttribute: a text key,
// the key's hash (computed once, when the entry is made), the name of the entry's kind and the
// value its subclass adds. The tables are the host's typed hash tables of entry pointers
// (CATHashTabQKTHashTableAttribute and the tables of the subclasses, which are handed on as
// this one), built with the entries' static Hash and Compare functions; they never copy or
// delete entries themselves (see QKTHashTableUtil).
#ifndef QKTHashTableAttribute_h
#define QKTHashTableAttribute_h

#include <cstddef>
#include <new>

#include "CATHashTable.h"
#include "CATUnicodeString.h"

// Sets h to the hash of the text and returns it. Over the text's narrow (UTF-8) bytes up to
// its end: h starts at 0 and becomes h * 65599 + c for each byte c read as a signed 8-bit
// value, modulo 2^32. The previous value of h is not used. The empty text hashes to 0.
unsigned int operator%=(unsigned int& h, const CATUnicodeString& iText);

class QKTHashTableAttribute {
 public:
  // Used by the subclasses: the key, and the subclass's own class name as kind name. The
  // kind name is kept by pointer, not copied: it must be a text that lives as long as the
  // program (the subclasses pass their class name as a literal).
  QKTHashTableAttribute(const CATUnicodeString& iKey, const char* iKindName);
  QKTHashTableAttribute(const QKTHashTableAttribute& iOther);
  QKTHashTableAttribute& operator=(const QKTHashTableAttribute& iOther);
  virtual ~QKTHashTableAttribute();

  // Entries of every kind are made one by one and live in tables of up to 10^5 and more: they
  // come from pools of blocks of their size, packed together in large chunks, instead of one
  // heap allocation each (see QKTHashTableAttribute.cpp).
  static void* operator new(std::size_t iSize);
  static void* operator new(std::size_t iSize, const std::nothrow_t&) noexcept;
  static void operator delete(void* ipBlock, std::size_t iSize) noexcept;

  const CATUnicodeString& GetKey() const { return m_usKey; }
  const unsigned int& GetKeyHash() const { return m_KeyHash; }

  // 1 when both key hashes and both keys are equal (exact comparison), else 0.
  int operator==(const QKTHashTableAttribute& iOther) const;
  int operator!=(const QKTHashTableAttribute& iOther) const;
  // 1 when the entry's kind name is iName.
  int IsAKindOf(const CATUnicodeString& iName) const;

  // The hash function of the tables: the entry's key hash. A null entry throws the
  // assertion error "pAttr != NULL".
  static unsigned int Hash(QKTHashTableAttribute* pAttr);
  // The compare function of the tables: -2 when an entry is null, 0 when key hashes and keys
  // are equal, 1 otherwise.
  static int Compare(QKTHashTableAttribute* pAttr1, QKTHashTableAttribute* pAttr2);

 private:
  CATUnicodeString m_usKey;
  unsigned int m_KeyHash;
  const char* m_KindName;
};

CATHTAB_DECLARE(QKTHashTableAttribute)

#endif
