// The add-in's notifications: event identities, the create-relation request and the window
// update request, and the login events dispatched through a callback manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CATCallbackManager.h"
#include "CATDocumentServices.h"
#include "CATIDocRoots.h"
#include "CATIProduct.h"
#include "CATSession.h"
#include "CATError.h"
#include "QKTCreateRelationNotif.h"
#include "QKTLoginNotification.h"
#include "QKTNotificationAny.h"
#include "QKTProcessTest.h"
#include "QKTUpdateQktWindowNotif.h"
#include "TSTNodeDoubles.h"

namespace {

// Checks the notification classes one behaviour at a time. The login events are bare text
// identities: a listener subscribes to them at a callback manager, which hands over the text with
// no notification object. The create-relation and window-update requests are objects that hold
// state between sends, so their tests set values, read them back and set them again on one
// instance. Each request is made with new and given back with Release.
class NotifTest : public QKTProcessTest {};

// A subscriber that records the events it receives.
class TSTLoginListener {
 public:
  void OnEvent(CATCallbackEvent iEvent, void*, CATNotification* iNotification, CATSubscriberData, CATCallback) {
    // Stored as std::string, so the text is copied and later comparisons go by content. Both
    // vectors grow by one per call, so equal indexes belong to the same event.
    m_Events.push_back(iEvent);
    m_Notifications.push_back(iNotification);
  }
  std::vector<std::string> m_Events;
  std::vector<CATNotification*> m_Notifications;
};

}  // namespace

TEST_F(NotifTest, EventIdentitiesAreFixedTexts) {
  struct IdentityCase {
    // Held as a function, not as its result, so the loop can ask for the identity more than once.
    CATCallbackEvent (*event)();
    const char* text;
  };
  const std::vector<IdentityCase> cases = {
      {QKTLoginNotification::LoginOK, "QKTLoginNotification::LoginOK"},
      {QKTLoginNotification::LoginFAILED, "QKTLoginNotification::LoginFAILED"},
      {QKTLoginNotification::LoginEXPIRED, "QKTLoginNotification::LoginEXPIRED"},
      {QKTNotificationAny::CtxMenuSelected, "QKTNotificationAny::CtxMenuSelected"},
  };
  for (const IdentityCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(c.event(), c.text);
    // Compares characters, not addresses: two calls may return different pointers as long as the
    // text is the same.
    EXPECT_STREQ(c.event(), c.event());
  }
}

TEST_F(NotifTest, LoginEventsReachTheirSubscribersWithoutNotificationObject) {
  int loginObject = 0;  // stands for the publisher
  CATCallbackManager manager(&loginObject);
  TSTLoginListener header;
  // Subscriptions made with one call of the identity match dispatches made with another.
  manager.AddCallback(&header, QKTLoginNotification::LoginOK(), &TSTLoginListener::OnEvent);
  manager.AddCallback(&header, QKTLoginNotification::LoginFAILED(), &TSTLoginListener::OnEvent);
  manager.AddCallback(&header, QKTLoginNotification::LoginEXPIRED(), &TSTLoginListener::OnEvent);
  // A failed login sends "expired", then "failed".
  manager.DispatchCallbacks(QKTLoginNotification::LoginEXPIRED(), nullptr, nullptr);
  manager.DispatchCallbacks(QKTLoginNotification::LoginFAILED(), nullptr, nullptr);
  manager.DispatchCallbacks(QKTLoginNotification::LoginOK(), nullptr, nullptr);
  // Nobody subscribed to this event, so four dispatches must leave three records.
  manager.DispatchCallbacks(QKTNotificationAny::CtxMenuSelected(), nullptr, nullptr);
  // The order is that of the dispatches, not of the subscriptions, which were made as OK, FAILED,
  // EXPIRED.
  EXPECT_EQ(header.m_Events, std::vector<std::string>({"QKTLoginNotification::LoginEXPIRED",
                                                       "QKTLoginNotification::LoginFAILED",
                                                       "QKTLoginNotification::LoginOK"}));
  for (CATNotification* pNotification : header.m_Notifications) EXPECT_EQ(pNotification, nullptr);
}

TEST_F(NotifTest, ClassesCarryTheirMetaclassOnTheBaseUnknownMetaclass) {
  QKTCreateRelationNotif* pCreate = new QKTCreateRelationNotif();
  QKTUpdateQktWindowNotif* pUpdate = new QKTUpdateQktWindowNotif();
  struct MetaCase {
    CATBaseUnknown* object;
    const char* name;
  };
  for (const MetaCase& c : {MetaCase{pCreate, "QKTCreateRelationNotif"}, MetaCase{pUpdate, "QKTUpdateQktWindowNotif"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(c.object->IsA(), c.name);
    EXPECT_STREQ(c.object->GetMetaObject()->GetClassName(), c.name);
    EXPECT_TRUE(c.object->IsAKindOf(c.name));
    EXPECT_TRUE(c.object->IsAKindOf("CATBaseUnknown"));
    // The metaclass chain goes straight to CATBaseUnknown: although both objects are
    // CATNotifications in C++, that class does not appear as their metaclass parent.
    EXPECT_EQ(c.object->GetMetaObject()->GetMetaObjectOfBaseClass(), CATBaseUnknown::MetaObject());
    // Kept by their owner for every send.
    EXPECT_EQ(static_cast<CATNotification*>(c.object)->GetAutomaticDelete(), 0);
  }
  EXPECT_STREQ(QKTLoginNotification::ClassName(), "QKTLoginNotification");
  EXPECT_STREQ(QKTNotificationAny::ClassName(), "QKTNotificationAny");
  EXPECT_EQ(pCreate->GetNotificationName(), "QKTCreateRelationNotif");
  EXPECT_EQ(pUpdate->GetNotificationName(), "QKTUpdateQktWindowNotif");
  pCreate->Release();
  pUpdate->Release();
}

TEST_F(NotifTest, WindowUpdateRequestStartsWithoutRecreatingRoots) {
  QKTUpdateQktWindowNotif* pUpdate = new QKTUpdateQktWindowNotif();
  EXPECT_FALSE(pUpdate->RecreateRootNodes());
  pUpdate->SetRecreateRootNodes(TRUE);
  EXPECT_TRUE(pUpdate->RecreateRootNodes());
  // Setting the flag back matters because a kept request would otherwise carry TRUE into its next
  // send.
  pUpdate->SetRecreateRootNodes(FALSE);
  EXPECT_FALSE(pUpdate->RecreateRootNodes());
  pUpdate->Release();
}

TEST_F(NotifTest, CreateRelationRequestKeepsItsLastCompletePair) {
  // A baseline instead of zero keeps the check independent of nodes that already exist. The inner
  // block ends the life of every local handle before the second count.
  const int liveBefore = TSTNode::s_Live;
  {
    QKTCreateRelationNotif* pNotif = new QKTCreateRelationNotif();
    QKTIRepNode_var spLeft, spRight;
    // An unset pair is not an error: the call returns S_OK with null handles, so a caller must
    // test the handles and not only the result.
    ASSERT_EQ(pNotif->GetLeftAndRightObject(&spLeft, &spRight), S_OK);  // empty after construction
    EXPECT_TRUE(spLeft == NULL_var);
    EXPECT_TRUE(spRight == NULL_var);

    QKTIRepNode_var spA(TSTNode::Create("A")), spB(TSTNode::Create("B")), spC(TSTNode::Create("C"));
    ASSERT_EQ(pNotif->SetLeftAndRightObject(spA, spB), S_OK);

    // A pair with an empty side is refused and the earlier pair stays; the left side is
    // tested first.
    struct RefusedCase {
      QKTIRepNode_var left, right;
      const char* handle;
    };
    // The third row proves the order of the tests: both sides are empty, yet the left one is
    // named.
    const std::vector<RefusedCase> refused = {{spC, QKTIRepNode_var(), "spIRepNodeOnRightObject"},
                                              {QKTIRepNode_var(), spC, "spIRepNodeOnLeftObject"},
                                              {QKTIRepNode_var(), QKTIRepNode_var(), "spIRepNodeOnLeftObject"}};
    for (const RefusedCase& c : refused) {
      SCOPED_TRACE(c.handle);
      // Kept in a variable so that the message id and the attached parameter are read from the
      // same failure.
      const HRESULT hr = pNotif->SetLeftAndRightObject(c.left, c.right);
      EXPECT_THAT(hr, FailsWithMessageId("NoInterfaceERR_1002"));
      EXPECT_EQ(AttachedParameter(hr), c.handle);
      ASSERT_EQ(pNotif->GetLeftAndRightObject(&spLeft, &spRight), S_OK);
      // In the first row the left side, C, is valid. A setter that stored it before testing the
      // right side would show C here instead of A.
      EXPECT_TRUE(spLeft == spA);
      EXPECT_TRUE(spRight == spB);
    }

    // Missing out-parameters: nothing is copied.
    spLeft = QKTIRepNode_var();
    spRight = QKTIRepNode_var();
    EXPECT_THAT(pNotif->GetLeftAndRightObject(nullptr, &spRight), IsPreconditionFailure("pspIRepNodeOnLeftObject != NULL"));
    EXPECT_THAT(pNotif->GetLeftAndRightObject(&spLeft, nullptr), IsPreconditionFailure("pspIRepNodeOnRightObject != NULL"));
    EXPECT_TRUE(spLeft == NULL_var);
    EXPECT_TRUE(spRight == NULL_var);

    // The same object is filled anew for the next request.
    ASSERT_EQ(pNotif->SetLeftAndRightObject(spC, spA), S_OK);
    // A moves from the left side to the right and B drops out, so both sides are shown to be
    // replaced.
    ASSERT_EQ(pNotif->GetLeftAndRightObject(&spLeft, &spRight), S_OK);
    EXPECT_TRUE(spLeft == spC);
    EXPECT_TRUE(spRight == spA);
    pNotif->Release();
  }
  // The request released its nodes with it.
  EXPECT_EQ(TSTNode::s_Live, liveBefore);
}

TEST_F(NotifTest, CreateRelationRequestCarriesTheProductInstance) {
  CATDocument* pDoc = nullptr;
  ASSERT_EQ(S_OK, CATDocumentServices::New("Part", pDoc));
  CATIDocRoots_var spRoots(pDoc);
  // The caller owns the returned list, hence the unique_ptr.
  std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spRoots->GiveDocRoots());
  // CATIA lists count from 1, so this is the first root.
  CATIProduct_var spProduct((*pRoots)[1]);
  ASSERT_TRUE(!!spProduct);
  QKTCreateRelationNotif* pNotif = new QKTCreateRelationNotif();
  CATIProduct_var spOut;
  ASSERT_EQ(S_OK, pNotif->GetPsnInstanceNode(&spOut));
  EXPECT_TRUE(!spOut);  // empty after construction
  ASSERT_EQ(S_OK, pNotif->SetPsnInstanceNode(spProduct));
  ASSERT_EQ(S_OK, pNotif->GetPsnInstanceNode(&spOut));
  EXPECT_TRUE(spOut == spProduct);
  EXPECT_THAT(pNotif->GetPsnInstanceNode(nullptr), IsPreconditionFailure("pspIProductOnPsnInstanceNode != NULL"));
  // An empty handle is stored like any other.
  ASSERT_EQ(S_OK, pNotif->SetPsnInstanceNode(CATIProduct_var()));
  ASSERT_EQ(S_OK, pNotif->GetPsnInstanceNode(&spOut));
  // spOut held the product until this read, so an empty handle shows that the getter overwrites
  // its out-parameter even when nothing is stored.
  EXPECT_TRUE(!spOut);
  pNotif->Release();
  spProduct = CATIProduct_var();
  (void)Delete_Session("test");  // always succeeds
}
