// Element "sessionSettings" of a schema: the query mode, relation display mode and password
// method of the PDM session, each an optional child element anywhere below it.
#ifndef QKTSessionSettings_h
#define QKTSessionSettings_h

#include <memory>

#include "QKTSchemaElementBase.h"

class QKTQueryMode;
class QKTRelationDisplayMode;
class QKTPasswordEncryption;

class QKTSessionSettings : public QKTSchemaElementBase {
 public:
  QKTSessionSettings();
  ~QKTSessionSettings() override;
  // The settings own their three child elements.
  QKTSessionSettings(const QKTSessionSettings&) = delete;
  QKTSessionSettings& operator=(const QKTSessionSettings&) = delete;

  HRESULT InitFromElement(const CATIDOMElement_var& ispElement) override;
  void Empty() override;

  // Fail when the child element is absent.
  HRESULT GetQueryModePtr(QKTQueryMode** ppQueryMode);
  HRESULT GetRelationDisplayModePtr(QKTRelationDisplayMode** ppRelationDisplayMode);
  // Null (and success) when the element is absent.
  HRESULT GetPasswordEncryptionPtr(QKTPasswordEncryption** ppPasswordEncryption);

  static QKTSchemaElementBase* CreateObject();

 private:
  std::unique_ptr<QKTQueryMode> m_pQueryMode;
  std::unique_ptr<QKTRelationDisplayMode> m_pRelationDisplayMode;
  std::unique_ptr<QKTPasswordEncryption> m_pPasswordEncryption;
};

#endif
