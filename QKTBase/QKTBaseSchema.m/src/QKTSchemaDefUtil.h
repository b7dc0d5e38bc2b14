// Helpers shared by the schema definition classes.
#ifndef QKTSchemaDefUtil_h
#define QKTSchemaDefUtil_h

#include <memory>
#include <vector>

#include "QKTFailureChecks.h"
#include "QKTSchemaElementBase.h"

// A broken precondition reported with the condition as the definition's own code states it
// (the members are held in other containers than the condition's text names).
#define QKT_ASSERT_TEXT(cond, text)                                           \
  do {                                                                        \
    if (!(cond)) return QKTReturnAssertionFailed(text, __LINE__, __FILE__);   \
  } while (0)

// Index check of the 1-based accessors: both bounds are tested, the upper bound first so that
// an index past the end reports the text the callers know.
#define QKT_ASSERT_INDEX(Index, size, upperText)                              \
  do {                                                                        \
    QKT_ASSERT_TEXT((Index) <= (size), upperText);                            \
    QKT_ASSERT_TEXT((Index) > 0, "Index > 0");                                \
  } while (0)

// A name that the readers look up in every element of a kind, as a text made once.
#define QKT_SCHEMA_NAME(literal)                                   \
  ([]() -> const CATUnicodeString& {                               \
    static const CATUnicodeString s_Name(literal);                 \
    return s_Name;                                                 \
  }())

// Empties a text field of a definition. Most fields are empty already when a definition is
// emptied (a new one empties itself before it reads), and those are left as they are.
inline void QKTEmptySchemaText(CATUnicodeString& ioText) {
  if (!ioText.IsNull()) ioText = CATUnicodeString();
}

// The attribute's text as a schema element holds it; the empty text when the element lacks it.
HRESULT QKTGetSchemaElementAttribute(const CATIDOMElement_var& ispElement, const CATUnicodeString& iusName,
                                     CATUnicodeString* opusValue);

// Moves the objects a parse operation appended to ioParsed (from position iFrom on) into the
// owning vector. The factory that made them is the one of class T.
template <class T>
void QKTAdoptParsed(CATListPtrQKTSchemaElementBase& ioParsed, std::vector<std::unique_ptr<T>>& oOwned, int iFrom = 1) {
  for (int i = iFrom; i <= ioParsed.Size(); ++i) {
    if (ioParsed[i]) oOwned.emplace_back(static_cast<T*>(ioParsed[i]));
  }
  while (ioParsed.Size() >= iFrom) ioParsed.RemovePosition(ioParsed.Size());
}

// Takes over the one object ParseElement made (null stays null).
template <class T>
void QKTAdoptParsed(QKTSchemaElementBase* ipParsed, std::unique_ptr<T>& oOwned) {
  oOwned.reset(static_cast<T*>(ipParsed));
}

#endif
