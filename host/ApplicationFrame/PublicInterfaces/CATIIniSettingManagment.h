// The standard management of a settings repository: Commit takes the current values as the
// state Rollback returns to, ResetToAdminValues returns to the administrator's values,
// SaveRepository writes the file. CATIniSettingManagmentAdapter does it for one repository
// (CATSettingRepository) and is the base of the setting controllers' extensions.
#ifndef CATIIniSettingManagment_h
#define CATIIniSettingManagment_h

#include "CATBaseUnknown.h"
#include "CATString.h"

class CATSettingRepository;

CATDeclareHandler(CATIIniSettingManagment, CATBaseUnknown)

class CATIIniSettingManagment : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT Commit() = 0;
  virtual HRESULT Rollback() = 0;
  virtual HRESULT ResetToAdminValues() = 0;
  virtual HRESULT SaveRepository() = 0;
};

class CATIniSettingManagmentAdapter : public CATIIniSettingManagment {
  CATDeclareClass
 public:
  // The repository of that name (CATSettingRepository::GetRepository); an invalid name makes
  // every operation fail with E_FAIL.
  explicit CATIniSettingManagmentAdapter(const char* iRepositoryName = "");
  ~CATIniSettingManagmentAdapter() override;
  HRESULT Commit() override;
  HRESULT Rollback() override;
  HRESULT ResetToAdminValues() override;
  HRESULT SaveRepository() override;
  CATSettingRepository* GetRepository() const { return m_pRepository; }

 protected:
  void SetRepository(const char* iRepositoryName);

 private:
  CATSettingRepository* m_pRepository = nullptr;  // the process's instance
};

#endif
