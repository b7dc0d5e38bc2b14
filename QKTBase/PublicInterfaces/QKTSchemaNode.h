// The part common to the object and relation classes of the configuration schema.
#ifndef QKTSchemaNode_h
#define QKTSchemaNode_h

#include <memory>
#include <vector>

#include "CATListOfCATUnicodeString.h"
#include "QKTSchemaElementBase.h"

class QKTSchemaForm;
class QKTSchemaDescription;
class QKTContextAction;

class QKTSchemaNode : public QKTSchemaElementBase {
 public:
  QKTSchemaNode();
  QKTSchemaNode(const QKTSchemaNode&) = delete;
  QKTSchemaNode& operator=(const QKTSchemaNode&) = delete;
  ~QKTSchemaNode() override;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  const CATUnicodeString& GetDisplayName() const { return m_usDisplayName; }
  const CATUnicodeString& GetIcon() const { return m_usIcon; }
  const CATUnicodeString& GetTooltipAttribute() const { return m_usTooltipAttribute; }
  CATListValCATUnicodeString& GetActions() { return m_ListOfActions; }

  // 1 when the class offers the action (exact comparison).
  unsigned char IsAction(const CATUnicodeString& iusActionName) const;
  // A new list of the context-action names, in schema order; the caller deletes it.
  CATListValCATUnicodeString* GetContextActions() const;
  unsigned char ShowContextAction(CATUnicodeString iusContextActionName) const;
  // The "usedIn" text of the first context action of that name; empty when there is none.
  CATUnicodeString ShowContextActionIn(CATUnicodeString iusContextActionName) const;
  // Replaces the list's content with the class's context actions (owned by the class).
  HRESULT GetFullContextActions(CATListPtrQKTSchemaElementBase* opContextActions) const;
  HRESULT GetPdmSettingFilter(CATUnicodeString* pusPdmSettingName, CATUnicodeString* pusPdmSettingValue) const;

  int GetFormCount() const { return static_cast<int>(m_ListOfForms.size()); }
  HRESULT GetFormPtr(int Index, QKTSchemaForm** ppForm) const;
  HRESULT GetFormPtr(const CATUnicodeString& iusFormName, QKTSchemaForm** ppForm) const;
  QKTSchemaDescription* GetDescriptionPtr() const { return m_pDescription.get(); }

  static QKTSchemaElementBase* CreateObject();

 protected:
  CATUnicodeString m_usDisplayName;
  CATUnicodeString m_usIcon;
  CATUnicodeString m_usPdmSettingFilter;
  CATUnicodeString m_usPdmSettingName;
  CATUnicodeString m_usPdmSettingValue;
  CATListValCATUnicodeString m_ListOfActions;
  std::vector<std::unique_ptr<QKTContextAction>> m_ListOfContextActions;
  std::vector<std::unique_ptr<QKTSchemaForm>> m_ListOfForms;
  std::unique_ptr<QKTSchemaDescription> m_pDescription;
  CATUnicodeString m_usTooltipAttribute;
};

#endif
