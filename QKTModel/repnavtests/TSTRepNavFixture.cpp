/*
 * Holds the single definition of the frame double's static graph handle and its class
 * registration.
 */
#include "TSTRepNavFixture.h"

namespace repnav {
QKTIPdmNodeCont_var TSTEGlobalOnRepNavFrame::s_spGraph;
}  // namespace repnav

using repnav::TSTEGlobalOnRepNavFrame;
CATImplementClass(TSTEGlobalOnRepNavFrame, DataExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(QKTIGlobal, TSTEGlobalOnRepNavFrame)
