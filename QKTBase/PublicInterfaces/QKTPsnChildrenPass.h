// The direct children of products, kept while one pass asks for them again and again: the
// removal of a rep tree whose removals are reported, or the read-only state set for each object
// an action merged, finds the products of each rep node by a walk from the root product of its
// document, and without the pass every rep node would have the children of every product on its
// path worked out anew (with their special behaviour, a look at each child's document) and
// searched for its instance names - for a product of thousands of children, once per rep node.
//
// A pass lasts as long as its outermost QKTPsnChildrenPass; nothing is kept outside one. During a
// pass the product structure does not change: the pass is opened only around work that reads it.
// The children are kept per product and per way of asking (special behaviour, archive-root stop,
// BOM filter); an ask that removes invalid nodes, which tells the user about them, is never kept.
#ifndef QKTPsnChildrenPass_h
#define QKTPsnChildrenPass_h

#include "CATBaseUnknown.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"

class QKTPsnChildrenPass {
 public:
  QKTPsnChildrenPass();
  ~QKTPsnChildrenPass();
  QKTPsnChildrenPass(const QKTPsnChildrenPass&) = delete;
  QKTPsnChildrenPass& operator=(const QKTPsnChildrenPass&) = delete;

  // The way of asking for the children: special behaviour, archive-root stop and BOM filter.
  static int Way(unsigned char ibSpecialBehavior, unsigned char ibStopAtArchiveRoot, int iBomType);
  // The children kept for the product and the way of asking; null outside a pass or when none
  // are kept yet.
  static const CATListValCATBaseUnknown_var* Find(const CATBaseUnknown_var& spProduct, int iWay);
  // Keeps the children of the product for the way of asking, when a pass is open.
  static void Keep(const CATBaseUnknown_var& spProduct, int iWay, const CATListValCATBaseUnknown_var& iChildren);
  // Appends the children kept for the product and the way of asking whose instance name is one
  // of the names, in the kept order, each once; false (nothing appended) when none are kept or a
  // child has no instance name to index.
  static bool FindNamed(const CATBaseUnknown_var& spProduct, int iWay, const CATListValCATUnicodeString& iNames,
                        CATListValCATBaseUnknown_var* ioChildren);
};

#endif
