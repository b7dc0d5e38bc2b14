/*
 * Hands out the two ids by reference to members, so a change made by a caller stays for later
 * calls.
 */
#include "QKTEUIActivateOnRepNode.h"

QKTEUIActivateOnRepNode::QKTEUIActivateOnRepNode()
    : m_WorkshopId("QKTPdmWks"), m_DefaultCommandHeaderId("CATAfrSelectHdr") {}
QKTEUIActivateOnRepNode::~QKTEUIActivateOnRepNode() = default;

CATString& QKTEUIActivateOnRepNode::GetWorkshop() { return m_WorkshopId; }
CATString& QKTEUIActivateOnRepNode::GetDefaultCommand() { return m_DefaultCommandHeaderId; }
