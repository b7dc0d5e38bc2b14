// What a context-create entry of a menu stands for: the schema object class to create.
#ifndef QKTExpDlgRelCtxCreateInfo_h
#define QKTExpDlgRelCtxCreateInfo_h

class QKTSchemaObject;

class QKTExpDlgRelCtxCreateInfo {
 public:
  QKTExpDlgRelCtxCreateInfo();
  explicit QKTExpDlgRelCtxCreateInfo(QKTSchemaObject* ipObject);
  QKTExpDlgRelCtxCreateInfo(const QKTExpDlgRelCtxCreateInfo& iOther) = default;
  QKTExpDlgRelCtxCreateInfo& operator=(const QKTExpDlgRelCtxCreateInfo& iOther) = default;
  virtual ~QKTExpDlgRelCtxCreateInfo();

  QKTSchemaObject* GetObjectPtr() const { return m_pObject; }

 private:
  QKTSchemaObject* m_pObject;  // owned by the schema
};

#endif
