// The command-header base: subscriptions, the base rule, the factory check.
#include "QKTCmdHdr.h"

#include "CATAfrCommandHeaderServices.h"
#include "CATFrmLayout.h"
#include "QKTDebugUtil.h"
#include "QKTLoginDialog.h"
#include "QKTLoginNotification.h"
#include "QKTLoginObject.h"

namespace {
const CATString kLibrary("QKTUILib");
std::shared_ptr<void> OwnerOf(CATCommandHeader* ipOriginal) {
  QKTCmdHdr* pOriginal = dynamic_cast<QKTCmdHdr*>(ipOriginal);
  return pOriginal ? pOriginal->GetArgumentOwner() : std::shared_ptr<void>();
}
}  // namespace

QKTCmdHdr::QKTCmdHdr(const CATString& iHeaderID, const CATString& iClassName, void* ipArgument)
    : CATCommandHeader(iHeaderID, kLibrary, iClassName, ipArgument, 1) {
  Init();
}

QKTCmdHdr::QKTCmdHdr(const CATString& iHeaderID, const CATString& iClassName, std::shared_ptr<void> ispArgument)
    : CATCommandHeader(iHeaderID, kLibrary, iClassName, ispArgument.get(), 1), m_spArgument(std::move(ispArgument)) {
  Init();
}

QKTCmdHdr::QKTCmdHdr(CATCommandHeader* ipOriginal) : CATCommandHeader(ipOriginal), m_spArgument(OwnerOf(ipOriginal)) {
  Init();
}

QKTCmdHdr::QKTCmdHdr(CATCommandHeader* ipOriginal, std::shared_ptr<void> ispArgument)
    : CATCommandHeader(ipOriginal ? ipOriginal->GetID() : CATString(), kLibrary,
                       ipOriginal ? ipOriginal->GetClass() : CATString(), ispArgument.get(), 1),
      m_spArgument(std::move(ispArgument)) {
  Init();
}

QKTCmdHdr::~QKTCmdHdr() {
  if (m_iSubscribed == 1) {
    RemoveSubscriberCallbacks(this, QKTLoginDialog::GetLoginObject());
    // The layout we subscribed to, if it is still the process's; a layout that went has
    // released its subscriptions with it.
    if (m_pSubscribedLayout && m_pSubscribedLayout == CATFrmLayout::GetCurrentLayout())
      RemoveSubscriberCallbacks(this, m_pSubscribedLayout);
    m_iSubscribed = 0;
  }
}

void QKTCmdHdr::Init() {
  if (m_iSubscribed != 1) {
    QKTLoginObject* pLoginObject = QKTLoginDialog::GetLoginObject();
    AddCallback(this, pLoginObject, QKTLoginNotification::LoginOK(), &QKTCmdHdr::AccessAllowed);
    AddCallback(this, pLoginObject, QKTLoginNotification::LoginFAILED(), &QKTCmdHdr::AccessDenied);
    AddCallback(this, pLoginObject, QKTLoginNotification::LoginEXPIRED(), &QKTCmdHdr::AccessExpired);
    if (CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout()) {
      AddCallback(this, pLayout, CATFrmWindow::WINDOW_ACTIVATED(), &QKTCmdHdr::WindowChangedCallBack);
      m_pSubscribedLayout = pLayout;
    }
    m_iSubscribed = 1;
  }
  SetAvailability();
}

CATString QKTCmdHdr::GetResourceFile(int iLevel) {
  static const CATString s_resource("QKTCmdHdr");
  return iLevel <= 0 ? s_resource : CATCommandHeader::GetResourceFile(iLevel - 1);
}

void QKTCmdHdr::SetAvailability() {
  if (QKTLoginDialog::GetLoginOk())
    BecomeAvailable();
  else
    BecomeUnavailable();
}

void QKTCmdHdr::BecomeAvailable() {
  if (HasCommandFactory())
    CATCommandHeader::BecomeAvailable();
  else
    CATCommandHeader::BecomeUnavailable();
}

void QKTCmdHdr::AccessAllowed(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  SetAvailability();
}

void QKTCmdHdr::AccessDenied(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  SetAvailability();
}

void QKTCmdHdr::AccessExpired(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  QKTLoginDialog::SetLoginOk(0);
  SetAvailability();
}

void QKTCmdHdr::WindowChangedCallBack(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback) {
  SetAvailability();
}

bool QKTCmdHdr::IsRegistered(const CATString& iHeaderID) { return Find(iHeaderID) != nullptr; }

CATCommandHeader* QKTCmdHdr::Find(const CATString& iHeaderID) {
  CATCommandHeader* pHeader = nullptr;
  return CATAfrGetCommandHeader(iHeaderID, pHeader) ? pHeader : nullptr;
}

CATCommandHeader* QKTCmdHdr::Keep(CATCommandHeader* ipHeader) {
  CATAfrKeepCommandHeader(ipHeader);
  return ipHeader;
}
