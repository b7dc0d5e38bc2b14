// Base of every element class of the configuration schema file.
//
// An element object gets its name and its content from one DOM element through the virtual
// InitFromElement; it reads its child elements only through the parse operations of
// QKTSchemaXmlUtil, handing them the CreateObject factory of the child class.
#ifndef QKTSchemaElementBase_h
#define QKTSchemaElementBase_h

#include <memory>
#include <unordered_set>
#include <vector>

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATUnicodeString.h"

class CATIDOMElement_var;
class QKTSchemaElementBase;

// 1-based host list of schema element pointers (not owning).
CATLISTP_DECLARE(QKTSchemaElementBase)

class QKTSchemaElementBase {
 public:
  QKTSchemaElementBase();
  QKTSchemaElementBase(const QKTSchemaElementBase& iOther);
  QKTSchemaElementBase& operator=(const QKTSchemaElementBase& iOther);
  virtual ~QKTSchemaElementBase();

  // Fills the object from its element.
  virtual HRESULT InitFromElement(const CATIDOMElement_var& ispElement) = 0;
  // Returns the object to its state after construction.
  virtual void Empty() = 0;
  // Writes the element back as XML; the base writes nothing and succeeds.
  virtual HRESULT ToXmlString(CATUnicodeString* opusXml);

  const CATUnicodeString& GetName() const { return m_usName; }

  // Factory of the base: there is no base object, so it returns null. Every concrete class
  // has its own CreateObject returning a new default-constructed object.
  static QKTSchemaElementBase* CreateObject();

 protected:
  CATUnicodeString m_usName;
};

// A factory: creates a new default-constructed element object (or null).
typedef QKTSchemaElementBase* (*QKTSchemaElementFactory)();

// Owns the element objects that the parse operations created for one owner. The parse
// operations hand their objects back in host pointer lists (and hash tables), which do not own
// them; the owner adopts them here right after each parse call, whether it succeeded or not,
// so that nothing a failed read created is lost.
class QKTSchemaOwnedElements {
 public:
  QKTSchemaOwnedElements() = default;
  QKTSchemaOwnedElements(const QKTSchemaOwnedElements&) = delete;
  QKTSchemaOwnedElements& operator=(const QKTSchemaOwnedElements&) = delete;
  ~QKTSchemaOwnedElements() = default;

  // Takes ownership of one object (null and already held objects are ignored).
  void Adopt(QKTSchemaElementBase* ipElement);
  // Takes ownership of the list's entries from position iFrom on.
  void AdoptFrom(const CATListPtrQKTSchemaElementBase& iList, int iFrom = 1);
  // Deletes every object held.
  void DeleteAll();
  int Size() const { return static_cast<int>(m_Owned.size()); }

 private:
  std::vector<std::unique_ptr<QKTSchemaElementBase>> m_Owned;
  std::unordered_set<const QKTSchemaElementBase*> m_Held;
};

#endif
