// The schemata of the configuration schema file and the process-wide manager that loads them.
//
// The file named by "QKT_SCHEMA_FILE" is read on the first request (never while a library
// loads). A failure before the schemata exist (variable missing or empty, file unreadable or
// not well-formed) leaves the manager unloaded, so the next request reads the file anew; once
// loaded, the schemata stay until Empty() (which tests and the library's unload call).
#ifndef QKTSchemaManager_h
#define QKTSchemaManager_h

#include <memory>
#include <vector>

#include "QKTSchemaElementBase.h"

class QKTSchema;
class QKTSchemaForm;
class QKTSchemaFormElement;

// The root element of the schema file: one QKTSchema per "QKTSchema" element below it.
class QKTSchemata : public QKTSchemaElementBase {
 public:
  QKTSchemata();
  ~QKTSchemata() override;
  QKTSchemata(const QKTSchemata&) = delete;
  QKTSchemata& operator=(const QKTSchemata&) = delete;

  static QKTSchemaElementBase* CreateObject();

  // Reads every "QKTSchema" element below the root. Never fails: a schema element that cannot
  // be read stops the reading and its message is kept (GetSchemaInitErrorString).
  HRESULT InitFromElement(const CATIDOMElement_var& ispRootElement) override;
  void Empty() override;

  int GetSchemaCount() const { return m_ListOfSchema.Size(); }
  HRESULT GetSchemaPtr(int Index, QKTSchema** ppSchema);
  HRESULT GetSchemaPtr(const CATUnicodeString& iusSystem, const CATUnicodeString& iusCustomization,
                       QKTSchema** ppSchema);
  // The schema of the process's PDM system and customization.
  HRESULT GetCurrentSchemaPtr(QKTSchema** ppSchema);
  HRESULT SetCurrentlyParsedSchemaPtr(const CATUnicodeString& iusSystem, const CATUnicodeString& iusCustomization,
                                      QKTSchema* ipSchema);
  HRESULT GetCurrentlyParsedSchemaPtr(QKTSchema** ppSchema);
  HRESULT GetVisibleAndAllowedLengthForSystem(const CATUnicodeString& iusSystem,
                                              const CATUnicodeString& iusCustomization,
                                              CATUnicodeString* opusVisibleLength,
                                              CATUnicodeString* opusAllowedLength);
  CATUnicodeString GetSchemaInitErrorString() const { return m_usSchemaInitErrorString; }

 private:
  CATListPtrQKTSchemaElementBase m_ListOfSchema;  // QKTSchema objects, document order
  QKTSchema* m_pCurrentlyParsedSchemaPtr = nullptr;
  CATUnicodeString m_usSchemaInitErrorString;
  // Owner of every schema read, in document order (the list above is a view of it).
  std::vector<std::unique_ptr<QKTSchema>> m_OwnedSchemas;
};

class QKTSchemaManager {
 public:
  // Constant-initialised: usable before any initialiser of the library has run.
  constexpr QKTSchemaManager() noexcept = default;
  virtual ~QKTSchemaManager();
  QKTSchemaManager(const QKTSchemaManager&) = delete;
  QKTSchemaManager& operator=(const QKTSchemaManager&) = delete;

  // The loaded schemata; reads the file on the first call. Every failure is thrown.
  QKTSchemata* GetSchemataPtr();
  // Reads the file and replaces the schemata.
  HRESULT InitFromFile(const CATUnicodeString& iusPathToSchemaFile);
  // The current schema of the loaded schemata; failures are thrown.
  QKTSchema* GetCurrentSchemaPtr();
  // Drops the schemata: the next request reads the file again.
  void Empty();

 private:
  // The default-value pass over one form and one form element (written with the form classes).
  HRESULT SetAllFormAttributeDefaultValues(QKTSchema& rSchema, QKTSchemaForm* pForm);
  HRESULT SetFormAttributeDefaultValues(QKTSchema& rSchema, QKTSchemaFormElement* pFormElement);
  HRESULT SetAllSchemaFormDefaults(QKTSchema& rSchema);

  std::unique_ptr<QKTSchemata> m_pSchemata;
};

// The one schema manager of the process.
extern QKTSchemaManager GlobalSchemaManager;

#endif
