// A titled group of form elements inside a form or a frame (element "frame").
#ifndef QKTSchemaFormFrame_h
#define QKTSchemaFormFrame_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

// Groups form elements under a display name; a QKTSchemaFormElement can itself hold a frame, so
// frames nest into a tree in which each one owns its direct children.
class QKTSchemaFormElement;

class QKTSchemaFormFrame : public QKTSchemaElementBase {
 public:
  QKTSchemaFormFrame();
  QKTSchemaFormFrame(const QKTSchemaFormFrame&) = delete;
  QKTSchemaFormFrame& operator=(const QKTSchemaFormFrame&) = delete;
  ~QKTSchemaFormFrame() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetDisplayName() const { return m_usDisplayName; }
  // Counts direct children only: a frame with one field and one nested frame of three fields gives
  // 2, not 4.
  int GetFormElementCount() const { return static_cast<int>(m_ListOfFormElements.size()); }
  HRESULT GetFormElementPtr(int Index, QKTSchemaFormElement** ppFormElement) const;

  static QKTSchemaElementBase* CreateObject();

 private:
  CATUnicodeString m_usDisplayName;
  // Destroying an entry also destroys any frame nested in it.
  std::vector<std::unique_ptr<QKTSchemaFormElement>> m_ListOfFormElements;
};

#endif
